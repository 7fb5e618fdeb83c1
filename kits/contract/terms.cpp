// Contract terms rules: TERMS, MOEMP, ACEMPFUN, CONFTE, TCHWLH, GRADE, SMPH,
// SOBS, PSCAG and SSOBS.
//
// Most cross-field rules turn on whether TERMS is 3, on the contract's
// activities (facts.hpp) and, for CONFTE, on the end date ENDCON.
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/facts.hpp"
#include "kits/contract/contract.hpp"
#include "kits/contract/handlers.hpp"
#include "kits/contract/readings.hpp"

namespace contract {
namespace {

using rv::field_value;
using rv::report;


// A contract that ended on or before this day returns a full-time equivalence
// of 000.0; a blank or non-numeric ENDCON reads as 0 and so counts as ended.
constexpr std::uint32_t fte_cut_off = 20080731;

// The mode of employment is 3, 4 or 5.
bool moemp_3_to_5(rv::Run& run) { return rv::is_one_of(field_value(run, MOEMP), "3", "4", "5"); }

}  // namespace

// Tested in the order 544, 546, 598.
std::uint32_t validate_terms(rv::Run& run) {
  if (!rv::is_valid_code(run, TERMS) && report(run, 544)) return 544;
  if (rv::is_code(field_value(run, RECID), "47114") && !terms_3(run) && report(run, 546)) return 546;
  if (rv::is_code(field_value(run, MOEMP), "5") && !terms_3(run) && report(run, 598)) return 598;
  return 0;
}

// Tested in the order 548, 599.
std::uint32_t validate_moemp(rv::Run& run) {
  if (!rv::is_valid_code(run, MOEMP) && report(run, 548)) return 548;
  if (terms_3(run) && !moemp_3_to_5(run) && report(run, 599)) return 599;
  return 0;
}

// Tested in the order 550, 551, 600.
std::uint32_t validate_acempfun(rv::Run& run) {
  const std::string_view acempfun = field_value(run, ACEMPFUN);
  if (!rv::is_valid_code(run, ACEMPFUN) && report(run, 550)) return 550;
  if (is_2a(run) && !terms_3(run) && rv::is_code(acempfun, "X") && report(run, 551)) return 551;
  if (all_non_2a(run) && !rv::is_code(acempfun, "X") && report(run, 600)) return 600;
  return 0;
}

// Tested in the order 552, 554, 555, 601, 652, 653.
std::uint32_t validate_confte(rv::Run& run) {
  const std::string_view confte = field_value(run, CONFTE);
  const bool no_fte = rv::is_code(confte, "000.0");
  const bool full_time = rv::is_code(confte, "100.0");
  // 000.0 and 100.0, the usual equivalences, are in the right form.
  if (!no_fte && !full_time && !rv::is_tenths_value(run, 0) && report(run, 552)) return 552;
  // The open-ended date lies after the cut-off; only other end dates are read as numbers.
  const bool open_ended = written_open_ended(run, ENDCON);
  const auto ended_after_cut_off = [&run, open_ended] { return open_ended || date_number(run, ENDCON) > fte_cut_off; };
  if (no_fte && !open_ended && ended_after_cut_off() && report(run, 554)) return 554;
  if (no_fte && open_ended && report(run, 555)) return 555;
  if (!no_fte && !ended_after_cut_off() && report(run, 601)) return 601;
  if (full_time && moemp_3_to_5(run) && report(run, 652)) return 652;
  if (terms_3(run)) {
    const double fte = decimal_value(run, CONFTE);
    if (fte >= 50.0 && fte <= 100.0 && report(run, 653)) return 653;
  }
  return 0;
}

// Tested in the order 469, 603, 604, 605.
std::uint32_t validate_tchwlh(rv::Run& run) {
  const rv::RunSettings& s = run.settings;
  const std::string_view tchwlh = field_value(run, TCHWLH);
  if (!rv::is_valid_code(run, TCHWLH) && report(run, 469)) return 469;
  if (s.is_wales && is_2a(run) && !terms_3(run) && rv::is_code(tchwlh, "X") && report(run, 603)) return 603;
  if ((s.is_england || s.is_scotland || s.is_northern_ireland) && !rv::is_code(tchwlh, "X") && report(run, 604))
    return 604;
  if (all_non_2a(run) && !rv::is_code(tchwlh, "X") && report(run, 605)) return 605;
  return 0;
}

std::uint32_t validate_grade(rv::Run& run) {
  if (!rv::is_code(field_value(run, GRADE), "XX") && report(run, 592)) return 592;
  return 0;
}

// Tested in the order 473, 606, 607.
std::uint32_t validate_smph(rv::Run& run) {
  const std::string_view smph = field_value(run, SMPH);
  if (!rv::is_valid_code(run, SMPH) && report(run, 473)) return 473;
  if (!terms_3(run) && rv::is_code(smph, "X") && report(run, 606)) return 606;
  if (terms_3(run) && !rv::is_code(smph, "X") && report(run, 607)) return 607;
  return 0;
}

// Tested in the order 474, 475.
std::uint32_t validate_sobs(rv::Run& run) {
  const std::string_view sobs = field_value(run, SOBS);
  if (!rv::is_valid_code(run, SOBS) && report(run, 474)) return 474;
  if (!terms_3(run) && rv::is_code(sobs, "XX") && report(run, 475)) return 475;
  return 0;
}

// Tested in the order 479, 608, 609, 610.
std::uint32_t validate_pscag(rv::Run& run) {
  const std::string_view pscag = field_value(run, PSCAG);
  const bool sobs_01 = rv::is_code(field_value(run, SOBS), "01");
  // 100.0, the usual proportion, is one in the right form.
  const bool whole = rv::is_code(pscag, "100.0");
  if (!whole && !rv::is_tenths_value(run, 0) && !rv::is_code(pscag, "XXXXX") && report(run, 479)) return 479;
  if (sobs_01 && (!rv::is_code(field_value(run, SSOBS), "01") || !whole) && report(run, 608)) return 608;
  if (!sobs_01 && whole && report(run, 609)) return 609;
  if (rv::is_code(pscag, "XXXXX") && !terms_3(run) && report(run, 610)) return 610;
  return 0;
}

// Tested in the order 480, 481, 482.
std::uint32_t validate_ssobs(rv::Run& run) {
  const std::string_view ssobs = field_value(run, SSOBS);
  if (!rv::is_valid_code(run, SSOBS) && report(run, 480)) return 480;
  if (rv::is_code(field_value(run, SOBS), "01") && !rv::is_code(ssobs, "01") && report(run, 481)) return 481;
  if (rv::is_code(ssobs, "XX") && !terms_3(run) && report(run, 482)) return 482;
  return 0;
}

}  // namespace contract
