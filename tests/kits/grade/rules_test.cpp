// The grade structure rules, field by field: each case changes a valid grade,
// runs one field's handler and expects the rule it reports (0 for none). Every
// case runs in the three input formats unless its value cannot be written in
// the fixed-length layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/validation/tables.hpp"
#include "kits/grade/grade.hpp"
#include "tests/support/record.hpp"

namespace {

using grade::Field;

// One row of a test table, applied to a fresh valid grade. The six characters of "47015 ", for
// example, do not fit the fixed-length column, so such a row sets separated_only. That member
// comes last and has a default, so other rows can omit it.
struct Case {
  const char* what;
  Field field;                                               // whose handler runs
  std::vector<std::pair<std::string, std::string>> changes;  // field name, value
  std::uint32_t rule;                                        // expected, 0 for none
  bool separated_only = false;                               // too wide for fixed-length
};

constexpr std::uint32_t all_formats[] = {rv::input_csv, rv::input_tab, rv::input_fixed};

// The name only labels failures. A format without a case of its own is shown as csv, so one added
// to all_formats needs a case here too.
const char* format_name(std::uint32_t format) {
  switch (format) {
    case rv::input_tab: return "tab";
    case rv::input_fixed: return "fixed";
    default: return "csv";
  }
}

// A lecturer grade on points F10 to F20 with its salaries: every field passes.
rvtest::Record valid_grade() {
  // The tables lean on the order of these values: F10, F15, F20 and 20000, 25000, 30000 rise, so
  // one step past a neighbour, such as MINSPINE F21, trips a comparison. The salaries lie between
  // 5000 and 150000, out of reach of the two warnings. INSTID 0001 must be among the entries SetUp
  // adds.
  return rvtest::Record{{"RECID", "47015"},      {"INSTID", "0001"},     {"INSTGRAD", "LEC01"},
                        {"GRADNAM", "Lecturer"}, {"MINSPINE", "F10"},    {"CONSPINE", "F15"},
                        {"MAXSPINE", "F20"},     {"MINSAL", "0020000"},  {"CONSAL", "0025000"},
                        {"MAXSAL", "0030000"}};
}

class GradeRules : public ::testing::Test {
 protected:
  // Binding leaves the lists empty, so the entries have to be added after it. INSTID is the one
  // field given a list here.
  void SetUp() override {
    rvtest::bind(grade::kit());
    rvtest::add_entries("INSTID", {"0001", "0002", "1001"});
  }

  // Each case gets a new record in each format, but the kit is bound once per test, in SetUp, so
  // the rows share its settings and entries. Only the rule number is compared; levels and messages
  // have tests of their own.
  static void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      for (std::uint32_t format : all_formats) {
        if (c.separated_only && format == rv::input_fixed) continue;
        SCOPED_TRACE(std::string(c.what) + " (" + format_name(format) + ")");
        rvtest::Record record = valid_grade();
        for (const auto& [name, value] : c.changes) record.set(name, value);
        record.load(format);
        EXPECT_EQ(rvtest::run_handler(c.field), c.rule);
      }
    }
  }

  // The reference is taken when the fixture is constructed, before SetUp binds the kit, so it
  // relies on bind keeping the same Run object.
  rv::Run& run = rvtest::run();
};

TEST_F(GradeRules, ValidGradePassesEveryFieldInEveryFormat) {
  for (std::uint32_t format : all_formats) {
    SCOPED_TRACE(format_name(format));
    valid_grade().load(format);
    // The loop relies on the fields from RECID to MAXSAL having consecutive values. A pass must
    // also leave the level at 0.
    for (std::uint32_t field = grade::RECID; field <= grade::MAXSAL; ++field) {
      EXPECT_EQ(rvtest::run_handler(field), 0u) << "field " << field + 1;
      EXPECT_EQ(run.handler.rule_level, 0u);
    }
  }
}

// Both fields are compared as text, so 1 is not matched to 0001. The 1001 that passes is itself an
// entry added in SetUp.
TEST_F(GradeRules, RecordCodeAndInstitution) {
  check({
      {"record code of the contract record", grade::RECID, {{"RECID", "47014"}}, 385},
      {"record code with a trailing blank", grade::RECID, {{"RECID", "47015 "}}, 385, true},
      {"empty record code", grade::RECID, {{"RECID", ""}}, 385},
      {"listed institution plus 1000", grade::INSTID, {{"INSTID", "1001"}}, 0},
      {"unlisted institution", grade::INSTID, {{"INSTID", "0011"}}, 386},
      {"institution without its leading zeros", grade::INSTID, {{"INSTID", "1"}}, 386},
      {"empty institution", grade::INSTID, {{"INSTID", ""}}, 386},
  });
}

// 408 checks the text: one to ten characters, no leading blank and no byte above 127. 655 then
// refuses 900, 400 and ten X, but only as the whole code, so 9001 and nine X pass. The range rule
// 658 stays quiet because the valid grade has both its ranges.
TEST_F(GradeRules, GradeCode) {
  check({
      {"ten characters", grade::INSTGRAD, {{"INSTGRAD", "ABCDEFGHIJ"}}, 0},
      {"eleven characters", grade::INSTGRAD, {{"INSTGRAD", "ABCDEFGHIJK"}}, 408, true},
      {"empty", grade::INSTGRAD, {{"INSTGRAD", ""}}, 408},
      {"leading blank", grade::INSTGRAD, {{"INSTGRAD", " LEC01"}}, 408},
      {"inner blank", grade::INSTGRAD, {{"INSTGRAD", "LEC 01"}}, 0},
      {"character above 127", grade::INSTGRAD, {{"INSTGRAD", "LEC\x85"}}, 408},
      {"reserved 900", grade::INSTGRAD, {{"INSTGRAD", "900"}}, 655},
      {"reserved 400", grade::INSTGRAD, {{"INSTGRAD", "400"}}, 655},
      {"reserved ten X", grade::INSTGRAD, {{"INSTGRAD", "XXXXXXXXXX"}}, 655},
      {"longer code beginning with 900", grade::INSTGRAD, {{"INSTGRAD", "9001"}}, 0},
      {"nine X", grade::INSTGRAD, {{"INSTGRAD", "XXXXXXXXX"}}, 0},
  });
}

// Rule 658: a grade needs both ends of its spine range, both ends of its
// salary range, or a spine start together with a top salary.
TEST_F(GradeRules, GradeCodeNeedsARange) {
  const std::pair<std::string, std::string> no_salaries[] = {
      {"MINSAL", "XXXXXXX"}, {"CONSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}};
  // Takes the changes by value, so each case gets its own copy with the three salary changes added
  // at the end.
  auto with_no_salaries = [&](std::vector<std::pair<std::string, std::string>> changes) {
    changes.insert(changes.end(), std::begin(no_salaries), std::end(no_salaries));
    return changes;
  };
  // CONSPINE stays F15 in the cases with one end of the spine and does not make up for the missing
  // end. The mixed pair works one way only: F10 as the start with a top salary of 30000 passes,
  // while F20 as the end with a bottom salary of 20000 gives 658.
  check({
      {"spine range only", grade::INSTGRAD, with_no_salaries({}), 0},
      {"spine start only", grade::INSTGRAD, with_no_salaries({{"MAXSPINE", "XXX"}}), 658},
      {"spine end only", grade::INSTGRAD, with_no_salaries({{"MINSPINE", "XXX"}}), 658},
      {"salary range only",
       grade::INSTGRAD,
       {{"MINSPINE", "XXX"}, {"CONSPINE", "XXX"}, {"MAXSPINE", "XXX"}},
       0},
      {"spine start with a top salary",
       grade::INSTGRAD,
       {{"MAXSPINE", "XXX"}, {"MINSAL", "XXXXXXX"}, {"CONSAL", "XXXXXXX"}},
       0},
      {"spine end with a bottom salary",
       grade::INSTGRAD,
       {{"MINSPINE", "XXX"}, {"CONSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}},
       658},
      {"nothing but X",
       grade::INSTGRAD,
       with_no_salaries({{"MINSPINE", "XXX"}, {"CONSPINE", "XXX"}, {"MAXSPINE", "XXX"}}),
       658},
  });
}

// The name needs 1 to 60 characters, none above 127. Byte 0x92 is refused although it is an
// apostrophe in Windows-1252, the encoding of the rule messages.
TEST_F(GradeRules, GradeName) {
  check({
      {"sixty characters", grade::GRADNAM, {{"GRADNAM", std::string(60, 'N')}}, 0},
      {"sixty-one characters", grade::GRADNAM, {{"GRADNAM", std::string(61, 'N')}}, 410, true},
      {"empty", grade::GRADNAM, {{"GRADNAM", ""}}, 410},
      {"punctuation", grade::GRADNAM, {{"GRADNAM", "Senior Lecturer (Grade 8) & Reader"}}, 0},
      {"character above 127", grade::GRADNAM, {{"GRADNAM", "Lecturer \x92"}}, 410},
  });
}

// 411 accepts F01 to F51 and XXX, but not the off-spine F99 that the other two points allow. 412
// then compares numbers: 21 is above 20. The F51 case raises the maximum with it, or it would fail
// 412 against F20. A maximum of XXX switches the comparison off, so F30 passes.
TEST_F(GradeRules, MinimumSpinePoint) {
  check({
      {"first point F01", grade::MINSPINE, {{"MINSPINE", "F01"}}, 0},
      {"last point F51", grade::MINSPINE, {{"MINSPINE", "F51"}, {"MAXSPINE", "F51"}}, 0},
      {"F00", grade::MINSPINE, {{"MINSPINE", "F00"}}, 411},
      {"F52", grade::MINSPINE, {{"MINSPINE", "F52"}, {"MAXSPINE", "F99"}}, 411},
      {"off-spine F99", grade::MINSPINE, {{"MINSPINE", "F99"}, {"MAXSPINE", "F99"}}, 411},
      {"other letter G10", grade::MINSPINE, {{"MINSPINE", "G10"}}, 411},
      {"lower-case f10", grade::MINSPINE, {{"MINSPINE", "f10"}}, 411},
      {"one digit F1", grade::MINSPINE, {{"MINSPINE", "F1"}}, 411},
      {"no spine XXX", grade::MINSPINE, {{"MINSPINE", "XXX"}}, 0},
      {"above the maximum", grade::MINSPINE, {{"MINSPINE", "F21"}}, 412},
      {"equal to the maximum", grade::MINSPINE, {{"MINSPINE", "F20"}}, 0},
      {"below an off-spine maximum", grade::MINSPINE, {{"MAXSPINE", "F99"}}, 0},
      {"maximum XXX", grade::MINSPINE, {{"MINSPINE", "F30"}, {"MAXSPINE", "XXX"}}, 0},
  });
}

// F99 is valid here but still compared as 99, so it passes under a maximum of F99 and fails 557
// under F40. A point needs a minimum: F10 with MINSPINE XXX gives 558. The cases for 558 and 666
// set the maximum to XXX, which keeps 557 out of play.
TEST_F(GradeRules, ContractSpinePoint) {
  check({
      {"off-spine F99 under F99", grade::CONSPINE, {{"CONSPINE", "F99"}, {"MAXSPINE", "F99"}}, 0},
      {"off-spine F99 under F40", grade::CONSPINE, {{"CONSPINE", "F99"}, {"MAXSPINE", "F40"}}, 557},
      {"F00", grade::CONSPINE, {{"CONSPINE", "F00"}}, 556},
      {"F52", grade::CONSPINE, {{"CONSPINE", "F52"}}, 556},
      {"no spine XXX", grade::CONSPINE, {{"CONSPINE", "XXX"}}, 0},
      {"above the maximum", grade::CONSPINE, {{"CONSPINE", "F21"}}, 557},
      {"equal to the maximum", grade::CONSPINE, {{"CONSPINE", "F20"}}, 0},
      {"maximum XXX", grade::CONSPINE, {{"MAXSPINE", "XXX"}}, 0},
      {"point without a minimum",
       grade::CONSPINE,
       {{"MINSPINE", "XXX"}, {"CONSPINE", "F10"}, {"MAXSPINE", "XXX"}},
       558},
      {"no spine at all",
       grade::CONSPINE,
       {{"MINSPINE", "XXX"}, {"CONSPINE", "XXX"}, {"MAXSPINE", "XXX"}},
       0},
      {"below the minimum",
       grade::CONSPINE,
       {{"MINSPINE", "F20"}, {"CONSPINE", "F10"}, {"MAXSPINE", "XXX"}},
       666},
      {"equal to the minimum", grade::CONSPINE, {{"CONSPINE", "F10"}}, 0},
  });
}

// With a minimum present, a missing or malformed maximum is 559; without one, even the malformed
// F5 is reported as 561, and XXX with a contract point as 667. 669 compares numbers even when the
// minimum is invalid: G10 counts as 10, above 5, and the minus one of F-1 becomes 4294967295 as an
// unsigned 32-bit number, above 20.
TEST_F(GradeRules, MaximumSpinePoint) {
  check({
      {"off-spine F99", grade::MAXSPINE, {{"MAXSPINE", "F99"}}, 0},
      {"F52", grade::MAXSPINE, {{"MAXSPINE", "F52"}}, 559},
      {"XXX after a minimum",
       grade::MAXSPINE,
       {{"MINSPINE", "F20"}, {"CONSPINE", "F10"}, {"MAXSPINE", "XXX"}},
       559},
      {"point without a minimum", grade::MAXSPINE, {{"MINSPINE", "XXX"}, {"MAXSPINE", "F10"}}, 561},
      {"invalid without a minimum", grade::MAXSPINE, {{"MINSPINE", "XXX"}, {"MAXSPINE", "F5"}}, 561},
      {"XXX under a contract point",
       grade::MAXSPINE,
       {{"MINSPINE", "XXX"}, {"CONSPINE", "F10"}, {"MAXSPINE", "XXX"}},
       667},
      {"all XXX", grade::MAXSPINE, {{"MINSPINE", "XXX"}, {"CONSPINE", "XXX"}, {"MAXSPINE", "XXX"}}, 0},
      {"below the minimum", grade::MAXSPINE, {{"MINSPINE", "F21"}}, 669},
      {"equal to the minimum", grade::MAXSPINE, {{"MINSPINE", "F20"}}, 0},
      // An invalid minimum is still compared by the number its digits give.
      {"below an invalid minimum G10", grade::MAXSPINE, {{"MINSPINE", "G10"}, {"MAXSPINE", "F05"}}, 669},
      {"minimum whose digits read negative", grade::MAXSPINE, {{"MINSPINE", "F-1"}}, 669},
  });
}

// 562 wants seven digits or seven X. 650 is tested before the warning 651, so 4000 over a maximum
// of 3000 gives 650. A maximum of XXXXXXX turns the comparison off and 90000 passes, but the
// invalid abc is read as 0, so the minimum of 20000 is above it.
TEST_F(GradeRules, MinimumSalary) {
  check({
      {"no salary", grade::MINSAL, {{"MINSAL", "XXXXXXX"}}, 0},
      {"zero", grade::MINSAL, {{"MINSAL", "0000000"}, {"MAXSAL", "XXXXXXX"}, {"CONSAL", "XXXXXXX"}}, 651},
      {"without leading zeros", grade::MINSAL, {{"MINSAL", "20000"}}, 562},
      {"eight digits", grade::MINSAL, {{"MINSAL", "00020000"}}, 562, true},
      {"with pence", grade::MINSAL, {{"MINSAL", "20000.5"}}, 562},
      {"negative", grade::MINSAL, {{"MINSAL", "-020000"}}, 562},
      {"six X", grade::MINSAL, {{"MINSAL", "XXXXXX"}}, 562},
      {"above the maximum", grade::MINSAL, {{"MINSAL", "0030001"}}, 650},
      {"equal to the maximum", grade::MINSAL, {{"MINSAL", "0030000"}}, 0},
      {"maximum no salary", grade::MINSAL, {{"MINSAL", "0090000"}, {"MAXSAL", "XXXXXXX"}}, 0},
      {"above an invalid maximum", grade::MINSAL, {{"MAXSAL", "abc"}}, 650},
      {"a pound below 5000", grade::MINSAL, {{"MINSAL", "0004999"}}, 651},
      {"exactly 5000", grade::MINSAL, {{"MINSAL", "0005000"}}, 0},
      {"above the maximum and below 5000", grade::MINSAL, {{"MINSAL", "0004000"}, {"MAXSAL", "0003000"}}, 650},
  });
}

// After the form (566), the salary must lie between minimum and maximum, ends included; a minimum
// of XXXXXXX sets no lower bound, so 1000 passes. A missing salary is 672 on the off-spine F99,
// and 673 on a spine point when both the minimum and maximum salary are given. If either of those
// is missing too, it passes.
TEST_F(GradeRules, ContractSalary) {
  check({
      {"no salary on no spine",
       grade::CONSAL,
       {{"CONSPINE", "XXX"}, {"CONSAL", "XXXXXXX"}},
       0},
      {"short", grade::CONSAL, {{"CONSAL", "25000"}}, 566},
      {"letters", grade::CONSAL, {{"CONSAL", "00250O0"}}, 566},
      {"above the maximum", grade::CONSAL, {{"CONSAL", "0030001"}}, 568},
      {"equal to the maximum", grade::CONSAL, {{"CONSAL", "0030000"}}, 0},
      {"below the minimum", grade::CONSAL, {{"CONSAL", "0019999"}}, 670},
      {"equal to the minimum", grade::CONSAL, {{"CONSAL", "0020000"}}, 0},
      {"minimum no salary", grade::CONSAL, {{"MINSAL", "XXXXXXX"}, {"CONSAL", "0001000"}}, 0},
      {"missing on an off-spine point",
       grade::CONSAL,
       {{"CONSPINE", "F99"}, {"CONSAL", "XXXXXXX"}},
       672},
      {"missing on a spine point with a salary range", grade::CONSAL, {{"CONSAL", "XXXXXXX"}}, 673},
      {"missing on a spine point without a maximum salary",
       grade::CONSAL,
       {{"CONSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}},
       0},
      {"missing on a spine point without a minimum salary",
       grade::CONSAL,
       {{"CONSAL", "XXXXXXX"}, {"MINSAL", "XXXXXXX"}},
       0},
  });
}

// The cases for 674, 675 and 676 each leave one reason to need a maximum: an F99 maximum point, a
// contract salary or a minimum salary. 571 comes before the warning 572, so 160000 under a minimum
// of 200000 reports 571 although it is above 150000. The limit itself passes.
TEST_F(GradeRules, MaximumSalary) {
  check({
      {"no salary anywhere",
       grade::MAXSAL,
       {{"MINSAL", "XXXXXXX"}, {"CONSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}},
       0},
      {"eight digits", grade::MAXSAL, {{"MAXSAL", "00030000"}}, 569, true},
      {"blank-padded", grade::MAXSAL, {{"MAXSAL", " 30000 "}}, 569},
      {"below the minimum", grade::MAXSAL, {{"MINSAL", "0030001"}}, 571},
      {"equal to the minimum", grade::MAXSAL, {{"MINSAL", "0030000"}}, 0},
      {"missing on an off-spine maximum",
       grade::MAXSAL,
       {{"MAXSPINE", "F99"}, {"MINSAL", "XXXXXXX"}, {"CONSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}},
       674},
      {"missing with a contract salary",
       grade::MAXSAL,
       {{"MINSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}},
       675},
      {"missing with a minimum salary",
       grade::MAXSAL,
       {{"CONSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}},
       676},
      {"exactly 150000", grade::MAXSAL, {{"MAXSAL", "0150000"}}, 0},
      {"a pound above 150000", grade::MAXSAL, {{"MAXSAL", "0150001"}}, 572},
      {"highest salary", grade::MAXSAL, {{"MAXSAL", "9999999"}}, 572},
      {"below the minimum and above 150000",
       grade::MAXSAL,
       {{"MINSAL", "0200000"}, {"MAXSAL", "0160000"}},
       571},
  });
}

TEST_F(GradeRules, SalaryWarningsAreLevelNine) {
  const struct {
    Field field;
    const char* name;
    const char* value;
    std::uint32_t rule;
  } warnings[] = {
      {grade::MINSAL, "MINSAL", "0004999", 651},
      {grade::MAXSAL, "MAXSAL", "0150001", 572},
  };
  for (const auto& w : warnings) {
    SCOPED_TRACE(w.rule);
    valid_grade().set(w.name, w.value).load();
    // An ASSERT, because after another rule the level and message would be compared with the wrong
    // catalogue row.
    ASSERT_EQ(rvtest::run_handler(w.field), w.rule);
    EXPECT_EQ(run.handler.rule_level, rv::level_warning);
    EXPECT_EQ(run.handler.rule_message, rv::find_rule(run, w.rule)->message);
  }
  // An error is reported at the error level.
  valid_grade().set("MINSAL", "0030001").load();
  // This runs after two warnings on the same kit, so the level has to be set anew for the error.
  ASSERT_EQ(rvtest::run_handler(grade::MINSAL), 650u);
  EXPECT_EQ(run.handler.rule_level, rv::level_error);
}

// Rule 658 names the apostrophe of "X's" in Windows-1252, the warnings the pound sign.
TEST_F(GradeRules, MessagesKeepTheirWindows1252Bytes) {
  valid_grade().set("MINSPINE", "XXX").set("CONSPINE", "XXX").set("MAXSPINE", "XXX")
      .set("MINSAL", "XXXXXXX").set("CONSAL", "XXXXXXX").set("MAXSAL", "XXXXXXX").load();
  ASSERT_EQ(rvtest::run_handler(grade::INSTGRAD), 658u);
  EXPECT_NE(run.handler.rule_message.find("X\x92s in"), std::string_view::npos);

  valid_grade().set("MINSAL", "0004999").load();
  ASSERT_EQ(rvtest::run_handler(grade::MINSAL), 651u);
  // The literal is cut after the pound sign because 5 is a hexadecimal digit: joined, the escape
  // would take in 5000 as well.
  EXPECT_EQ(run.handler.rule_message,
            "MINSAL is less than \xA3"
            "5000");
}

// With a rule ignored (-j) the handler goes on to its next test.
TEST_F(GradeRules, IgnoredRulesAreSkipped) {
  // An ignored rule lets a bad value reach the later tests: abc reads as 0, which is not above
  // 30000 but is under 5000, so 651 follows 562. " 900" is not the reserved 900, as the blank
  // counts. In the 655 case a spine start and a contract salary are left, which complete no range,
  // so 658 is reported.
  const struct {
    const char* what;
    std::vector<std::uint32_t> ignored;
    Field field;
    std::vector<std::pair<std::string, std::string>> changes;
    std::uint32_t rule;
  } cases[] = {
      {"warning 651 ignored", {651}, grade::MINSAL, {{"MINSAL", "0004999"}}, 0},
      {"warning 572 ignored", {572}, grade::MAXSAL, {{"MAXSAL", "0150001"}}, 0},
      {"invalid minimum salary reads as zero", {562}, grade::MINSAL, {{"MINSAL", "abc"}}, 651},
      {"missing maximum after a minimum point",
       {559},
       grade::MAXSPINE,
       {{"CONSPINE", "XXX"}, {"MAXSPINE", "XXX"}},
       668},
      {"leading blank on a reserved code", {408}, grade::INSTGRAD, {{"INSTGRAD", " 900"}}, 0},
      {"reserved code without a range",
       {655},
       grade::INSTGRAD,
       {{"INSTGRAD", "900"}, {"MAXSPINE", "XXX"}, {"MINSAL", "XXXXXXX"}, {"MAXSAL", "XXXXXXX"}},
       658},
      {"off-spine point missing its contract salary",
       {672},
       grade::CONSAL,
       {{"CONSPINE", "F99"}, {"CONSAL", "XXXXXXX"}},
       0},
      {"other rules still reported", {651}, grade::MINSAL, {{"MINSAL", "0030001"}}, 650},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole list is replaced for each case, so no ignored rule carries over to the next one
    // while the kit stays bound.
    run.settings.ignored_rules = c.ignored;
    rvtest::Record record = valid_grade();
    for (const auto& [name, value] : c.changes) record.set(name, value);
    record.load();
    EXPECT_EQ(rvtest::run_handler(c.field), c.rule);
  }
}

}  // namespace
