// Tests that several staff person handlers share.
#pragma once

#include <initializer_list>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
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

// The field reads as 31 December 9999, the stand-in date, in any date form.
inline bool is_open_date(Field field) { return rv::date_text(field).view() == "31/12/9999"; }

// The field is eight digits that make a date (yyyymmdd).
inline bool is_eight_digit_date(Field field) {
  return rv::matches_pattern("nnnnnnnn", rv::field_value(field)) && rv::is_valid_date(field);
}

// The form accepted for a date of birth or of first employment in higher
// education: a yyyymmdd date, or the stand-in date 99991231 in any date form.
inline bool has_date_form(Field field) { return is_eight_digit_date(field) || is_open_date(field); }

}  // namespace person
