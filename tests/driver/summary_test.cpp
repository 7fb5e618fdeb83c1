// Figures and names the end of a run derives, and the long rule messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/driver/stops.hpp"
#include "framework/driver/summary.hpp"
#include "framework/validation/dispatch.hpp"
#include "tests/framework/scratch_dir.hpp"
#include "tests/support/record.hpp"

namespace {

TEST(Summary, RecordsPerSecondIsTheLineCountForARunUnderOneSecond) {
  // Zero seconds can't be a divisor, so the count itself is expected; 120 over 7 is 17.14,
  // expected as 17.
  EXPECT_EQ(rv::records_per_second(120, 0), 120u);
  EXPECT_EQ(rv::records_per_second(120, 7), 17u);
  EXPECT_EQ(rv::records_per_second(0, 3), 0u);
}

TEST(Summary, InstitutionIdentifierIsMadeSafeForFileNames) {
  EXPECT_EQ(rv::file_name_safe("1001"), "1001");
  // Each dot and slash turns into one underscore, so the length stays the same.
  EXPECT_EQ(rv::file_name_safe("../x"), "___x");
  EXPECT_EQ(rv::file_name_safe("a/b\\"), "a_b_");
  EXPECT_EQ(rv::file_name_safe(""), "");
}

TEST(LongMessage, TakesTheTextAfterTheFourthCommaOfTheRulesLine) {
  rvtest::TempStream stream;
  std::FILE* f = stream.get();
  // Rule 4640 starts with the digits 464, 543 has a comma inside its quotes and a CRLF end, and
  // 597 stops after two commas.
  std::fputs("Rule,Field,Abbrev,Level,Message\n"
             "464,1,RECID,99,\"RECID must contain a valid code.\"\n"
             "4640,1,RECID,99,\"not this one\"\n"
             "543,5,CONTID,99,\"CONTID, the contract, must be given\"\r\n"
             "597,5,CONTID\n",
             f);
  rv::Run& run = rvtest::run();
  run.files.rule_list = f;
  // Writing left the stream at its end and nothing here rewinds it, so the lookup must go back
  // itself.
  EXPECT_EQ(rv::long_message(run, 464), "RECID must contain a valid code.");
  EXPECT_EQ(rv::long_message(run, 543), "CONTID, the contract, must be given");
  EXPECT_EQ(rv::long_message(run, 597), "Long Error Message not found for Rule 0597");
  EXPECT_EQ(rv::long_message(run, 12), "Long Error Message not found for Rule 0012");
  // The run outlives the local stream.
  run.files.rule_list = nullptr;
}

}  // namespace
