// Contract identity rules: the record code, the institution, the campus, the
// staff identifier and the contract identifier.
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "kits/contract/facts.hpp"
#include "kits/contract/handlers.hpp"
#include "kits/shared/institution.hpp"
#include "kits/shared/staffid.hpp"

namespace contract {

using rv::field_value;
using rv::report;

// Tested in the order 464, 465, 466, 593.
std::uint32_t validate_recid(rv::Run& run) {
  const rv::RunSettings& s = run.settings;
  const std::string_view recid = field_value(run, RECID);
  if (!rv::is_valid_code(run, RECID) && report(run, 464)) return 464;
  if (rv::is_code(recid, "47914") && !s.is_england && report(run, 465)) return 465;
  if (terms_3(run) && !rv::is_code(recid, "47114") && report(run, 466)) return 466;
  if ((s.is_northern_ireland || s.is_scotland || s.is_wales) && rv::is_code(recid, "47914") && report(run, 593))
    return 593;
  return 0;
}

std::uint32_t validate_instid(rv::Run& run) { return kits::validate_instid(run, INSTID, 497); }

// Tested in the order 521, 654.
std::uint32_t validate_campid(rv::Run& run) {
  const std::string_view campid = field_value(run, CAMPID);
  if (campid.empty() && report(run, 521)) return 521;
  // One character, A to Z or 1 to 9 (printable, as a campus code must be).
  const bool campus_character =
      campid.size() == 1 && ((campid[0] >= 'A' && campid[0] <= 'Z') || (campid[0] >= '1' && campid[0] <= '9'));
  if (!campus_character && report(run, 654)) return 654;
  return 0;
}

// Tested in the order 537, 538, 539, 540, 595, 596.
std::uint32_t validate_staffid(rv::Run& run) {
  static constexpr kits::StaffidRules rules{537, 538, 539, 540, 595, 596};
  return kits::validate_staffid(run, rules);
}

// Tested in the order 543, 597.
std::uint32_t validate_contid(rv::Run& run) {
  const std::string_view contid = field_value(run, CONTID);
  if ((!rv::is_printable_text(run, 20) || contid[0] == ' ') && report(run, 543)) return 543;
  if (rv::is_code(field_value(run, RECID), "47914") && !rv::is_code(contid, "1") && report(run, 597)) return 597;
  return 0;
}

}  // namespace contract
