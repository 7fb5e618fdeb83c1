// Lines without quotes (comma-separated) or without NUL bytes (fixed-length)
// are cut by faster routes; each must cut exactly as the general splitter
// does, field for field, each text found at its field's place on the line.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "framework/validation/access.hpp"
#include "framework/validation/split.hpp"
#include "kits/contract/contract.hpp"
#include "tests/support/record.hpp"

namespace {

// Lines of letters and commas, with a double quote in one line of `quote_every`.
void compare_paths(std::uint32_t quote_every) {
  rvtest::bind(contract::kit());
  std::uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const std::uint32_t length = next() % 200;
    for (std::uint32_t k = 0; k < length; ++k) line += (next() % 4 == 0) ? ',' : static_cast<char>('a' + next() % 26);
    if (quote_every != 0 && !line.empty() && next() % quote_every == 0) line[next() % line.size()] = '"';
    rvtest::set_line(line);
    // The reference: the comma splitter on its own copy of the line.
    std::array<char, rv::line_buffer_size> copy{};
    std::memcpy(copy.data(), line.data(), line.size());
    std::vector<rv::FLD> rows(rv::tables.fields.begin(), rv::tables.fields.end());
    for (rv::FLD& r : rows) r.offset = static_cast<std::uint32_t>(line.size());
    const std::int32_t found = rv::split_csv_line(copy.data(), static_cast<std::uint32_t>(line.size()), rows);
    ASSERT_EQ(rv::run.field_total, found) << line;
    if (found < 0) continue;  // a misplaced quote: cut only up to it
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
      const std::string expected = static_cast<std::int32_t>(i) < found ? std::string(copy.data() + rows[i].offset) : "";
      ASSERT_EQ(std::string(rv::field_value(i)), expected) << line << " field " << i;
      ASSERT_EQ(rv::field_value(i).data() - rv::run.line_buffer.data(), static_cast<std::ptrdiff_t>(rows[i].offset))
          << line << " field " << i;
    }
  }
}

TEST(SplitPaths, QuoteFreeLinesCutAsTheCommaSplitterCutsThem) { compare_paths(0); }

// A quote found after some commas are cut sends the line back to the comma
// splitter whole.
TEST(SplitPaths, LinesWithAQuoteCutAsTheCommaSplitterCutsThem) { compare_paths(1); }

// Fixed-length lines of letters, white space and long runs of padding, some cut short, with a NUL byte
// in one line of `nul_every`.
void compare_fixed_paths(std::uint32_t nul_every) {
  rvtest::bind(contract::kit());
  std::uint64_t seed = 777;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  const std::span<const rv::FieldDef> layout = contract::kit().fields;
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const std::uint32_t length = next() % 150;
    for (std::uint32_t k = 0; k < length; ++k) {
      // Mostly spaces among the blanks, now and then another white space character.
      const char blank = next() % 8 == 0 ? "\t\n\v\f\r"[next() % 5] : ' ';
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
    std::vector<rv::FLD> rows(rv::tables.fields.begin(), rv::tables.fields.end());
    const std::int32_t full = rv::count_full_fields(copy.data(), static_cast<std::uint32_t>(line.size()), rows);
    ASSERT_EQ(rv::run.field_total, full) << line;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
      const char* at = copy.data() + layout[i].offset;
      const std::string expected(at, strnlen(at, layout[i].length));
      ASSERT_EQ(std::string(rv::field_value(i)), expected) << line << " field " << i;
      ASSERT_EQ(rv::field_value(i).data() - rv::run.line_buffer.data(), static_cast<std::ptrdiff_t>(layout[i].offset))
          << line << " field " << i;
    }
  }
}

TEST(SplitPaths, FixedLinesWithoutNulCutAsTheFieldCounterCutsThem) { compare_fixed_paths(0); }

TEST(SplitPaths, FixedLinesWithANulCutAsTheFieldCounterCutsThem) { compare_fixed_paths(2); }

}  // namespace
