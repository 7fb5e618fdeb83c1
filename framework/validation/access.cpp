#include "framework/validation/access.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

// At most `limit` characters from `offset`, ending at the first NUL.
std::string_view text_at(std::size_t offset, std::size_t limit) {
  const auto& buffer = run.line_buffer;
  if (offset >= buffer.size()) return {};
  const char* start = buffer.data() + offset;
  const std::size_t room = std::min(limit, buffer.size() - offset);
  return {start, bytes::text_length(start, room)};
}

// Institution identifiers plus 1000: 1001 to 1210 without four retired ones, and 3001.
constexpr bool institution_plus_1000(int code) {
  if (code == 3001) return true;
  if (code < 1001 || code > 1210) return false;
  return code != 1005 && code != 1093 && code != 1130 && code != 1166;
}

// Leading blanks, a sign and digits. A number too long for 64 bits stays at a
// bound far beyond any field, so that it never wraps round to a small one.
std::int64_t general_whole(std::string_view text) {
  constexpr std::int64_t bound = std::int64_t{1} << 62;
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    const int digit = text[i] - '0';
    value = value <= (bound - 9) / 10 ? value * 10 + digit : bound;
  }
  return negative ? -value : value;
}

}  // namespace

void index_field_values() {
  const bool fixed = settings.input_format == input_fixed;
  for (std::size_t i = 0; i < tables.fields.size(); ++i) {
    const FLD& row = tables.fields[i];
    tables.values[i] = text_at(row.offset, fixed ? row.length : max_separated_text);
  }
}

std::int32_t text_long(std::string_view text) {
  const std::int64_t value = general_whole(text);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

namespace {

// Digits with an optional fraction and exponent, already checked, as the
// nearest double; beyond the range of a double, infinity or zero as the
// exponent says. Where the library has no floating-point from_chars the C
// conversion does it (the programs keep the "C" locale, so '.' is the point).
double general_decimal(std::string_view digits) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (ec != std::errc::result_out_of_range) return value;
#endif
  return std::strtod(std::string(digits).c_str(), nullptr);
}

// The number whose first digit or point is at `i`: digits, a fraction and an
// exponent. Kept apart, so that a text without a number pays nothing for its
// conversions.
[[gnu::noinline]] double decimal_from(std::string_view text, std::size_t i, bool negative) {
  const std::size_t first_digit = i;
  // The digits as a whole number as they are read, while they fit exactly.
  std::size_t digits = 0;
  std::size_t fraction = 0;
  std::uint64_t mantissa = 0;
  const auto take_digits = [&](bool after_point) {
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
      if (digits < 16) mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (after_point) ++fraction;
    }
  };
  take_digits(false);
  if (i < text.size() && text[i] == '.') {
    ++i;
    take_digits(true);
  }
  if (digits == 0) return 0.0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      end = j;
    }
  }
  // Few digits and no exponent (every proportion and salary): the digits as a
  // whole number divided by a power of ten is exact to the last bit, as the
  // general conversion would give it.
  if (end == i && digits <= 15) {
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(mantissa) / powers[fraction];
    return negative ? -value : value;
  }
  const double value = general_decimal(text.substr(first_digit, end - first_digit));
  return negative ? -value : value;
}

}  // namespace

// Leading blanks and a sign, then the number. Where no digit or point
// follows them (XXXXX, a proportion not given) the text holds no number.
double text_double(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size() || !(is_digit(text[i]) || text[i] == '.')) return 0.0;
  return decimal_from(text, i, negative);
}

std::string_view field_part(std::uint32_t index, std::uint32_t start, std::uint32_t count) {
  // A field's text starts where the field does on the line.
  const auto at = static_cast<std::size_t>(tables.values[index].data() - run.line_buffer.data());
  return text_at(at + start, count);
}

std::int32_t field_part_long(std::uint32_t index) { return text_long(field_part(index, 1, 2)); }

bool is_wide_number_in_range(std::string_view t, std::uint32_t low, std::uint32_t high) {
  std::uint64_t small = 0;
  for (const char c : t) {
    if (!is_digit(c)) return false;
    small = small * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (t.size() <= 18) return low <= small && small <= high;
  // Compared at full width: a wide field may hold numbers beyond 32 bits.
  const auto v = static_cast<std::uint64_t>(general_whole(t));
  return low <= v && v <= high;
}

bool is_printable_text(std::uint32_t max_length) {
  const std::string_view t = field_value(handler.current_field);
  if (t.empty() || t.size() > max_length) return false;
  // Sixteen characters at a time. The last block, of 1 to 16 characters, is
  // read whole where the line buffer holds all sixteen, and its mask cut to
  // the text.
  std::size_t i = 0;
  for (; t.size() - i > bytes::Block::size; i += bytes::Block::size) {
    if (bytes::Block(t.data() + i).not_printable_ascii() != 0) return false;
  }
  const std::size_t n = t.size() - i;
  const char* last = t.data() + i;
  const bytes::Block block = in_line_buffer(last, bytes::Block::size) ? bytes::Block(last) : bytes::Block(last, n);
  return (block.not_printable_ascii() & bytes::first_bytes(n)) == 0;
}

bool matches_pattern(std::string_view pattern, std::string_view text) {
  const auto escapes = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '?'));
  if (text.size() + escapes != pattern.size()) return false;
  std::size_t p = 0;
  for (const char c : text) {
    const char cls = pattern[p++];
    bool ok = false;
    switch (cls) {
      case 'A': ok = is_letter(c) || is_digit(c); break;
      case 'C': ok = is_letter(c); break;
      case 'n': ok = is_digit(c); break;
      case 'w': ok = is_blank(c); break;
      case '?': ok = p < pattern.size() && c == pattern[p++]; break;
      default: ok = false; break;
    }
    if (!ok) return false;
  }
  return true;
}

[[gnu::noinline]] bool is_valid_entry_slow(const FLD& list, std::string_view text) {
  const EntryIndex& index = list.index;
  if (!index.built()) return std::find(list.entries.begin(), list.entries.end(), text) != list.entries.end();
  // Short codes were answered from the table; a longer one is among the sorted texts.
  return std::binary_search(index.long_codes.begin(), index.long_codes.end(), text);
}

bool in_institution_table(std::string_view text) {
  const std::int32_t code = digits_number(text, 4);
  return code >= 0 && institution_plus_1000(code);
}

}  // namespace rv
