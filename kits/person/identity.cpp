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

std::uint32_t validate_recid() {
  if (!is_code(field_value(RECID), "47013") && report(413)) return 413;
  return 0;
}

std::uint32_t validate_instid() { return kits::validate_instid(INSTID, 434); }

std::uint32_t validate_staffid() {
  static constexpr kits::StaffidRules rules{364, 365, 366, 367, 368, 369};
  return kits::validate_staffid(rules);
}

// Tested in the order 448, 449, 450.
std::uint32_t validate_birthdte() {
  const DateReading birth = read_date(BIRTHDTE);
  if (!has_date_form(birth) && report(448)) return 448;
  if (!birth.open() && birth.date() >= 19930801 && report(449)) return 449;
  // Both stand-in dates of birth, 99991231 and 19010101, are exempt from the earliest date.
  if (birth.open() || birth.date() == 19010101) return 0;
  if (birth.date() <= 19180731) return reported(450);
  return 0;
}

std::uint32_t validate_gender() {
  if (!is_valid_code(GENDER)) return reported(451);
  return 0;
}

std::uint32_t validate_nation() {
  if (!is_valid_code(NATION)) return reported(452);
  return 0;
}

// Tested in the order 455, 578, 579.
std::uint32_t validate_ethnic() {
  const rv::RunSettings& s = rv::settings;
  if (!is_valid_code(ETHNIC) && report(455)) return 455;
  // Code 13 is Scottish only, code 14 Northern Irish only.
  if ((s.is_england || s.is_wales || s.is_northern_ireland) && is_code(field_value(ETHNIC), "13") && report(578)) return 578;
  if ((s.is_england || s.is_wales || s.is_scotland) && is_code(field_value(ETHNIC), "14")) return reported(579);
  return 0;
}

// Tested in the order 458, 459, 581, 582.
std::uint32_t validate_natid1() {
  const rv::RunSettings& s = rv::settings;
  if (!is_valid_code(NATID1) && report(458)) return 458;
  if (s.is_wales && is_code(field_value(NATID1), "X") && report(459)) return 459;
  const bool second_identity_given = is_one_of(field_value(NATID2), "B", "E", "I", "O", "S", "W");
  if (second_identity_given && is_one_of(field_value(NATID1), "X", "R", "U") && report(581)) return 581;
  if ((s.is_england || s.is_scotland || s.is_northern_ireland) && !is_code(field_value(NATID1), "X")) return reported(582);
  return 0;
}

std::uint32_t validate_natid2() {
  if (!is_valid_code(NATID2) && report(460)) return 460;
  // No second identity, X, passes the two rules that follow.
  if (is_code(field_value(NATID2), "X")) return 0;
  // National identity is collected in Wales only; no country switch counts as outside Wales.
  if (!rv::settings.is_wales && report(461)) return 461;
  if (is_one_of(field_value(NATID1), "X", "R", "U")) return reported(462);
  return 0;
}

std::uint32_t validate_disabled() {
  if (!is_code(field_value(DISABLED), "X") && report(573)) return 573;
  return 0;
}

// Tested in the order 428, 429.
std::uint32_t validate_ablwelsh() {
  const rv::RunSettings& s = rv::settings;
  if (!is_valid_code(ABLWELSH) && report(428)) return 428;
  if ((s.is_england || s.is_scotland || s.is_northern_ireland) && !is_code(field_value(ABLWELSH), "X")) return reported(429);
  return 0;
}

std::uint32_t validate_disable1() {
  if (!is_valid_code(DISABLE1)) return reported(361);
  return 0;
}

std::uint32_t validate_disable2() {
  if (!is_valid_code(DISABLE2) && report(362)) return 362;
  if (is_code(field_value(DISABLE2), "XX")) return 0;
  // No disability (00) or not known (97) leaves no second disability to code.
  if (is_one_of(field_value(DISABLE1), "00", "97")) return reported(363);
  return 0;
}

}  // namespace person
