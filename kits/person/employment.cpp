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
bool no_subject(Field field) { return is_code(field_value(field), "XXXX"); }

// A subject code of the JACS list.
bool is_subject(Field field) { return rv::is_field_in_list(rv::reference.jacs_list, field); }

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
bool qualification_has_no_subject() { return is_one_of(field_value(HQHELD), "31", "32", "97", "98", "99", "XX"); }

}  // namespace

// Tested in the order 575, 576, 577.
std::uint32_t validate_datefhei() {
  const DateReading joined = read_date(DATEFHEI);
  if (!has_date_form(joined) && report(575)) return 575;
  if (joined.open()) return 0;
  // The reporting period ends on 31 July 2009.
  if (joined.date() >= 20090801 && report(576)) return 576;
  const DateReading birth = read_date(BIRTHDTE);
  if (!birth.open() && !birth.number_below(joined)) return reported(577);
  return 0;
}

std::uint32_t validate_prevemp() {
  if (!is_valid_code(PREVEMP) && report(417)) return 417;
  if (!is_code(field_value(PREVHEI), "XXXX") && !is_one_of(field_value(PREVEMP), "01", "21")) return reported(418);
  return 0;
}

// Tested in the order 420, 583.
std::uint32_t validate_prevhei() {
  const std::string_view prevhei = field_value(PREVHEI);
  // XXXX, no previous institution, is the common entry and needs no look-up.
  const bool no_institution = is_code(prevhei, "XXXX");
  if (!no_institution && !is_code(prevhei, "4001") && !is_valid_code(PREVHEI) && report(420)) return 420;
  if (!no_institution && names_no_institution(field_value(PREVEMP))) return reported(583);
  return 0;
}

std::uint32_t validate_hqheld() {
  if (!is_valid_code(HQHELD)) return reported(421);
  return 0;
}

std::uint32_t validate_accdis1() {
  if (no_subject(ACCDIS1)) return 0;
  if (!is_subject(ACCDIS1) && report(422)) return 422;
  if (qualification_has_no_subject()) return reported(423);
  return 0;
}

// Tested in the order 426, 584, 585.
std::uint32_t validate_accdis2() {
  // A second subject is rare: the tests of the first subject and the
  // qualification follow only for one.
  if (no_subject(ACCDIS2)) return 0;
  if (!is_subject(ACCDIS2) && report(426)) return 426;
  if (no_subject(ACCDIS1) && report(584)) return 584;
  if (qualification_has_no_subject()) return reported(585);
  return 0;
}

std::uint32_t validate_regbody() {
  if (!is_valid_code(REGBODY)) return reported(427);
  return 0;
}

// Tested in the order 433, 587 (the open-ended date), 586, 588.
std::uint32_t validate_dateleft() {
  const DateReading left = read_date(DATELEFT);
  if (!left.eight_digit_date() && report(433)) return 433;
  // The open-ended date, the usual entry, passes 586 and 588.
  if (left.open()) {
    if (has_left(field_value(LEDEST))) return reported(587);
    return 0;
  }
  // A leaving date lies from 31 July 2007 to the end of the reporting period, 31 July 2009.
  const bool in_periods = left.date() >= 20070731 && left.date() <= 20090731;
  if (!in_periods && report(586)) return 586;
  const DateReading joined = read_date(DATEFHEI);
  if (!joined.open() && left.number_below(joined)) return reported(588);
  return 0;
}

std::uint32_t validate_ledest() {
  if (!is_valid_code(LEDEST)) return reported(589);
  return 0;
}

std::uint32_t validate_resact() {
  if (!is_code(field_value(RESACT), "X") && report(590)) return 590;
  return 0;
}

std::uint32_t validate_uoa() {
  if (!is_code(field_value(UOA), "XXX") && report(437)) return 437;
  return 0;
}

std::uint32_t validate_totsal() {
  if (!is_code(field_value(TOTSAL), "9999999") && report(438)) return 438;
  return 0;
}

}  // namespace person
