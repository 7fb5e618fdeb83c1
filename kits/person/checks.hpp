// Tests that several staff person handlers share.
#pragma once

#include <initializer_list>
#include <string_view>

#include "framework/validation/access.hpp"
#include "kits/person/person.hpp"

namespace person {

inline bool is_one_of(std::string_view text, std::initializer_list<std::string_view> codes) {
  for (std::string_view code : codes) {
    if (text == code) return true;
  }
  return false;
}

// The field's text is one of its own valid entries.
inline bool is_valid_code(Field field) {
  return rv::is_valid_entry(rv::tables.fields[field], rv::field_value(field));
}

}  // namespace person
