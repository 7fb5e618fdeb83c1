// Contract activity and cost-centre rules: ACT1 to ACT3, CCENTRE1 to CCENTRE3
// and CCPROP1 to CCPROP3. Each table starts from a contract with one activity
// (the second and third triples unused) and changes one or two fields per case.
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
using ActivityRules = ContractRules;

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
    check({
        {"2A", a.field, {{a.name, "2A"}}, 0},
        {"one-character code", a.field, {{a.name, "5"}}, 0},
        {"code not in the list", a.field, {{a.name, "9"}}, a.rule},
        {"lower case", a.field, {{a.name, "2a"}}, a.rule},
        {"blank", a.field, {{a.name, ""}}, a.rule},
        {"a valid entry that is not left-justified", a.field, {{a.name, " 5"}}, a.rule},
        {"trailing space is not the code", a.field, {{a.name, "5 "}}, a.rule},
        {"ignored", a.field, {{a.name, " 5"}}, 0, {a.rule}},
    });
  }
}

TEST_F(ActivityRules, Ccentre1) {
  check({
      {"valid", CCENTRE1, {}, 0},
      {"code not in the list", CCENTRE1, {{"CCENTRE1", "14"}}, 511},
      {"XX is not in its list", CCENTRE1, {{"CCENTRE1", "XX"}}, 511},
      {"blank", CCENTRE1, {{"CCENTRE1", ""}}, 511},
      {"no pairing with ACT1", CCENTRE1, {{"ACT1", "XX"}}, 0},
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
    check({
        {"unused triple", cc.field, {}, 0},
        {"activity and cost centre given", cc.field, {{cc.activity, "2A"}, {cc.name, "12"}}, 0},
        {"code not in the list", cc.field, {{cc.activity, "2A"}, {cc.name, "14"}}, cc.valid_code},
        {"blank", cc.field, {{cc.activity, "2A"}, {cc.name, ""}}, cc.valid_code},
        {"cost centre without activity", cc.field, {{cc.name, "12"}}, cc.missing_activity},
        {"activity without cost centre", cc.field, {{cc.activity, "2A"}}, cc.present_activity},
        {"blank activity is not XX", cc.field, {{cc.activity, ""}}, cc.present_activity},
        {"ignored valid code goes on to the pairing", cc.field, {{cc.name, "14"}},
         cc.missing_activity, {cc.valid_code}},
        {"ignored pairing", cc.field, {{cc.name, "12"}}, 0, {cc.missing_activity}},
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
    check({
        {"unused triple", p.field, {}, 0},
        {"cost centre and proportion given", p.field, {{p.cost_centre, "12"}, {p.name, "010.0"}}, 0},
        {"the whole contract", p.field, {{p.cost_centre, "12"}, {p.name, "100.0"}}, 0},
        {"000.0 is below one tenth", p.field, {{p.cost_centre, "12"}, {p.name, "000.0"}}, p.format},
        {"above 100.0", p.field, {{p.cost_centre, "12"}, {p.name, "100.1"}}, p.format},
        {"four characters", p.field, {{p.cost_centre, "12"}, {p.name, "10.0"}}, p.format},
        {"lower-case x", p.field, {{p.name, "xxxxx"}}, p.format},
        {"blank", p.field, {{p.name, ""}}, p.format},
        {"proportion without cost centre", p.field, {{p.name, "010.0"}}, p.missing_cost_centre},
        {"cost centre without proportion", p.field, {{p.cost_centre, "12"}}, p.present_cost_centre},
        {"ignored format goes on to the pairing", p.field, {{p.name, "000.0"}}, p.missing_cost_centre, {p.format}},
    });
  }
}

TEST_F(ActivityRules, Ccprop1AndTheSumOfProportions) {
  check({
      {"one activity at 100.0", CCPROP1, {}, 0},
      {"000.0 is below one tenth", CCPROP1, {{"CCPROP1", "000.0"}}, 513},
      {"above 100.0", CCPROP1, {{"CCPROP1", "100.1"}}, 513},
      {"four characters", CCPROP1, {{"CCPROP1", "99.9"}}, 513},
      {"100.0 and a sixth character", CCPROP1, {{"CCPROP1", "100.0 "}}, 513},
      {"XXXXX is not allowed", CCPROP1, {{"CCPROP1", "XXXXX"}}, 513},
      {"ignored 513 goes on to the sum", CCPROP1, {{"CCPROP1", "000.0"}}, 633, {513}},
      {"ignored 513: XXXXX adds nothing", CCPROP1, {{"CCPROP1", "XXXXX"}}, 633, {513}},
      {"099.7 alone is the lowest sum", CCPROP1, {{"CCPROP1", "099.7"}}, 0},
      {"099.6 alone", CCPROP1, {{"CCPROP1", "099.6"}}, 633},
      {"100.3 in all is the highest sum", CCPROP1, {{"CCPROP2", "000.3"}}, 0},
      {"100.4 in all", CCPROP1, {{"CCPROP2", "000.4"}}, 633},
      {"050.0, 050.0, 000.3", CCPROP1, {{"CCPROP1", "050.0"}, {"CCPROP2", "050.0"}, {"CCPROP3", "000.3"}}, 0},
      {"033.2, 033.2, 033.3", CCPROP1, {{"CCPROP1", "033.2"}, {"CCPROP2", "033.2"}, {"CCPROP3", "033.3"}}, 0},
      // These two sums land just outside the range when the percentages are
      // added before they are scaled to tenths.
      {"000.1, XXXXX, 099.6", CCPROP1, {{"CCPROP1", "000.1"}, {"CCPROP3", "099.6"}}, 0},
      {"000.1, 000.3, 099.9", CCPROP1, {{"CCPROP1", "000.1"}, {"CCPROP2", "000.3"}, {"CCPROP3", "099.9"}}, 0},
      {"other proportions read as they stand", CCPROP1, {{"CCPROP1", "050.0"}, {"CCPROP2", "50"}}, 0},
      {"non-numeric proportion reads as 0", CCPROP1, {{"CCPROP1", "050.0"}, {"CCPROP2", "abcde"}}, 633},
      {"only five characters are read", CCPROP1, {{"CCPROP1", "050.0"}, {"CCPROP2", "050.0e1"}}, 0},
  });
}

// In fixed-length input a field has lost its trailing blanks: a padded code
// reads as the code itself, a leading blank stays, and an all-blank field
// reads as empty.
TEST_F(ActivityRules, FixedLengthInput) {
  check({
      {"padded one-character code", ACT1, {{"ACT1", "5"}}, 0, {}, rv::input_fixed},
      {"leading blank", ACT1, {{"ACT1", " 5"}}, 510, {}, rv::input_fixed},
      {"all blank", ACT1, {{"ACT1", ""}}, 510, {}, rv::input_fixed},
      {"unused triple", CCENTRE2, {}, 0, {}, rv::input_fixed},
      {"all blank", CCENTRE2, {{"ACT2", "2A"}, {"CCENTRE2", ""}}, 516, {}, rv::input_fixed},
      {"one activity at 100.0", CCPROP1, {}, 0, {}, rv::input_fixed},
      {"all-blank proportions read as 0", CCPROP1, {{"CCPROP1", "050.0"}, {"CCPROP2", ""}, {"CCPROP3", ""}}, 633, {},
       rv::input_fixed},
  });
}

// A field whose list is missing from the valid-entries file has an empty list
// and fails its valid-code rule for every value.
TEST(ActivityEmptyLists, EveryValidCodeRuleFails) {
  rvtest::bind(contract::kit());
  valid_record().load();
  const std::pair<Field, std::uint32_t> fields[] = {
      {contract::ACT1, 510}, {contract::CCENTRE1, 511}, {contract::ACT2, 514},
      {contract::CCENTRE2, 516}, {contract::ACT3, 523}, {contract::CCENTRE3, 525},
  };
  for (const auto& [field, rule] : fields) {
    EXPECT_EQ(rvtest::run_handler(field), rule) << "field index " << field;
  }
}

}  // namespace
}  // namespace contract_test
