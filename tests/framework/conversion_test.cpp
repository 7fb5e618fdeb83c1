// Decimal values are read by a short route for the usual few digits; it must
// give the same double as the general conversion, to the last bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/validation/access.hpp"

namespace {

TEST(DecimalConversion, ShortNumbersReadAsTheGeneralConversionReadsThem) {
  std::uint64_t seed = 99;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (next() % 4 == 0) text += (next() % 2) ? '-' : '+';
    const std::uint32_t whole = next() % 16;
    for (std::uint32_t k = 0; k < whole; ++k) text += static_cast<char>('0' + next() % 10);
    if (next() % 2) {
      text += '.';
      const std::uint32_t fraction = next() % (16 - whole);
      for (std::uint32_t k = 0; k < fraction; ++k) text += static_cast<char>('0' + next() % 10);
    }
    const double general = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(rv::text_double(text), general) << text;
  }
}

}  // namespace
