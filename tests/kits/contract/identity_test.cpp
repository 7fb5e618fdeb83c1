// Contract identity rules: the campus code.
#include <gtest/gtest.h>

#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/kits/contract/contract_fixture.hpp"

namespace contract_test {
namespace {

// Runs the campus-code handler on single characters at the edges of the accepted ranges, A to Z
// and 1 to 9, and on blank and overlong text.
TEST(ContractIdentity, Campus) {
  using contract::CAMPID;
  // The valid record has no CAMPID, so each case sets one. Blank text meets 521 first and reaches
  // 654 when 521 is ignored.
  check({
      {"a letter", CAMPID, {{"CAMPID", "A"}}, 0},
      {"the last letter", CAMPID, {{"CAMPID", "Z"}}, 0},
      {"a digit", CAMPID, {{"CAMPID", "1"}}, 0},
      {"the last digit", CAMPID, {{"CAMPID", "9"}}, 0},
      {"zero", CAMPID, {{"CAMPID", "0"}}, 654},
      {"lower case", CAMPID, {{"CAMPID", "a"}}, 654},
      {"a sign", CAMPID, {{"CAMPID", "-"}}, 654},
      {"a byte beyond ASCII", CAMPID, {{"CAMPID", "\xC3"}}, 654},
      {"two characters", CAMPID, {{"CAMPID", "AB"}}, 654},
      {"blank", CAMPID, {{"CAMPID", ""}}, 521},
      {"blank, 521 ignored", CAMPID, {{"CAMPID", ""}}, 654, {521}},
      {"fixed: a letter", CAMPID, {{"CAMPID", "K"}}, 0, {}, rv::input_fixed},
      {"fixed: a blank", CAMPID, {{"CAMPID", " "}}, 521, {}, rv::input_fixed},
  });
}

}  // namespace
}  // namespace contract_test
