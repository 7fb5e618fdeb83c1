// The character check of a line and the run's checksum. Lines of printable
// ASCII are checked and summed sixteen bytes at a time; the sum must be the
// exclusive-or of every character but blanks, whatever the line and its input
// format, and a line with any other character must be reported character by
// character.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <array>

#include "framework/driver/run.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/access.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/tables.hpp"
#include "tests/support/record.hpp"
#include "tests/support/test_kit.hpp"

namespace {

std::uint32_t passes(rv::Run&) { return 0; }

constexpr auto one_field = rv::laid_out<1>({{{"TEXT", 40, passes}}});
constexpr std::array<rv::RULEDEF, 1> no_rules{{{1, 101, rv::level_error, 0, "TEXT must be valid."}}};
const rv::Kit line_kit{rvtest::test_kit_constants, one_field, no_rules, rv::validate_fields<one_field>};

class LineCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(line_kit);
    run.settings.quiet = true;
    run.settings.allow_structure_errors = true;
    run.files.error = error_;
    // Past the first line, which names the institution from a second field.
    run.state.line_number = 2;
  }
  void TearDown() override {
    run.files = rv::RunFiles{};
    std::fclose(error_);
  }

  // The checksum that processing the line adds, and whether it was reported.
  std::uint8_t checksum_of(const std::string& line, bool* reported) {
    run.state.line_buffer.fill('\0');
    std::memcpy(run.state.line_buffer.data(), line.data(), line.size());
    const long before = std::ftell(error_);
    const std::uint8_t sum_before = run.state.checksum;
    rv::process_line(run, line.size());
    *reported = std::ftell(error_) != before;
    return static_cast<std::uint8_t>(run.state.checksum ^ sum_before);
  }

  std::FILE* error_ = std::tmpfile();

  rv::Run& run = rvtest::run();
};

// The checksum as the rule states it, and whether every character is legal.
struct Expected {
  std::uint8_t sum = 0;
  bool legal = true;
};

Expected expected_for(const std::string& line, bool tabs_allowed) {
  Expected e;
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if ((code < 32 || code > 140) && !(tabs_allowed && c == '\t')) e.legal = false;
    if (!rv::is_blank(c)) e.sum ^= code;
  }
  return e;
}

TEST_F(LineCheck, ChecksumIsTheExclusiveOrOfEveryCharacterButBlanks) {
  // Lengths across block ends, blanks and tabs, bytes from 128 to 140 (legal
  // but not ASCII), and a few illegal ones.
  std::uint64_t seed = 99;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  const char extra[] = {' ', '\t', '\x80', '\x8c', '\x8d', '\x1f', '\x7f', '\n', '\r'};
  for (const std::uint32_t format : {rv::input_csv, rv::input_tab, rv::input_fixed}) {
    run.settings.input_format = format;
    for (int round = 0; round < 600; ++round) {
      std::string line;
      const std::uint32_t length = 1 + next() % 70;  // an empty line is a fault of its own
      for (std::uint32_t k = 0; k < length; ++k) {
        const std::uint32_t pick = next() % 40;
        // No double quote: a misplaced one is a fault of its own.
        const char printable = static_cast<char>('#' + next() % 92);
        line += pick < sizeof extra && next() % 4 == 0 ? extra[pick] : printable;
      }
      if (next() % 2 == 0) line += "\r\n";
      const Expected e = expected_for(line, format == rv::input_tab);
      bool reported = false;
      const std::uint8_t sum = checksum_of(line, &reported);
      SCOPED_TRACE("format " + std::to_string(format) + ", line \"" + line + "\"");
      EXPECT_EQ(sum, e.sum);
      EXPECT_EQ(reported, !e.legal);
    }
  }
}

constexpr auto two_fields = rv::laid_out<2>({{{"HEAD", 4, passes}, {"TAIL", 40, passes}}});
constexpr std::array<rv::RULEDEF, 1> head_rules{{{1, 101, rv::level_error, 0, "HEAD must be valid."}}};
const rv::Kit two_field_kit{rvtest::test_kit_constants, two_fields, head_rules, rv::validate_fields<two_fields>};

// The record loop of the two-field kit over a longer line and then `line`, in
// `format`, from a clean line buffer and checksum.
void run_two_lines(const std::string& before, const std::string& line, std::uint32_t format) {
  rvtest::bind(two_field_kit);
  rv::Run& run = rvtest::run();
  run.settings.quiet = true;
  run.settings.allow_structure_errors = true;
  run.settings.input_format = format;
  std::FILE* data = std::tmpfile();
  const std::string content = before + "\n" + line + "\n";
  std::fwrite(content.data(), 1, content.size(), data);
  std::rewind(data);
  run.files.data = data;
  run.state.line_buffer.fill('\0');
  run.state.checksum = 0;
  rv::record_loop(run);
  run.files.data = nullptr;
  std::fclose(data);
}

// A line read after a longer one: nothing of the longer one may show past its
// end, where a fixed-length field that starts beyond the line reads what the
// buffer holds there. The short lines hold a tab, so that the general
// fixed-length cut reads them.
TEST_F(LineCheck, NothingOfALongerLineShowsPastTheNextOne) {
  struct Case {
    std::string before;  // the longer line
    std::string line;
  };
  const Case cases[] = {
      {"aaaaaaaaaa", "b\t"},                  // less than a block longer
      {std::string(39, 'a'), "b\t"},          // more than a block longer
      {std::string(20, 'a') + "\r", "b\tc"},  // a line end of two characters
      {std::string(30, 'a'), "\tbc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " | " + c.line);
    run_two_lines(c.before, c.line, rv::input_fixed);
    EXPECT_EQ(std::string(rv::field_value(run, 0)), c.line);
    EXPECT_EQ(std::string(rv::field_value(run, 1)), "");
  }
}

// The same for comma-separated lines, which are checked and cut a block at a
// time up to and past their end: a comma or a character of the longer line
// there would cut another field or change the checksum.
TEST_F(LineCheck, NothingOfALongerCommaSeparatedLineShowsPastTheNextOne) {
  struct Case {
    std::string before;  // the longer line
    std::string line;
    std::int32_t fields;  // found in the line
    std::string tail;     // the second field's text
  };
  const Case cases[] = {
      {"aaa,aaaaaa", "b", 1, ""},                                          // less than a block longer
      {std::string(20, 'a') + "," + std::string(18, 'c'), "b,d", 2, "d"},  // more than a block longer
      {std::string(19, 'a') + ",aa\r", std::string(17, 'b'), 1, ""},      // past a block end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " | " + c.line);
    run_two_lines(c.before, c.line, rv::input_csv);
    EXPECT_EQ(run.state.checksum, expected_for(c.before, false).sum ^ expected_for(c.line, false).sum);
    EXPECT_EQ(run.state.field_total, c.fields);
    EXPECT_EQ(std::string(rv::field_value(run, 1)), c.tail);
  }
}

}  // namespace
