// The command line: each switch's setting, and the arguments that stop a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/driver/switches.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/framework/scratch_dir.hpp"
#include "tests/support/record.hpp"

namespace {

using ::testing::ExitedWithCode;

// What a normal-mode stop adds after the message of the refused argument.
constexpr const char* stop_line = "47014- Internal Error: #3\n$";

// Each test starts from a freshly bound run. parse() does not call fresh() itself, so a test that
// needs a clean run between two command lines has to call it.
class Switches : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }

  // A run that has seen no switch yet.
  static void fresh() {
    rvtest::bind(contract::kit());
    rvtest::run().state.program_name = "47014";
  }

  // Parses the arguments after the program's own name.
  static void parse(std::vector<std::string> args) {
    // args is the function's own copy, so a caller can extend its list and parse it again, as
    // SixtyFourRulesToIgnore does, without the program name being in it twice.
    args.insert(args.begin(), "47014");
    std::vector<char*> argv;
    // The pointers lead into the strings' own buffers, so args must not change after this loop; an
    // insert could move the strings and leave the pointers dangling.
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null, as in main's argv, is not counted: {"data.csv"} gives a count of 2 and
    // three pointers.
    argv.push_back(nullptr);
    rv::parse_switches(rvtest::run(), static_cast<int>(args.size()), argv.data());
  }

  // A reference, not a copy. Tests that call fresh() midway and then read it rely on rvtest::run()
  // returning the same object each time.
  rv::Run& run = rvtest::run();
};

TEST_F(Switches, DefaultsWithoutSwitches) {
  parse({"data.csv"});
  const rv::RunSettings& s = run.settings;
  EXPECT_EQ(s.data_file_name, "data.csv");
  EXPECT_EQ(s.alloc_step, 128u);
  EXPECT_EQ(s.max_errors, 1000u);
  EXPECT_EQ(s.max_warnings, 1000u);
  EXPECT_EQ(s.reference_dir, "../");
  EXPECT_EQ(s.input_format, rv::input_csv);
  EXPECT_EQ(s.output_format, rv::output_report);
  EXPECT_EQ(s.warning_level, 10u);
  EXPECT_EQ(s.error_file_name, "47014.err");
  EXPECT_FALSE(s.database_mode);
}

TEST_F(Switches, EachSwitchSetsItsValue) {
  // The numbers differ from the defaults above (64 against 128, 5 against 1000, 0 against 10), so
  // a switch that did nothing would show. -B and -Q also cover upper-case letters.
  parse({"-a64", "-B", "-c", "-d9", "-e5", "-h", "-n", "-oexport.txt", "-pref/", "-Q", "-r", "-s7", "-v", "-w0",
         "-x", "-y", "-z", "dir/data.csv"});
  const rv::RunSettings& s = run.settings;
  EXPECT_EQ(s.data_file_name, "dir/data.csv");
  EXPECT_EQ(s.alloc_step, 64u);
  EXPECT_TRUE(s.wait_for_key);
  EXPECT_TRUE(s.update_control_file);
  EXPECT_EQ(s.debug_level, 9u);
  // A single -e sets both limits.
  EXPECT_EQ(s.max_errors, 5u);
  EXPECT_EQ(s.max_warnings, 5u);
  EXPECT_TRUE(s.wide_data);
  EXPECT_TRUE(s.invert_selection);
  EXPECT_EQ(s.export_file_name, "export.txt");
  EXPECT_EQ(s.reference_dir, "ref/");
  EXPECT_TRUE(s.quiet);
  EXPECT_TRUE(s.raw_output);
  EXPECT_TRUE(s.verbose);
  EXPECT_EQ(s.warning_level, 0u);
  EXPECT_TRUE(s.explain_errors);
  EXPECT_TRUE(s.allow_structure_errors);
  EXPECT_TRUE(s.skip_validation);
  EXPECT_FALSE(s.database_mode);
}

TEST_F(Switches, OnlyTheSwitchLetterCountsForFlags) {
  // If flags could be bundled, the x and y here would set the two settings expected to stay false.
  parse({"-bxyz"});
  EXPECT_TRUE(run.settings.wait_for_key);
  EXPECT_FALSE(run.settings.explain_errors);
  EXPECT_FALSE(run.settings.allow_structure_errors);
  EXPECT_EQ(run.settings.data_file_name, "");  // no name: the open fails later
}

TEST_F(Switches, NumbersAfterTheLetter) {
  // A blank or a plus before the digits is skipped, reading stops at the first other character,
  // and no digits give 0. A minus wraps in 32 bits, so -1 becomes 4294967295.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"-a 64", 64}, {"-a+5", 5}, {"-a12x", 12}, {"-a", 0}, {"-ax", 0}, {"-a-1", 4294967295u}, {"-a0", 0},
  };
  for (const auto& [arg, value] : cases) {
    parse({arg});
    EXPECT_EQ(run.settings.alloc_step, value) << arg;
  }
  parse({"-e0"});
  EXPECT_EQ(run.settings.max_errors, 0u);
  EXPECT_EQ(run.settings.max_warnings, 0u);
  parse({"-e7", "-e3", "-w2", "-w11"});  // the last of a kind wins
  EXPECT_EQ(run.settings.max_errors, 3u);
  EXPECT_EQ(run.settings.warning_level, 11u);
}

TEST_F(Switches, InputAndOutputFormatLetters) {
  const std::pair<const char*, std::uint32_t> inputs[] = {{"-TF", 3}, {"-tf", 3}, {"-tT", 2}, {"-tc", 1}, {"-tfx", 3}};
  for (const auto& [arg, format] : inputs) {
    // The leading -tf sets format 3 first, so -tT and -tc must replace a format already chosen.
    parse({"-tf", arg});
    EXPECT_EQ(run.settings.input_format, format) << arg;
  }
  parse({"-UT"});
  EXPECT_EQ(run.settings.output_format, rv::output_tab);
}

TEST_F(Switches, CommaAndFixedReportsDropTheWideForms) {
  // The format comes before the flags, so clearing them at the moment -u is read would not be
  // enough.
  for (const char* format : {"-uc", "-uF"}) {
    fresh();
    parse({format, "-x", "-h", "-r", "-v"});
    EXPECT_FALSE(run.settings.explain_errors) << format;
    EXPECT_FALSE(run.settings.wide_data) << format;
    EXPECT_FALSE(run.settings.raw_output) << format;
    EXPECT_FALSE(run.settings.verbose) << format;
  }
  fresh();
  parse({"-ut", "-x", "-h"});
  EXPECT_TRUE(run.settings.explain_errors);
  EXPECT_TRUE(run.settings.wide_data);
}

TEST_F(Switches, CountryAndVariantDigits) {
  // Country switches add up: the second -g does not undo the first.
  parse({"-g2", "-g3"});
  EXPECT_FALSE(run.settings.is_england);
  EXPECT_TRUE(run.settings.is_scotland);
  EXPECT_TRUE(run.settings.is_wales);
  EXPECT_FALSE(run.settings.is_northern_ireland);

  fresh();
  parse({"-l1", "-L4", "-g5"});
  EXPECT_TRUE(run.settings.is_england);
  EXPECT_TRUE(run.settings.is_northern_ireland);
  EXPECT_TRUE(run.settings.export_flagged_only);

  // A 6 after either letter changes the error file from 47014.err to 47114.err. Without fresh(),
  // -l6 could pass on the name that -g6 left.
  for (const char* variant : {"-g6", "-l6"}) {
    fresh();
    parse({variant});
    EXPECT_EQ(run.settings.error_file_name, "47114.err") << variant;
  }
}

TEST_F(Switches, FieldSelection) {
  // The switch counts fields from 1 and the table from 0, so -i35 selects fields[34]. 35 is the
  // highest number accepted.
  parse({"-i35", "-i1"});
  EXPECT_TRUE(run.tables.fields[34].selected);
  EXPECT_TRUE(run.tables.fields[0].selected);
  EXPECT_FALSE(run.tables.fields[1].selected);

  // EXPECT_EXIT runs its statement in a child process, so the stop ends neither the test nor
  // changes the run seen here.
  EXPECT_EXIT(rvtest::as_program([&] { parse({"-i0"}); }), ExitedWithCode(rvtest::internal_error_status), std::string("^Field number out of range 0\n") + stop_line);
  EXPECT_EXIT(rvtest::as_program([&] { parse({"-i36"}); }), ExitedWithCode(rvtest::internal_error_status), "^Field number out of range 36\n");
  // The number is read as unsigned, so -1 fails as a huge value and is printed that way.
  EXPECT_EXIT(rvtest::as_program([&] { parse({"-i-1"}); }), ExitedWithCode(rvtest::internal_error_status), "^Field number out of range 4294967295\n");
}

TEST_F(Switches, SixtyFourRulesToIgnore) {
  std::vector<std::string> args;
  for (int rule = 400; rule < 464; ++rule) args.push_back("-j" + std::to_string(rule));
  parse(args);
  ASSERT_EQ(run.settings.ignored_rules.size(), 64u);
  EXPECT_EQ(run.settings.ignored_rules.front(), 400u);
  EXPECT_EQ(run.settings.ignored_rules.back(), 463u);
  EXPECT_TRUE(rv::rule_ignored(run.settings, 450));
  EXPECT_FALSE(rv::rule_ignored(run.settings, 464));

  args.push_back("-j464");
  // Empties the list of 64, so that the refusal comes from the 65th rule of the new command line
  // and not from its first.
  fresh();
  // This message has no newline of its own, so stop_line follows the full stop directly.
  EXPECT_EXIT(rvtest::as_program([&] { parse(args); }), ExitedWithCode(rvtest::internal_error_status), std::string("^Too many rules to ignore\\.") + stop_line);
}

TEST_F(Switches, UnknownSwitchesStopTheRun) {
  // Covers missing and unknown format letters, digits outside 1 to 6, and characters that are not
  // letters. [ and _ lie between Z and a in ASCII, where a careless case fold could take them for
  // letters.
  for (const char* arg : {"-tx", "-t", "-ux", "-u", "-k", "-M", "-", "-5", "-[", "-_x", "-g7", "-g", "-l0"}) {
    SCOPED_TRACE(arg);
    // A bare [ would open a set in the pattern. For "-" alone, arg[1] is the terminating null.
    const std::string escaped = arg[1] == '[' ? "-\\[" : arg;
    EXPECT_EXIT(rvtest::as_program([&] { parse({"data.csv", arg}); }), ExitedWithCode(rvtest::internal_error_status),
                "^Unknown command line switch: " + escaped + "\n" + stop_line);
  }
}

TEST_F(Switches, DatabaseModeSilencesTheMessagesAfterIt) {
  parse({"-f12"});
  EXPECT_TRUE(run.settings.database_mode);
  EXPECT_EQ(run.settings.batch_number, 12u);

  fresh();
  // In database mode the exit status is the error's own number, 3 here and 2 for a second file
  // name, the same numbers the normal messages show after #.
  EXPECT_EXIT(rvtest::as_program([&] { parse({"-f12", "-k"}); }), ExitedWithCode(3), "^00000000 #############    ### ######## 3      ####   #\n$");
  EXPECT_EXIT(rvtest::as_program([&] { parse({"-f12", "a.csv", "b.csv"}); }), ExitedWithCode(2), "^00000000 #+    ### #+ 2      ####   #\n$");
  // Switches take effect from left to right: -k is refused before -f12 is reached, so the normal
  // message appears.
  EXPECT_EXIT(rvtest::as_program([&] { parse({"-k", "-f12"}); }), ExitedWithCode(rvtest::internal_error_status), std::string("^Unknown command line switch: -k\n") + stop_line);
}

TEST_F(Switches, OneDataFileName) {
  EXPECT_EXIT(rvtest::as_program([&] { parse({"a.csv", "-q", "b.csv"}); }), ExitedWithCode(rvtest::internal_error_status),
              "^Too many input files: b\\.csv\n47014- Internal Error: #2\n$");
}

TEST_F(Switches, OverlongNamesAreRefused) {
  const std::string name254(254, 'd');
  parse({name254});
  EXPECT_EQ(run.settings.data_file_name, name254);
  EXPECT_EXIT(rvtest::as_program([&] { parse({name254 + "d"}); }), ExitedWithCode(rvtest::internal_error_status),
              "^Data file name too long \\(at most 254 characters\\): d+\n47014- Internal Error: #4\n$");

  // The limit counts only the text after the letter, so an argument of 257 characters still
  // passes.
  const std::string text255(255, 'o');
  parse({"-o" + text255, "-p" + text255});
  EXPECT_EQ(run.settings.export_file_name, text255);
  EXPECT_EQ(run.settings.reference_dir, text255);
  for (const char* letter : {"-o", "-p"}) {
    EXPECT_EXIT(rvtest::as_program([&] { parse({letter + text255 + "o"}); }), ExitedWithCode(rvtest::internal_error_status),
                std::string("^Switch text too long \\(at most 255 characters\\): ") + letter + "o+\n" + stop_line);
  }
}

TEST_F(Switches, NoArgumentsPrintTheUsage) {
  // The head and the end of the usage text (a pattern cannot span lines everywhere).
  EXPECT_EXIT(rvtest::as_program([&] { parse({}); }), ExitedWithCode(rvtest::internal_error_status),
              "^OSKE Record Validation Program\\. \nValidation Rules Version 1\\.5\nDate written: 2009-08-25 "
              "11:05:03\nUsage: 47014 <filename> \\[switches\\]\n\nSwitches are:\n\t-b\tWait for keypress "
              "before exiting\n");
  // This pattern is tied only to the end of the output and the one above only to its start, so the
  // switch lines between them are not checked.
  EXPECT_EXIT(rvtest::as_program([&] { parse({}); }), ExitedWithCode(rvtest::internal_error_status),
              "\n\t-y\tAllows Data Structure Errors in data\n$");
}

}  // namespace
