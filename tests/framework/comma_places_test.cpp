// The commas that separate a comma-separated line's fields (those outside
// double quotes) and its first misplaced closing quote, found 64 bytes at a
// time: by the portable finder on lines that show each case, chunk edges and
// all, and by the wide finder (where this processor has one) exactly as by
// the portable one.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/validation/comma_places.hpp"

namespace {

struct Found {
  std::vector<std::uint32_t> places;
  std::uint32_t misplaced = rv::no_place;
  bool operator==(const Found&) const = default;
};

// The line as a line buffer holds it: NULs after it, and room to read a chunk
// from its last byte.
Found find(rv::CommaFinder finder, const std::string& line, std::uint32_t most) {
  std::array<char, 4096 + rv::line_chunk> buffer{};
  line.copy(buffer.data(), line.size());
  std::array<std::uint32_t, rv::separator_room(64)> places{};
  const rv::CommaPlaces c = finder(buffer.data(), static_cast<std::uint32_t>(line.size()), most, places.data());
  return {std::vector<std::uint32_t>(places.begin(), places.begin() + c.separators), c.misplaced_quote};
}

std::string at(std::uint32_t place, const std::string& text) { return std::string(place, 'a') + text; }

TEST(CommaPlaces, SeparatingCommasAndMisplacedQuotes) {
  constexpr std::uint32_t none = rv::no_place;
  const struct Case {
    std::string line;
    std::uint32_t most;
    std::vector<std::uint32_t> places;
    std::uint32_t misplaced;
  } cases[] = {
      {"", 5, {}, none},
      {"a,b,c", 5, {1, 3}, none},
      {"a,b,c,d", 2, {1, 3}, none},  // counted up to the most asked for
      {"a,b", 0, {}, none},
      {"\"a,b\",c", 5, {5}, none},          // a comma inside quotes separates nothing
      {"a,\"b\"", 5, {1}, none},            // a closing quote may end the line
      {"\"a\"b,c", 5, {4}, 2},              // ... or be followed by a comma, and nothing else
      {"a,\"b,c", 5, {1}, none},            // a quote never closed
      {"\"\",\"\"\"\",x", 5, {2, 7}, 4},    // a doubled quote is a closing quote followed by a quote
      {"\"" + at(61, "\",b"), 5, {63}, none},   // a closing quote in a chunk's last byte but one
      {"\"" + at(62, "\",b"), 5, {64}, none},   // ... in its last byte, the comma in the next chunk
      {"\"" + at(62, "\"x,b"), 5, {65}, 63},    // ... followed there by something else
      {at(63, "\""), 5, {}, none},          // a quote opened in the line's last byte
      {at(62, "\"\""), 5, {}, none},        // ... closed there
      {"\"" + at(100, ",\",c,d"), 5, {103, 105}, none},  // inside quotes across a chunk's end
      {at(127, ",") + at(64, ","), 5, {127, 192}, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(&rv::find_commas_portably, c.line, c.most), (Found{c.places, c.misplaced})) << c.line;
  }
}

TEST(CommaPlaces, TheWideFinderFindsWhatThePortableOneFinds) {
  const rv::CommaFinder wide = rv::wide_comma_finder();
  if (wide == nullptr) GTEST_SKIP() << "no wide finder in this build or on this processor";
  std::uint64_t seed = 2027;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  for (int round = 0; round < 20000; ++round) {
    // Around the chunk sizes, or up to a long line; commas and quotes dense
    // or sparse.
    const std::uint32_t length = round % 4 == 0 ? 64 * (1 + next() % 4) - 2 + next() % 4 : next() % 1100;
    const std::uint32_t comma_every = 2 + next() % 30, quote_every = 2 + next() % 200;
    std::string line;
    for (std::uint32_t k = 0; k < length; ++k) {
      const std::uint32_t r = next();
      line += r % quote_every == 0 ? '"' : r % comma_every == 0 ? ',' : static_cast<char>('a' + r % 26);
    }
    const std::uint32_t most = next() % 64;
    ASSERT_EQ(find(wide, line, most), find(&rv::find_commas_portably, line, most)) << line << " most " << most;
  }
}

}  // namespace
