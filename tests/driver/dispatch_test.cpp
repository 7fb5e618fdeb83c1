// The dispatch of one field: which failures become lines in which format, and
// how errors, warnings and the rule tallies are counted.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "framework/driver/stops.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/tables.hpp"
#include "tests/framework/scratch_dir.hpp"
#include "tests/support/record.hpp"
#include "tests/support/test_kit.hpp"

namespace {

// A two-field test kit: ID identifies the record, CODE fails with whatever rule
// the test asks for.
std::uint32_t failing_rule = 0;

std::uint32_t validate_id(rv::Run&) { return 0; }

std::uint32_t validate_code(rv::Run& run) {
  if (failing_rule != 0 && rv::report(run, failing_rule)) return failing_rule;
  return 0;
}

constexpr auto test_fields = rv::laid_out<2>({{
    {"ID", 4, validate_id},
    {"CODE", 2, validate_code},
}});
constexpr std::array<rv::RULEDEF, 2> test_rules{{
    {2, 101, rv::level_error, 0, "CODE must be valid."},
    {2, 102, rv::level_warning, 0, "CODE should be usual."},
}};
const rv::Kit test_kit{rvtest::test_kit_constants, test_fields, test_rules, rv::validate_fields<test_fields>};

// Captures what the dispatch writes to one stream.
class Capture {
 public:
  Capture() : file_(stream_.get()) {}
  std::FILE* file() { return file_; }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  rvtest::TempStream stream_;
  std::FILE* file_;
};

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(test_kit);
    run.files.error = error_.file();
    run.state.line_number = 3;
    rvtest::set_line("ID01,AB");
  }
  void TearDown() override { run.files = rv::RunFiles{}; }

  // Dispatches the CODE field failing with `rule`; returns the dispatch result.
  std::uint32_t dispatch(std::uint32_t rule) {
    failing_rule = rule;
    run.handler.current_field = 1;
    return rv::dispatch_field(run);
  }
  const rv::RULEDEF& row(std::uint32_t rule) { return *rv::find_rule(run, rule); }

  rv::Run& run = rvtest::run();
  Capture error_;
};

TEST_F(Dispatch, ErrorIsWrittenCountedAndTallied) {
  EXPECT_EQ(dispatch(101), 101u);
  EXPECT_EQ(error_.text(), "00000003 ID01             002 CODE     000101 0099  <AB>                        \n");
  EXPECT_EQ(run.counters.error_count, 1u);
  EXPECT_EQ(row(101).count, 1u);
}

// The usual error line is put together in place; it must be the line the
// format "%08llu %-16s %03u %-8s %06u %04u %s <%s>" (with the two empty
// trailing columns) gives, for keys and values of every length a line shows
// (a key at most its field's width, a value at most 127 characters).
TEST_F(Dispatch, ErrorLineInPlaceIsTheFormattedLine) {
  const std::string long_value(127, 'v');
  const struct {
    unsigned long long record;
    const char* key;
    std::string value;
  } cases[] = {
      {3, "ID01", "AB"},
      {123456789, "ID01", ""},
      {1, "I D", "A B"},
      {99999999, "", long_value},
  };
  for (const auto& c : cases) {
    const std::string line = std::string(c.key) + "," + c.value;
    rvtest::set_line(line);
    run.state.line_number = c.record;
    Capture out;
    run.files.error = out.file();
    dispatch(101);
    char expected[2200];
    std::snprintf(expected, sizeof expected, "%08llu %-16s %03u %-8s %06u %04u %s <%s>        %s        %s\n", c.record,
                  c.key, 2u, "CODE", 101u, 99u, "", c.value.c_str(), "    ", "    ");
    EXPECT_EQ(out.text(), expected) << line;
  }
}

TEST_F(Dispatch, PassingFieldWritesNothingUnlessVerbose) {
  EXPECT_EQ(dispatch(0), 0u);
  EXPECT_EQ(error_.text(), "");
  run.settings.verbose = true;
  run.settings.raw_output = true;
  dispatch(0);
  EXPECT_EQ(error_.text(), "00000003 ID01             99 002 CODE     000000 0000  <AB>          \n");
  EXPECT_EQ(row(101).count + row(102).count, 0u);
}

TEST_F(Dispatch, WarningUnderTheDefaultLevelIsTalliedOnly) {
  EXPECT_EQ(dispatch(102), 0u);
  EXPECT_EQ(error_.text(), "");
  EXPECT_EQ(run.counters.warning_count, 0u);
  EXPECT_EQ(row(102).count, 1u);
}

// Whether a level-9 warning is written, by warning level and line format.
TEST_F(Dispatch, WarningLevelDecidesPerFormat) {
  struct Case {
    std::uint32_t warning_level;
    bool wide, raw;
    std::uint32_t output_format;
    bool written;
  };
  const Case cases[] = {
      {0, false, false, rv::output_report, true}, {0, true, false, rv::output_report, true},
      {0, false, true, rv::output_report, true},  {0, false, false, rv::output_fixed, true},
      {0, false, false, rv::output_csv, true},    {9, false, false, rv::output_report, true},
      {9, false, true, rv::output_report, true},  {9, false, false, rv::output_fixed, true},
      {9, true, false, rv::output_report, false},  // the database input line needs a level above W
      {10, false, false, rv::output_report, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Capture out;
    run.files.error = out.file();
    run.settings.warning_level = c.warning_level;
    run.settings.wide_data = c.wide;
    run.settings.raw_output = c.raw;
    run.settings.output_format = c.output_format;
    EXPECT_EQ(dispatch(102), 0u);
    EXPECT_EQ(!out.text().empty(), c.written) << "level " << c.warning_level << " wide " << c.wide << " raw "
                                                 << c.raw << " format " << c.output_format;
    EXPECT_EQ(run.counters.warning_count, c.warning_level < 10 ? 1u : 0u);
  }
}

TEST_F(Dispatch, SelectionByFieldNumber) {
  run.tables.fields[1].selected = true;  // -i2: not validated
  run.settings.fields_selected = true;
  EXPECT_EQ(dispatch(101), 0u);
  EXPECT_EQ(run.counters.error_count, 0u);
  run.settings.invert_selection = true;  // -i2 -n: the only field validated
  EXPECT_EQ(dispatch(101), 101u);
  run.tables.fields[1].selected = false;
  EXPECT_EQ(dispatch(101), 0u);
  EXPECT_EQ(run.counters.error_count, 1u);
}

// The usual quiet run over every field takes the record pass made with its
// answers as constants; selecting every field by -i with -n takes the general
// one. Both must write, count and tally alike.
TEST_F(Dispatch, QuietRecordPassIsTheGeneralOne) {
  const auto pass_over = [&](bool general) {
    SetUp();
    run.counters = {};
    for (auto& r : run.tables.rules) r.count = 0;
    Capture out;
    run.files.error = out.file();
    run.tables.fields[0].selected = run.tables.fields[1].selected = general;
    run.settings.fields_selected = run.settings.invert_selection = general;
    for (std::uint32_t rule : {0u, 101u, 102u}) {
      failing_rule = rule;
      rv::dispatch_record(run);
    }
    run.tables.fields[0].selected = run.tables.fields[1].selected = false;
    run.settings.fields_selected = run.settings.invert_selection = false;
    return out.text() + "errors " + std::to_string(run.counters.error_count) + " tallies " +
           std::to_string(row(101).count) + "," + std::to_string(row(102).count) + " field " +
           std::to_string(run.handler.current_field);
  };
  const std::string quiet = pass_over(false);
  EXPECT_EQ(quiet, pass_over(true));
  EXPECT_NE(quiet.find("000101"), std::string::npos) << quiet;
}

TEST_F(Dispatch, ExplainedValueIsCutAfter41Characters) {
  run.settings.output_format = rv::output_csv;
  const std::string v41(41, 'v');
  rvtest::set_line("ID01," + v41);
  dispatch(101);
  rvtest::set_line("ID01," + v41 + "w");
  dispatch(101);
  EXPECT_EQ(error_.text(), "00000003,\"ID01\",002,CODE,000101,0099,\"<" + v41 + ">\",\"CODE must be valid.\"\n" +
                               "00000003,\"ID01\",002,CODE,000101,0099,\"<" + v41 + "...>\",\"CODE must be valid.\"\n");
}

class DatabaseDispatch : public Dispatch {
 protected:
  void SetUp() override {
    Dispatch::SetUp();
    run.settings.database_mode = true;
    run.settings.batch_number = 7;
    run.files.errors = errors_.file();
    run.files.warnings = warnings_.file();
  }
  Capture errors_, warnings_;
};

TEST_F(DatabaseDispatch, WarningsStopAtTheLimitWithOneNotice) {
  run.settings.max_warnings = 2;
  for (int i = 0; i < 4; ++i) dispatch(102);
  const std::string line = "00000003 ID01             002 CODE     000102 0009  <AB>                        \n";
  EXPECT_EQ(warnings_.text(), line + line + "\nNo of Warnings has reached 2\n ");
  EXPECT_EQ(run.counters.warning_count, 4u);
  EXPECT_EQ(errors_.text(), "");
}

TEST_F(DatabaseDispatch, NoWarningLimitWritesEveryWarningAndNoNotice) {
  run.settings.max_warnings = 0;  // -e0
  for (int i = 0; i < 3; ++i) dispatch(102);
  const std::string line = "00000003 ID01             002 CODE     000102 0009  <AB>                        \n";
  EXPECT_EQ(warnings_.text(), line + line + line);
}

TEST_F(DatabaseDispatch, EveryFailureGoesToTheErrorOutputAsARecordLine) {
  EXPECT_EQ(dispatch(101), 101u);
  EXPECT_EQ(dispatch(102), 0u);
  EXPECT_EQ(error_.text(),
            "0000000000700000000003ID01            002CODE    0001010099AB                                      \n"
            "0000000000700000000003ID01            002CODE    0001020009AB                                      \n");
}

}  // namespace
