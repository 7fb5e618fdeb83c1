// Decimal values of a few digits and no exponent are worked out from their digits; they
// must give the same double as the library's conversion, to the last bit. Whole numbers
// have one reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/validation/access.hpp"
#include "framework/validation/chars.hpp"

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

// Whole numbers of eight characters (dates among them): every byte value in every
// position reads as the plain digit-by-digit reading.
TEST(WholeConversion, EightCharactersReadAsDigitByDigit) {
  const auto plain = [](const std::string& t) {
    std::size_t i = 0;
    while (i < t.size() && rv::is_blank(t[i])) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    long long value = 0;
    for (; i < t.size() && rv::is_digit(t[i]); ++i) value = value * 10 + (t[i] - '0');
    return static_cast<std::int32_t>(negative ? -value : value);
  };
  for (const std::string base : {"20090731", "00000000", "99999999", "19000101"}) {
    ASSERT_EQ(rv::text_long(base), plain(base)) << base;
    for (std::size_t at = 0; at < base.size(); ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = base;
        text[at] = static_cast<char>(byte);
        ASSERT_EQ(rv::text_long(text), plain(text)) << "byte " << byte << " at " << at;
      }
    }
  }
}

}  // namespace
