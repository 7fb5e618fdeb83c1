// Contract activity and cost-centre rules: ACT1 to ACT3, CCENTRE1 to CCENTRE3
// and CCPROP1 to CCPROP3. Each table starts from a contract with one activity
// (the second and third triples unused) and changes one or two fields per case.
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

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> changes;
  std::uint32_t expected;                // rule reported, 0 for none
  std::vector<std::uint32_t> ignored{};  // -j
};

rvtest::Record base_record() {
  return rvtest::Record{
      {"ACT1", "2A"}, {"CCENTRE1", "12"}, {"CCPROP1", "100.0"},
      {"ACT2", "XX"}, {"CCENTRE2", "XX"}, {"CCPROP2", "XXXXX"},
      {"ACT3", "XX"}, {"CCENTRE3", "XX"}, {"CCPROP3", "XXXXX"},
  };
}

// " 5" is a valid entry on purpose: the activity rules must still refuse it.
void give_valid_entries() {
  rvtest::add_entries("ACT1", {"1", "2A", "2B", "5", " 5"});
  rvtest::add_entries("ACT2", {"1", "2A", "2B", "5", " 5", "XX"});
  rvtest::add_entries("ACT3", {"1", "2A", "2B", "5", " 5", "XX"});
  rvtest::add_entries("CCENTRE1", {"12", "13"});
  rvtest::add_entries("CCENTRE2", {"12", "13", "XX"});
  rvtest::add_entries("CCENTRE3", {"12", "13", "XX"});
}

class ActivityRules : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(contract::kit());
    give_valid_entries();
  }

  static void check(Field field, const std::vector<Case>& cases, std::uint32_t format = rv::input_csv) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      rvtest::Record record = base_record();
      for (const auto& [name, value] : c.changes) record.set(name, value);
      rv::settings.ignored_rules = c.ignored;
      record.load(format);
      EXPECT_EQ(rvtest::run_handler(field), c.expected);
      const rv::RULEDEF* row = c.expected == 0 ? nullptr : rv::find_rule(c.expected);
      EXPECT_EQ(rv::handler.rule_level, row ? row->level : 0u);
      EXPECT_EQ(rv::handler.rule_message, row ? row->message : std::string_view{});
    }
  }
};

// The three activity fields share one rule each, and behave alike.
TEST_F(ActivityRules, Activities) {
  struct Activity {
    Field field;
    const char* name;
    std::uint32_t rule;
  };
  const Activity activities[] = {
      {contract::ACT1, "ACT1", 510}, {contract::ACT2, "ACT2", 514}, {contract::ACT3, "ACT3", 523}};
  for (const Activity& a : activities) {
    SCOPED_TRACE(a.name);
    check(a.field, {
        {"2A", {{a.name, "2A"}}, 0},
        {"one-character code", {{a.name, "5"}}, 0},
        {"code not in the list", {{a.name, "9"}}, a.rule},
        {"lower case", {{a.name, "2a"}}, a.rule},
        {"blank", {{a.name, ""}}, a.rule},
        {"a valid entry that is not left-justified", {{a.name, " 5"}}, a.rule},
        {"trailing space is not the code", {{a.name, "5 "}}, a.rule},
        {"ignored", {{a.name, " 5"}}, 0, {a.rule}},
    });
  }
}

TEST_F(ActivityRules, Ccentre1) {
  check(contract::CCENTRE1, {
      {"valid", {}, 0},
      {"code not in the list", {{"CCENTRE1", "14"}}, 511},
      {"XX is not in its list", {{"CCENTRE1", "XX"}}, 511},
      {"blank", {{"CCENTRE1", ""}}, 511},
      {"no pairing with ACT1", {{"ACT1", "XX"}}, 0},
  });
}

// CCENTRE2 and CCENTRE3 pair with their activity in the same way.
TEST_F(ActivityRules, OptionalCostCentres) {
  struct CostCentre {
    Field field;
    const char* name;
    const char* activity;
    std::uint32_t valid_code, missing_activity, present_activity;
  };
  const CostCentre centres[] = {
      {contract::CCENTRE2, "CCENTRE2", "ACT2", 516, 634, 635},
      {contract::CCENTRE3, "CCENTRE3", "ACT3", 525, 638, 639},
  };
  for (const CostCentre& cc : centres) {
    SCOPED_TRACE(cc.name);
    check(cc.field, {
        {"unused triple", {}, 0},
        {"activity and cost centre given", {{cc.activity, "2A"}, {cc.name, "12"}}, 0},
        {"code not in the list", {{cc.activity, "2A"}, {cc.name, "14"}}, cc.valid_code},
        {"blank", {{cc.activity, "2A"}, {cc.name, ""}}, cc.valid_code},
        {"cost centre without activity", {{cc.name, "12"}}, cc.missing_activity},
        {"activity without cost centre", {{cc.activity, "2A"}}, cc.present_activity},
        {"blank activity is not XX", {{cc.activity, ""}}, cc.present_activity},
        {"ignored valid code goes on to the pairing", {{cc.name, "14"}}, cc.missing_activity, {cc.valid_code}},
        {"ignored pairing", {{cc.name, "12"}}, 0, {cc.missing_activity}},
    });
  }
}

// CCPROP2 and CCPROP3 pair with their cost centre in the same way.
TEST_F(ActivityRules, OptionalProportions) {
  struct Proportion {
    Field field;
    const char* name;
    const char* cost_centre;
    std::uint32_t format, missing_cost_centre, present_cost_centre;
  };
  const Proportion proportions[] = {
      {contract::CCPROP2, "CCPROP2", "CCENTRE2", 520, 636, 637},
      {contract::CCPROP3, "CCPROP3", "CCENTRE3", 527, 529, 640},
  };
  for (const Proportion& p : proportions) {
    SCOPED_TRACE(p.name);
    check(p.field, {
        {"unused triple", {}, 0},
        {"cost centre and proportion given", {{p.cost_centre, "12"}, {p.name, "010.0"}}, 0},
        {"the whole contract", {{p.cost_centre, "12"}, {p.name, "100.0"}}, 0},
        {"000.0 is below one tenth", {{p.cost_centre, "12"}, {p.name, "000.0"}}, p.format},
        {"above 100.0", {{p.cost_centre, "12"}, {p.name, "100.1"}}, p.format},
        {"four characters", {{p.cost_centre, "12"}, {p.name, "10.0"}}, p.format},
        {"lower-case x", {{p.name, "xxxxx"}}, p.format},
        {"blank", {{p.name, ""}}, p.format},
        {"proportion without cost centre", {{p.name, "010.0"}}, p.missing_cost_centre},
        {"cost centre without proportion", {{p.cost_centre, "12"}}, p.present_cost_centre},
        {"ignored format goes on to the pairing", {{p.name, "000.0"}}, p.missing_cost_centre, {p.format}},
    });
  }
}

TEST_F(ActivityRules, Ccprop1AndTheSumOfProportions) {
  check(contract::CCPROP1, {
      {"one activity at 100.0", {}, 0},
      {"000.0 is below one tenth", {{"CCPROP1", "000.0"}}, 513},
      {"above 100.0", {{"CCPROP1", "100.1"}}, 513},
      {"four characters", {{"CCPROP1", "99.9"}}, 513},
      {"XXXXX is not allowed", {{"CCPROP1", "XXXXX"}}, 513},
      {"ignored 513 goes on to the sum", {{"CCPROP1", "000.0"}}, 633, {513}},
      {"099.7 alone is the lowest sum", {{"CCPROP1", "099.7"}}, 0},
      {"099.6 alone", {{"CCPROP1", "099.6"}}, 633},
      {"100.3 in all is the highest sum", {{"CCPROP2", "000.3"}}, 0},
      {"100.4 in all", {{"CCPROP2", "000.4"}}, 633},
      {"050.0, 050.0, 000.3", {{"CCPROP1", "050.0"}, {"CCPROP2", "050.0"}, {"CCPROP3", "000.3"}}, 0},
      {"033.2, 033.2, 033.3", {{"CCPROP1", "033.2"}, {"CCPROP2", "033.2"}, {"CCPROP3", "033.3"}}, 0},
      // These two sums land just outside the range when the percentages are
      // added before they are scaled to tenths.
      {"000.1, XXXXX, 099.6", {{"CCPROP1", "000.1"}, {"CCPROP3", "099.6"}}, 0},
      {"000.1, 000.3, 099.9", {{"CCPROP1", "000.1"}, {"CCPROP2", "000.3"}, {"CCPROP3", "099.9"}}, 0},
      {"other proportions read as they stand", {{"CCPROP1", "050.0"}, {"CCPROP2", "50"}}, 0},
      {"non-numeric proportion reads as 0", {{"CCPROP1", "050.0"}, {"CCPROP2", "abcde"}}, 633},
      {"only five characters are read", {{"CCPROP1", "050.0"}, {"CCPROP2", "050.0e1"}}, 0},
  });
}

// In fixed-length input a field has lost its trailing blanks: a padded code
// reads as the code itself, a leading blank stays, and an all-blank field
// reads as empty.
TEST_F(ActivityRules, FixedLengthInput) {
  check(contract::ACT1, {
      {"padded one-character code", {{"ACT1", "5"}}, 0},
      {"leading blank", {{"ACT1", " 5"}}, 510},
      {"all blank", {{"ACT1", ""}}, 510},
  }, rv::input_fixed);
  check(contract::CCENTRE2, {
      {"unused triple", {}, 0},
      {"all blank", {{"ACT2", "2A"}, {"CCENTRE2", ""}}, 516},
  }, rv::input_fixed);
  check(contract::CCPROP1, {
      {"one activity at 100.0", {}, 0},
      {"all-blank proportions read as 0", {{"CCPROP1", "050.0"}, {"CCPROP2", ""}, {"CCPROP3", ""}}, 633},
  }, rv::input_fixed);
}

// A field whose list is missing from the valid-entries file has an empty list
// and fails its valid-code rule for every value.
TEST(ActivityEmptyLists, EveryValidCodeRuleFails) {
  rvtest::bind(contract::kit());
  base_record().load();
  const std::pair<Field, std::uint32_t> fields[] = {
      {contract::ACT1, 510}, {contract::CCENTRE1, 511}, {contract::ACT2, 514},
      {contract::CCENTRE2, 516}, {contract::ACT3, 523}, {contract::CCENTRE3, 525},
  };
  for (const auto& [field, rule] : fields) {
    EXPECT_EQ(rvtest::run_handler(field), rule) << "field index " << field;
  }
}

}  // namespace
