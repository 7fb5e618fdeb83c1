// Field access and value checks over the current line. Fields are addressed by
// their index in the field table (field number minus one). Texts are views into
// the line buffer and stay valid until the next line is read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/kit.hpp"
#include "framework/validation/tables.hpp"

namespace rv {

// Finds every field's text on the current line; called once the line is split.
void index_field_values(Run& run);

// The field's text: in fixed-length input at most its width, elsewhere
// everything up to the separator (at most 1023 characters).
inline std::string_view field_value(const Run& run, std::uint32_t index) { return run.tables.values[index]; }
// The field's text cut to its fixed width, in every input format (the
// separated text is never shorter than the fixed-width one).
inline std::string_view field_text(const Run& run, std::uint32_t index) {
  return run.tables.values[index].substr(0, run.tables.fields[index].length);
}
// `count` characters from `start` characters into the field, ending at a NUL;
// the start may lie beyond the field and read the following fields.
std::string_view field_part(const Run& run, std::uint32_t index, std::uint32_t start, std::uint32_t count);
// Integer value of the field's second and third characters.
std::int32_t field_part_long(const Run& run, std::uint32_t index);

// The first `n` bytes (0 to 8) at `p` as one word, the first byte in the
// lowest place and zeros beyond them, read in one load: the eight bytes from
// `p` must be readable (a field text always is: the line buffer has room for a
// word after its last byte).
inline std::uint64_t loaded_word(const char* p, std::size_t n) {
  std::uint64_t word = bytes::load(p);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int k = 0; k < 8; ++k, word >>= 8) swapped = (swapped << 8) | (word & 0xFF);
    word = swapped;
  }
  return word & first_bytes_of_word(n);
}

// The first `n` bytes (0 to 8) of the text at `p` as loaded_word gives them,
// for any text (a reference code, say), byte by byte. A field's text is read
// by loaded_word: the line buffer has room after it.
inline std::uint64_t text_word(const char* p, std::size_t n) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return word;
}

// The number that a text of exactly `width` digits writes, for a width of one
// to nine (codes, dates, salaries: they fit 32 bits); -1 for any other text.
// The one reader of a word of digits: up to eight are checked and converted
// at once, their word read by `word_of` (text_word for any text; loaded_word
// for a text in the line buffer, see field_digits_number).
template <auto word_of = text_word>
inline std::int32_t digits_number(std::string_view text, std::size_t width) {
  if (text.size() != width || width - 1 >= 9) return -1;
  const char* p = text.data();
  std::uint32_t ninth = 0;  // the first of nine digits, the one beyond a word
  if (width == 9) {
    ninth = static_cast<unsigned char>(*p++) - std::uint32_t{'0'};
    if (ninth > 9) return -1;
    width = 8;
  }
  const std::uint64_t word = word_of(p, width);
  if (!all_digits(word, width)) return -1;
  // Fewer than eight digits read as eight with leading zeros; up to four are
  // complete once taken by pairs or by fours.
  const std::uint64_t values = leading_digit_values(word, width);
  if (width <= 2) return static_cast<std::int32_t>(digit_pairs(values) >> 48);
  if (width <= 4) return static_cast<std::int32_t>(digit_fours(values) >> 32);
  return static_cast<std::int32_t>(ninth * 100000000u + digit_eights(values));
}
// digits_number of a field's text or of a part of it: it lies in the line
// buffer, so its word is read in one load.
inline std::int32_t field_digits_number(std::string_view text, std::size_t width) {
  return digits_number<loaded_word>(text, width);
}

// The value in tenths of a text "nnn.n" (proportions and full-time
// equivalences), or -1 for any other text.
inline std::int32_t tenths_number(std::string_view text) {
  if (text.size() != 5 || text[3] != '.') return -1;
  const auto digit = [text](std::size_t k) { return static_cast<unsigned char>(text[k]) - std::uint32_t{'0'}; };
  const std::uint32_t hundreds = digit(0), tens = digit(1), units = digit(2), tenths = digit(4);
  if (hundreds > 9 || tens > 9 || units > 9 || tenths > 9) return -1;
  return static_cast<std::int32_t>(((hundreds * 10 + tens) * 10 + units) * 10 + tenths);
}

// The current field is "nnn.n" with a value in tenths from low to 1000.
inline bool is_tenths_value(const Run& run, std::uint32_t low) {
  const std::int32_t tenths = tenths_number(field_value(run, run.handler.current_field));
  return tenths >= 0 && low <= static_cast<std::uint32_t>(tenths) && tenths <= 1000;
}

// Decimal conversions as field_long and field_double apply them: leading
// blanks, a sign, digits (and for a decimal a fraction and an exponent), of
// any text; field_text_long and field_text_double read a field's text, which
// lies in the line buffer, a word at a time.
std::int32_t text_long(std::string_view text);
double text_double(std::string_view text);
std::int32_t field_text_long(std::string_view text);
double field_text_double(std::string_view text);

// Salaries, proportions and dates are compared in several rules of a record:
// each field's value is read once per line, at its first question, and kept.
// Decimal value of field_text: leading blanks, a sign, digits; no digits give 0,
// and a number beyond 32 bits gives the nearest bound.
inline std::int32_t field_long(Run& run, std::uint32_t index) {
  KitTables& tables = run.tables;
  if ((tables.kept.wholes & reading_bit(index)) == 0) {
    tables.numbers[index].whole = field_text_long(field_text(run, index));
    tables.kept.wholes |= reading_bit(index);
  }
  return tables.numbers[index].whole;
}
// Decimal value of field_text with fraction and exponent; no number gives 0.
inline double field_double(Run& run, std::uint32_t index) {
  KitTables& tables = run.tables;
  if ((tables.kept.decimals & reading_bit(index)) == 0) {
    tables.numbers[index].decimal = field_text_double(field_text(run, index));
    tables.kept.decimals |= reading_bit(index);
  }
  return tables.numbers[index].decimal;
}

// The date reading of field `index` on the current line, made at its first
// question and kept for the others. Eight digits, the usual form, are read
// here from the text's one load; any other text by read_date_field.
inline const DateReading& date_reading(Run& run, std::uint32_t index) {
  KitTables& tables = run.tables;
  if ((tables.kept.dates & reading_bit(index)) == 0) {
    tables.kept.dates |= reading_bit(index);
    const std::string_view t = field_value(run, index);
    if (t.size() != 8 || !read_eight_digits(loaded_word(t.data(), 8), tables.dates[index])) [[unlikely]] {
      read_date_field(run, index);
    }
  }
  return tables.dates[index];
}

// A text of more than nine digits from low to high (see is_number_in_range).
bool is_wide_number_in_range(std::string_view text, std::uint32_t low, std::uint32_t high);
// The field text is exactly as wide as the field, all digits, from low to high.
inline bool is_number_in_range(const Run& run, std::uint32_t index, std::uint32_t low, std::uint32_t high) {
  const std::string_view t = field_value(run, index);
  if (t.size() != run.tables.fields[index].length) return false;
  if (t.size() > 9) return is_wide_number_in_range(t, low, high);
  const std::int32_t value = field_digits_number(t, t.size());
  return value >= 0 && low <= static_cast<std::uint32_t>(value) && static_cast<std::uint32_t>(value) <= high;
}
// The current field holds 1 to max_length characters, each from 32 to 127.
bool is_printable_text(const Run& run, std::uint32_t max_length);
// The text matches the pattern of class letters A, C, n, w and '?' escapes.
bool matches_pattern(std::string_view pattern, std::string_view text);
// A code of at most 7 bytes as one number, for the entry index: its bytes
// above its length, read as one word.
inline std::uint64_t packed_code(std::uint64_t word, std::size_t size) { return (word << 8) | size; }
inline std::uint64_t packed_code(std::string_view code) {
  return packed_code(text_word(code.data(), code.size()), code.size());
}

// The same `n` bytes at `a` and at `b`. A code's length is known where it is
// written, so up to sixteen bytes are compared as two words of a machine size
// that cover them (overlapping where the length is no such size), never by a
// library call; longer texts by memcmp.
template <std::size_t n>
inline bool same_bytes(const char* a, const char* b) {
  if constexpr (n == 0) {
    return true;
  } else if constexpr (n == 1) {
    return a[0] == b[0];
  } else if constexpr (n <= 16) {
    using Half = std::conditional_t<(n >= 4), std::uint32_t, std::uint16_t>;
    using Word = std::conditional_t<(n >= 8), std::uint64_t, Half>;
    constexpr std::size_t size = sizeof(Word);
    const auto word = [](const char* p) {
      Word w;
      std::memcpy(&w, p, size);
      return w;
    };
    return word(a) == word(b) && word(a + n - size) == word(b + n - size);
  } else {
    return std::memcmp(a, b, n) == 0;
  }
}

// The text is exactly this code.
template <std::size_t N>
inline bool is_code(std::string_view text, const char (&code)[N]) {
  return text.size() == N - 1 && same_bytes<N - 1>(text.data(), code);
}

// The text is one of these codes.
template <std::size_t... N>
inline bool is_one_of(std::string_view text, const char (&... codes)[N]) {
  return (is_code(text, codes) || ...);
}

// The text equals one of the list holder's valid entries exactly.
// is_valid_entry_slow answers what the table does not: a list not yet
// indexed, or a code longer than 7 bytes.
bool is_valid_entry_slow(const FLD& list, std::string_view text);
// Codes are short: the common case is looked up here, without a call, its
// first bytes read by `word_of` (text_word, or loaded_word for a field text).
template <auto word_of>
inline bool is_valid_entry_read_by(const FLD& list, std::string_view text) {
  if (text.size() < list.index.short_bound) {
    return list.index.has_short_code(packed_code(word_of(text.data(), text.size()), text.size()));
  }
  return is_valid_entry_slow(list, text);
}
inline bool is_valid_entry(const FLD& list, std::string_view text) { return is_valid_entry_read_by<text_word>(list, text); }
// Field `index`'s text is one of the list's valid entries. A field text lies
// in the line buffer, so its code is read in one load.
[[gnu::always_inline]] inline bool is_field_in_list(const Run& run, const FLD& list, std::uint32_t index) {
  return is_valid_entry_read_by<loaded_word>(list, field_value(run, index));
}
// The field's text is one of the field's own valid entries.
[[gnu::always_inline]] inline bool is_valid_code(const Run& run, std::uint32_t index) {
  return is_field_in_list(run, run.tables.fields[index], index);
}
// The JACS code list of the run's reference data.
inline const FLD& jacs_list(const Run& run) { return run.reference->jacs_list; }
// The text is exactly `count` digits (one to nine).
inline bool is_digits(std::string_view text, std::size_t count) { return digits_number(text, count) >= 0; }
// The text is an institution identifier plus 1000.
bool in_institution_table(std::string_view text);

}  // namespace rv
