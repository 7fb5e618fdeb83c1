#include "framework/validation/dates.hpp"

#include <cstdio>

#include "framework/validation/access.hpp"

namespace rv {
namespace {

constexpr std::array<std::int32_t, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Tried in this order; the first that matches decides the reading.
constexpr std::array<std::string_view, 9> date_patterns{
    "nn?/nn?/nnnn", "n?/n?/nnnn", "n?/nn?/nnnn", "nn?/n?/nnnn", "nn?-nn?-nnnn",
    "n?-n?-nnnn",   "n?-nn?-nnnn", "nn?-n?-nnnn", "nnnnnnnn"};

std::int32_t digits_value(std::string_view text) {
  std::int32_t v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  return v;
}

bool is_special(const Date& d) { return d.day == 99 && d.month == 99 && d.year == 9999; }

}  // namespace

DateText::DateText(const Date& d) {
  const int n = std::snprintf(chars_.data(), chars_.size(), "%02i/%02i/%04i", d.day, d.month, d.year);
  size_ = n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool is_leap_year(std::uint32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool parse_date(std::string_view t, Date* out) {
  bool matched = false;
  for (std::string_view pattern : date_patterns) {
    if (matches_pattern(pattern, t)) {
      matched = true;
      break;
    }
  }
  if (!matched) return false;
  if (out) *out = Date{};
  Date d;
  const std::size_t first = t.find_first_of("/-");
  if (first != std::string_view::npos) {
    const std::size_t second = t.find_first_of("/-", first + 1);
    d.day = digits_value(t.substr(0, first));
    d.month = digits_value(t.substr(first + 1, second - first - 1));
    d.year = digits_value(t.substr(second + 1));
  } else {
    d.year = digits_value(t.substr(0, 4));
    d.month = digits_value(t.substr(4, 2));
    d.day = digits_value(t.substr(6, 2));
  }
  if (d.year < 1900 || d.year > 9999) return false;
  if (!is_special(d)) {
    if (d.month < 1 || d.month > 12) return false;
    std::int32_t length = month_days[static_cast<std::size_t>(d.month - 1)];
    if (d.month == 2 && is_leap_year(static_cast<std::uint32_t>(d.year))) length = 29;
    if (d.day < 1 || d.day > length) return false;
  }
  if (out) *out = d;
  return true;
}

bool is_valid_date(std::uint32_t index, Date* out) { return parse_date(field_value(index), out); }

DateText date_text(std::uint32_t index) {
  Date d;
  return is_valid_date(index, &d) ? DateText(d) : DateText();
}

std::int32_t day_number(std::int32_t day, std::int32_t month, std::int32_t year) {
  // Whole years from 1900: 365 days each, 366 for every year divisible by 4.
  std::int32_t days = 0;
  if (year > 1900) {
    const std::int32_t years = year - 1900;
    const std::int32_t fours = (year - 1 - 1900) / 4 + 1;  // 1900, 1904, ... below `year`
    days = years * 365 + fours;
  }
  const bool leap = year >= 0 && is_leap_year(static_cast<std::uint32_t>(year));
  for (std::int32_t m = 1; m < month && m <= 12; ++m) {
    days += (m == 2 && leap) ? 29 : month_days[static_cast<std::size_t>(m - 1)];
  }
  return days + day - 1;
}

namespace {

// Reads a canonical "dd/mm/yyyy" text; anything else counts as day 0.
std::int32_t canonical_day_number(std::string_view t) {
  const bool canonical = t.size() == 10 && matches_pattern("nn?/nn?/nnnn", t);
  if (!canonical) return 0;
  return day_number(digits_value(t.substr(0, 2)), digits_value(t.substr(3, 2)),
                    digits_value(t.substr(6, 4)));
}

}  // namespace

std::int32_t days_between(std::string_view first, std::string_view second) {
  return canonical_day_number(second) - canonical_day_number(first);
}

}  // namespace rv
