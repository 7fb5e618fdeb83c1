// Staff person employment history rules: first employment in higher education,
// previous employment and institution, highest qualification and its subjects,
// registration, leaving, research activity, unit of assessment and total salary.
#include <array>
#include <cstddef>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"
#include "kits/person/checks.hpp"
#include "kits/person/date_fields.hpp"
#include "kits/person/handlers.hpp"
#include "kits/person/person.hpp"

namespace person {

namespace {

using rv::field_value;
using rv::report;

// No subject, XXXX, the usual entry: it passes each subject rule, as the
// handlers' first test.
bool no_subject(rv::Run& run, Field field) { return is_code(field_value(run, field), "XXXX"); }

// A subject code of the JACS list.
bool is_subject(rv::Run& run, Field field) { return rv::is_field_in_list(run, rv::jacs_list(run), field); }

// Previous employment 02 to 15 (the two-digit codes only), 99 or XX names no
// previous institution.
bool names_no_institution(std::string_view prevemp) {
  const std::int32_t employment = rv::field_digits_number(prevemp, 2);
  return (employment >= 2 && employment <= 15) || employment == 99 || is_code(prevemp, "XX");
}

// The leaving destinations that say the member of staff has left, by their
// two digits: 01 to 15, 21, 22, 31 and 99.
constexpr auto leaving_destinations = [] {
  std::array<bool, 100> left{};
  for (std::size_t destination = 1; destination <= 15; ++destination) left[destination] = true;
  for (std::size_t destination : {21, 22, 31, 99}) left[destination] = true;
  return left;
}();

bool has_left(std::string_view ledest) {
  const std::int32_t destination = rv::field_digits_number(ledest, 2);
  return destination >= 0 && leaving_destinations[static_cast<std::size_t>(destination)];
}

// Highest qualifications that carry no academic subject.
bool qualification_has_no_subject(rv::Run& run) {
  return is_one_of(field_value(run, HQHELD), "31", "32", "97", "98", "99", "XX");
}

}  // namespace

// Tested in the order 575, 576, 577.
std::uint32_t validate_datefhei(rv::Run& run) {
  const DateReading joined = read_date(run, DATEFHEI);
  if (!has_date_form(joined) && report(run, 575)) return 575;
  if (joined.open()) return 0;
  // The reporting period ends on 31 July 2009.
  if (joined.date() >= 20090801 && report(run, 576)) return 576;
  const DateReading birth = read_date(run, BIRTHDTE);
  if (!birth.open() && !birth.number_below(run, joined)) return reported(run, 577);
  return 0;
}

std::uint32_t validate_prevemp(rv::Run& run) {
  if (!is_valid_code(run, PREVEMP) && report(run, 417)) return 417;
  if (!is_code(field_value(run, PREVHEI), "XXXX") && !is_one_of(field_value(run, PREVEMP), "01", "21"))
    return reported(run, 418);
  return 0;
}

// Tested in the order 420, 583.
std::uint32_t validate_prevhei(rv::Run& run) {
  const std::string_view prevhei = field_value(run, PREVHEI);
  // XXXX, no previous institution, is the common entry and needs no look-up.
  const bool no_institution = is_code(prevhei, "XXXX");
  if (!no_institution && !is_code(prevhei, "4001") && !is_valid_code(run, PREVHEI) && report(run, 420)) return 420;
  if (!no_institution && names_no_institution(field_value(run, PREVEMP))) return reported(run, 583);
  return 0;
}

std::uint32_t validate_hqheld(rv::Run& run) {
  if (!is_valid_code(run, HQHELD)) return reported(run, 421);
  return 0;
}

std::uint32_t validate_accdis1(rv::Run& run) {
  if (no_subject(run, ACCDIS1)) return 0;
  if (!is_subject(run, ACCDIS1) && report(run, 422)) return 422;
  if (qualification_has_no_subject(run)) return reported(run, 423);
  return 0;
}

// Tested in the order 426, 584, 585.
std::uint32_t validate_accdis2(rv::Run& run) {
  // A second subject is rare: the tests of the first subject and the
  // qualification follow only for one.
  if (no_subject(run, ACCDIS2)) return 0;
  if (!is_subject(run, ACCDIS2) && report(run, 426)) return 426;
  if (no_subject(run, ACCDIS1) && report(run, 584)) return 584;
  if (qualification_has_no_subject(run)) return reported(run, 585);
  return 0;
}

std::uint32_t validate_regbody(rv::Run& run) {
  if (!is_valid_code(run, REGBODY)) return reported(run, 427);
  return 0;
}

// Tested in the order 433, 587 (the open-ended date), 586, 588.
std::uint32_t validate_dateleft(rv::Run& run) {
  const DateReading left = read_date(run, DATELEFT);
  if (!left.eight_digit_date() && report(run, 433)) return 433;
  // The open-ended date, the usual entry, passes 586 and 588.
  if (left.open()) {
    if (has_left(field_value(run, LEDEST))) return reported(run, 587);
    return 0;
  }
  // A leaving date lies from 31 July 2007 to the end of the reporting period, 31 July 2009.
  const bool in_periods = left.date() >= 20070731 && left.date() <= 20090731;
  if (!in_periods && report(run, 586)) return 586;
  const DateReading joined = read_date(run, DATEFHEI);
  if (!joined.open() && left.number_below(run, joined)) return reported(run, 588);
  return 0;
}

std::uint32_t validate_ledest(rv::Run& run) {
  if (!is_valid_code(run, LEDEST)) return reported(run, 589);
  return 0;
}

std::uint32_t validate_resact(rv::Run& run) {
  if (!is_code(field_value(run, RESACT), "X") && report(run, 590)) return 590;
  return 0;
}

std::uint32_t validate_uoa(rv::Run& run) {
  if (!is_code(field_value(run, UOA), "XXX") && report(run, 437)) return 437;
  return 0;
}

std::uint32_t validate_totsal(rv::Run& run) {
  if (!is_code(field_value(run, TOTSAL), "9999999") && report(run, 438)) return 438;
  return 0;
}

}  // namespace person
