// A proportion read by its tenths must equal the general conversion for every
// text, well formed or not, in comma-separated and fixed-length input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "kits/contract/readings.hpp"
#include "tests/kits/contract/contract_fixture.hpp"
#include "tests/support/record.hpp"

namespace contract_test {
namespace {

constexpr std::uint32_t formats[] = {rv::input_csv, rv::input_fixed};

// The decimal value of the field on a record holding `text` in it.
double decimal_of(Field field, const std::string& text, std::uint32_t format) {
  rv::Run& run = rvtest::run();
  valid_record().set(std::string(run.tables.fields[field].name), text).load(format);
  return contract::decimal_value(run, field);
}

TEST_F(ContractRules, DecimalValueIsTheGeneralConversion) {
  const char* const texts[] = {"100.0", "000.0", "033.3", "XXXXX", "", "33.3",  "033.33", " 33.3", "+33.3",
                               "-33.3", "033,3", "0333.", "33.3e", "1e2",  ".5",   "03a.3", "100.0 "};
  for (const std::uint32_t format : formats) {
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      const double value = decimal_of(contract::CCPROP2, text, format);
      EXPECT_EQ(value, rv::text_double(rv::field_text(rvtest::run(), contract::CCPROP2)));
    }
  }
  // Every nnn.n, to the last bit.
  for (int tenths = 0; tenths <= 9999; ++tenths) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d.%d", tenths / 10, tenths % 10);
    ASSERT_EQ(decimal_of(contract::CONFTE, text, rv::input_csv), rv::text_double(text)) << text;
  }
}

}  // namespace
}  // namespace contract_test
