// Staff person identity and personal rules: who the member of staff is (record
// code, institution, staff identifier, date of birth, gender, nationality,
// ethnicity, national identity, disability and Welsh speaking).
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/tables.hpp"
#include "kits/person/checks.hpp"
#include "kits/person/date_fields.hpp"
#include "kits/person/handlers.hpp"
#include "kits/person/person.hpp"
#include "kits/shared/institution.hpp"
#include "kits/shared/staffid.hpp"

namespace person {

using rv::field_value;
using rv::report;

std::uint32_t validate_recid(rv::Run& run) {
  if (!is_code(field_value(run, RECID), "47013") && report(run, 413)) return 413;
  return 0;
}

std::uint32_t validate_instid(rv::Run& run) { return kits::validate_instid(run, INSTID, 434); }

std::uint32_t validate_staffid(rv::Run& run) {
  static constexpr kits::StaffidRules rules{364, 365, 366, 367, 368, 369};
  return kits::validate_staffid(run, rules);
}

// Tested in the order 448, 449, 450.
std::uint32_t validate_birthdte(rv::Run& run) {
  const DateReading birth = read_date(run, BIRTHDTE);
  if (!has_date_form(birth) && report(run, 448)) return 448;
  if (!birth.open() && birth.date() >= 19930801 && report(run, 449)) return 449;
  // Both stand-in dates of birth, 99991231 and 19010101, are exempt from the earliest date.
  if (birth.open() || birth.date() == 19010101) return 0;
  if (birth.date() <= 19180731) return reported(run, 450);
  return 0;
}

std::uint32_t validate_gender(rv::Run& run) {
  if (!is_valid_code(run, GENDER)) return reported(run, 451);
  return 0;
}

std::uint32_t validate_nation(rv::Run& run) {
  if (!is_valid_code(run, NATION)) return reported(run, 452);
  return 0;
}

// Tested in the order 455, 578, 579.
std::uint32_t validate_ethnic(rv::Run& run) {
  const rv::RunSettings& s = run.settings;
  if (!is_valid_code(run, ETHNIC) && report(run, 455)) return 455;
  // Code 13 is Scottish only, code 14 Northern Irish only.
  if ((s.is_england || s.is_wales || s.is_northern_ireland) && is_code(field_value(run, ETHNIC), "13") &&
      report(run, 578))
    return 578;
  if ((s.is_england || s.is_wales || s.is_scotland) && is_code(field_value(run, ETHNIC), "14"))
    return reported(run, 579);
  return 0;
}

// Tested in the order 458, 459, 581, 582.
std::uint32_t validate_natid1(rv::Run& run) {
  const rv::RunSettings& s = run.settings;
  if (!is_valid_code(run, NATID1) && report(run, 458)) return 458;
  if (s.is_wales && is_code(field_value(run, NATID1), "X") && report(run, 459)) return 459;
  const bool second_identity_given = is_one_of(field_value(run, NATID2), "B", "E", "I", "O", "S", "W");
  if (second_identity_given && is_one_of(field_value(run, NATID1), "X", "R", "U") && report(run, 581)) return 581;
  if ((s.is_england || s.is_scotland || s.is_northern_ireland) && !is_code(field_value(run, NATID1), "X"))
    return reported(run, 582);
  return 0;
}

std::uint32_t validate_natid2(rv::Run& run) {
  if (!is_valid_code(run, NATID2) && report(run, 460)) return 460;
  // No second identity, X, passes the two rules that follow.
  if (is_code(field_value(run, NATID2), "X")) return 0;
  // National identity is collected in Wales only; no country switch counts as outside Wales.
  if (!run.settings.is_wales && report(run, 461)) return 461;
  if (is_one_of(field_value(run, NATID1), "X", "R", "U")) return reported(run, 462);
  return 0;
}

std::uint32_t validate_disabled(rv::Run& run) {
  if (!is_code(field_value(run, DISABLED), "X") && report(run, 573)) return 573;
  return 0;
}

// Tested in the order 428, 429.
std::uint32_t validate_ablwelsh(rv::Run& run) {
  const rv::RunSettings& s = run.settings;
  if (!is_valid_code(run, ABLWELSH) && report(run, 428)) return 428;
  if ((s.is_england || s.is_scotland || s.is_northern_ireland) && !is_code(field_value(run, ABLWELSH), "X"))
    return reported(run, 429);
  return 0;
}

std::uint32_t validate_disable1(rv::Run& run) {
  if (!is_valid_code(run, DISABLE1)) return reported(run, 361);
  return 0;
}

std::uint32_t validate_disable2(rv::Run& run) {
  if (!is_valid_code(run, DISABLE2) && report(run, 362)) return 362;
  if (is_code(field_value(run, DISABLE2), "XX")) return 0;
  // No disability (00) or not known (97) leaves no second disability to code.
  if (is_one_of(field_value(run, DISABLE1), "00", "97")) return reported(run, 363);
  return 0;
}

}  // namespace person
