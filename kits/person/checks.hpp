// Tests that several staff person handlers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/chars.hpp"
#include "kits/person/person.hpp"

namespace person {

// The text is exactly this short code. The code's length is known here, so
// the bytes are compared in place rather than by a library call.
template <std::size_t N>
inline bool is_code(std::string_view text, const char (&code)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), code, N - 1) == 0;
}

// The text is one of these short codes.
template <std::size_t... N>
inline bool is_one_of(std::string_view text, const char (&... codes)[N]) {
  return (is_code(text, codes) || ...);
}

// A two-digit code's value, or -1 for any other text: what
// rv::is_number_in_range asks of PREVEMP and LEDEST, both two characters wide.
inline std::int32_t two_digit_value(std::string_view text) {
  if (text.size() != 2 || !rv::is_digit(text[0]) || !rv::is_digit(text[1])) return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// The field's text is one of its own valid entries.
inline bool is_valid_code(Field field) {
  return rv::is_valid_entry(rv::tables.fields[field], rv::field_value(field));
}

}  // namespace person
