// What the staff person date rules ask of a date field: whether it is a
// yyyymmdd date, whether it is the stand-in date, the day it names and how it
// orders as a whole number; all from the field's readings of the line.
#pragma once

#include <cstdint>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "kits/person/person.hpp"

namespace person {

// A date field of the current line as the staff person rules read it, from
// the field's date reading, which the framework keeps for the line's other
// handlers; each fact is worked out where a rule asks it.
class DateReading {
 public:
  explicit DateReading(rv::Run& run, Field field) : field_(field), reading_(rv::date_reading(run, field)) {}
  // Eight digits that make a date (yyyymmdd).
  bool eight_digit_date() const { return reading_.eight_digit_date; }
  // 31 December 9999, the stand-in date, in any date form.
  bool open() const { return reading_.is_open_ended(); }
  // The date as the number yyyymmdd, 0 for a text that is no date. Dates
  // order as these numbers do, and as their day numbers do: the special date
  // 99999999 comes last. A text that is no date counts as 1 January 1900
  // where dates are compared; every date a rule names lies after it, so 0
  // gives every comparison the same verdict.
  std::int32_t date() const { return reading_.yyyymmdd(); }
  // The field is below the other as whole numbers, as rv::field_long reads
  // them: yyyymmdd dates order as whole numbers. Two fields of eight digits
  // are compared by their readings.
  bool number_below(rv::Run& run, const DateReading& other) const {
    if (reading_.eight_digits && other.reading_.eight_digits) return reading_.written < other.reading_.written;
    return other_number_below(run, field_, other.field_);
  }

 private:
  // A date not written as eight digits is rare: read out of the way.
  [[gnu::noinline]] static bool other_number_below(rv::Run& run, Field field, Field other) {
    return rv::field_long(run, field) < rv::field_long(run, other);
  }

  Field field_;
  const rv::DateReading& reading_;
};

inline DateReading read_date(rv::Run& run, Field field) { return DateReading(run, field); }

// The form accepted for a date of birth or of first employment in higher
// education: a yyyymmdd date, or the stand-in date 99991231 in any date form.
inline bool has_date_form(const DateReading& date) { return date.eight_digit_date() || date.open(); }

}  // namespace person
