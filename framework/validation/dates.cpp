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
// one form, so no order of trying them is needed. Fills day, month and year.
bool read_date_form(std::string_view t, Date& d) {
  if (t.size() == 8) {
    const std::int64_t yyyymmdd = bytes::eight_digits(t.data());
    if (yyyymmdd >= 0) {
      d.year = static_cast<std::int32_t>(yyyymmdd / 10000);
      d.month = static_cast<std::int32_t>(yyyymmdd / 100 % 100);
      d.day = static_cast<std::int32_t>(yyyymmdd % 100);
      return true;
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
  if (!one_or_two_digits(d.day) || i >= t.size() || (t[i] != '/' && t[i] != '-')) return false;
  const char separator = t[i++];
  if (!one_or_two_digits(d.month) || i >= t.size() || t[i] != separator) return false;
  ++i;
  if (t.size() - i != 4 || !std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i), t.end(), is_digit)) return false;
  d.year = digits_value(t.substr(i));
  return true;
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
  if (!read_date_form(t, d)) return false;
  if (out) *out = Date{};
  if (!is_calendar_date(d.year, d.month, d.day)) return false;
  if (out) *out = d;
  return true;
}

bool is_valid_date(std::uint32_t index, Date* out) {
  // Rules ask about the same date field several times per record: it is read once.
  KitTables::DateMemo& memo = tables.dates[index];
  if (memo.line != run.line_serial || run.line_serial == 0) {
    Date d{-1, -1, -1};
    const bool valid = parse_date(field_value(index), &d);
    memo.line = run.line_serial;
    memo.form = valid ? 2 : (d.year == -1 ? 0 : 1);
    memo.year = d.year;
    memo.month = d.month;
    memo.day = d.day;
    memo.day_count = valid ? day_number(d.day, d.month, d.year) : 0;
  }
  if (out && memo.form != 0) *out = memo.form == 2 ? Date{memo.year, memo.month, memo.day} : Date{};
  return memo.form == 2;
}

std::int32_t date_day_count(std::uint32_t index) {
  is_valid_date(index);
  return tables.dates[index].day_count;
}

DateText date_text(std::uint32_t index) {
  Date d;
  return is_valid_date(index, &d) ? DateText(d) : DateText();
}

}  // namespace rv
