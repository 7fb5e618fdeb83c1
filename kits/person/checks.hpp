// Tests that several staff person handlers share.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "kits/person/person.hpp"

namespace person {

using rv::is_code;
using rv::is_one_of;

// The field's text is one of its own valid entries.
inline bool is_valid_code(Field field) {
  return rv::is_valid_entry(rv::tables.fields[field], rv::field_value(field));
}

}  // namespace person
