// The character classes of the data: digits, ASCII letters and white space
// (space, tab, line feed, vertical tab, form feed, carriage return); and the
// digit class for eight characters at once, held in one word with the first
// character in its lowest byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace rv {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_blank(char c) {
  // Tab, line feed, vertical tab, form feed and carriage return are 9 to 13.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// The first `n` bytes of a word (n from 0 to 8), looked up rather than
// shifted: one load, and no shift by the whole width of the word.
inline constexpr std::uint64_t word_masks[9] = {0,
                                                0xFF,
                                                0xFFFF,
                                                0xFFFFFF,
                                                0xFFFFFFFF,
                                                0xFFFFFFFFFF,
                                                0xFFFFFFFFFFFF,
                                                0xFFFFFFFFFFFFFF,
                                                0xFFFFFFFFFFFFFFFF};
constexpr std::uint64_t first_bytes_of_word(std::size_t n) { return word_masks[n]; }

// The value of each byte of the word as a digit: where every byte is a
// digit, each holds its digit's value (0 to 9).
constexpr std::uint64_t digit_values(std::uint64_t word) { return word - 0x3030303030303030ull; }

// The high bit of each byte of the word that is no digit, right up to the
// first such byte; the bytes above it may be marked or not. A byte below '0'
// borrows from the bytes above it, never from those below: the first byte
// that is no digit is always found, whatever it does to the bytes above it.
constexpr std::uint64_t non_digit_marks(std::uint64_t word) {
  const std::uint64_t values = digit_values(word);
  // A value above 9 reaches the high bit when 0x76 is added.
  return (values | (values + 0x7676767676767676ull)) & 0x8080808080808080ull;
}

// The first `n` bytes (0 to 8) of the word are digits.
constexpr bool all_digits(std::uint64_t word, std::size_t n) {
  return (non_digit_marks(word) & first_bytes_of_word(n)) == 0;
}

// How many of the word's bytes, from the first, are digits before the first
// byte that is not one (8 where all are).
constexpr std::size_t leading_digits(std::uint64_t word) {
  return static_cast<std::size_t>(std::countr_zero(non_digit_marks(word))) / 8;
}

// Eight digit values (0 to 9, the first digit in the lowest byte) taken two
// by two: the value of each pair in the low byte of a 16-bit lane, the first
// pair in the lowest lane.
constexpr std::uint64_t digit_pairs(std::uint64_t values) {
  return ((values * (1 + (10 << 8))) >> 8) & 0x00FF00FF00FF00FFull;
}

// The same four by four: the value of each four in a 32-bit lane, the first
// four in the low lane.
constexpr std::uint64_t digit_fours(std::uint64_t values) {
  return ((digit_pairs(values) * (1 + (100ull << 16))) >> 16) & 0x0000FFFF0000FFFFull;
}

// The number that eight digits write, from their values.
constexpr std::uint32_t digit_eights(std::uint64_t values) {
  return static_cast<std::uint32_t>((digit_fours(values) * (1 + (10000ull << 32))) >> 32);
}

// The values of the first `n` bytes of the word (n from 0 to 8, each of them
// a digit) moved to the top of the word, as the last ones of eight digits
// with leading zeros; whatever follows them is pushed out. The move is made
// in two equal shifts: with no digit at all it is one by the whole width,
// which a single shift would not make zero.
constexpr std::uint64_t leading_digit_values(std::uint64_t word, std::size_t n) {
  const auto half = static_cast<unsigned>(32 - 4 * n);
  return (digit_values(word) << half) << half;
}

// The number that the first `n` bytes of the word write (n from 0 to 8, each
// of them a digit).
constexpr std::uint32_t leading_number(std::uint64_t word, std::size_t n) {
  return digit_eights(leading_digit_values(word, n));
}

}  // namespace rv
