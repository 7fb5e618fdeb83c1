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
std::string_view text_at(const Run& run, std::size_t offset, std::size_t limit) {
  const auto& buffer = run.state.line_buffer;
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

// A character that may begin a number's text: a blank, a sign, a digit or a
// point. Looked up at once in a mask of the characters from tab to '9'.
constexpr bool may_start_number(char c) {
  constexpr std::uint64_t starts = [] {
    std::uint64_t mask = 0;
    for (const char s : std::string_view("\t\n\v\f\r +-.0123456789")) mask |= std::uint64_t{1} << (s - '\t');
    return mask;
  }();
  const unsigned at = static_cast<unsigned char>(c) - unsigned{'\t'};
  return at < 64 && ((starts >> at) & 1) != 0;
}

// Leading blanks and a sign: where a number's digits start, and whether it
// is negative.
struct NumberFront {
  std::size_t start = 0;
  bool negative = false;
};

NumberFront number_front(std::string_view text) {
  NumberFront front;
  std::size_t& i = front.start;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) front.negative = text[i++] == '-';
  return front;
}

// The run of digits that starts a text: how many there are, and the number
// they write. A number beyond 10^10 (and any field's 32 bits) may read as any
// other such number, so that it never wraps round to a small one; up to
// sixteen digits are always read exactly. Small enough to be handed back in
// two registers.
struct DigitRun {
  std::uint64_t value = 0;
  std::uint32_t length = 0;
};

// A word's run takes at most eight digits.
constexpr std::uint64_t powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The run's next eight characters at most, taken into it; false where the
// run goes on beyond them. `word_of` reads them (see text_word).
template <auto word_of>
[[gnu::always_inline]] inline bool run_ends_in_next_word(std::string_view text, DigitRun& run) {
  constexpr std::uint64_t bound = 10000000000;  // 10^10: times 10^8 still well within 64 bits
  const std::size_t left = text.size() - run.length;
  const std::size_t loaded = std::min<std::size_t>(left, 8);
  std::uint64_t word = word_of(text.data() + run.length, loaded);
  const std::size_t n = leading_digits(word);
  // Once beyond the bound, the number keeps a value there and takes no more digits.
  run.value = run.value <= bound ? run.value * powers_of_ten[n] + leading_number(word, n) : run.value;
  run.length += static_cast<std::uint32_t>(n);
  return n < loaded || left == loaded;
}

// The whole run, word after word: where it is longer than a word, read again
// from its start, so that the run's first word is read with nothing carried
// over from earlier ones.
template <auto word_of>
[[gnu::noinline]] DigitRun longer_digit_run(std::string_view text) {
  DigitRun run;
  while (!run_ends_in_next_word<word_of>(text, run)) {
  }
  return run;
}

template <auto word_of = text_word>
[[gnu::always_inline]] inline DigitRun digit_run(std::string_view text) {
  DigitRun run;
  if (!run_ends_in_next_word<word_of>(text, run)) [[unlikely]]
    return longer_digit_run<word_of>(text);
  return run;
}

}  // namespace

void index_field_values(Run& run) {
  const bool fixed = run.settings.input_format == input_fixed;
  KitTables& tables = run.tables;
  for (std::size_t i = 0; i < tables.fields.size(); ++i) {
    const FLD& row = tables.fields[i];
    tables.values[i] = text_at(run, row.offset, fixed ? row.length : max_separated_text);
  }
}

namespace {

// A text whose first character may start no number (XXXXX, a field not
// given) holds none; most numbers start with their first digit.
template <auto word_of>
std::int32_t whole_number(std::string_view text) {
  if (text.empty() || !may_start_number(text[0])) return 0;
  const NumberFront front = is_digit(text[0]) ? NumberFront{} : number_front(text);
  const std::uint64_t value = digit_run<word_of>({text.data() + front.start, text.size() - front.start}).value;
  // Beyond 32 bits, the nearest bound.
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (front.negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(std::min(value, most + 1)));
  return static_cast<std::int32_t>(std::min(value, most));
}

// The length of an exponent at the start of a text whose first character is
// 'e' or 'E': that character, a sign and digits; none without a digit.
std::size_t exponent_length(std::string_view text) {
  const std::size_t sign = text.size() > 1 && (text[1] == '+' || text[1] == '-') ? 1 : 0;
  const std::size_t digits = digit_run(text.substr(1 + sign)).length;
  return digits == 0 ? 0 : 1 + sign + digits;
}

// The run of `length` digits and point with the exponent after it, if one
// follows, as the nearest double; beyond the range of a double, infinity or
// zero as the exponent says. Where the library has no floating-point
// from_chars the C conversion does it (the programs keep the "C" locale, so
// '.' is the point).
[[gnu::noinline]] double general_decimal(std::string_view number, std::size_t length, bool negative) {
  const bool e = length < number.size() && (number[length] | 0x20) == 'e';
  const std::string_view digits = number.substr(0, length + (e ? exponent_length(number.substr(length)) : 0));
  double value = 0.0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) value = std::strtod(std::string(digits).c_str(), nullptr);
#else
  value = std::strtod(std::string(digits).c_str(), nullptr);
#endif
  return negative ? -value : value;
}

// The number whose first digit or point starts the text: digits, a point
// and digits (one side may have none), and an exponent.
template <auto word_of>
[[gnu::noinline]] double decimal_number(std::string_view number, bool negative) {
  const std::size_t whole = digit_run<word_of>(number).length;
  const bool point = whole < number.size() && number[whole] == '.';
  const std::size_t fraction = point ? digit_run<word_of>(number.substr(whole + 1)).length : 0;
  if (whole + fraction == 0) return 0.0;
  return general_decimal(number, whole + (point ? 1 + fraction : 0), negative);
}

// Leading blanks or a sign before the number. Where no digit or point
// follows them the text holds no number.
template <auto word_of>
[[gnu::noinline]] double decimal_after_front(std::string_view text) {
  const NumberFront front = number_front(text);
  const std::string_view number(text.data() + front.start, text.size() - front.start);
  if (number.empty() || !(is_digit(number[0]) || number[0] == '.')) return 0.0;
  return decimal_number<word_of>(number, front.negative);
}

// A text whose first character may start no number (XXXXX, a proportion not
// given) holds none; most numbers start with their first digit.
template <auto word_of>
double decimal(std::string_view text) {
  if (text.empty() || !may_start_number(text[0])) return 0.0;
  if (is_digit(text[0]) || text[0] == '.') return decimal_number<word_of>(text, false);
  return decimal_after_front<word_of>(text);
}

}  // namespace

// Out of line, as a field's number is read once per line and kept: a
// handler that reads one stays small.
std::int32_t text_long(std::string_view text) { return whole_number<text_word>(text); }
[[gnu::noinline]] std::int32_t field_text_long(std::string_view text) { return whole_number<loaded_word>(text); }
double text_double(std::string_view text) { return decimal<text_word>(text); }
[[gnu::noinline]] double field_text_double(std::string_view text) { return decimal<loaded_word>(text); }

std::string_view field_part(const Run& run, std::uint32_t index, std::uint32_t start, std::uint32_t count) {
  // A field's text starts where the field does on the line.
  const auto at = static_cast<std::size_t>(run.tables.values[index].data() - run.state.line_buffer.data());
  return text_at(run, at + start, count);
}

std::int32_t field_part_long(const Run& run, std::uint32_t index) {
  return field_text_long(field_part(run, index, 1, 2));
}

bool is_wide_number_in_range(std::string_view t, std::uint32_t low, std::uint32_t high) {
  // Compared at full width: a number beyond 32 bits is above any bound.
  const DigitRun run = digit_run(t);
  return run.length == t.size() && low <= run.value && run.value <= high;
}

bool is_printable_text(const Run& run, std::uint32_t max_length) {
  const std::string_view t = field_value(run, run.handler.current_field);
  if (t.empty() || t.size() > max_length) return false;
  // Sixteen characters at a time. The last block, of 1 to 16 characters, is
  // read whole (a field's text lies in the line buffer, whose slack holds
  // the bytes after it), and its mask cut to the text.
  std::size_t i = 0;
  for (; t.size() - i > bytes::Block::size; i += bytes::Block::size) {
    if (bytes::Block(t.data() + i).not_printable_ascii() != 0) return false;
  }
  const std::size_t n = t.size() - i;
  return (bytes::Block(t.data() + i).not_printable_ascii() & bytes::first_bytes(n)) == 0;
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
