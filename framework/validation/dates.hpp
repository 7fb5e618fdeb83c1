// Date checks: the date forms of the data files, the canonical text dd/mm/yyyy
// and day counts. The special date 99/99/9999 (also eight nines) is valid.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rv {

struct Date {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
};

// Canonical date text "dd/mm/yyyy", or empty for a field that is not a date.
class DateText {
 public:
  DateText() = default;
  explicit DateText(const Date& d);
  std::string_view view() const { return {chars_.data(), size_}; }
  operator std::string_view() const { return view(); }

 private:
  std::array<char, 16> chars_{};
  std::size_t size_ = 0;
};

bool is_leap_year(std::uint32_t year);
// 1 when field `index` holds a valid date; fills `out` as the date forms allow.
bool is_valid_date(std::uint32_t index, Date* out = nullptr);
// The date of a text in one of the date forms; the same checks as is_valid_date.
bool parse_date(std::string_view text, Date* out = nullptr);
DateText date_text(std::uint32_t index);
// Days from 1 January 1900 (day 0), counting 1900 as a leap year. A month above
// 12 counts the whole year, so 99/99/9999 falls after 31/12/9999.
std::int32_t day_number(std::int32_t day, std::int32_t month, std::int32_t year);
// Day number of `second` minus that of `first`. A text that is not a canonical
// date, the empty text included, counts as day 0 (1 January 1900).
std::int32_t days_between(std::string_view first, std::string_view second);

}  // namespace rv
