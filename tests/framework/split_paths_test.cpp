// Lines without quotes are cut by a faster route; it must cut exactly as the
// comma splitter does, field for field.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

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
    }
  }
}

TEST(SplitPaths, QuoteFreeLinesCutAsTheCommaSplitterCutsThem) { compare_paths(0); }

// A quote found after some commas are cut sends the line back to the comma
// splitter whole.
TEST(SplitPaths, LinesWithAQuoteCutAsTheCommaSplitterCutsThem) { compare_paths(1); }

}  // namespace
