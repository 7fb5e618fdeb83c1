// Scanning a line eight or sixteen bytes at a time. A record line is mostly
// ordinary characters; these find the next byte that matters without a branch
// per byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// SSE2 is part of every x86-64 processor; compilers say so as __SSE2__, or
// (Microsoft's) as _M_X64.
#if defined(__SSE2__) || defined(_M_X64)
#define RV_BYTES_SSE2 1
#include <emmintrin.h>
#endif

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

// Sixteen bytes of a line looked at all at once. Each mask has bit k set for
// byte k of the block.
class Block {
 public:
  static constexpr std::size_t size = 16;

  // Sixteen NUL bytes.
  Block() = default;
  explicit Block(const char* p) { std::memcpy(&v_, p, size); }
  // The first `n` bytes at `p` (n below 16); the bytes after them read as NUL.
  Block(const char* p, std::size_t n) {
    char padded[size] = {};
    std::memcpy(padded, p, n);
    std::memcpy(&v_, padded, size);
  }
  // The same, where sixteen bytes may be read at `p` (n at most 16): without a
  // copy byte by byte.
  static Block first(const char* p, std::size_t n) {
    Block b(p);
#if defined(RV_BYTES_SSE2)
    b.v_ = _mm_and_si128(b.v_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + size - n)));
#else
    for (std::size_t k = n; k < size; ++k) b.v_[k] = 0;
#endif
    return b;
  }

  void store(char* p) const { std::memcpy(p, &v_, size); }

  // The bytes equal to `c`.
  std::uint32_t equal(char c) const { return matching(c).high_bits(); }

  // The same bytes, each as 0xFF, and every other byte NUL.
  Block matching(char c) const {
    Block b;
#if defined(RV_BYTES_SSE2)
    b.v_ = _mm_cmpeq_epi8(v_, _mm_set1_epi8(c));
#else
    for (std::size_t k = 0; k < size; ++k) b.v_[k] = v_[k] == static_cast<unsigned char>(c) ? 0xFF : 0;
#endif
    return b;
  }

  // The bytes from `low` to `high` (both printable ASCII).
  std::uint32_t in_range(char low, char high) const {
#if defined(RV_BYTES_SSE2)
    // Bytes above 127 compare as negative, below either bound.
    const __m128i above = _mm_cmpgt_epi8(v_, _mm_set1_epi8(static_cast<char>(low - 1)));
    const __m128i below = _mm_cmplt_epi8(v_, _mm_set1_epi8(static_cast<char>(high + 1)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(above, below)));
#else
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < size; ++k) {
      mask |= std::uint32_t{v_[k] >= static_cast<unsigned char>(low) && v_[k] <= static_cast<unsigned char>(high)} << k;
    }
    return mask;
#endif
  }

  // The bytes below 32 or above 127: the ones that printable ASCII has not.
  std::uint32_t not_printable_ascii() const { return not_printable_marks().high_bits(); }

  // The same bytes as the high bit of each byte (other bits undefined), so
  // that the marks of many blocks may be joined before they are looked at.
  Block not_printable_marks() const {
    Block b;
#if defined(RV_BYTES_SSE2)
    // Taken as signed, a byte less 32 (kept from going below -128) is
    // negative just for those below 32 and those above 127.
    b.v_ = _mm_subs_epi8(v_, _mm_set1_epi8(32));
#else
    for (std::size_t k = 0; k < size; ++k) b.v_[k] = v_[k] < 32 || v_[k] > 127 ? 0x80 : 0;
#endif
    return b;
  }

  // The bytes whose high bit is set.
  std::uint32_t high_bits() const {
#if defined(RV_BYTES_SSE2)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v_));
#else
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < size; ++k) mask |= std::uint32_t{v_[k] >= 0x80} << k;
    return mask;
#endif
  }

  // The block with every byte equal to `c` made NUL.
  Block without(char c) const {
    Block b;
#if defined(RV_BYTES_SSE2)
    b.v_ = _mm_andnot_si128(_mm_cmpeq_epi8(v_, _mm_set1_epi8(c)), v_);
#else
    for (std::size_t k = 0; k < size; ++k) b.v_[k] = v_[k] == static_cast<unsigned char>(c) ? 0 : v_[k];
#endif
    return b;
  }

  // Byte by byte or.
  Block& operator|=(const Block& other) {
#if defined(RV_BYTES_SSE2)
    v_ = _mm_or_si128(v_, other.v_);
#else
    for (std::size_t k = 0; k < size; ++k) v_[k] |= other.v_[k];
#endif
    return *this;
  }

  // Byte by byte exclusive-or.
  Block& operator^=(const Block& other) {
#if defined(RV_BYTES_SSE2)
    v_ = _mm_xor_si128(v_, other.v_);
#else
    for (std::size_t k = 0; k < size; ++k) v_[k] ^= other.v_[k];
#endif
    return *this;
  }

  // The exclusive-or of the block's sixteen bytes.
  std::uint8_t folded_byte() const {
    std::uint64_t halves[2];
    std::memcpy(halves, &v_, size);
    std::uint64_t w = halves[0] ^ halves[1];
    w ^= w >> 32;
    w ^= w >> 16;
    w ^= w >> 8;
    return static_cast<std::uint8_t>(w);
  }

 private:
  // Sixteen bytes kept, then sixteen cleared: `first` reads its mask here.
  static constexpr unsigned char keep[2 * size] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#if defined(RV_BYTES_SSE2)
  __m128i v_ = _mm_setzero_si128();
#else
  unsigned char v_[size] = {};
#endif
};

// The bits of a block's mask that belong to its first `n` bytes.
inline constexpr std::uint32_t first_bytes(std::size_t n) {
  return n >= Block::size ? 0xFFFFu : (std::uint32_t{1} << n) - 1;
}

}  // namespace rv::bytes
