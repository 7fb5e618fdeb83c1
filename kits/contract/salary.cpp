// Contract salary and grade rules: the salary spine point, the salary, the grade
// identifier and the clinical and professorial markers. A spine point beginning
// with C is on the clinical spine, which belongs to the clinical grades.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/facts.hpp"
#include "kits/contract/contract.hpp"
#include "kits/contract/handlers.hpp"

namespace contract {

using rv::field_value;
using rv::report;

namespace {

// Grades paid off the spine: no spine point is returned for them.
bool off_spine_grade(rv::Run& run) { return rv::is_one_of(field_value(run, GRADID), "500", "510", "900"); }
// Clinical grades, the only ones that go with the clinical spine.
bool clinical_grade(rv::Run& run) { return rv::is_one_of(field_value(run, GRADID), "400", "410", "420", "430"); }

// The spine point is on the clinical spine; an empty one never is.
bool clinical_spine(rv::Run& run) {
  const std::string_view spoint = field_value(run, SPOINT);
  return !spoint.empty() && spoint[0] == 'C';
}

// A point of the general or the clinical spine, or none; Welsh institutions
// have a shorter clinical spine. A point is its spine's letter and a number of
// two digits.
bool valid_spine_point(rv::Run& run) {
  const std::string_view spoint = field_value(run, SPOINT);
  const int number = spoint.size() == 3 ? rv::field_digits_number(spoint.substr(1), 2) : -1;
  if (number >= 1) {
    const int last_clinical = run.settings.is_wales ? 22 : 33;
    if (spoint[0] == 'F' && number <= 51) return true;
    if (spoint[0] == 'C' && number <= last_clinical) return true;
  }
  return rv::is_code(spoint, "XXX");
}

// How a salary text orders against a limit written as seven digits: as texts
// order, byte by byte (unsigned), the shorter first where one begins the other.
int compare_with_limit(std::string_view text, std::string_view limit) {
  const std::size_t n = std::min(text.size(), limit.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(limit[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return text.size() == limit.size() ? 0 : (text.size() < limit.size() ? -1 : 1);
}

// A whole number of seven digits with a leading zero, or the salary withheld.
bool valid_salary(rv::Run& run) {
  const std::string_view salref = field_value(run, SALREF);
  return (rv::is_digits(salref, 7) && salref[0] == '0') || rv::is_code(salref, "XXXXXXX");
}

}  // namespace

// Tested in the order 483, 660, 661.
std::uint32_t validate_spoint(rv::Run& run) {
  const std::string_view spoint = field_value(run, SPOINT);
  if (!valid_spine_point(run) && report(run, 483)) return 483;
  if (off_spine_grade(run) && !rv::is_code(spoint, "XXX") && report(run, 660)) return 660;
  if (clinical_grade(run) && !clinical_spine(run) && report(run, 661)) return 661;
  return 0;
}

// Tested in the order 487, 488, 490, 662, 663, 612.
std::uint32_t validate_salref(rv::Run& run) {
  const std::string_view salref = field_value(run, SALREF);
  const std::string_view raw = rv::field_text(run, SALREF);
  if (!valid_salary(run) && report(run, 487)) return 487;
  if (!rv::is_code(salref, "XXXXXXX") && compare_with_limit(raw, "0300000") > 0 && report(run, 488)) return 488;
  if (rv::is_code(salref, "0000000") && report(run, 490)) return 490;
  if (off_spine_grade(run)) {
    // An off-spine grade returns its salary unless the contract ended before 1 August 2008.
    // A field that is no date lies before every date.
    const rv::DateReading& end = rv::date_reading(run, ENDCON);
    const bool ended_before_august_2008 = !end.is_date() || end.yyyymmdd() < 20080801;
    if (!ended_before_august_2008 && rv::is_code(salref, "XXXXXXX") && report(run, 662)) return 662;
  }
  if (clinical_spine(run) && !rv::is_code(salref, "XXXXXXX") && report(run, 663)) return 663;
  if (compare_with_limit(raw, "0007000") < 0 && report(run, 612)) return 612;
  return 0;
}

// Tested in the order 379, 380, 664, 858.
std::uint32_t validate_gradid(rv::Run& run) {
  const std::string_view gradid = field_value(run, GRADID);
  if (!terms_3(run) && rv::is_code(gradid, "XXXXXXXXXX") && report(run, 379)) return 379;
  if (terms_3(run) && is_2a(run) && rv::is_code(gradid, "XXXXXXXXXX") && report(run, 380)) return 380;
  if (clinical_spine(run) && !clinical_grade(run) && report(run, 664)) return 664;
  if ((!rv::is_printable_text(run, 10) || field_value(run, GRADID).starts_with(' ')) && report(run, 858)) return 858;
  return 0;
}

// Tested in the order 381, 382, 665.
std::uint32_t validate_clinical(rv::Run& run) {
  const std::string_view clinical = field_value(run, CLINICAL);
  if (!rv::is_valid_code(run, CLINICAL) && report(run, 381)) return 381;
  if (rv::is_code(clinical, "X") && is_2a(run) && !terms_3(run) && report(run, 382)) return 382;
  if (clinical_spine(run) && !terms_3(run) && is_2a(run) && rv::is_one_of(clinical, "0", "X") && report(run, 665))
    return 665;
  return 0;
}

// Tested in the order 383, 384.
std::uint32_t validate_prof(rv::Run& run) {
  const std::string_view prof = field_value(run, PROF);
  if (!rv::is_valid_code(run, PROF) && report(run, 383)) return 383;
  if (rv::is_code(prof, "X") && is_2a(run) && !terms_3(run) && report(run, 384)) return 384;
  return 0;
}

}  // namespace contract
