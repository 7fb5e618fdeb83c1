#include "framework/validation/dates.hpp"

#include <cstdio>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

// Day and month first, then the year. Rare in the data: kept out of the way
// of the eight digits.
[[gnu::noinline]] void read_separated_date(std::string_view t, DateReading& r) {
  r = {};
  std::size_t i = 0;
  const auto one_or_two_digits = [&](std::int32_t& value) {
    const std::size_t width = i + 1 < t.size() && is_digit(t[i + 1]) ? 2 : 1;
    value = digits_number(t.substr(i, width), width);
    i += width;
    return value >= 0;
  };
  std::int32_t day = 0, month = 0;
  if (!one_or_two_digits(day) || i >= t.size() || (t[i] != '/' && t[i] != '-')) return;
  const char separator = t[i++];
  if (!one_or_two_digits(month) || i >= t.size() || t[i] != separator) return;
  ++i;
  if (t.size() - i != 4) return;
  const std::int32_t century = digits_number(t.substr(i, 2), 2), year = digits_number(t.substr(i + 2, 2), 2);
  if (century < 0 || year < 0) return;
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  r.form = is_calendar_date(date_pairs(u(century), u(year), u(month), u(day))) ? 2 : 1;
  if (r.is_date()) r.number = ((century * 100 + year) * 100 + month) * 100 + day;
}

// The date forms: eight digits yyyymmdd, or day and month of one or two digits
// and a four-digit year, all separated by '/' or all by '-' (the patterns
// "nn?/nn?/nnnn", "n?/n?/nnnn", ... and "nnnnnnnn"). A text can match at most
// one form, so no order of trying them is needed.
void read_date(std::string_view t, DateReading& r) {
  // The text's own eight bytes, in one load.
  if (t.size() == 8 && read_eight_digits(loaded_word(t.data(), 8), r)) [[likely]] return;
  read_separated_date(t, r);
}

}  // namespace

DateText::DateText(const Date& d) {
  // Every date that the forms accept has two-digit days and months and a
  // four-digit year; anything else takes the general route.
  if (d.day < 0 || d.day > 99 || d.month < 0 || d.month > 99 || d.year < 0 || d.year > 9999) {
    const int n = std::snprintf(chars_.data(), chars_.size(), "%02i/%02i/%04i", d.day, d.month, d.year);
    size_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    day_count_ = canonical_day_number(view());
    return;
  }
  const auto put = [this](std::size_t at, std::int32_t value, int digits) {
    for (int k = digits - 1; k >= 0; --k, value /= 10) chars_[at + static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
  };
  put(0, d.day, 2);
  chars_[2] = '/';
  put(3, d.month, 2);
  chars_[5] = '/';
  put(6, d.year, 4);
  size_ = 10;
  day_count_ = day_number(d.day, d.month, d.year);
}

bool parse_date(std::string_view t, Date* out) {
  const DateReading r = read_date_text(t);
  if (out && r.form != 0) *out = r.date();
  return r.is_date();
}

DateReading read_date_text(std::string_view text) {
  DateReading r;
  read_date(text, r);
  return r;
}

void read_date_field(Run& run, std::uint32_t index) {
  run.tables.kept.dates |= reading_bit(index);
  read_date(field_value(run, index), run.tables.dates[index]);
}

bool is_valid_date(Run& run, std::uint32_t index, Date* out) {
  const DateReading& r = date_reading(run, index);
  if (out && r.form != 0) *out = r.date();
  return r.is_date();
}

std::int32_t date_day_count(Run& run, std::uint32_t index) {
  const DateReading& r = date_reading(run, index);
  if (!r.is_date()) return 0;
  const Date d = r.date();
  return day_number(d.day, d.month, d.year);
}

DateText date_text(Run& run, std::uint32_t index) {
  Date d;
  return is_valid_date(run, index, &d) ? DateText(d) : DateText();
}

}  // namespace rv
