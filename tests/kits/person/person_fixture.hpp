// A bound person kit with plausible valid entries, a record that passes every
// rule in a run without country switches, and a table-case runner.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/validation/tables.hpp"
#include "kits/person/person.hpp"
#include "tests/support/record.hpp"

namespace person_test {

// Country switches of a case, as -g1 to -g4 set them.
enum Country : unsigned { none = 0, england = 1, scotland = 2, wales = 4, northern_ireland = 8 };

struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> changes;  // fields set over the valid record
  person::Field field;                                      // handler run
  std::uint32_t expected;                                   // rule reported, 0 for none
  unsigned countries = none;
  std::vector<std::uint32_t> ignored = {};                  // -j
};

inline rvtest::Record valid_record() {
  return {{"RECID", "47013"},    {"INSTID", "0001"},     {"STAFFID", "0810011234567"}, {"BIRTHDTE", "19700101"},
          {"GENDER", "1"},       {"NATION", "GB"},       {"ETHNIC", "10"},             {"NATID1", "X"},
          {"NATID2", "X"},       {"DISABLED", "X"},      {"DATEFHEI", "20000901"},     {"PREVEMP", "01"},
          {"PREVHEI", "XXXX"},   {"HQHELD", "01"},       {"ACCDIS1", "F100"},          {"ACCDIS2", "XXXX"},
          {"REGBODY", "00"},     {"ABLWELSH", "1"},      {"DATELEFT", "99991231"},     {"LEDEST", "XX"},
          {"RESACT", "X"},       {"UOA", "XXX"},         {"TOTSAL", "9999999"},        {"DISABLE1", "00"},
          {"DISABLE2", "XX"}};
}

class PersonRules : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(person::kit());
    rvtest::add_entries("INSTID", {"0001", "0002", "1001"});
    rvtest::add_entries("GENDER", {"1", "2", "9"});
    rvtest::add_entries("NATION", {"GB", "FR", "XF"});
    rvtest::add_entries("ETHNIC", {"10", "13", "14", "15", "90"});
    rvtest::add_entries("NATID1", {"B", "E", "W", "X", "R", "U"});
    rvtest::add_entries("NATID2", {"B", "E", "I", "O", "S", "W", "X"});
    rvtest::add_entries("PREVEMP", {"01", "02", "05", "15", "16", "21", "99", "XX"});
    rvtest::add_entries("PREVHEI", {"0001", "0002"});
    rvtest::add_entries("HQHELD", {"01", "31", "32", "97", "98", "99", "XX"});
    rvtest::add_entries("REGBODY", {"00", "01"});
    rvtest::add_entries("ABLWELSH", {"1", "2", "X"});
    rvtest::add_entries("LEDEST", {"01", "05", "15", "16", "21", "22", "23", "31", "99", "XX"});
    rvtest::add_entries("DISABLE1", {"00", "01", "02", "97"});
    rvtest::add_entries("DISABLE2", {"01", "02", "XX"});
    rvtest::add_entries("jacs", {"C100", "F100", "G400"});
  }

  // Runs the case's handler on the valid record with the case's changes.
  static std::uint32_t run(const Case& c, std::uint32_t format = rv::input_csv) {
    rv::RunSettings& s = rvtest::run().settings;
    s.is_england = (c.countries & england) != 0;
    s.is_scotland = (c.countries & scotland) != 0;
    s.is_wales = (c.countries & wales) != 0;
    s.is_northern_ireland = (c.countries & northern_ireland) != 0;
    s.ignored_rules = c.ignored;
    rvtest::Record record = valid_record();
    for (const auto& [field, value] : c.changes) record.set(field, value);
    record.load(format);
    return rvtest::run_handler(c.field);
  }

  static void run_all(const std::vector<Case>& cases, std::uint32_t format = rv::input_csv) {
    for (const Case& c : cases) {
      EXPECT_EQ(run(c, format), c.expected) << c.what;
      // A reported rule carries its catalogue level; a pass leaves none.
      EXPECT_EQ(rvtest::run().handler.rule_level, c.expected ? rv::level_error : 0u) << c.what;
    }
  }
};

}  // namespace person_test
