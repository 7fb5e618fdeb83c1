// Nearly every spine field holds a letter and two digits, or XXX, and nearly
// every salary field seven digits, or XXXXXXX: those are read here directly.
// Any other text is read by the framework's general conversions, as the rules
// have always read it, out of line, so that the common path needs no frame.
#include "kits/grade/readings.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "framework/validation/access.hpp"

namespace grade {
namespace {

constexpr std::uint32_t first_spine_point = 1;  // F01
constexpr std::uint32_t last_spine_point = 51;  // F51
constexpr std::uint32_t off_spine_point = 99;   // F99
constexpr std::size_t salary_digits = 7;        // whole pounds, up to 9999999

// A spine text that is not a letter and two digits, nor XXX: its number is
// what field_part_long reads from the second and third characters, which for
// a short text runs on into what follows.
[[gnu::cold, gnu::noinline]] SpinePoint read_odd_spine_point(rv::Run& run, Field f) {
  SpinePoint point;
  point.number = static_cast<std::uint32_t>(rv::field_part_long(run, f));
  return point;
}

// A salary text that is not seven digits, nor XXXXXXX: its value is read from
// its first seven characters (its width), and only seven digits are valid.
[[gnu::cold, gnu::noinline]] Salary read_odd_salary(rv::Run& run, Field f) {
  return {.form = Salary::Form::other, .value = rv::field_double(run, f)};
}

// The form of each framework point F00 to F99, by its number.
constexpr auto framework_forms = [] {
  std::array<SpinePoint::Form, 100> forms{};
  for (std::uint32_t n = first_spine_point; n <= last_spine_point; ++n) forms[n] = SpinePoint::Form::on_spine;
  forms[off_spine_point] = SpinePoint::Form::off_spine;
  return forms;
}();

// A letter and two digits, or XXX; any other text is an odd one. Read in
// line into its place in the grade's reading, where the field is known when it
// is compiled and each member is set where it lies.
[[gnu::always_inline]] inline void read_into(rv::Run& run, Field f, SpinePoint& point) {
  const std::string_view code = rv::field_value(run, f);
  if (code.size() == 3) {
    const std::int32_t number = rv::field_digits_number(code.substr(1), 2);
    if (number >= 0) {
      point.form = code[0] == 'F' ? framework_forms[static_cast<std::size_t>(number)] : SpinePoint::Form::other;
      point.number = static_cast<std::uint32_t>(number);
      return;
    }
    // XXX has no digits: its number is 0.
    if (rv::is_code(code, "XXX")) {
      point = {.form = SpinePoint::Form::none};
      return;
    }
  }
  point = read_odd_spine_point(run, f);
}

// Seven digits, or XXXXXXX; any other text is an odd one.
[[gnu::always_inline]] inline void read_into(rv::Run& run, Field f, Salary& salary) {
  const std::string_view text = rv::field_value(run, f);
  if (text.size() == salary_digits) {
    const std::int32_t pounds = rv::field_digits_number(text, salary_digits);
    if (pounds >= 0) {
      salary.form = Salary::Form::pounds;
      salary.value = static_cast<double>(pounds);
      return;
    }
    // XXXXXXX has no digits: its value is 0.
    if (rv::is_code(text, "XXXXXXX")) {
      salary = {.form = Salary::Form::none};
      return;
    }
  }
  salary = read_odd_salary(run, f);
}

}  // namespace

SpinePoint read_spine_point(rv::Run& run, Field f) {
  SpinePoint point;
  read_into(run, f, point);
  return point;
}

Salary read_salary(rv::Run& run, Field f) {
  Salary salary;
  read_into(run, f, salary);
  return salary;
}

void read_grade(rv::Run& run, GradeReading& g) {
  read_into(run, MINSPINE, g.min_spine);
  read_into(run, CONSPINE, g.con_spine);
  read_into(run, MAXSPINE, g.max_spine);
  read_into(run, MINSAL, g.min_salary);
  read_into(run, CONSAL, g.con_salary);
  read_into(run, MAXSAL, g.max_salary);
}

}  // namespace grade
