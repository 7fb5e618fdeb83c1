// Grade structure rules: the record code, the institution, the grade's code and
// name, its three points on the salary spine and its three salaries.
//
// A grade that has no point on the spine holds XXX in the spine field, one
// without a salary XXXXXXX in the salary field. The spine and salary fields are
// compared with each other in most handlers: they are read once per line (see
// readings.hpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/grade/grade.hpp"
#include "kits/grade/handlers.hpp"
#include "kits/grade/readings.hpp"
#include "kits/shared/institution.hpp"

namespace grade {
namespace {

using rv::field_value;
using rv::report;

constexpr double low_salary_warning = 5000;      // below this MINSAL is queried
constexpr double high_salary_warning = 150000;   // above this MAXSAL is queried

// Codes that an institution may not give a grade of its own.
bool is_reserved_grade(std::string_view code) {
  return rv::is_one_of(code, "400", "410", "420", "430", "500", "510", "520", "900", "XXXXXXXXXX");
}

}  // namespace

std::uint32_t validate_recid(rv::Run& run) {
  if (!rv::is_code(field_value(run, RECID), "47015") && report(run, 385)) return 385;
  return 0;
}

std::uint32_t validate_instid(rv::Run& run) { return kits::validate_instid(run, INSTID, 386); }

// Tested in the order 408, 655, 658.
std::uint32_t validate_instgrad(rv::Run& run) {
  const std::string_view instgrad = field_value(run, INSTGRAD);
  // A printable text is never empty: its first character is there to test.
  if ((!rv::is_printable_text(run, 10) || instgrad.front() == ' ') && report(run, 408)) return 408;
  if (is_reserved_grade(instgrad) && report(run, 655)) return 655;
  const GradeReading& g = grade_reading(run);
  // A grade is placed by its spine range, its salary range, or a spine start with a top salary.
  const bool spine_range = !g.min_spine.none() && !g.max_spine.none();
  const bool salary_range = !g.min_salary.none() && !g.max_salary.none();
  const bool spine_to_salary = !g.min_spine.none() && !g.max_salary.none();
  if (!spine_range && !salary_range && !spine_to_salary && report(run, 658)) return 658;
  return 0;
}

std::uint32_t validate_gradnam(rv::Run& run) {
  if (!rv::is_printable_text(run, 60) && report(run, 410)) return 410;
  return 0;
}

// Tested in the order 411, 412.
std::uint32_t validate_minspine(rv::Run& run) {
  const GradeReading& g = grade_reading(run);
  const SpinePoint& min = g.min_spine;
  const SpinePoint& max = g.max_spine;
  if (!min.on_spine() && !min.none() && report(run, 411)) return 411;
  const bool both = !min.none() && !max.none();
  if (both && max.number < min.number && report(run, 412)) return 412;
  return 0;
}

// Tested in the order 556, 557, 558, 666.
std::uint32_t validate_conspine(rv::Run& run) {
  const GradeReading& g = grade_reading(run);
  const SpinePoint& con = g.con_spine;
  const SpinePoint& min = g.min_spine;
  const SpinePoint& max = g.max_spine;
  const bool given = !con.none();
  if (!con.on_spine() && !con.off_spine() && given && report(run, 556)) return 556;
  const bool below_max = given && !max.none();
  if (below_max && max.number < con.number && report(run, 557)) return 557;
  if (min.none() && given && report(run, 558)) return 558;
  const bool above_min = given && !min.none();
  if (above_min && con.number < min.number && report(run, 666)) return 666;
  return 0;
}

// Tested in the order 559, 561, 667, 668, 669.
std::uint32_t validate_maxspine(rv::Run& run) {
  const GradeReading& g = grade_reading(run);
  const SpinePoint& min = g.min_spine;
  const SpinePoint& max = g.max_spine;
  const bool minimum = !min.none();
  const bool given = !max.none();
  if (minimum && !max.on_spine() && !max.off_spine() && report(run, 559)) return 559;
  if (!minimum && given && report(run, 561)) return 561;
  if (!given && !g.con_spine.none() && report(run, 667)) return 667;
  if (!given && minimum && report(run, 668)) return 668;
  if (given && minimum && max.number < min.number && report(run, 669)) return 669;
  return 0;
}

// Tested in the order 562, 650, 651.
std::uint32_t validate_minsal(rv::Run& run) {
  const GradeReading& g = grade_reading(run);
  const Salary& min = g.min_salary;
  const Salary& max = g.max_salary;
  const bool given = !min.none();
  if (!min.valid() && given && report(run, 562)) return 562;
  if (given && !max.none() && max.value < min.value && report(run, 650)) return 650;
  if (given && min.value < low_salary_warning && report(run, 651)) return 651;
  return 0;
}

// Tested in the order 566, 568, 670, 672, 673.
std::uint32_t validate_consal(rv::Run& run) {
  const GradeReading& g = grade_reading(run);
  const Salary& con = g.con_salary;
  const Salary& min = g.min_salary;
  const Salary& max = g.max_salary;
  const bool given = !con.none();
  if (!con.valid() && given && report(run, 566)) return 566;
  if (given && !max.none() && max.value < con.value && report(run, 568)) return 568;
  if (given && !min.none() && min.value > con.value && report(run, 670)) return 670;
  if (g.con_spine.off_spine() && !given && report(run, 672)) return 672;
  // A grade on the spine with a salary range must say where the contract salary lies.
  const bool on_spine = !g.con_spine.off_spine() && !g.con_spine.none();
  const bool salary_range = !min.none() && !max.none();
  if (on_spine && salary_range && !given && report(run, 673)) return 673;
  return 0;
}

// Tested in the order 569, 571, 674, 675, 676, 572.
std::uint32_t validate_maxsal(rv::Run& run) {
  const GradeReading& g = grade_reading(run);
  const Salary& max = g.max_salary;
  const Salary& min = g.min_salary;
  const bool given = !max.none();
  if (!max.valid() && given && report(run, 569)) return 569;
  if (given && !min.none() && min.value > max.value && report(run, 571)) return 571;
  if (g.max_spine.off_spine() && !given && report(run, 674)) return 674;
  if (!g.con_salary.none() && !given && report(run, 675)) return 675;
  if (!min.none() && !given && report(run, 676)) return 676;
  if (given && max.value > high_salary_warning && report(run, 572)) return 572;
  return 0;
}

}  // namespace grade
