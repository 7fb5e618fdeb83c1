// Nearly every spine field holds a letter and two digits, or XXX, and nearly
// every salary field seven digits, or XXXXXXX: those are read here directly.
// Any other text is read by the framework's general conversions, as the rules
// have always read it, out of line, so that the common path needs no frame.
#include "kits/grade/readings.hpp"

#include <cstddef>
#include <string_view>

#include "framework/validation/access.hpp"

namespace grade {
namespace {

constexpr std::int32_t first_spine_point = 1;  // F01
constexpr std::int32_t last_spine_point = 51;  // F51
constexpr std::int32_t off_spine_point = 99;   // F99
constexpr std::size_t salary_digits = 7;       // whole pounds, up to 9999999

// A spine text that is not a letter and two digits, nor XXX: its number is
// what field_part_long reads, which for a short text runs on into what follows.
[[gnu::cold, gnu::noinline]] SpinePoint read_odd_spine_point(Field f) {
  SpinePoint point;
  point.number = static_cast<std::uint32_t>(rv::field_part_long(f));
  return point;
}

// A salary text that is not seven digits, nor XXXXXXX.
[[gnu::cold, gnu::noinline]] Salary read_odd_salary(Field f) {
  Salary salary;
  salary.value = rv::field_double(f);
  return salary;
}

}  // namespace

SpinePoint read_spine_point(Field f) {
  const std::string_view code = rv::field_value(f);
  // The second and third characters are the ones field_part_long reads.
  const std::int32_t number = code.size() >= 3 ? rv::digits_number(code.substr(1, 2), 2) : -1;
  if (number >= 0) {
    SpinePoint point;
    point.number = static_cast<std::uint32_t>(number);
    if (code.size() == 3 && code[0] == 'F') {
      point.on_spine = number >= first_spine_point && number <= last_spine_point;
      point.off_spine = number == off_spine_point;
    }
    return point;
  }
  // XXX has no digits: its number is 0.
  if (rv::is_code(code, "XXX")) return {.none = true};
  return read_odd_spine_point(f);
}

Salary read_salary(Field f) {
  // A field's number is read from its first seven characters (its width).
  const std::int32_t pounds = rv::digits_number(rv::field_text(f), salary_digits);
  if (pounds >= 0) return {.valid = rv::field_value(f).size() == salary_digits, .value = static_cast<double>(pounds)};
  // XXXXXXX has no digits: its value is 0.
  if (rv::is_code(rv::field_value(f), "XXXXXXX")) return {.none = true};
  return read_odd_salary(f);
}

GradeReading read_grade() {
  return {read_spine_point(MINSPINE), read_spine_point(CONSPINE), read_spine_point(MAXSPINE),
          read_salary(MINSAL),        read_salary(CONSAL),        read_salary(MAXSAL)};
}

}  // namespace grade
