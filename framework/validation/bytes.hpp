// Scanning a line eight bytes at a time. A record line is mostly ordinary
// characters; these find the next byte that matters without a branch per byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rv::bytes {

inline constexpr std::uint64_t ones = 0x0101010101010101ull;
inline constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;

inline std::uint64_t load(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of each byte of `w` that is zero, and no other bit.
inline constexpr std::uint64_t zero_bytes(std::uint64_t w) { return ~(((w & low7) + low7) | w | low7); }

// The high bit of each byte of `w` that equals `b`.
inline constexpr std::uint64_t bytes_equal(std::uint64_t w, unsigned char b) { return zero_bytes(w ^ (ones * b)); }

// Number of bytes marked in `mask` (only high bits set), without a popcount
// instruction that older processors lack.
inline constexpr unsigned marked_count(std::uint64_t mask) {
  return static_cast<unsigned>(((mask >> 7) * ones) >> 56);
}

// Index in the word of the first byte marked by `mask` (mask not 0).
inline std::size_t first_marked(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
  }
}

// Position of the first of the two bytes a or b in [from, end), or end.
inline std::size_t find_either(const char* s, std::size_t from, std::size_t end, unsigned char a, unsigned char b) {
  std::size_t i = from;
  for (; i + 8 <= end; i += 8) {
    const std::uint64_t w = load(s + i);
    const std::uint64_t mask = bytes_equal(w, a) | bytes_equal(w, b);
    if (mask) return i + first_marked(mask);
  }
  for (; i < end; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == a || c == b) return i;
  }
  return end;
}

// Length of the text at `s` up to its first NUL, at most `room`.
inline std::size_t text_length(const char* s, std::size_t room) {
  std::size_t i = 0;
  for (; i + 8 <= room; i += 8) {
    const std::uint64_t mask = zero_bytes(load(s + i));
    if (mask) return i + first_marked(mask);
  }
  while (i < room && s[i] != '\0') ++i;
  return i;
}

}  // namespace rv::bytes
