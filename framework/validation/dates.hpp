// Date checks: the date forms of the data files, the canonical text dd/mm/yyyy
// and day counts. The special date 99/99/9999 (also eight nines) is valid.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/validation/chars.hpp"

namespace rv {

struct Run;

struct Date {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
};

constexpr bool is_leap_year(std::uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days of each month by its number, February with its leap day; 0 for a
// number of up to two digits that is no month.
inline constexpr std::array<std::uint8_t, 100> month_days = [] {
  std::array<std::uint8_t, 100> days{};
  const std::uint8_t lengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (std::size_t month = 1; month <= 12; ++month) days[month] = lengths[month - 1];
  return days;
}();

// A date's digit pairs in one word, each in the low byte of a 16-bit lane,
// the first in the lowest: the century, the year in it, the month and the
// day, as eight digits yyyymmdd give them taken two by two.
constexpr std::uint64_t date_pairs(std::uint32_t century, std::uint32_t year, std::uint32_t month, std::uint32_t day) {
  return century | std::uint64_t{year} << 16 | std::uint64_t{month} << 32 | std::uint64_t{day} << 48;
}

// A day of the calendar from 1900 to 9999, or 99/99/9999, the special date;
// every pair of two digits at most.
constexpr bool is_calendar_date(std::uint64_t pairs) {
  const auto pair = [pairs](int k) { return static_cast<std::uint32_t>(pairs >> (16 * k)) & 0xFF; };
  if (pair(3) - 1 < month_days[pair(2)] && pair(0) >= 19) {
    // 29 February only in a year divisible by 4, at a century's turn by 400.
    if ((pairs >> 32) != date_pairs(2, 29, 0, 0)) return true;
    return pair(1) % 4 == 0 && (pair(1) != 0 || pair(0) % 4 == 0);
  }
  return pairs == date_pairs(99, 99, 99, 99);
}

// Days of the year before each month; a month above 12 counts the whole year.
inline constexpr std::array<std::int32_t, 13> before_month{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Days from 1 January 1900 (day 0), counting 1900 as a leap year. A month above
// 12 counts the whole year, so 99/99/9999 falls after 31/12/9999.
constexpr std::int32_t day_number(std::int32_t day, std::int32_t month, std::int32_t year) {
  // Whole years from 1900: 365 days each, 366 for every year divisible by 4.
  std::int32_t days = 0;
  if (year > 1900) days = (year - 1900) * 365 + (year - 1 - 1900) / 4 + 1;
  if (month > 1) {
    const std::int32_t whole = month > 13 ? 12 : month - 1;
    days += before_month[static_cast<std::size_t>(whole)];
    if (whole >= 2 && year >= 0 && is_leap_year(static_cast<std::uint32_t>(year))) ++days;
  }
  return days + day - 1;
}

// The day number of a canonical "dd/mm/yyyy" text; anything else counts as
// day 0 (1 January 1900).
constexpr std::int32_t canonical_day_number(std::string_view t) {
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return 0;
  std::int32_t v[8] = {};
  constexpr std::size_t at[8] = {0, 1, 3, 4, 6, 7, 8, 9};
  for (std::size_t k = 0; k < 8; ++k) {
    v[k] = t[at[k]] - '0';
    if (v[k] < 0 || v[k] > 9) return 0;
  }
  return day_number(v[0] * 10 + v[1], v[2] * 10 + v[3], ((v[4] * 10 + v[5]) * 10 + v[6]) * 10 + v[7]);
}

// Canonical date text "dd/mm/yyyy", or empty for a field that is not a date.
// It carries its day number, so that comparing it reads no text again.
class DateText {
 public:
  DateText() = default;
  explicit DateText(const Date& d);
  std::string_view view() const { return {chars_.data(), size_}; }
  operator std::string_view() const { return view(); }
  std::int32_t day_count() const { return day_count_; }

 private:
  std::array<char, 16> chars_{};
  std::size_t size_ = 0;
  std::int32_t day_count_ = 0;  // the text's day number; 0 for the empty text
};

// What the rules ask of a date field. Several rules of a record ask about
// the same date: a field is read once per line (see date_reading).
struct DateReading {
  std::uint8_t form = 0;          // 0 in no date form, 1 in a form but no calendar day, 2 a date
  bool eight_digits = false;      // written as eight digits, yyyymmdd
  bool eight_digit_date = false;  // eight digits that make a date: the form the rules ask for
  std::int32_t written = 0;       // the number that eight digits write, 0 otherwise
  std::int32_t number = 0;        // the date as the number yyyymmdd, 0 for no date
  constexpr bool is_date() const { return form == 2; }
  // The date as the number yyyymmdd (dates order as these do).
  constexpr std::int32_t yyyymmdd() const { return number; }
  // The day, month and year of the date; zeros for no date.
  constexpr Date date() const { return {number / 10000, number / 100 % 100, number % 100}; }
  // 31 December 9999, the stand-in date, in any date form.
  constexpr bool is_open_ended() const { return number == 99991231; }
};

// Eight digits yyyymmdd, the usual form, read as one word: `word` holds the
// text's eight bytes, the first in the lowest place. Taken two by two the
// digits are the century, the year in it, the month and the day, and all
// eight at once the number yyyymmdd. False, `r` untouched, where the eight
// bytes are not all digits.
constexpr bool read_eight_digits(std::uint64_t word, DateReading& r) {
  if (!all_digits(word, 8)) [[unlikely]] return false;
  const std::uint64_t values = digit_values(word);
  const auto number = static_cast<std::int32_t>(digit_eights(values));
  if (is_calendar_date(digit_pairs(values))) [[likely]] {
    r = {2, true, true, number, number};
  } else {
    r = {1, true, false, number, 0};
  }
  return true;
}

// The reading of a date text; date_reading (tables.hpp) keeps a field's for
// its line.
DateReading read_date_text(std::string_view text);

// 1 when field `index` holds a valid date; fills `out` as the date forms allow.
bool is_valid_date(Run& run, std::uint32_t index, Date* out = nullptr);
// The date of a text in one of the date forms; the same checks as is_valid_date.
bool parse_date(std::string_view text, Date* out = nullptr);
DateText date_text(Run& run, std::uint32_t index);
// The day number of field `index` as date_text gives it: 0 for a field that is
// not a date.
std::int32_t date_day_count(Run& run, std::uint32_t index);
// Day number of `second` minus that of `first`. A text that is not a canonical
// date, the empty text included, counts as day 0 (1 January 1900).
constexpr std::int32_t days_between(std::string_view first, std::string_view second) {
  return canonical_day_number(second) - canonical_day_number(first);
}
inline std::int32_t days_between(std::string_view first, const DateText& second) {
  return second.day_count() - canonical_day_number(first);
}

}  // namespace rv
