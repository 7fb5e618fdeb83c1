// What the staff person date rules ask of a date field: whether it is a
// yyyymmdd date, whether it is the stand-in date, the day it names and its
// value as a whole number. The three date fields are nearly always eight
// digits; such a text is read here in one pass, any other through the general
// date checks.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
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

struct Ymd {
  std::int32_t year, month, day;
};

// The year, month and day of eight digits yyyymmdd (the word is theirs, known
// to be digits). Where the text's first byte is the word's lowest, the four
// pairs of digits are joined at once; elsewhere digit by digit.
inline Ymd ymd_of(std::uint64_t word, std::string_view eight) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t digits = word - 0x3030303030303030ull;
    // Each even byte: ten times its digit and the next one (at most 99).
    const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFull;
    const auto pair = [pairs](int k) { return static_cast<std::int32_t>((pairs >> (16 * k)) & 0xFF); };
    return {pair(0) * 100 + pair(1), pair(2), pair(3)};
  } else {
    const auto value = [eight](std::size_t from, std::size_t count) {
      std::int32_t v = 0;
      for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (eight[i] - '0');
      return v;
    };
    return {value(0, 4), value(4, 2), value(6, 2)};
  }
}

// Any other text: slashes or hyphens, blanks, letters, a longer separated text.
DateReading read_date_generally(Field field);

}  // namespace date_detail

inline DateReading read_date(Field field) {
  const std::string_view t = rv::field_value(field);
  if (t.size() != 8) return date_detail::read_date_generally(field);
  const std::uint64_t word = rv::bytes::load(t.data());
  if (!rv::bytes::all_digits(word)) return date_detail::read_date_generally(field);
  const auto [year, month, day] = date_detail::ymd_of(word, t);
  const std::int32_t number = (year * 100 + month) * 100 + day;
  if (!rv::is_calendar_date(year, month, day)) return {false, false, no_date, number};
  return {true, number == 99991231, number, number};
}

// What the rules that order two date fields ask of the other one.
struct DateValue {
  bool open = false;        // as DateReading::open
  std::int32_t number = 0;  // as DateReading::number
};

// The same answers as read_date, without asking whether eight digits make a
// date: eight digits are the stand-in date only as 99991231, which is one.
inline DateValue read_date_value(Field field) {
  const std::string_view t = rv::field_value(field);
  if (t.size() == 8) {
    const std::uint64_t word = rv::bytes::load(t.data());
    if (rv::bytes::all_digits(word)) {
      const auto [year, month, day] = date_detail::ymd_of(word, t);
      const std::int32_t number = (year * 100 + month) * 100 + day;
      return {number == 99991231, number};
    }
  }
  const DateReading reading = date_detail::read_date_generally(field);
  return {reading.open, reading.number};
}

// The form accepted for a date of birth or of first employment in higher
// education: a yyyymmdd date, or the stand-in date 99991231 in any date form.
constexpr bool has_date_form(const DateReading& date) { return date.eight_digit_date || date.open; }

}  // namespace person
