// Grade structure rules: the record code, the institution, the grade's code and
// name, its three points on the salary spine and its three salaries.
//
// A grade that has no point on the spine holds XXX in the spine field, one
// without a salary XXXXXXX in the salary field. A field is compared with the
// others of the same record whatever their own handlers report, so an invalid
// neighbour is compared by the number its leading characters give.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/grade/grade.hpp"
#include "kits/grade/handlers.hpp"

namespace grade {
namespace {

using rv::field_value;
using rv::report;

constexpr std::string_view no_spine_code = "XXX";
constexpr std::string_view no_salary_code = "XXXXXXX";
// A spine point off the framework spine, allowed where a rule says so.
constexpr std::string_view off_spine_code = "F99";
constexpr std::uint32_t highest_salary = 9999999;   // seven digits
constexpr double low_salary_warning = 5000;         // below this MINSAL is queried
constexpr double high_salary_warning = 150000;      // above this MAXSAL is queried

// The field holds XXX: the grade has no point on the spine there.
bool no_spine(Field f) { return field_value(f) == no_spine_code; }
// The field holds XXXXXXX: the grade has no salary there.
bool no_salary(Field f) { return field_value(f) == no_salary_code; }
bool off_spine(Field f) { return field_value(f) == off_spine_code; }

// A point of the framework salary spine, F01 to F51.
bool is_spine_code(Field f) {
  if (!rv::matches_pattern("Cnn", field_value(f))) return false;
  if (rv::field_part(f, 0, 1) != "F") return false;
  const std::string_view digits = rv::field_part(f, 1, 2);
  return digits >= "01" && digits <= "51";
}

// The point's number on the spine: F05 is 5, F99 is 99, XXX is 0.
std::uint32_t spine_number(Field f) { return static_cast<std::uint32_t>(rv::field_part_long(f)); }

// A salary in whole pounds, written with all seven digits.
bool is_salary(Field f) { return rv::is_number_in_range(f, 0, highest_salary); }

double salary_value(Field f) { return rv::field_double(f); }

// Codes that an institution may not give a grade of its own.
constexpr std::array<std::string_view, 9> reserved_grades{"400", "410", "420", "430", "500",
                                                          "510", "520", "900", "XXXXXXXXXX"};

bool is_reserved_grade(std::string_view code) {
  return std::find(reserved_grades.begin(), reserved_grades.end(), code) != reserved_grades.end();
}

}  // namespace

std::uint32_t validate_recid() {
  rv::begin_field();
  if (field_value(RECID) != "47015" && report(385)) return 385;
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
  if ((!rv::is_printable_text(10) || rv::field_part(INSTGRAD, 0, 1) == " ") && report(408)) return 408;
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
  if (!is_spine_code(MINSPINE) && !no_spine(MINSPINE) && report(411)) return 411;
  const bool both = !no_spine(MINSPINE) && !no_spine(MAXSPINE);
  if (both && spine_number(MAXSPINE) < spine_number(MINSPINE) && report(412)) return 412;
  return 0;
}

std::uint32_t validate_conspine() {
  rv::begin_field();
  const bool given = !no_spine(CONSPINE);
  if (!is_spine_code(CONSPINE) && !off_spine(CONSPINE) && given && report(556)) return 556;
  const bool below_max = given && !no_spine(MAXSPINE);
  if (below_max && spine_number(MAXSPINE) < spine_number(CONSPINE) && report(557)) return 557;
  if (no_spine(MINSPINE) && given && report(558)) return 558;
  const bool above_min = given && !no_spine(MINSPINE);
  if (above_min && spine_number(CONSPINE) < spine_number(MINSPINE) && report(666)) return 666;
  return 0;
}

std::uint32_t validate_maxspine() {
  rv::begin_field();
  const bool minimum = !no_spine(MINSPINE);
  const bool given = !no_spine(MAXSPINE);
  if (minimum && !is_spine_code(MAXSPINE) && !off_spine(MAXSPINE) && report(559)) return 559;
  if (!minimum && given && report(561)) return 561;
  if (!given && !no_spine(CONSPINE) && report(667)) return 667;
  if (!given && minimum && report(668)) return 668;
  if (given && minimum && spine_number(MAXSPINE) < spine_number(MINSPINE) && report(669)) return 669;
  return 0;
}

std::uint32_t validate_minsal() {
  rv::begin_field();
  const bool given = !no_salary(MINSAL);
  if (!is_salary(MINSAL) && given && report(562)) return 562;
  if (given && !no_salary(MAXSAL) && salary_value(MAXSAL) < salary_value(MINSAL) && report(650)) return 650;
  if (given && salary_value(MINSAL) < low_salary_warning && report(651)) return 651;
  return 0;
}

std::uint32_t validate_consal() {
  rv::begin_field();
  const bool given = !no_salary(CONSAL);
  if (!is_salary(CONSAL) && given && report(566)) return 566;
  if (given && !no_salary(MAXSAL) && salary_value(MAXSAL) < salary_value(CONSAL) && report(568)) return 568;
  if (given && !no_salary(MINSAL) && salary_value(MINSAL) > salary_value(CONSAL) && report(670)) return 670;
  if (off_spine(CONSPINE) && !given && report(672)) return 672;
  // A grade on the spine with a salary range must say where the contract salary lies.
  const bool on_spine = !off_spine(CONSPINE) && !no_spine(CONSPINE);
  const bool salary_range = !no_salary(MINSAL) && !no_salary(MAXSAL);
  if (on_spine && salary_range && !given && report(673)) return 673;
  return 0;
}

std::uint32_t validate_maxsal() {
  rv::begin_field();
  const bool given = !no_salary(MAXSAL);
  if (!is_salary(MAXSAL) && given && report(569)) return 569;
  if (given && !no_salary(MINSAL) && salary_value(MINSAL) > salary_value(MAXSAL) && report(571)) return 571;
  if (off_spine(MAXSPINE) && !given && report(674)) return 674;
  if (!no_salary(CONSAL) && !given && report(675)) return 675;
  if (!no_salary(MINSAL) && !given && report(676)) return 676;
  if (given && salary_value(MAXSAL) > high_salary_warning && report(572)) return 572;
  return 0;
}

}  // namespace grade
