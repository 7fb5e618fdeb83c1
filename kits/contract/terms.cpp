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
bool moemp_3_to_5() { return rv::is_one_of(field_value(MOEMP), "3", "4", "5"); }

}  // namespace

// Tested in the order 544, 546, 598.
std::uint32_t validate_terms() {
  if (!rv::is_valid_code(TERMS) && report(544)) return 544;
  if (rv::is_code(field_value(RECID), "47114") && !terms_3() && report(546)) return 546;
  if (rv::is_code(field_value(MOEMP), "5") && !terms_3() && report(598)) return 598;
  return 0;
}

// Tested in the order 548, 599.
std::uint32_t validate_moemp() {
  if (!rv::is_valid_code(MOEMP) && report(548)) return 548;
  if (terms_3() && !moemp_3_to_5() && report(599)) return 599;
  return 0;
}

// Tested in the order 550, 551, 600.
std::uint32_t validate_acempfun() {
  const std::string_view acempfun = field_value(ACEMPFUN);
  if (!rv::is_valid_code(ACEMPFUN) && report(550)) return 550;
  if (is_2a() && !terms_3() && rv::is_code(acempfun, "X") && report(551)) return 551;
  if (all_non_2a() && !rv::is_code(acempfun, "X") && report(600)) return 600;
  return 0;
}

// Tested in the order 552, 554, 555, 601, 652, 653.
std::uint32_t validate_confte() {
  const std::string_view confte = field_value(CONFTE);
  const bool no_fte = rv::is_code(confte, "000.0");
  const bool full_time = rv::is_code(confte, "100.0");
  // 000.0 and 100.0, the usual equivalences, are in the right form.
  if (!no_fte && !full_time && !rv::is_tenths_value(0) && report(552)) return 552;
  // The open-ended date lies after the cut-off; only other end dates are read as numbers.
  const bool open_ended = written_open_ended(ENDCON);
  const auto ended_after_cut_off = [open_ended] { return open_ended || date_number(ENDCON) > fte_cut_off; };
  if (no_fte && !open_ended && ended_after_cut_off() && report(554)) return 554;
  if (no_fte && open_ended && report(555)) return 555;
  if (!no_fte && !ended_after_cut_off() && report(601)) return 601;
  if (full_time && moemp_3_to_5() && report(652)) return 652;
  if (terms_3()) {
    const double fte = decimal_value(CONFTE);
    if (fte >= 50.0 && fte <= 100.0 && report(653)) return 653;
  }
  return 0;
}

// Tested in the order 469, 603, 604, 605.
std::uint32_t validate_tchwlh() {
  const rv::RunSettings& s = rv::settings;
  const std::string_view tchwlh = field_value(TCHWLH);
  if (!rv::is_valid_code(TCHWLH) && report(469)) return 469;
  if (s.is_wales && is_2a() && !terms_3() && rv::is_code(tchwlh, "X") && report(603)) return 603;
  if ((s.is_england || s.is_scotland || s.is_northern_ireland) && !rv::is_code(tchwlh, "X") && report(604)) return 604;
  if (all_non_2a() && !rv::is_code(tchwlh, "X") && report(605)) return 605;
  return 0;
}

std::uint32_t validate_grade() {
  if (!rv::is_code(field_value(GRADE), "XX") && report(592)) return 592;
  return 0;
}

// Tested in the order 473, 606, 607.
std::uint32_t validate_smph() {
  const std::string_view smph = field_value(SMPH);
  if (!rv::is_valid_code(SMPH) && report(473)) return 473;
  if (!terms_3() && rv::is_code(smph, "X") && report(606)) return 606;
  if (terms_3() && !rv::is_code(smph, "X") && report(607)) return 607;
  return 0;
}

// Tested in the order 474, 475.
std::uint32_t validate_sobs() {
  const std::string_view sobs = field_value(SOBS);
  if (!rv::is_valid_code(SOBS) && report(474)) return 474;
  if (!terms_3() && rv::is_code(sobs, "XX") && report(475)) return 475;
  return 0;
}

// Tested in the order 479, 608, 609, 610.
std::uint32_t validate_pscag() {
  const std::string_view pscag = field_value(PSCAG);
  const bool sobs_01 = rv::is_code(field_value(SOBS), "01");
  // 100.0, the usual proportion, is one in the right form.
  const bool whole = rv::is_code(pscag, "100.0");
  if (!whole && !rv::is_tenths_value(0) && !rv::is_code(pscag, "XXXXX") && report(479)) return 479;
  if (sobs_01 && (!rv::is_code(field_value(SSOBS), "01") || !whole) && report(608)) return 608;
  if (!sobs_01 && whole && report(609)) return 609;
  if (rv::is_code(pscag, "XXXXX") && !terms_3() && report(610)) return 610;
  return 0;
}

// Tested in the order 480, 481, 482.
std::uint32_t validate_ssobs() {
  const std::string_view ssobs = field_value(SSOBS);
  if (!rv::is_valid_code(SSOBS) && report(480)) return 480;
  if (rv::is_code(field_value(SOBS), "01") && !rv::is_code(ssobs, "01") && report(481)) return 481;
  if (rv::is_code(ssobs, "XX") && !terms_3() && report(482)) return 482;
  return 0;
}

}  // namespace contract
