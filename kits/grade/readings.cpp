// Nearly every spine field holds a letter and two digits, or XXX, and nearly
// every salary field seven digits, or XXXXXXX: those are read here directly.
// Any other text is read by the framework's general conversions, as the rules
// have always read it, out of line, so that the common path needs no frame.
#include "kits/grade/readings.hpp"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"

namespace grade {
namespace {

using rv::is_digit;

constexpr std::uint32_t first_spine_point = 1;  // F01
constexpr std::uint32_t last_spine_point = 51;  // F51
constexpr std::uint32_t off_spine_point = 99;   // F99
constexpr std::size_t salary_digits = 7;        // whole pounds, up to 9999999

bool is_no_spine_code(std::string_view code) {
  return code.size() == 3 && code[0] == 'X' && code[1] == 'X' && code[2] == 'X';
}

// A spine text that is not a letter and two digits, nor XXX: its number is
// what field_part_long reads, which for a short text runs on into what follows.
[[gnu::cold, gnu::noinline]] SpinePoint read_odd_spine_point(Field f) {
  SpinePoint point;
  point.number = static_cast<std::uint32_t>(rv::field_part_long(f));
  return point;
}

// A salary's seven characters are looked at together, as the bytes of one
// word, the first character in the lowest byte.

// The first seven characters of a text at least that long.
std::uint64_t first_seven(std::string_view text) {
  std::uint64_t chars = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&chars, text.data(), salary_digits);
  } else {
    for (std::size_t i = 0; i < salary_digits; ++i) {
      chars |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
  }
  return chars;
}

constexpr std::uint64_t no_salary_chars = 0x0058585858585858;  // XXXXXXX

// Seven digits are eight with a leading 0.
constexpr std::uint64_t with_leading_zero(std::uint64_t chars) { return chars << 8 | '0'; }
constexpr bool seven_digits(std::uint64_t chars) { return rv::bytes::all_digits(with_leading_zero(chars)); }
constexpr std::uint32_t seven_digit_value(std::uint64_t chars) {
  return rv::bytes::eight_digit_value(with_leading_zero(chars));
}

static_assert(seven_digit_value(0x0039393939393939) == 9999999);  // "9999999"
static_assert(seven_digit_value(0x0030303030333231) == 1230000);  // "1230000"
static_assert(seven_digits(0x0039393939393930) && !seven_digits(0x003939393939393A) &&
              !seven_digits(0x002F393939393939) && !seven_digits(0x00BA393939393939));

// A salary text that is not seven digits, nor XXXXXXX.
[[gnu::cold, gnu::noinline]] Salary read_odd_salary(Field f) {
  Salary salary;
  salary.value = rv::field_double(f);
  return salary;
}

}  // namespace

SpinePoint read_spine_point(Field f) {
  const std::string_view code = rv::field_value(f);
  if (code.size() >= 3 && is_digit(code[1]) && is_digit(code[2])) {
    // The second and third characters are the ones field_part_long reads.
    SpinePoint point;
    point.number = static_cast<std::uint32_t>(10 * (code[1] - '0') + (code[2] - '0'));
    if (code.size() == 3 && code[0] == 'F') {
      point.on_spine = point.number >= first_spine_point && point.number <= last_spine_point;
      point.off_spine = point.number == off_spine_point;
    }
    return point;
  }
  // XXX has no digits: its number is 0.
  if (is_no_spine_code(code)) return {.none = true};
  return read_odd_spine_point(f);
}

Salary read_salary(Field f) {
  const std::string_view text = rv::field_value(f);
  if (text.size() >= salary_digits) {
    const std::uint64_t chars = first_seven(text);
    // Seven leading digits: their value is the field's, as a field's number is
    // read from its first seven characters (its width).
    if (seven_digits(chars)) {
      return {.valid = text.size() == salary_digits, .value = static_cast<double>(seven_digit_value(chars))};
    }
    // XXXXXXX has no digits: its value is 0.
    if (text.size() == salary_digits && chars == no_salary_chars) return {.none = true};
  }
  return read_odd_salary(f);
}

GradeReading read_grade() {
  return {read_spine_point(MINSPINE), read_spine_point(CONSPINE), read_spine_point(MAXSPINE),
          read_salary(MINSAL),        read_salary(CONSAL),        read_salary(MAXSAL)};
}

}  // namespace grade
