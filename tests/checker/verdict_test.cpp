// The verdict on a return: its reasons in the order to mend them, the worst
// of them the verdict, and the run's exit status and summary from them; the
// country of a return from an institutions file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/options.hpp"
#include "checker/programs.hpp"
#include "tests/checker/fixture.hpp"
#include "checker/verdict.hpp"

namespace {

using namespace check;
using check::testing::program;

// Ten records, because a count of zero is itself a finding (empty-file). With no errors or
// warnings given, the file adds no reason to the verdict.
DataFile checked(std::string name, std::string_view code, std::uint32_t errors = 0, std::uint32_t warnings = 0) {
  DataFile f;
  f.name = std::move(name);
  f.program = &program(code);
  f.checked = true;
  f.has_counts = true;
  f.records = 10;
  f.errors = errors;
  f.warnings = warnings;
  return f;
}

// A return of one clean file per program, for England.
Return ready_return() {
  // The tests start from this return and damage it, so a reason that appears comes from the
  // damage. The files stay in program order, and the tests pick them by index: 0 for 47013, 1 for
  // 47014, 2 for 47015.
  Return ret;
  ret.country_switch = "-g1";
  ret.files = {checked("0001_013.csv", "47013"), checked("0001_014.csv", "47014"), checked("0001_015.csv", "47015")};
  return ret;
}

// Keeps order and repeats, so two files with errors give "errors" twice.
std::vector<std::string> codes(const Return& ret) {
  std::vector<std::string> out;
  for (const Reason& r : ret.reasons) out.push_back(r.code);
  return out;
}

TEST(Verdict, EachFindingGivesItsReasonAndVerdict) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing.
    void (*damage)(Return&);
    std::vector<std::string> reasons;
    Verdict verdict;
  };
  const Case cases[] = {
      {"nothing wrong", [](Return&) {}, {}, Verdict::ready},
      {"no country", [](Return& r) { r.country_switch.clear(); }, {"no-country"}, Verdict::not_ready},
      {"the example lists", [](Return& r) { r.example_lists = true; }, {"example-lists"}, Verdict::not_ready},
      {"warnings only", [](Return& r) { r.files[1].warnings = 2; }, {"warnings"}, Verdict::ready_with_warnings},
      {"a hint that stops nothing",
       [](Return& r) { r.files[0].hints.push_back({"file-name", "Name the file 0001_013.csv.", 0}); },
       {"warnings"},
       Verdict::ready_with_warnings},
      {"errors", [](Return& r) { r.files[2].errors = 3; }, {"errors"}, Verdict::not_ready},
      {"no grade structure file", [](Return& r) { r.files.pop_back(); }, {"missing-file"}, Verdict::not_ready},
      {"two staff person files", [](Return& r) { r.files.push_back(checked("more.csv", "47013")); }, {"two-files"},
       Verdict::not_ready},
      {"an empty file", [](Return& r) { r.files[0].records = 0; }, {"empty-file"}, Verdict::not_ready},
      {"a file of empty lines, stopped at the first",
       [](Return& r) {
         r.files[0].has_counts = false;
         r.files[0].looked = true;
         r.files[0].structure_error = Cp1252("Zero length line(ln= 00000001) in Data File.");
       },
       {"empty-file", "structure-stop"},
       Verdict::not_ready},
      {"a structure stop",
       [](Return& r) {
         r.files[1].has_counts = false;
         r.files[1].structure_error = Cp1252("Zero length line(ln= 00000003) in Data File.");
       },
       {"structure-stop"},
       Verdict::not_ready},
      {"a note across the files",
       [](Return& r) { r.notes.push_back({"duplicate-person", "STAFFID 1 is on 2 records.", "", {}, 1}); },
       {"duplicate-person"},
       Verdict::not_ready},
      {"a file not checked",
       [](Return& r) {
         // The counts stay filled in, yet not-checked is the only reason and gives a verdict of
         // its own, apart from not_ready.
         r.files[1].checked = false;
         r.files[1].problem = "reference file 47014va.csv missing";
       },
       {"not-checked"},
       Verdict::not_checked},
  };
  for (const Case& c : cases) {
    // A new return for each case, damaged before it is judged, since judge() works from the fields
    // as they stand.
    Return ret = ready_return();
    c.damage(ret);
    judge(ret);
    EXPECT_EQ(codes(ret), c.reasons) << c.what;
    EXPECT_EQ(ret.verdict, c.verdict) << c.what;
  }
}

// The damage is set in a different order from the reasons expected, so the order has to come from
// judge(). The not-text hint gets a reason of its own, unlike the file-name hint above, which only
// counts as a warning.
TEST(Verdict, ReasonsComeInTheOrderToMendThem) {
  Return ret = ready_return();
  ret.country_switch.clear();
  ret.files[0].errors = 2;
  ret.files[2].errors = 9;
  ret.files[2].warnings = 1;
  ret.files[1].hints.push_back({"not-text", "This is an Excel workbook, not a text file.", 0});
  ret.files[1].has_counts = false;
  ret.files[1].structure_error = Cp1252("Illegal character");
  ret.notes.push_back({"contract-without-person", "STAFFID 1 has a contract.", "", {}, 3});
  judge(ret);
  EXPECT_EQ(codes(ret), (std::vector<std::string>{"no-country", "not-text", "structure-stop", "contract-without-person",
                                                  "errors", "errors", "warnings"}));
  // Errors most first; a summing note counts what it stands for.
  EXPECT_EQ(ret.reasons[4].file, "0001_015.csv");
  EXPECT_EQ(ret.reasons[3].count, 3u);
}

TEST(Verdict, ASingleDataFileNeedsNoOtherFiles) {
  Return ret = ready_return();
  // Only the staff person file is left. Without single_file, the absence of the other programs'
  // files would count against the return.
  ret.files.resize(1);
  ret.single_file = true;
  judge(ret);
  EXPECT_EQ(ret.verdict, Verdict::ready);
}

TEST(Verdict, TheRunsExitStatusAndSummaryFollowTheWorstReturn) {
  std::vector<Return> returns(3, ready_return());
  for (Return& r : returns) judge(r);
  EXPECT_EQ(exit_status(returns), 0);
  EXPECT_EQ(summary_line(returns), "3 returns: 3 ready");
  returns[1].country_switch.clear();
  // Judged again after the change, because the exit status and the summary rest on the verdicts
  // already given.
  judge(returns[1]);
  EXPECT_EQ(exit_status(returns), 1);
  const std::string no_data = "no data file found in r";
  returns[2].problems.push_back(no_data);
  judge(returns[2]);
  // One return not checked raises the status to 2, even beside one that is merely not ready.
  EXPECT_EQ(exit_status(returns), 2);
  EXPECT_EQ(summary_line(returns), "3 returns: 1 ready, 1 not ready, 1 not checked");
}

TEST(Verdict, ARuleOfTheHeaderRowAloneIsToldUnderIt) {
  DataFile f = checked("0001_014.csv", "47014", 3);
  f.hints.push_back({"header", "Line 1 holds field names.", 1});
  // The rules have to exist before they are filled in by index.
  f.rules.resize(2);
  f.rules[0].count = 1;
  f.rules[0].first = {{1, Cp1252("RECID"), Cp1252("RECID")}};
  f.rules[1].count = 2;
  f.rules[1].first = {{1, Cp1252("RECID"), Cp1252("x")}, {4, Cp1252("S"), Cp1252("y")}};
  mark_causes(f);
  EXPECT_EQ(f.rules[0].cause, "header");
  EXPECT_EQ(f.rules[1].cause, "");
}

TEST(Country, NamesInAnyCaseAndAnInstitutionsFile) {
  EXPECT_EQ(country_switch("England"), "-g1");
  EXPECT_EQ(country_switch("NORTHERN-IRELAND"), "-g4");
  // An unknown name gives an empty switch, the same state that judge() reports as no-country.
  EXPECT_EQ(country_switch("france"), "");
  std::map<std::string, std::string> found;
  std::string why;
  // One text holds several things the reader must take: a heading row, both kinds of line end, an
  // empty line, a quoted code and a blank before the country.
  ASSERT_TRUE(read_institutions("INSTID,country\r\n0001,Wales\r\n\r\n\"0002\", scotland\n", found, why)) << why;
  EXPECT_EQ(found, (std::map<std::string, std::string>{{"0001", "-g3"}, {"0002", "-g2"}}));
  EXPECT_FALSE(read_institutions("0001,wales\n0002,atlantis\n", found, why));
  EXPECT_NE(why.find("line 2"), std::string::npos) << why;
}

}  // namespace
