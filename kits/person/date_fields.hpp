// What the staff person date rules ask of a date field: whether it is a
// yyyymmdd date, whether it is the stand-in date, the day it names and its
// value as a whole number. The three date fields are nearly always eight
// digits; such a text is read here in one pass, any other through the general
// date checks.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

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

namespace date_detail {

// Eight characters, every one a digit: in a word of the eight bytes, the high
// half of each byte is 3, and stays 3 when 6 is added to it.
inline bool is_eight_digits(std::string_view t) {
  if (t.size() != 8) return false;
  std::uint64_t word;
  std::memcpy(&word, t.data(), sizeof word);
  constexpr std::uint64_t high_halves = 0xF0F0F0F0F0F0F0F0ull;
  constexpr std::uint64_t sixes = 0x0606060606060606ull;
  return ((word & high_halves) | (((word + sixes) & high_halves) >> 4)) == 0x3333333333333333ull;
}

constexpr std::int32_t digits(std::string_view t, std::size_t from, std::size_t count) {
  std::int32_t value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (t[i] - '0');
  return value;
}

inline constexpr std::array<std::int32_t, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A day of the calendar from 1900 on, or eight nines, the special date that
// lies after every other.
constexpr bool is_date(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (year < 1900) return false;
  if (year == 9999 && month == 99 && day == 99) return true;
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap_day = month == 2 && rv::is_leap_year(static_cast<std::uint32_t>(year));
  return day <= month_days[static_cast<std::size_t>(month - 1)] + (leap_day ? 1 : 0);
}

// Any other text: slashes or hyphens, blanks, letters, a longer separated text.
DateReading read_date_generally(Field field);

}  // namespace date_detail

inline DateReading read_date(Field field) {
  const std::string_view t = rv::field_value(field);
  if (!date_detail::is_eight_digits(t)) return date_detail::read_date_generally(field);
  const std::int32_t number = date_detail::digits(t, 0, 8);
  const std::int32_t year = number / 10000;
  const std::int32_t month = number / 100 % 100;
  const std::int32_t day = number % 100;
  if (!date_detail::is_date(year, month, day)) return {false, false, no_date, number};
  return {true, number == 99991231, number, number};
}

// The form accepted for a date of birth or of first employment in higher
// education: a yyyymmdd date, or the stand-in date 99991231 in any date form.
constexpr bool has_date_form(const DateReading& date) { return date.eight_digit_date || date.open; }

}  // namespace person
