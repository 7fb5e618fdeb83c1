// Lines of printable ASCII are cut by faster routes (comma-separated ones only
// without double quotes); each must cut exactly as the general splitter does,
// field for field, each text found at its field's place on the line, and any
// other line must reach the general splitter untouched.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "framework/validation/access.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/fixed_cut.hpp"
#include "framework/validation/split.hpp"
#include "kits/contract/contract.hpp"
#include "tests/support/record.hpp"
#include "tests/support/test_kit.hpp"

namespace {

// The same numbers on every platform, from a seed.
struct Draws {
  std::uint64_t seed;
  std::uint32_t operator()() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(seed >> 33);
  }
};

// The line cut by the run's own route, field for field, byte for byte as the
// comma splitter cuts its own copy of it, each text at its field's place.
void expect_cut_as_the_comma_splitter(rv::Run& run, const std::string& line) {
  rvtest::set_line(line);
  // The reference: the comma splitter on its own copy of the line.
  std::array<char, rv::line_buffer_size> copy{};
  std::memcpy(copy.data(), line.data(), line.size());
  std::vector<rv::FLD> rows(run.tables.fields.begin(), run.tables.fields.end());
  for (rv::FLD& r : rows) r.offset = static_cast<std::uint32_t>(line.size());
  const std::int32_t found = rv::split_csv_line(copy.data(), static_cast<std::uint32_t>(line.size()), rows);
  ASSERT_EQ(run.state.field_total, found) << line;
  // The same bytes made NUL, and none beyond the line.
  ASSERT_EQ(std::memcmp(run.state.line_buffer.data(), copy.data(), copy.size()), 0) << line;
  if (found < 0) return;  // a misplaced quote: cut only up to it
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    // A separated text reads as at most so many characters.
    const std::string expected =
        static_cast<std::int32_t>(i) < found ? std::string(copy.data() + rows[i].offset).substr(0, rv::max_separated_text) : "";
    ASSERT_EQ(std::string(rv::field_value(run, i)), expected) << line << " field " << i;
    const std::ptrdiff_t place = rv::field_value(run, i).data() - run.state.line_buffer.data();
    ASSERT_EQ(place, static_cast<std::ptrdiff_t>(rows[i].offset)) << line << " field " << i;
  }
}

// Lines of letters and commas, with `odd` (a double quote, a byte that is no
// printable ASCII) in one line of `odd_every`. Now and then a line is longer
// than a separated text may be, or as long as a line piece.
void compare_paths(std::uint32_t odd_every, char odd) {
  rvtest::bind(contract::kit());
  rv::Run& run = rvtest::run();
  Draws next{12345};
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const std::uint32_t pick = next() % 50;
    const std::uint32_t length = pick == 0 ? static_cast<std::uint32_t>(rv::line_piece) : pick == 1 ? 1000 + next() % 100 : next() % 200;
    // Long lines have long fields: few commas.
    const std::uint32_t comma_every = length > 200 ? 40 : 4;
    for (std::uint32_t k = 0; k < length; ++k) {
      line += (next() % comma_every == 0) ? ',' : static_cast<char>('a' + next() % 26);
    }
    if (odd_every != 0 && !line.empty() && next() % odd_every == 0) line[next() % line.size()] = odd;
    expect_cut_as_the_comma_splitter(run, line);
  }
}

TEST(SplitPaths, QuoteFreeLinesCutAsTheCommaSplitterCutsThem) { compare_paths(0, '"'); }

// Lines as spreadsheets quote them, and as they misquote them: fields in
// double quotes (holding commas and doubled quotes, or empty), stray quotes,
// quotes that close before something other than a comma, at the line's start
// and end, on lines of all the kit's fields or fewer or more.
TEST(SplitPaths, QuotedLinesCutAsTheCommaSplitterCutsThem) {
  rvtest::bind(contract::kit());
  rv::Run& run = rvtest::run();
  Draws next{4242};
  const auto letters = [&](std::uint32_t most) {
    std::string text;
    for (std::uint32_t k = next() % (most + 1); k > 0; --k) text += static_cast<char>('a' + next() % 26);
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::uint32_t count = 30 + next() % 10;  // the kit has 35
    std::string line;
    for (std::uint32_t f = 0; f < count; ++f) {
      if (f > 0) line += ',';
      switch (next() % 12) {
        case 0: case 1: line += '"' + letters(6) + '"'; break;
        case 2: line += '"' + letters(3) + ',' + letters(3) + '"'; break;
        case 3: line += '"' + letters(2) + "\"\"" + letters(2) + '"'; break;
        case 4: line += "\"\""; break;
        case 5: line += letters(3) + '"' + letters(3); break;                 // a stray quote
        case 6: line += '"' + letters(3) + '"' + letters(2); break;           // closing before a letter
        default: line += letters(8); break;
      }
    }
    if (next() % 4 == 0) line += '"';
    if (line.size() >= rv::max_separated_text) continue;
    SCOPED_TRACE(line);
    expect_cut_as_the_comma_splitter(run, line);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(SplitPaths, LinesWithAQuoteOrAnOddByteCutAsTheCommaSplitterCutsThem) {
  for (const char odd : {'"', '\0', '\t', '\x8c', '\x7f'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(odd)));
    compare_paths(1, odd);
  }
}

std::uint32_t passes(rv::Run&) { return 0; }

// A record of few fields, some of no width (one at the record's start), one
// within the first block, one over three blocks.
constexpr auto odd_widths = rv::laid_out<7>({{{"NONE", 0, passes},
                                              {"CODE", 3, passes},
                                              {"NAME", 50, passes},
                                              {"FLAG", 1, passes},
                                              {"GAP", 0, passes},
                                              {"TEXT", 17, passes},
                                              {"LAST", 5, passes}}});
constexpr std::array<rv::RULEDEF, 1> odd_rules{{{2, 101, rv::level_error, 0, "CODE must be valid."}}};
const rv::Kit odd_kit{rvtest::test_kit_constants, odd_widths, odd_rules, rv::validate_fields<odd_widths>,
                      rv::cut_fixed_line<odd_widths>};

// Fixed-length lines of letters, spaces and long runs of padding, some cut
// short; other white space in one line of `other_blanks_every`, a NUL byte in
// one line of `nul_every`.
void compare_fixed_paths(const rv::Kit& kit, std::uint32_t other_blanks_every, std::uint32_t nul_every) {
  rvtest::bind(kit);
  rv::Run& run = rvtest::run();
  Draws next{777};
  const std::span<const rv::FieldDef> layout = kit.fields;
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const std::uint32_t length = next() % 150;
    const bool other_blanks = other_blanks_every != 0 && next() % other_blanks_every == 0;
    for (std::uint32_t k = 0; k < length; ++k) {
      // Mostly spaces among the blanks, now and then another white space character.
      const char blank = other_blanks && next() % 8 == 0 ? "\t\n\v\f\r"[next() % 5] : ' ';
      line += (next() % 3 == 0) ? blank : static_cast<char>('a' + next() % 26);
      // Padding: runs of spaces longer than a word.
      if (next() % 16 == 0) line.append(8 + next() % 20, ' ');
    }
    if (nul_every != 0 && !line.empty() && next() % nul_every == 0) line[next() % line.size()] = '\0';
    rvtest::set_line(line, rv::input_fixed);
    // The reference: the field counter on its own copy of the line, each text
    // read up to its width or its first NUL.
    std::array<char, rv::line_buffer_size> copy{};
    std::memcpy(copy.data(), line.data(), line.size());
    std::vector<rv::FLD> rows(run.tables.fields.begin(), run.tables.fields.end());
    const std::int32_t full = rv::count_full_fields(copy.data(), static_cast<std::uint32_t>(line.size()), rows);
    ASSERT_EQ(run.state.field_total, full) << line;
    // The same blanks made NUL, and none beyond the line.
    ASSERT_EQ(std::memcmp(run.state.line_buffer.data(), copy.data(), copy.size()), 0) << line;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
      const char* at = copy.data() + layout[i].offset;
      const std::string expected(at, strnlen(at, layout[i].length));
      ASSERT_EQ(std::string(rv::field_value(run, i)), expected) << line << " field " << i;
      const std::ptrdiff_t place = rv::field_value(run, i).data() - run.state.line_buffer.data();
      ASSERT_EQ(place, static_cast<std::ptrdiff_t>(layout[i].offset)) << line << " field " << i;
    }
  }
}

// Each kit in turn, so that every cut follows the layout of the kit bound.
TEST(SplitPaths, FixedLinesOfPrintableAsciiCutAsTheFieldCounterCutsThem) {
  for (const rv::Kit* kit : {&contract::kit(), &odd_kit, &contract::kit()}) compare_fixed_paths(*kit, 0, 0);
}

TEST(SplitPaths, FixedLinesWithOtherBlanksOrANulCutAsTheFieldCounterCutsThem) {
  for (const rv::Kit* kit : {&odd_kit, &contract::kit()}) compare_fixed_paths(*kit, 2, 3);
}

}  // namespace

namespace {

// A line cut outside a run reads field for field as the run reads it.
TEST(LineFields, CutALineAsItsRunCutsIt) {
  struct Case {
    std::uint32_t format;
    std::string line;
  };
  const std::string fixed_line = std::string(40, '1') + "  AB" + std::string(30, ' ') + "X";
  const std::vector<Case> cases{
      {rv::input_csv, "47014,0001,A1,,C9"},
      {rv::input_csv, "\"47014\",\"00,01\",\"A\"\"1\",x"},
      {rv::input_csv, "47014,\"0001\"x,A1"},  // a misplaced quote: cut up to it
      {rv::input_csv, std::string(1500, 'a') + ",b"},
      {rv::input_tab, "47014\t0001\t\tC9\t\tlast"},
      {rv::input_fixed, fixed_line},
      {rv::input_fixed, "470"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    rvtest::bind(contract::kit());
    rvtest::set_line(c.line, c.format);
    rv::Run& run = rvtest::run();
    rv::LineFields cutter(contract::kit(), c.format);
    const std::span<const std::string_view> cut = cutter.cut(c.line);
    ASSERT_GE(cut.size(), 1u);
    for (std::uint32_t i = 0; i < rv::field_count(run); ++i)
      EXPECT_EQ(i < cut.size() ? cut[i] : std::string_view(), rv::field_value(run, i)) << "field " << i;
    // Cut only as far as asked, the last field asked for ending at its separator.
    const std::span<const std::string_view> first = cutter.cut(c.line, 2);
    ASSERT_LE(first.size(), 2u);
    for (std::uint32_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], rv::field_value(run, i)) << "field " << i;
  }
}

}  // namespace
