// The one-pass reading of an eight-digit date field against the general date
// checks it stands in for, on the texts where the two could part: the bounds of
// months, years and leap days, the stand-in and special dates, and texts that
// only look like dates.
#include <gtest/gtest.h>

#include <string>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "kits/person/date_fields.hpp"
#include "kits/person/person.hpp"
#include "tests/kits/person/person_fixture.hpp"

namespace person_test {
namespace {

using namespace person;

// What the general checks say of the field, as the date rules used to ask it.
DateReading general_reading(Field field) {
  const rv::DateText date = rv::date_text(field);
  return {rv::matches_pattern("nnnnnnnn", rv::field_value(field)) && rv::is_valid_date(field),
          date.view() == "31/12/9999", date.day_count(), rv::field_long(field)};
}

TEST_F(PersonRules, DateReadingAgreesWithTheGeneralDateChecks) {
  const char* const texts[] = {
      "19700101", "19000101", "18991231", "00000000", "19000229", "19040229", "20000229", "21000229",
      "20090228", "20090229", "20090431", "20090430", "20091231", "20091301", "20090001", "20090100",
      "20090132", "19010101", "99991231", "99991232", "99999999", "99990099", "99999901", "99991299",
      "31/12/9999", "31-12-9999", "31/12-9999", "01/01/1901", "1/1/1970", "", "ABCDEFGH", "1970010",
      "197001011", "1970 101", " 19700101", "+1970010", "-1970010",
  };
  for (const std::uint32_t format : {rv::input_csv, rv::input_fixed}) {
    for (const char* text : texts) {
      valid_record().set("BIRTHDTE", text).load(format);
      const DateReading fast = read_date(BIRTHDTE);
      const DateReading general = general_reading(BIRTHDTE);
      const std::string what = std::string("\"") + text + "\", format " + std::to_string(format);
      EXPECT_EQ(fast.eight_digit_date, general.eight_digit_date) << what;
      EXPECT_EQ(fast.open, general.open) << what;
      EXPECT_EQ(fast.day_count, general.day_count) << what;
      EXPECT_EQ(fast.number, general.number) << what;
    }
  }
}

}  // namespace
}  // namespace person_test
