// Contract terms rules: TERMS, MOEMP, ACEMPFUN, CONFTE, TCHWLH, GRADE, SMPH,
// SOBS, PSCAG and SSOBS. Each table starts from one record that passes every
// rule of these fields and changes one or two fields per case.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/kits/contract/contract_fixture.hpp"
#include "tests/support/record.hpp"

namespace contract_test {
namespace {

using namespace contract;
using TermsRules = ContractRules;

// Rules are tried in the order 544, 546, 598 and the first failure is reported. 546 wants terms 3
// on a 47114 record, 598 wants terms 3 with mode 5. An ignored rule does not end the handler:
// terms 4 with 544 ignored is still not 3, so 546 follows.
TEST_F(TermsRules, Terms) {
  check({
      {"valid terms", TERMS, {}, 0},
      {"code not in the list", TERMS, {{"TERMS", "4"}}, 544},
      {"trailing space is not the code", TERMS, {{"TERMS", "1 "}}, 544},
      {"47114 record not on terms 3", TERMS, {{"RECID", "47114"}}, 546},
      {"47114 record on terms 3", TERMS, {{"RECID", "47114"}, {"TERMS", "3"}}, 0},
      {"mode 5 not on terms 3", TERMS, {{"MOEMP", "5"}}, 598},
      {"mode 5 on terms 3", TERMS, {{"MOEMP", "5"}, {"TERMS", "3"}}, 0},
      {"546 is tested before 598", TERMS, {{"RECID", "47114"}, {"MOEMP", "5"}}, 546},
      {"ignored 546 goes on to 598", TERMS, {{"RECID", "47114"}, {"MOEMP", "5"}}, 598, {546}},
      {"ignored 544 goes on to 546", TERMS, {{"TERMS", "4"}, {"RECID", "47114"}}, 546, {544}},
  });
}

// 599 looks at the pair from the terms side: terms 3 goes with modes 3 and 5 and is refused with 1
// and 6. Mode 9 fails it too once 548 is ignored.
TEST_F(TermsRules, Moemp) {
  check({
      {"valid mode", MOEMP, {}, 0},
      {"code not in the list", MOEMP, {{"MOEMP", "7"}}, 548},
      {"terms 3 with mode 1", MOEMP, {{"TERMS", "3"}}, 599},
      {"terms 3 with mode 3", MOEMP, {{"TERMS", "3"}, {"MOEMP", "3"}}, 0},
      {"terms 3 with mode 5", MOEMP, {{"TERMS", "3"}, {"MOEMP", "5"}}, 0},
      {"terms 3 with mode 6", MOEMP, {{"TERMS", "3"}, {"MOEMP", "6"}}, 599},
      {"ignored 548 goes on to 599", MOEMP, {{"TERMS", "3"}, {"MOEMP", "9"}}, 599, {548}},
  });
}

// A 2A in one of the three activities, off terms 3, forbids function X (551); three non-2A codes
// require it (600). ACT2 and ACT3 of the valid record are XX, which counts as non-2A, so changing
// ACT1 to 1 is enough to go from the first group to the second. A contract in neither group passes
// with or without X.
TEST_F(TermsRules, AcempfunAndTheActivitySets) {
  check({
      {"2A contract, any valid function but X", ACEMPFUN, {}, 0},
      {"code not in the list", ACEMPFUN, {{"ACEMPFUN", "Y"}}, 550},
      {"2A contract with X", ACEMPFUN, {{"ACEMPFUN", "X"}}, 551},
      {"2A in the third activity with X", ACEMPFUN, {{"ACT1", "1"}, {"ACT3", "2A"}, {"ACEMPFUN", "X"}}, 551},
      {"2A contract on terms 3 with X", ACEMPFUN, {{"ACEMPFUN", "X"}, {"TERMS", "3"}}, 0},
      {"all non-2A without X", ACEMPFUN, {{"ACT1", "1"}}, 600},
      {"all non-2A from three members without X", ACEMPFUN, {{"ACT1", "3C"}, {"ACT2", "9"}, {"ACT3", "4B"}}, 600},
      {"all non-2A with X", ACEMPFUN, {{"ACT1", "1"}, {"ACEMPFUN", "X"}}, 0},
      {"neither: unknown activity, X", ACEMPFUN, {{"ACT1", "Z9"}, {"ACEMPFUN", "X"}}, 0},
      {"neither: unknown activity, not X", ACEMPFUN, {{"ACT1", "Z9"}}, 0},
      {"neither: blank third activity", ACEMPFUN, {{"ACT1", "1"}, {"ACT3", ""}}, 0},
      {"lower-case 2a is not 2A", ACEMPFUN, {{"ACT1", "2a"}, {"ACEMPFUN", "X"}}, 0},
      {"activity with a trailing space is in neither set", ACEMPFUN, {{"ACT1", "1 "}}, 0},
      {"ignored 550 goes on to 600", ACEMPFUN, {{"ACT1", "1"}, {"ACEMPFUN", "Y"}}, 600, {550}},
  });
}

// The non-2A set is exactly these 13 codes: each alone makes a contract all
// non-2A, and nothing near them does.
TEST_F(TermsRules, TheNon2aCodes) {
  // ACT2 and ACT3 stay XX, itself a member, so ACT1 alone decides; ACEMPFUN stays 1, so membership
  // shows as 600. Codes such as 3A count although they are not among the valid entries of ACT1.
  for (const char* code : {"1", "2B", "3A", "3B", "3C", "4A", "4B", "5", "6", "7", "8", "9", "XX"}) {
    SCOPED_TRACE(code);
    check({{"non-2A", ACEMPFUN, {{"ACT1", code}}, 600}});
  }
  // 2A passes because function 1 is not X; the other codes are in neither set. Blanks count:
  // neither "5 " nor " 5" is taken for 5.
  for (const char* code : {"2A", "0", "2", "3", "4", "X", "2C", "3D", "4C", "XA", "1B", "10", "5 ", " 5", "", "3AB"}) {
    SCOPED_TRACE(code);
    check({{"not non-2A", ACEMPFUN, {{"ACT1", code}}, 0}});
  }
}

// 552 checks the form and the limit of 100.0. A zero proportion passes with an end date of
// 20080731, but a later date gives 554 and the open-ended 99991231 gives 555. A non-zero one fails
// 601 unless the contract ends after 20080731. 652 refuses 100.0 in modes 3, 4 and 5; 653 warns on
// terms 3 from 050.0 to 100.0, both ends included.
TEST_F(TermsRules, Confte) {
  // End dates are compared as numbers: " 99991231" is cut to eight characters and reads as
  // 9999123, which is below 20080731, hence 601. Case members are positional, so a row that
  // expects a warning must spell out the ignored rules, format and countries before the level.
  check({
      {"full time, open-ended", CONFTE, {}, 0},
      {"half time", CONFTE, {{"CONFTE", "050.0"}}, 0},
      {"above 100.0", CONFTE, {{"CONFTE", "100.1"}}, 552},
      {"four characters", CONFTE, {{"CONFTE", "99.9"}}, 552},
      {"000.0 and a sixth character", CONFTE, {{"CONFTE", "000.00"}}, 552},
      {"100.0 and a sixth character", CONFTE, {{"CONFTE", "100.0 "}}, 552},
      {"blank", CONFTE, {{"CONFTE", ""}}, 552},
      {"zero, ended on the cut-off day", CONFTE, {{"CONFTE", "000.0"}, {"ENDCON", "20080731"}}, 0},
      {"zero, ended the day after", CONFTE, {{"CONFTE", "000.0"}, {"ENDCON", "20080801"}}, 554},
      {"zero, open-ended", CONFTE, {{"CONFTE", "000.0"}}, 555},
      {"ignored 554 goes on to 601 and passes", CONFTE, {{"CONFTE", "000.0"}, {"ENDCON", "20090101"}}, 0, {554}},
      {"a negative end date reads as a large unsigned number", CONFTE, {{"CONFTE", "000.0"}, {"ENDCON", "-0000001"}},
       554},
      {"non-zero, ended on the cut-off day", CONFTE, {{"ENDCON", "20080731"}}, 601},
      {"non-zero, blank end date reads as 0", CONFTE, {{"ENDCON", ""}}, 601},
      {"non-zero, non-numeric end date reads as 0", CONFTE, {{"ENDCON", "XXXXXXXX"}}, 601},
      {"non-zero, open-ended date after a blank is cut to 9999123", CONFTE, {{"ENDCON", " 99991231"}}, 601},
      {"mode 3, full time", CONFTE, {{"MOEMP", "3"}}, 652},
      {"mode 4, full time", CONFTE, {{"MOEMP", "4"}}, 652},
      {"mode 5, full time", CONFTE, {{"MOEMP", "5"}}, 652},
      {"mode 2, full time", CONFTE, {{"MOEMP", "2"}}, 0},
      {"mode 4, full time, 601 fails first", CONFTE, {{"MOEMP", "4"}, {"ENDCON", "20080731"}}, 601},
      {"terms 3 at 050.0", CONFTE, {{"TERMS", "3"}, {"CONFTE", "050.0"}},
       653, {}, rv::input_csv, none, rv::level_warning},
      {"terms 3 at 100.0", CONFTE, {{"TERMS", "3"}}, 653, {}, rv::input_csv, none, rv::level_warning},
      {"terms 3 at 049.9", CONFTE, {{"TERMS", "3"}, {"CONFTE", "049.9"}}, 0},
      {"terms 1 at 050.0", CONFTE, {{"CONFTE", "050.0"}}, 0},
      {"ignored 652 goes on to 653", CONFTE, {{"TERMS", "3"}, {"MOEMP", "4"}},
       653, {652}, rv::input_csv, none, rv::level_warning},
      {"ignored 552: raw value above 100.0 passes 653", CONFTE, {{"TERMS", "3"}, {"CONFTE", "100.1"}}, 0, {552}},
      {"ignored 552: raw value 50 fails 653", CONFTE, {{"TERMS", "3"}, {"CONFTE", "50"}},
       653, {552}, rv::input_csv, none, rv::level_warning},
  });
}

// The kit is not bound again between the two runs, so the second also shows that the earlier
// warning level is replaced. TERMS stays 3, but 100.1 fails 552 before 653 is reached.
TEST_F(TermsRules, ConfteWarningHasWarningLevel) {
  rvtest::Record record = valid_record();
  record.set("TERMS", "3").load();
  ASSERT_EQ(rvtest::run_handler(contract::CONFTE), 653u);
  EXPECT_EQ(rvtest::run().handler.rule_level, rv::level_warning);
  record.set("CONFTE", "100.1").load();
  ASSERT_EQ(rvtest::run_handler(contract::CONFTE), 552u);
  EXPECT_EQ(rvtest::run().handler.rule_level, rv::level_error);
}

// 603 refuses X in Wales for a 2A contract off terms 3; 604 does the opposite in England, Scotland
// and Northern Ireland, where a code other than X fails. 605 asks for X when the activities are
// all non-2A, with or without a country switch. Code 3 in England with 469 ignored is still not X,
// so 604 follows.
TEST_F(TermsRules, Tchwlh) {
  check({
      {"no country switch, 2A contract", TCHWLH, {}, 0},
      {"code not in the list", TCHWLH, {{"TCHWLH", "3"}}, 469},
      {"X with no country switch", TCHWLH, {{"TCHWLH", "X"}}, 0},
      {"X in Wales, 2A contract", TCHWLH, {{"TCHWLH", "X"}}, 603, {}, rv::input_csv, wales},
      {"X in Wales, 2A contract on terms 3", TCHWLH, {{"TCHWLH", "X"}, {"TERMS", "3"}}, 0, {}, rv::input_csv, wales},
      {"X in Wales, neither set", TCHWLH, {{"TCHWLH", "X"}, {"ACT1", "Z9"}}, 0, {}, rv::input_csv, wales},
      {"X in England, 2A contract", TCHWLH, {{"TCHWLH", "X"}}, 0, {}, rv::input_csv, england},
      {"not X in England", TCHWLH, {}, 604, {}, rv::input_csv, england},
      {"not X in Scotland", TCHWLH, {}, 604, {}, rv::input_csv, scotland},
      {"not X in Northern Ireland", TCHWLH, {}, 604, {}, rv::input_csv, northern_ireland},
      {"not X in Wales, 2A contract", TCHWLH, {}, 0, {}, rv::input_csv, wales},
      {"all non-2A without X", TCHWLH, {{"ACT1", "1"}}, 605},
      {"all non-2A without X in Wales", TCHWLH, {{"ACT1", "1"}}, 605, {}, rv::input_csv, wales},
      {"all non-2A with X", TCHWLH, {{"ACT1", "1"}, {"TCHWLH", "X"}}, 0},
      {"neither set, not X", TCHWLH, {{"ACT1", "Z9"}}, 0},
      {"ignored 469 goes on to 604", TCHWLH, {{"TCHWLH", "3"}}, 604, {469}, rv::input_csv, england},
      {"ignored 604 goes on to 605", TCHWLH, {{"ACT1", "1"}}, 605, {604}, rv::input_csv, scotland},
  });
}

// GRADE is held to the exact text XX, with no list among the fixture's valid entries: case and a
// trailing blank both matter.
TEST_F(TermsRules, Grade) {
  check({
      {"XX", GRADE, {}, 0},
      {"lower case", GRADE, {{"GRADE", "xx"}}, 592},
      {"a grade code", GRADE, {{"GRADE", "01"}}, 592},
      {"blank", GRADE, {{"GRADE", ""}}, 592},
      {"XX and a space", GRADE, {{"GRADE", "XX "}}, 592},
      {"ignored", GRADE, {{"GRADE", "01"}}, 0, {592}},
  });
}

// 606 and 607 tie X to terms 3 from both sides: X elsewhere fails the first, another code on terms
// 3 fails the second.
TEST_F(TermsRules, Smph) {
  check({
      {"valid, not terms 3", SMPH, {}, 0},
      {"code not in the list", SMPH, {{"SMPH", "3"}}, 473},
      {"X not on terms 3", SMPH, {{"SMPH", "X"}}, 606},
      {"X on terms 3", SMPH, {{"SMPH", "X"}, {"TERMS", "3"}}, 0},
      {"not X on terms 3", SMPH, {{"TERMS", "3"}}, 607},
      {"ignored 473 goes on to 607", SMPH, {{"SMPH", "3"}, {"TERMS", "3"}}, 607, {473}},
  });
}

// Codes are compared as text, so 1 is not 01. 475 concerns XX alone, which is why 03 passes with
// 474 ignored.
TEST_F(TermsRules, Sobs) {
  check({
      {"01", SOBS, {}, 0},
      {"code not in the list", SOBS, {{"SOBS", "03"}}, 474},
      {"one digit", SOBS, {{"SOBS", "1"}}, 474},
      {"XX not on terms 3", SOBS, {{"SOBS", "XX"}}, 475},
      {"XX on terms 3", SOBS, {{"SOBS", "XX"}, {"TERMS", "3"}}, 0},
      {"ignored 474, not XX", SOBS, {{"SOBS", "03"}}, 0, {474}},
  });
}

TEST_F(TermsRules, Pscag) {
  check({
      {"source 01, secondary 01, 100.0", PSCAG, {}, 0},
      {"above 100.0", PSCAG, {{"PSCAG", "100.1"}}, 479},
      {"four characters", PSCAG, {{"PSCAG", "50.0"}}, 479},
      {"100.0 and a sixth character", PSCAG, {{"PSCAG", "100.00"}}, 479},
      {"lower-case x", PSCAG, {{"PSCAG", "xxxxx"}}, 479},
      {"000.0 is in range", PSCAG, {{"SOBS", "02"}, {"PSCAG", "000.0"}}, 0},
      {"source 01, secondary 02", PSCAG, {{"SSOBS", "02"}}, 608},
      {"source 01, part of the salary", PSCAG, {{"PSCAG", "050.0"}}, 608},
      {"source 02, 100.0", PSCAG, {{"SOBS", "02"}}, 609},
      {"source 02, part of the salary", PSCAG, {{"SOBS", "02"}, {"PSCAG", "050.0"}}, 0},
      {"XXXXX not on terms 3", PSCAG, {{"SOBS", "02"}, {"PSCAG", "XXXXX"}}, 610},
      {"XXXXX on terms 3", PSCAG, {{"SOBS", "02"}, {"PSCAG", "XXXXX"}, {"TERMS", "3"}}, 0},
      {"source 01 with XXXXX fails 608 first", PSCAG, {{"PSCAG", "XXXXX"}}, 608},
      {"ignored 608 goes on to 610", PSCAG, {{"PSCAG", "XXXXX"}}, 610, {608}},
      {"ignored 479 goes on to 608", PSCAG, {{"PSCAG", "abc"}}, 608, {479}},
  });
}

// 481 wants SSOBS 01 whenever SOBS is 01, so it catches XX too; the cases for 482 change SOBS to
// 02 or ignore 481.
TEST_F(TermsRules, Ssobs) {
  check({
      {"source 01, secondary 01", SSOBS, {}, 0},
      {"code not in the list", SSOBS, {{"SSOBS", "03"}}, 480},
      {"source 01, secondary 02", SSOBS, {{"SSOBS", "02"}}, 481},
      {"source 02, secondary 02", SSOBS, {{"SOBS", "02"}, {"SSOBS", "02"}}, 0},
      {"XX not on terms 3", SSOBS, {{"SOBS", "02"}, {"SSOBS", "XX"}}, 482},
      {"XX on terms 3", SSOBS, {{"SOBS", "02"}, {"SSOBS", "XX"}, {"TERMS", "3"}}, 0},
      {"source 01 with XX fails 481 first", SSOBS, {{"SSOBS", "XX"}}, 481},
      {"ignored 481 goes on to 482", SSOBS, {{"SSOBS", "XX"}}, 482, {481}},
  });
}

// In fixed-length input a field has lost its trailing blanks: a padded code
// reads as the code itself, and an all-blank field reads as empty.
TEST_F(TermsRules, FixedLengthInput) {
  // An empty proportion fails on its form with 552 before it could be taken for zero; an empty end
  // date does read as 0, which is not after 20080731, so 601 is reported.
  check({
      {"all blank", SOBS, {{"SOBS", ""}}, 474, {}, rv::input_fixed},
      {"full time, open-ended", CONFTE, {}, 0, {}, rv::input_fixed},
      {"all-blank end date reads as 0", CONFTE, {{"ENDCON", ""}}, 601, {}, rv::input_fixed},
      {"all blank", CONFTE, {{"CONFTE", ""}}, 552, {}, rv::input_fixed},
      // Each one-character activity is padded to two on the line and still
      // reads as the code itself.
      {"padded activities all non-2A", ACEMPFUN, {{"ACT1", "1"}, {"ACT2", "5"}, {"ACT3", "9"}}, 600, {},
       rv::input_fixed},
  });
}

// A field whose list is missing from the valid-entries file has an empty list
// and fails its valid-code rule for every value.
TEST(TermsEmptyLists, EveryValidCodeRuleFails) {
  // This is a plain TEST because the ContractRules fixture would add the entries. Binding alone
  // leaves the lists empty.
  rvtest::bind(contract::kit());
  valid_record().load();
  // The valid record passes these fields when the lists are filled, so the empty list is what
  // fails here. GRADE, CONFTE and PSCAG have no list in the fixture and are left out.
  const std::pair<Field, std::uint32_t> fields[] = {
      {contract::TERMS, 544}, {contract::MOEMP, 548}, {contract::ACEMPFUN, 550}, {contract::TCHWLH, 469},
      {contract::SMPH, 473},  {contract::SOBS, 474},  {contract::SSOBS, 480},
  };
  for (const auto& [field, rule] : fields) {
    EXPECT_EQ(rvtest::run_handler(field), rule) << "field index " << field;
  }
}

}  // namespace
}  // namespace contract_test
