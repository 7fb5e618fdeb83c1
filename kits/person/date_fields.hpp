// What the staff person date rules ask of a date field: whether it is a
// yyyymmdd date, whether it is the stand-in date, its day number and its value
// as a whole number. The three date fields are nearly always eight digits; such
// a text is read here in one pass, any other through the general date checks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/dates.hpp"
#include "kits/person/person.hpp"

namespace person {

struct DateReading {
  bool eight_digit_date = false;  // eight digits that make a date (yyyymmdd)
  bool open = false;              // 31 December 9999, the stand-in date, in any date form
  std::int32_t day_count = 0;     // the date's day number (rv::day_number); 0 for no date
  std::int32_t number = 0;        // the field as a whole number, as rv::field_long reads it
};

// The day number of a literal "dd/mm/yyyy" date, counted at compile time.
consteval std::int32_t day_of(std::string_view canonical) { return rv::canonical_day_number(canonical); }

namespace date_detail {

constexpr bool is_eight_digits(std::string_view t) {
  if (t.size() != 8) return false;
  for (const char c : t) {
    if (!rv::is_digit(c)) return false;
  }
  return true;
}

constexpr std::int32_t digits(std::string_view t, std::size_t from, std::size_t count) {
  std::int32_t value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (t[i] - '0');
  return value;
}

// A day of the calendar from 1900 on, or eight nines, the special date that
// lies after every other.
constexpr bool is_date(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (year < 1900) return false;
  if (year == 9999 && month == 99 && day == 99) return true;
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr std::array<std::int32_t, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap_day = month == 2 && rv::is_leap_year(static_cast<std::uint32_t>(year));
  return day <= month_days[static_cast<std::size_t>(month - 1)] + (leap_day ? 1 : 0);
}

// Any other text: slashes or hyphens, blanks, letters, a longer separated text.
inline DateReading read_date_generally(Field field) {
  const rv::DateText date = rv::date_text(field);
  // Not eight characters or not all digits, so not a yyyymmdd date.
  return {false, date.view() == "31/12/9999", date.day_count(), rv::field_long(field)};
}

}  // namespace date_detail

inline DateReading read_date(Field field) {
  const std::string_view t = rv::field_value(field);
  if (!date_detail::is_eight_digits(t)) return date_detail::read_date_generally(field);
  const std::int32_t year = date_detail::digits(t, 0, 4);
  const std::int32_t month = date_detail::digits(t, 4, 2);
  const std::int32_t day = date_detail::digits(t, 6, 2);
  const std::int32_t number = (year * 100 + month) * 100 + day;
  if (!date_detail::is_date(year, month, day)) return {false, false, 0, number};
  return {true, year == 9999 && month == 12 && day == 31, rv::day_number(day, month, year), number};
}

// The form accepted for a date of birth or of first employment in higher
// education: a yyyymmdd date, or the stand-in date 99991231 in any date form.
constexpr bool has_date_form(const DateReading& date) { return date.eight_digit_date || date.open; }

}  // namespace person
