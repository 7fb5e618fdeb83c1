// Contract health service and date rules: the health-service contract, its grade
// and speciality, the joint-appointment institution, and the contract's start
// and end dates. Dates are YYYYMMDD; 99991231 marks an open-ended date.
#include <array>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/facts.hpp"
#include "kits/contract/contract.hpp"
#include "kits/contract/handlers.hpp"
#include "kits/contract/readings.hpp"

namespace contract {

using rv::field_value;
using rv::is_number_in_range;
using rv::report;

namespace {

constexpr std::array<Field, 3> cost_centres{CCENTRE1, CCENTRE2, CCENTRE3};

// The last day of the reporting period, as yyyymmdd (dates order as these numbers do).
constexpr std::int32_t period_end = 20090731;


// A cost centre's number: its two digits (a cost centre is two characters
// wide), or -1 for any other text.
int centre_number(rv::Run& run, Field centre) { return rv::field_digits_number(field_value(run, centre), 2); }

// A clinical activity: 2A in one of the cost centres 01 to 08 or 29.
bool clinical_pair(rv::Run& run, Field activity, Field centre) {
  if (!rv::is_code(field_value(run, activity), "2A")) return false;
  const int number = centre_number(run, centre);
  return (number >= 1 && number <= 8) || number == 29;
}

bool any_clinical_pair(rv::Run& run) {
  for (std::size_t k = 0; k < activities.size(); ++k) {
    if (clinical_pair(run, activities[k], cost_centres[k])) return true;
  }
  return false;
}

// A cost centre 10 to 28 or 30 to 57, or none.
bool non_clinical_centre(rv::Run& run, Field centre) {
  const int number = centre_number(run, centre);
  return rv::is_code(field_value(run, centre), "XX") || (number >= 10 && number <= 28) ||
         (number >= 30 && number <= 57);
}

bool health_service_contract(rv::Run& run) { return rv::is_one_of(field_value(run, NHSCON), "1", "2", "3"); }
bool no_health_service_contract(rv::Run& run) { return rv::is_one_of(field_value(run, NHSCON), "0", "X"); }

struct DateRules {
  std::uint32_t format;  // YYYYMMDD or the open-ended date
  std::uint32_t period;  // on or before the end of the reporting period
};

// The format and reporting-period rules that the start and the end date share.
// The open-ended date passes both in any date form.
std::uint32_t check_contract_date(rv::Run& run, Field date, const DateRules& rules) {
  // Written 99991231, as most end dates are, it passes both without a reading.
  if (written_open_ended(run, date)) return 0;
  const rv::DateReading& reading = rv::date_reading(run, date);
  const bool open = reading.is_open_ended();
  const bool yyyymmdd = reading.eight_digits && reading.is_date();
  if (!yyyymmdd && !open && report(run, rules.format)) return rules.format;
  // A field that is no date lies before every date.
  const bool after_period = reading.is_date() && reading.yyyymmdd() > period_end;
  if (!open && after_period && report(run, rules.period)) return rules.period;
  return 0;
}

}  // namespace

// Tested in the order 491, 493, 613.
std::uint32_t validate_nhscon(rv::Run& run) {
  const bool none = rv::is_code(field_value(run, NHSCON), "X");
  if (!rv::is_valid_code(run, NHSCON) && report(run, 491)) return 491;
  if (none && !terms_3(run) && any_clinical_pair(run) && report(run, 493)) return 493;
  const auto all_non_clinical = [&run] {
    return non_clinical_centre(run, CCENTRE1) && non_clinical_centre(run, CCENTRE2) &&
           non_clinical_centre(run, CCENTRE3);
  };
  if (!none && all_non_clinical() && report(run, 613)) return 613;
  return 0;
}

// Tested in the order 495, 616, 617.
std::uint32_t validate_nhscongr(rv::Run& run) {
  const std::string_view nhscongr = field_value(run, NHSCONGR);
  if (!rv::is_valid_code(run, NHSCONGR) && report(run, 495)) return 495;
  const auto graded_speciality = [&run] {
    return is_number_in_range(run, HSPEC, 1, 17) || rv::is_code(field_value(run, HSPEC), "21");
  };
  const bool no_grade = rv::is_code(nhscongr, "XX");
  if (health_service_contract(run) && no_grade && !terms_3(run) && graded_speciality() && report(run, 616)) return 616;
  if (!no_grade && is_2a(run) && no_health_service_contract(run) && report(run, 617)) return 617;
  return 0;
}

// Tested in the order 500, 621, 622.
std::uint32_t validate_hspec(rv::Run& run) {
  const std::string_view hspec = field_value(run, HSPEC);
  if (!rv::is_valid_code(run, HSPEC) && report(run, 500)) return 500;
  const bool no_speciality = rv::is_code(hspec, "XX");
  if (health_service_contract(run) && no_speciality && !terms_3(run) && report(run, 621)) return 621;
  if (!no_speciality && is_2a(run) && no_health_service_contract(run) && report(run, 622)) return 622;
  return 0;
}

std::uint32_t validate_heijoint(rv::Run& run) {
  const std::string_view heijoint = field_value(run, HEIJOINT);
  if (!rv::is_code(heijoint, "XXXX") && !rv::is_valid_code(run, HEIJOINT) && report(run, 501)) return 501;
  return 0;
}

// Tested in the order 503, 626, 627, 628.
std::uint32_t validate_startcon(rv::Run& run) {
  static constexpr DateRules rules{503, 626};
  if (const std::uint32_t rule = check_contract_date(run, STARTCON, rules)) return rule;
  const std::string_view recid = field_value(run, RECID);
  if (rv::is_code(recid, "47914") && !written_open_ended(run, STARTCON) && report(run, 627)) return 627;
  if (written_open_ended(run, STARTCON) && rv::is_code(recid, "47014") && report(run, 628)) return 628;
  return 0;
}

// Tested in the order 507, 629, 631, 632.
std::uint32_t validate_endcon(rv::Run& run) {
  static constexpr DateRules rules{507, 629};
  if (const std::uint32_t rule = check_contract_date(run, ENDCON, rules)) return rule;
  // Compared as the YYYYMMDD numbers they are written as, valid dates or not.
  const auto ends_before_start = [&run] { return date_number(run, ENDCON) < date_number(run, STARTCON); };
  const bool neither_open_ended = !written_open_ended(run, ENDCON) && !written_open_ended(run, STARTCON);
  if (neither_open_ended && !terms_3(run) && ends_before_start() && report(run, 631)) return 631;
  if (rv::is_code(field_value(run, RECID), "47914") && !written_open_ended(run, ENDCON) && report(run, 632)) return 632;
  return 0;
}

}  // namespace contract
