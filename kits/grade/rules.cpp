// Grade structure rules: the record code, the institution, the grade's code and
// name, its three points on the salary spine and its three salaries.
//
// A grade that has no point on the spine holds XXX in the spine field, one
// without a salary XXXXXXX in the salary field. A field is compared with the
// others of the same record whatever their own handlers report, so an invalid
// neighbour is compared by the number its leading characters give.
//
// Every handler reads the spine and salary fields it compares once, into a
// SpinePoint or a Salary: nearly every field holds a well-formed code or seven
// digits, which are read here directly; any other text is read by the
// framework's general conversions, as the rules have always read it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/tables.hpp"
#include "kits/grade/grade.hpp"
#include "kits/grade/handlers.hpp"

namespace grade {
namespace {

using rv::field_value;
using rv::is_digit;
using rv::report;

constexpr char record_code[] = "47015";
constexpr char no_spine_code[] = "XXX";
constexpr char no_salary_code[] = "XXXXXXX";
// A spine point off the framework spine, allowed where a rule says so.
constexpr char off_spine_code[] = "F99";
constexpr std::uint32_t first_spine_point = 1;   // F01
constexpr std::uint32_t last_spine_point = 51;   // F51
constexpr std::uint32_t off_spine_point = 99;    // F99
constexpr std::size_t salary_digits = 7;         // whole pounds, up to 9999999
constexpr double low_salary_warning = 5000;      // below this MINSAL is queried
constexpr double high_salary_warning = 150000;   // above this MAXSAL is queried

// The text is the literal exactly. The codes compared are a few characters
// long, so their bytes are compared here rather than in a library call.
template <std::size_t N>
constexpr bool holds(std::string_view text, const char (&literal)[N]) {
  constexpr std::size_t size = N - 1;
  if (text.size() != size) return false;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] != literal[i]) return false;
  }
  return true;
}

// The field holds XXX: the grade has no point on the spine there.
bool no_spine(Field f) { return holds(field_value(f), no_spine_code); }
// The field holds XXXXXXX: the grade has no salary there.
bool no_salary(Field f) { return holds(field_value(f), no_salary_code); }
bool off_spine(Field f) { return holds(field_value(f), off_spine_code); }

// A spine field as the rules read it.
struct SpinePoint {
  bool none = false;       // XXX
  bool on_spine = false;   // a point of the framework salary spine, F01 to F51
  bool off_spine = false;  // F99
  // The point's number on the spine, read from the field's second and third
  // characters: F05 is 5, F99 is 99, XXX is 0.
  std::uint32_t number = 0;
};

SpinePoint spine_point(Field f) {
  const std::string_view code = field_value(f);
  SpinePoint point;
  // A letter and two digits, the form of nearly every spine field.
  if (code.size() >= 3 && is_digit(code[1]) && is_digit(code[2])) {
    point.number = static_cast<std::uint32_t>(10 * (code[1] - '0') + (code[2] - '0'));
    if (code.size() == 3 && code[0] == 'F') {
      point.on_spine = point.number >= first_spine_point && point.number <= last_spine_point;
      point.off_spine = point.number == off_spine_point;
    }
    return point;
  }
  point.none = holds(code, no_spine_code);
  // XXX has no digits and reads as 0; a shorter text reads on into what follows it.
  if (!point.none) point.number = static_cast<std::uint32_t>(rv::field_part_long(f));
  return point;
}

// A salary field as the rules read it.
struct Salary {
  bool none = false;   // XXXXXXX
  bool valid = false;  // whole pounds written with all seven digits
  double value = 0;    // the field's decimal value, as field_double gives it
};

Salary salary(Field f) {
  const std::string_view text = field_value(f);
  Salary s;
  // Seven leading digits, the form of nearly every salary field: their value is
  // the field's, since a field's number is read from its first seven characters.
  if (text.size() >= salary_digits) {
    std::uint32_t pounds = 0;
    std::size_t i = 0;
    for (; i < salary_digits && is_digit(text[i]); ++i) pounds = 10 * pounds + static_cast<std::uint32_t>(text[i] - '0');
    if (i == salary_digits) {
      s.valid = text.size() == salary_digits;
      s.value = pounds;
      return s;
    }
  }
  s.none = holds(text, no_salary_code);
  // XXXXXXX has no digits and reads as 0.
  if (!s.none) s.value = rv::field_double(f);
  return s;
}

// Codes that an institution may not give a grade of its own.
constexpr std::array<std::string_view, 9> reserved_grades{"400", "410", "420", "430", "500",
                                                          "510", "520", "900", "XXXXXXXXXX"};

bool is_reserved_grade(std::string_view code) {
  // Reserved codes have three or ten characters: nearly every code is let go here.
  if (code.size() != 3 && code.size() != 10) return false;
  return std::find(reserved_grades.begin(), reserved_grades.end(), code) != reserved_grades.end();
}

bool begins_with_blank(std::string_view text) { return !text.empty() && text.front() == ' '; }

}  // namespace

std::uint32_t validate_recid() {
  rv::begin_field();
  if (!holds(field_value(RECID), record_code) && report(385)) return 385;
  return 0;
}

std::uint32_t validate_instid() {
  rv::begin_field();
  if (!rv::is_valid_entry(rv::current_row(), field_value(INSTID)) && report(386)) return 386;
  return 0;
}

std::uint32_t validate_instgrad() {
  rv::begin_field();
  const std::string_view instgrad = field_value(INSTGRAD);
  if ((!rv::is_printable_text(10) || begins_with_blank(instgrad)) && report(408)) return 408;
  if (is_reserved_grade(instgrad) && report(655)) return 655;
  // A grade is placed by its spine range, its salary range, or a spine start with a top salary.
  const bool spine_range = !no_spine(MINSPINE) && !no_spine(MAXSPINE);
  const bool salary_range = !no_salary(MINSAL) && !no_salary(MAXSAL);
  const bool spine_to_salary = !no_spine(MINSPINE) && !no_salary(MAXSAL);
  if (!spine_range && !salary_range && !spine_to_salary && report(658)) return 658;
  return 0;
}

std::uint32_t validate_gradnam() {
  rv::begin_field();
  if (!rv::is_printable_text(60) && report(410)) return 410;
  return 0;
}

std::uint32_t validate_minspine() {
  rv::begin_field();
  const SpinePoint min = spine_point(MINSPINE);
  const SpinePoint max = spine_point(MAXSPINE);
  if (!min.on_spine && !min.none && report(411)) return 411;
  const bool both = !min.none && !max.none;
  if (both && max.number < min.number && report(412)) return 412;
  return 0;
}

std::uint32_t validate_conspine() {
  rv::begin_field();
  const SpinePoint con = spine_point(CONSPINE);
  const SpinePoint min = spine_point(MINSPINE);
  const SpinePoint max = spine_point(MAXSPINE);
  const bool given = !con.none;
  if (!con.on_spine && !con.off_spine && given && report(556)) return 556;
  const bool below_max = given && !max.none;
  if (below_max && max.number < con.number && report(557)) return 557;
  if (min.none && given && report(558)) return 558;
  const bool above_min = given && !min.none;
  if (above_min && con.number < min.number && report(666)) return 666;
  return 0;
}

std::uint32_t validate_maxspine() {
  rv::begin_field();
  const SpinePoint min = spine_point(MINSPINE);
  const SpinePoint max = spine_point(MAXSPINE);
  const bool minimum = !min.none;
  const bool given = !max.none;
  if (minimum && !max.on_spine && !max.off_spine && report(559)) return 559;
  if (!minimum && given && report(561)) return 561;
  if (!given && !no_spine(CONSPINE) && report(667)) return 667;
  if (!given && minimum && report(668)) return 668;
  if (given && minimum && max.number < min.number && report(669)) return 669;
  return 0;
}

std::uint32_t validate_minsal() {
  rv::begin_field();
  const Salary min = salary(MINSAL);
  const Salary max = salary(MAXSAL);
  const bool given = !min.none;
  if (!min.valid && given && report(562)) return 562;
  if (given && !max.none && max.value < min.value && report(650)) return 650;
  if (given && min.value < low_salary_warning && report(651)) return 651;
  return 0;
}

std::uint32_t validate_consal() {
  rv::begin_field();
  const Salary con = salary(CONSAL);
  const Salary min = salary(MINSAL);
  const Salary max = salary(MAXSAL);
  const bool given = !con.none;
  if (!con.valid && given && report(566)) return 566;
  if (given && !max.none && max.value < con.value && report(568)) return 568;
  if (given && !min.none && min.value > con.value && report(670)) return 670;
  if (off_spine(CONSPINE) && !given && report(672)) return 672;
  // A grade on the spine with a salary range must say where the contract salary lies.
  const bool on_spine = !off_spine(CONSPINE) && !no_spine(CONSPINE);
  const bool salary_range = !min.none && !max.none;
  if (on_spine && salary_range && !given && report(673)) return 673;
  return 0;
}

std::uint32_t validate_maxsal() {
  rv::begin_field();
  const Salary max = salary(MAXSAL);
  const Salary min = salary(MINSAL);
  const bool given = !max.none;
  if (!max.valid && given && report(569)) return 569;
  if (given && !min.none && min.value > max.value && report(571)) return 571;
  if (off_spine(MAXSPINE) && !given && report(674)) return 674;
  if (!no_salary(CONSAL) && !given && report(675)) return 675;
  if (!min.none && !given && report(676)) return 676;
  if (given && max.value > high_salary_warning && report(572)) return 572;
  return 0;
}

}  // namespace grade
