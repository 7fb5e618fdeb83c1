// Contract terms rules: TERMS, MOEMP, ACEMPFUN, CONFTE, TCHWLH, GRADE, SMPH,
// SOBS, PSCAG and SSOBS. Each table starts from one record that passes every
// rule of these fields and changes one or two fields per case.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/support/record.hpp"

namespace {

using contract::Field;

enum class Country { none, england, scotland, wales, northern_ireland };

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> changes;
  std::uint32_t expected;                // rule reported, 0 for none
  std::vector<std::uint32_t> ignored{};  // -j
  Country country = Country::none;       // -g
};

// A 2A contract on terms 1 with a full-time equivalence, open-ended, salary
// wholly from source 01.
rvtest::Record base_record() {
  return rvtest::Record{
      {"RECID", "47014"},   {"TERMS", "1"},     {"MOEMP", "1"},     {"ACEMPFUN", "1"},  {"CONFTE", "100.0"},
      {"TCHWLH", "1"},      {"GRADE", "XX"},    {"SMPH", "1"},      {"SOBS", "01"},     {"PSCAG", "100.0"},
      {"SSOBS", "01"},      {"ENDCON", "99991231"}, {"ACT1", "2A"}, {"ACT2", "XX"},     {"ACT3", "XX"},
  };
}

void give_valid_entries() {
  rvtest::add_entries("TERMS", {"1", "2", "3"});
  rvtest::add_entries("MOEMP", {"1", "2", "3", "4", "5", "6"});
  rvtest::add_entries("ACEMPFUN", {"1", "2", "3", "X"});
  rvtest::add_entries("TCHWLH", {"1", "2", "X"});
  rvtest::add_entries("SMPH", {"1", "2", "X"});
  rvtest::add_entries("SOBS", {"01", "02", "XX"});
  rvtest::add_entries("SSOBS", {"01", "02", "XX"});
}

void set_country(Country country) {
  rv::RunSettings& s = rv::settings;
  s.is_england = country == Country::england;
  s.is_scotland = country == Country::scotland;
  s.is_wales = country == Country::wales;
  s.is_northern_ireland = country == Country::northern_ireland;
}

class TermsRules : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(contract::kit());
    give_valid_entries();
  }

  // Runs the field's handler on each case in the given input format.
  static void check(Field field, const std::vector<Case>& cases, std::uint32_t format = rv::input_csv) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      rvtest::Record record = base_record();
      for (const auto& [name, value] : c.changes) record.set(name, value);
      rv::settings.ignored_rules = c.ignored;
      set_country(c.country);
      record.load(format);
      EXPECT_EQ(rvtest::run_handler(field), c.expected);
      const rv::RULEDEF* row = c.expected == 0 ? nullptr : rv::find_rule(c.expected);
      EXPECT_EQ(rv::handler.rule_level, row ? row->level : 0u);
      EXPECT_EQ(rv::handler.rule_message, row ? row->message : std::string_view{});
    }
  }
};

TEST_F(TermsRules, Terms) {
  check(contract::TERMS, {
      {"valid terms", {}, 0},
      {"code not in the list", {{"TERMS", "4"}}, 544},
      {"trailing space is not the code", {{"TERMS", "1 "}}, 544},
      {"47114 record not on terms 3", {{"RECID", "47114"}}, 546},
      {"47114 record on terms 3", {{"RECID", "47114"}, {"TERMS", "3"}}, 0},
      {"mode 5 not on terms 3", {{"MOEMP", "5"}}, 598},
      {"mode 5 on terms 3", {{"MOEMP", "5"}, {"TERMS", "3"}}, 0},
      {"546 is tested before 598", {{"RECID", "47114"}, {"MOEMP", "5"}}, 546},
      {"ignored 546 goes on to 598", {{"RECID", "47114"}, {"MOEMP", "5"}}, 598, {546}},
      {"ignored 544 goes on to 546", {{"TERMS", "4"}, {"RECID", "47114"}}, 546, {544}},
  });
}

TEST_F(TermsRules, Moemp) {
  check(contract::MOEMP, {
      {"valid mode", {}, 0},
      {"code not in the list", {{"MOEMP", "7"}}, 548},
      {"terms 3 with mode 1", {{"TERMS", "3"}}, 599},
      {"terms 3 with mode 3", {{"TERMS", "3"}, {"MOEMP", "3"}}, 0},
      {"terms 3 with mode 5", {{"TERMS", "3"}, {"MOEMP", "5"}}, 0},
      {"terms 3 with mode 6", {{"TERMS", "3"}, {"MOEMP", "6"}}, 599},
      {"ignored 548 goes on to 599", {{"TERMS", "3"}, {"MOEMP", "9"}}, 599, {548}},
  });
}

TEST_F(TermsRules, AcempfunAndTheActivitySets) {
  check(contract::ACEMPFUN, {
      {"2A contract, any valid function but X", {}, 0},
      {"code not in the list", {{"ACEMPFUN", "Y"}}, 550},
      {"2A contract with X", {{"ACEMPFUN", "X"}}, 551},
      {"2A in the third activity with X", {{"ACT1", "1"}, {"ACT3", "2A"}, {"ACEMPFUN", "X"}}, 551},
      {"2A contract on terms 3 with X", {{"ACEMPFUN", "X"}, {"TERMS", "3"}}, 0},
      {"all non-2A without X", {{"ACT1", "1"}}, 600},
      {"all non-2A from three members without X", {{"ACT1", "3C"}, {"ACT2", "9"}, {"ACT3", "4B"}}, 600},
      {"all non-2A with X", {{"ACT1", "1"}, {"ACEMPFUN", "X"}}, 0},
      {"neither: unknown activity, X", {{"ACT1", "Z9"}, {"ACEMPFUN", "X"}}, 0},
      {"neither: unknown activity, not X", {{"ACT1", "Z9"}}, 0},
      {"neither: blank third activity", {{"ACT1", "1"}, {"ACT3", ""}}, 0},
      {"lower-case 2a is not 2A", {{"ACT1", "2a"}, {"ACEMPFUN", "X"}}, 0},
      {"activity with a trailing space is in neither set", {{"ACT1", "1 "}}, 0},
      {"ignored 550 goes on to 600", {{"ACT1", "1"}, {"ACEMPFUN", "Y"}}, 600, {550}},
  });
}

TEST_F(TermsRules, Confte) {
  check(contract::CONFTE, {
      {"full time, open-ended", {}, 0},
      {"half time", {{"CONFTE", "050.0"}}, 0},
      {"above 100.0", {{"CONFTE", "100.1"}}, 552},
      {"four characters", {{"CONFTE", "99.9"}}, 552},
      {"blank", {{"CONFTE", ""}}, 552},
      {"zero, ended on the cut-off day", {{"CONFTE", "000.0"}, {"ENDCON", "20080731"}}, 0},
      {"zero, ended the day after", {{"CONFTE", "000.0"}, {"ENDCON", "20080801"}}, 554},
      {"zero, open-ended", {{"CONFTE", "000.0"}}, 555},
      {"ignored 554 goes on to 601 and passes", {{"CONFTE", "000.0"}, {"ENDCON", "20090101"}}, 0, {554}},
      {"a negative end date reads as a large unsigned number", {{"CONFTE", "000.0"}, {"ENDCON", "-0000001"}}, 554},
      {"non-zero, ended on the cut-off day", {{"ENDCON", "20080731"}}, 601},
      {"non-zero, blank end date reads as 0", {{"ENDCON", ""}}, 601},
      {"non-zero, non-numeric end date reads as 0", {{"ENDCON", "XXXXXXXX"}}, 601},
      {"mode 3, full time", {{"MOEMP", "3"}}, 652},
      {"mode 4, full time", {{"MOEMP", "4"}}, 652},
      {"mode 5, full time", {{"MOEMP", "5"}}, 652},
      {"mode 2, full time", {{"MOEMP", "2"}}, 0},
      {"mode 4, full time, 601 fails first", {{"MOEMP", "4"}, {"ENDCON", "20080731"}}, 601},
      {"terms 3 at 050.0", {{"TERMS", "3"}, {"CONFTE", "050.0"}}, 653},
      {"terms 3 at 100.0", {{"TERMS", "3"}}, 653},
      {"terms 3 at 049.9", {{"TERMS", "3"}, {"CONFTE", "049.9"}}, 0},
      {"terms 1 at 050.0", {{"CONFTE", "050.0"}}, 0},
      {"ignored 652 goes on to 653", {{"TERMS", "3"}, {"MOEMP", "4"}}, 653, {652}},
      {"ignored 552: raw value above 100.0 passes 653", {{"TERMS", "3"}, {"CONFTE", "100.1"}}, 0, {552}},
      {"ignored 552: raw value 50 fails 653", {{"TERMS", "3"}, {"CONFTE", "50"}}, 653, {552}},
  });
}

TEST_F(TermsRules, ConfteWarningHasWarningLevel) {
  rvtest::Record record = base_record();
  record.set("TERMS", "3").load();
  ASSERT_EQ(rvtest::run_handler(contract::CONFTE), 653u);
  EXPECT_EQ(rv::handler.rule_level, rv::level_warning);
  record.set("CONFTE", "100.1").load();
  ASSERT_EQ(rvtest::run_handler(contract::CONFTE), 552u);
  EXPECT_EQ(rv::handler.rule_level, rv::level_error);
}

TEST_F(TermsRules, Tchwlh) {
  using C = Country;
  check(contract::TCHWLH, {
      {"no country switch, 2A contract", {}, 0},
      {"code not in the list", {{"TCHWLH", "3"}}, 469},
      {"X with no country switch", {{"TCHWLH", "X"}}, 0},
      {"X in Wales, 2A contract", {{"TCHWLH", "X"}}, 603, {}, C::wales},
      {"X in Wales, 2A contract on terms 3", {{"TCHWLH", "X"}, {"TERMS", "3"}}, 0, {}, C::wales},
      {"X in Wales, neither set", {{"TCHWLH", "X"}, {"ACT1", "Z9"}}, 0, {}, C::wales},
      {"X in England, 2A contract", {{"TCHWLH", "X"}}, 0, {}, C::england},
      {"not X in England", {}, 604, {}, C::england},
      {"not X in Scotland", {}, 604, {}, C::scotland},
      {"not X in Northern Ireland", {}, 604, {}, C::northern_ireland},
      {"not X in Wales, 2A contract", {}, 0, {}, C::wales},
      {"all non-2A without X", {{"ACT1", "1"}}, 605},
      {"all non-2A without X in Wales", {{"ACT1", "1"}}, 605, {}, C::wales},
      {"all non-2A with X", {{"ACT1", "1"}, {"TCHWLH", "X"}}, 0},
      {"neither set, not X", {{"ACT1", "Z9"}}, 0},
      {"ignored 469 goes on to 604", {{"TCHWLH", "3"}}, 604, {469}, C::england},
      {"ignored 604 goes on to 605", {{"ACT1", "1"}}, 605, {604}, C::scotland},
  });
}

TEST_F(TermsRules, Grade) {
  check(contract::GRADE, {
      {"XX", {}, 0},
      {"lower case", {{"GRADE", "xx"}}, 592},
      {"a grade code", {{"GRADE", "01"}}, 592},
      {"blank", {{"GRADE", ""}}, 592},
      {"XX and a space", {{"GRADE", "XX "}}, 592},
      {"ignored", {{"GRADE", "01"}}, 0, {592}},
  });
}

TEST_F(TermsRules, Smph) {
  check(contract::SMPH, {
      {"valid, not terms 3", {}, 0},
      {"code not in the list", {{"SMPH", "3"}}, 473},
      {"X not on terms 3", {{"SMPH", "X"}}, 606},
      {"X on terms 3", {{"SMPH", "X"}, {"TERMS", "3"}}, 0},
      {"not X on terms 3", {{"TERMS", "3"}}, 607},
      {"ignored 473 goes on to 607", {{"SMPH", "3"}, {"TERMS", "3"}}, 607, {473}},
  });
}

TEST_F(TermsRules, Sobs) {
  check(contract::SOBS, {
      {"01", {}, 0},
      {"code not in the list", {{"SOBS", "03"}}, 474},
      {"one digit", {{"SOBS", "1"}}, 474},
      {"XX not on terms 3", {{"SOBS", "XX"}}, 475},
      {"XX on terms 3", {{"SOBS", "XX"}, {"TERMS", "3"}}, 0},
      {"ignored 474, not XX", {{"SOBS", "03"}}, 0, {474}},
  });
}

TEST_F(TermsRules, Pscag) {
  check(contract::PSCAG, {
      {"source 01, secondary 01, 100.0", {}, 0},
      {"above 100.0", {{"PSCAG", "100.1"}}, 479},
      {"four characters", {{"PSCAG", "50.0"}}, 479},
      {"lower-case x", {{"PSCAG", "xxxxx"}}, 479},
      {"000.0 is in range", {{"SOBS", "02"}, {"PSCAG", "000.0"}}, 0},
      {"source 01, secondary 02", {{"SSOBS", "02"}}, 608},
      {"source 01, part of the salary", {{"PSCAG", "050.0"}}, 608},
      {"source 02, 100.0", {{"SOBS", "02"}}, 609},
      {"source 02, part of the salary", {{"SOBS", "02"}, {"PSCAG", "050.0"}}, 0},
      {"XXXXX not on terms 3", {{"SOBS", "02"}, {"PSCAG", "XXXXX"}}, 610},
      {"XXXXX on terms 3", {{"SOBS", "02"}, {"PSCAG", "XXXXX"}, {"TERMS", "3"}}, 0},
      {"source 01 with XXXXX fails 608 first", {{"PSCAG", "XXXXX"}}, 608},
      {"ignored 608 goes on to 610", {{"PSCAG", "XXXXX"}}, 610, {608}},
      {"ignored 479 goes on to 608", {{"PSCAG", "abc"}}, 608, {479}},
  });
}

TEST_F(TermsRules, Ssobs) {
  check(contract::SSOBS, {
      {"source 01, secondary 01", {}, 0},
      {"code not in the list", {{"SSOBS", "03"}}, 480},
      {"source 01, secondary 02", {{"SSOBS", "02"}}, 481},
      {"source 02, secondary 02", {{"SOBS", "02"}, {"SSOBS", "02"}}, 0},
      {"XX not on terms 3", {{"SOBS", "02"}, {"SSOBS", "XX"}}, 482},
      {"XX on terms 3", {{"SOBS", "02"}, {"SSOBS", "XX"}, {"TERMS", "3"}}, 0},
      {"source 01 with XX fails 481 first", {{"SSOBS", "XX"}}, 481},
      {"ignored 481 goes on to 482", {{"SSOBS", "XX"}}, 482, {481}},
  });
}

// In fixed-length input a field has lost its trailing blanks: a padded code
// reads as the code itself, and an all-blank field reads as empty.
TEST_F(TermsRules, FixedLengthInput) {
  check(contract::SOBS, {{"all blank", {{"SOBS", ""}}, 474}}, rv::input_fixed);
  check(contract::CONFTE, {
      {"full time, open-ended", {}, 0},
      {"all-blank end date reads as 0", {{"ENDCON", ""}}, 601},
      {"all blank", {{"CONFTE", ""}}, 552},
  }, rv::input_fixed);
  check(contract::ACEMPFUN, {
      // ACT2 "1" is padded to "1 " on the line and still reads as the code 1.
      {"padded activities all non-2A", {{"ACT1", "1"}, {"ACT2", "5"}, {"ACT3", "9"}}, 600},
  }, rv::input_fixed);
}

// A field whose list is missing from the valid-entries file has an empty list
// and fails its valid-code rule for every value.
TEST(TermsEmptyLists, EveryValidCodeRuleFails) {
  rvtest::bind(contract::kit());
  base_record().load();
  const std::pair<Field, std::uint32_t> fields[] = {
      {contract::TERMS, 544}, {contract::MOEMP, 548}, {contract::ACEMPFUN, 550}, {contract::TCHWLH, 469},
      {contract::SMPH, 473},  {contract::SOBS, 474},  {contract::SSOBS, 480},
  };
  for (const auto& [field, rule] : fields) {
    EXPECT_EQ(rvtest::run_handler(field), rule) << "field index " << field;
  }
}

}  // namespace
