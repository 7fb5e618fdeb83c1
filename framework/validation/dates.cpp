#include "framework/validation/dates.hpp"

#include <algorithm>
#include <cstdio>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

std::int32_t digits_value(std::string_view text) {
  std::int32_t v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  return v;
}



// The date forms: eight digits yyyymmdd, or day and month of one or two digits
// and a four-digit year, all separated by '/' or all by '-' (the patterns
// "nn?/nn?/nnnn", "n?/n?/nnnn", ... and "nnnnnnnn"). A text can match at most
// one form, so no order of trying them is needed. Fills day, month and year,
// and says which form it was.
enum class DateForm { none, eight_digits, separated };

DateForm read_date_form(std::string_view t, Date& d) {
  if (t.size() == 8) {
    const std::uint64_t word = text_word(t.data(), 8);
    if (all_digits(word, 8)) [[likely]] {
      // Taken two by two, the digits are the year's halves, the month and the day.
      const std::uint64_t pairs = digit_pairs(digit_values(word));
      const auto pair = [pairs](int k) { return static_cast<std::int32_t>((pairs >> (16 * k)) & 0xFF); };
      d.year = pair(0) * 100 + pair(1);
      d.month = pair(2);
      d.day = pair(3);
      return DateForm::eight_digits;
    }
  }
  std::size_t i = 0;
  const auto one_or_two_digits = [&](std::int32_t& value) {
    const std::size_t start = i;
    while (i < t.size() && i - start < 2 && is_digit(t[i])) ++i;
    if (i == start) return false;
    value = digits_value(t.substr(start, i - start));
    return true;
  };
  if (!one_or_two_digits(d.day) || i >= t.size() || (t[i] != '/' && t[i] != '-')) return DateForm::none;
  const char separator = t[i++];
  if (!one_or_two_digits(d.month) || i >= t.size() || t[i] != separator) return DateForm::none;
  ++i;
  if (t.size() - i != 4 || !std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i), t.end(), is_digit)) {
    return DateForm::none;
  }
  d.year = digits_value(t.substr(i));
  return DateForm::separated;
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
  Date d;
  if (read_date_form(t, d) == DateForm::none) return false;
  if (out) *out = Date{};
  if (!is_calendar_date(d.year, d.month, d.day)) return false;
  if (out) *out = d;
  return true;
}

DateReading read_date_text(std::string_view text) {
  DateReading r;
  Date d;
  const DateForm form = read_date_form(text, d);
  if (form == DateForm::none) return r;
  const std::int32_t number = (d.year * 100 + d.month) * 100 + d.day;
  r.eight_digits = form == DateForm::eight_digits;
  if (r.eight_digits) r.written = number;
  r.form = is_calendar_date(d.year, d.month, d.day) ? 2 : 1;
  if (r.is_date()) r.number = number;
  return r;
}

void read_date_field(std::uint32_t index) {
  tables.dates[index] = read_date_text(field_value(index));
  tables.kept.dates |= reading_bit(index);
}

bool is_valid_date(std::uint32_t index, Date* out) {
  const DateReading& r = date_reading(index);
  if (out && r.form != 0) *out = r.date();
  return r.is_date();
}

std::int32_t date_day_count(std::uint32_t index) {
  const DateReading& r = date_reading(index);
  if (!r.is_date()) return 0;
  const Date d = r.date();
  return day_number(d.day, d.month, d.year);
}

DateText date_text(std::uint32_t index) {
  Date d;
  return is_valid_date(index, &d) ? DateText(d) : DateText();
}

}  // namespace rv
