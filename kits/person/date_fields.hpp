// What the staff person date rules ask of a date field: whether it is a
// yyyymmdd date, whether it is the stand-in date, the day it names and its
// value as a whole number; all from the field's readings of the line.
#pragma once

#include <cstdint>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "kits/person/person.hpp"

namespace person {

// A text that is no date counts as 1 January 1900 where dates are compared.
inline constexpr std::int32_t no_date = 19000101;

struct DateReading {
  bool eight_digit_date = false;  // eight digits that make a date (yyyymmdd)
  bool open = false;              // 31 December 9999, the stand-in date, in any date form
  // The date as the number yyyymmdd, or no_date. Dates order as these numbers
  // do, and as their day numbers do: the special date 99999999 comes last.
  std::int32_t date = no_date;
  std::int32_t number = 0;        // the field as a whole number, as rv::field_long reads it
};

inline DateReading read_date(Field field) {
  const rv::DateReading& r = rv::date_reading(field);
  // Eight digits are the field's whole number as they stand.
  return {r.eight_digits && r.is_date(), r.is_open_ended(), r.is_date() ? r.yyyymmdd() : no_date,
          r.eight_digits ? r.written : rv::field_long(field)};
}

// The form accepted for a date of birth or of first employment in higher
// education: a yyyymmdd date, or the stand-in date 99991231 in any date form.
constexpr bool has_date_form(const DateReading& date) { return date.eight_digit_date || date.open; }

}  // namespace person
