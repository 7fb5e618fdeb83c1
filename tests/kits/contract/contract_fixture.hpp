// A bound contract kit with plausible valid entries, a contract record that
// passes every rule of the fields the contract tests run, and a table-case
// runner that loads the record with a case's changes and runs one handler.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/support/record.hpp"

namespace contract_test {

using contract::Field;

// Country switches of a case, as -g1 to -g4 set them.
enum Country : unsigned { none = 0, england = 1, scotland = 2, wales = 4, northern_ireland = 8 };

struct Case {
  const char* name;
  Field field;                                              // handler run
  std::vector<std::pair<std::string, std::string>> changes;  // fields set over the valid record
  std::uint32_t expected;                                   // rule reported, 0 for none
  std::vector<std::uint32_t> ignored = {};                  // -j
  std::uint32_t format = rv::input_csv;                     // input format the record is written in
  unsigned countries = none;                                // -g
  std::uint32_t level = rv::level_error;                    // level of the reported rule; a pass has none
};

// A 2A contract on terms 1 at full time, open-ended, salary wholly from source
// 01, on the general spine, in the clinical cost centre 05 for the whole
// contract (the second and third triples unused), on a health-service contract.
inline rvtest::Record valid_record() {
  return rvtest::Record{
      {"RECID", "47014"},    {"TERMS", "1"},        {"MOEMP", "1"},        {"ACEMPFUN", "1"},
      {"CONFTE", "100.0"},   {"TCHWLH", "1"},       {"GRADE", "XX"},       {"SMPH", "1"},
      {"SOBS", "01"},        {"PSCAG", "100.0"},    {"SSOBS", "01"},       {"SPOINT", "F10"},
      {"SALREF", "0030000"}, {"NHSCON", "1"},       {"NHSCONGR", "01"},    {"HSPEC", "01"},
      {"HEIJOINT", "XXXX"},  {"STARTCON", "20080801"}, {"ENDCON", "99991231"}, {"ACT1", "2A"},
      {"CCENTRE1", "05"},    {"CCPROP1", "100.0"},  {"ACT2", "XX"},        {"CCENTRE2", "XX"},
      {"CCPROP2", "XXXXX"},  {"ACT3", "XX"},        {"CCENTRE3", "XX"},    {"CCPROP3", "XXXXX"},
      {"GRADID", "100"},     {"CLINICAL", "1"},     {"PROF", "1"},
  };
}

// " 5" is a valid activity entry on purpose: the activity rules must still
// refuse it.
inline void give_valid_entries() {
  rvtest::add_entries("TERMS", {"1", "2", "3"});
  rvtest::add_entries("MOEMP", {"1", "2", "3", "4", "5", "6"});
  rvtest::add_entries("ACEMPFUN", {"1", "2", "3", "X"});
  rvtest::add_entries("TCHWLH", {"1", "2", "X"});
  rvtest::add_entries("SMPH", {"1", "2", "X"});
  rvtest::add_entries("SOBS", {"01", "02", "XX"});
  rvtest::add_entries("SSOBS", {"01", "02", "XX"});
  rvtest::add_entries("NHSCON", {"0", "1", "2", "3", "X"});
  rvtest::add_entries("NHSCONGR", {"01", "02", "XX"});
  rvtest::add_entries("HSPEC", {"01", "17", "18", "21", "XX"});
  rvtest::add_entries("HEIJOINT", {"0001", "0158"});
  rvtest::add_entries("ACT1", {"1", "2A", "2B", "5", " 5"});
  rvtest::add_entries("CCENTRE1", {"05", "12", "13"});
  rvtest::add_entries("ACT2", {"1", "2A", "2B", "5", " 5", "XX"});
  rvtest::add_entries("CCENTRE2", {"12", "13", "XX"});
  rvtest::add_entries("ACT3", {"1", "2A", "2B", "5", " 5", "XX"});
  rvtest::add_entries("CCENTRE3", {"12", "13", "XX"});
  rvtest::add_entries("CLINICAL", {"0", "1", "X"});
  rvtest::add_entries("PROF", {"0", "1", "X"});
}

// Runs each case's handler on the valid record with the case's changes, on a
// freshly bound kit with the case's ignored rules, country switches and input
// format.
inline void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rvtest::bind(contract::kit());
    give_valid_entries();
    rv::Run& run = rvtest::run();
    rv::RunSettings& s = run.settings;
    s.ignored_rules = c.ignored;
    s.is_england = (c.countries & england) != 0;
    s.is_scotland = (c.countries & scotland) != 0;
    s.is_wales = (c.countries & wales) != 0;
    s.is_northern_ireland = (c.countries & northern_ireland) != 0;
    rvtest::Record record = valid_record();
    for (const auto& [name, value] : c.changes) record.set(name, value);
    record.load(c.format);

    EXPECT_EQ(rvtest::run_handler(c.field), c.expected);
    // A reported rule carries the case's level and its catalogue row's level
    // and message; a pass leaves neither.
    const rv::RULEDEF* row = c.expected == 0 ? nullptr : rv::find_rule(run, c.expected);
    EXPECT_EQ(run.handler.rule_level, c.expected == 0 ? 0u : c.level);
    EXPECT_EQ(run.handler.rule_level, row ? row->level : 0u);
    EXPECT_EQ(run.handler.rule_message, row ? row->message : std::string_view{});
    EXPECT_EQ(run.handler.rule_message.empty(), c.expected == 0);
  }
}

// Binds the kit and gives the valid entries, for tests that run handlers by hand.
class ContractRules : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(contract::kit());
    give_valid_entries();
  }
};

}  // namespace contract_test
