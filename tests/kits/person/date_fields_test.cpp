// The staff person reading of a date field against the general date checks,
// on the texts where the two could part: the bounds of months, years and leap
// days, the stand-in and special dates, and texts that only look like dates;
// and the order of yyyymmdd numbers, on which the date rules' comparisons rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "kits/person/date_fields.hpp"
#include "kits/person/person.hpp"
#include "tests/kits/person/person_fixture.hpp"

namespace person_test {
namespace {

using namespace person;

// The day number of a reading's yyyymmdd date; no date reads as 0 and counts
// as day 0 (1 January 1900), as the general checks count it.
std::int32_t day_number_of(const DateReading& reading) {
  if (reading.date() == 0) return 0;
  return rv::day_number(reading.date() % 100, reading.date() / 100 % 100, reading.date() / 10000);
}

TEST_F(PersonRules, DateReadingAgreesWithTheGeneralDateChecks) {
  const char* const texts[] = {
      "19700101", "19000101", "18991231", "00000000", "19000229", "19040229", "20000229", "21000229",
      "20090228", "20090229", "20090431", "20090430", "20091231", "20091301", "20090001", "20090100",
      "20090132", "19010101", "99991231", "99991232", "99999999", "99990099", "99999901", "99991299",
      "31/12/9999", "31-12-9999", "31/12-9999", "01/01/1901", "1/1/1970", "", "ABCDEFGH", "1970010",
      "197001011", "1970 101", " 19700101", "+1970010", "-1970010",
  };
  rv::Run& run = rvtest::run();
  for (const std::uint32_t format : {rv::input_csv, rv::input_fixed}) {
    for (const char* text : texts) {
      valid_record().set("BIRTHDTE", text).load(format);
      const DateReading fast = read_date(run, BIRTHDTE);
      const rv::DateText general = rv::date_text(run, BIRTHDTE);
      const std::string what = std::string("\"") + text + "\", format " + std::to_string(format);
      EXPECT_EQ(fast.eight_digit_date(),
                rv::matches_pattern("nnnnnnnn", rv::field_value(run, BIRTHDTE)) && rv::is_valid_date(run, BIRTHDTE))
          << what;
      EXPECT_EQ(fast.open(), general.view() == "31/12/9999") << what;
      EXPECT_EQ(day_number_of(fast), general.day_count()) << what;
      // Against a date of eight digits and texts of other forms, both ways round.
      for (const char* other : {"19700101", "99991231", "31/12/9999", "1970010", ""}) {
        valid_record().set("BIRTHDTE", text).set("DATEFHEI", other).load(format);
        const DateReading birth = read_date(run, BIRTHDTE), joined = read_date(run, DATEFHEI);
        const std::int32_t birth_number = rv::field_long(run, BIRTHDTE), joined_number = rv::field_long(run, DATEFHEI);
        EXPECT_EQ(birth.number_below(run, joined), birth_number < joined_number) << what << " against " << other;
        EXPECT_EQ(joined.number_below(run, birth), joined_number < birth_number) << what << " against " << other;
      }
    }
  }
}

TEST(PersonDates, YyyymmddNumbersOrderAsDayNumbers) {
  // Every date of two centuries and of the last years, then the special date.
  std::vector<std::string> texts;
  const auto add_year = [&](int year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        char text[9];
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
        if (rv::parse_date(text)) texts.emplace_back(text);
      }
    }
  };
  for (int year = 1900; year <= 2100; ++year) add_year(year);
  for (int year = 9990; year <= 9999; ++year) add_year(year);
  texts.emplace_back("99999999");
  std::int32_t previous = -1;
  for (const std::string& text : texts) {
    rv::Date d;
    ASSERT_TRUE(rv::parse_date(text, &d)) << text;
    const std::int32_t day = rv::DateText(d).day_count();
    EXPECT_GT(day, previous) << text;
    previous = day;
  }
}

}  // namespace
}  // namespace person_test
