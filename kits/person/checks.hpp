// Tests that several staff person handlers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/validation/access.hpp"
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

// The field's text is one of its own valid entries.
inline bool is_valid_code(Field field) {
  return rv::is_valid_entry(rv::tables.fields[field], rv::field_value(field));
}

}  // namespace person
