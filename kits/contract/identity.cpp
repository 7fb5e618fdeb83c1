// Contract identity rules: the record code, the institution, the campus, the
// staff identifier and the contract identifier.
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "kits/contract/handlers.hpp"
#include "kits/shared/staffid.hpp"

namespace contract {

using rv::field_value;
using rv::report;

std::uint32_t validate_recid() {
  rv::begin_field();
  const rv::RunSettings& s = rv::settings;
  const std::string_view recid = field_value(RECID);
  if (!rv::is_valid_entry(rv::current_row(), recid) && report(464)) return 464;
  if (recid == "47914" && !s.is_england && report(465)) return 465;
  if (field_value(TERMS) == "3" && recid != "47114" && report(466)) return 466;
  if ((s.is_northern_ireland || s.is_scotland || s.is_wales) && recid == "47914" && report(593)) return 593;
  return 0;
}

std::uint32_t validate_instid() {
  rv::begin_field();
  if (!rv::is_valid_entry(rv::current_row(), field_value(INSTID)) && report(497)) return 497;
  return 0;
}

std::uint32_t validate_campid() {
  rv::begin_field();
  const std::string_view campid = field_value(CAMPID);
  if (campid.empty() && report(521)) return 521;
  const bool campus_character =
      rv::is_printable_text(1) && ((campid[0] >= 'A' && campid[0] <= 'Z') || (campid[0] >= '1' && campid[0] <= '9'));
  if (!campus_character && report(654)) return 654;
  return 0;
}

std::uint32_t validate_staffid() {
  static constexpr kits::StaffidRules rules{537, 538, 539, 540, 595, 596};
  return kits::validate_staffid(rules);
}

std::uint32_t validate_contid() {
  rv::begin_field();
  const std::string_view contid = field_value(CONTID);
  if ((!rv::is_printable_text(20) || contid[0] == ' ') && report(543)) return 543;
  if (field_value(RECID) == "47914" && contid != "1" && report(597)) return 597;
  return 0;
}

}  // namespace contract
