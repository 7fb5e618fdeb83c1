// The character classes of the data: digits, ASCII letters and white space
// (space, tab, line feed, vertical tab, form feed, carriage return).
#pragma once

namespace rv {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_blank(char c) {
  // Tab, line feed, vertical tab, form feed and carriage return are 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

}  // namespace rv
