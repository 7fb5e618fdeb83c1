// Date forms of the data files, the canonical date text and day counts.
#include <gtest/gtest.h>

#include <string>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "kits/contract/contract.hpp"
#include "tests/support/record.hpp"

namespace {

using namespace contract;

class Dates : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::bind(contract::kit()); }
  static void put_start(const std::string& value) { rvtest::Record{{"STARTCON", value}}.load(); }

  rv::Run& run = rvtest::run();
};

TEST_F(Dates, AcceptedAndRejectedForms) {
  struct Case {
    const char* text;
    bool valid;
    rv::Date date;  // year, month, day when valid
  };
  const Case cases[] = {
      {"29/02/2008", true, {2008, 2, 29}}, {"20080229", true, {2008, 2, 29}},
      {"29/02/2009", false, {}},           {"29/02/2000", true, {2000, 2, 29}},
      {"29/02/1900", false, {}},           {"1/2/2009", true, {2009, 2, 1}},
      {"01-02-2009", true, {2009, 2, 1}},  {"1-12-2009", true, {2009, 12, 1}},
      {"01/2/2009", true, {2009, 2, 1}},   {"1/02/2009", true, {2009, 2, 1}},
      {"01/02-2009", false, {}},           {"2009/02/01", false, {}},
      {"1/2/09", false, {}},               {"31/12/1899", false, {}},
      {"01/13/2009", false, {}},           {"00/01/2009", false, {}},
      {"31/04/2009", false, {}},           {"01/01/1900", true, {1900, 1, 1}},
      {"31/12/9999", true, {9999, 12, 31}}, {"99/99/9999", true, {9999, 99, 99}},
      {"99999999", true, {9999, 99, 99}},  {"99/12/9999", false, {}},
      {"31/99/9999", false, {}},           {"99/99/2009", false, {}},
      {"2009073", false, {}},              {"", false, {}},
      {" 1/2/2009", false, {}},
      // The leap day: every fourth year, but at a century's turn only every fourth century.
      {"29/02/2100", false, {}},           {"21000229", false, {}},
      {"29-2-2400", true, {2400, 2, 29}},  {"24000229", true, {2400, 2, 29}},
      {"29/02/1904", true, {1904, 2, 29}}, {"19960229", true, {1996, 2, 29}},
      {"30/02/2000", false, {}},           {"20000230", false, {}},
      {"28/02/1900", true, {1900, 2, 28}}, {"19000229", false, {}},
      // Month lengths at their ends, and months and days past them.
      {"31/01/2009", true, {2009, 1, 31}}, {"20091130", true, {2009, 11, 30}},
      {"20091131", false, {}},             {"20090632", false, {}},
      {"20090001", false, {}},             {"19991299", false, {}},
      {"99/9/9999", false, {}},            {"9/99/9999", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put_start(c.text);
    rv::Date d{1, 1, 1};
    ASSERT_EQ(rv::is_valid_date(run, STARTCON, &d), c.valid);
    if (c.valid) {
      EXPECT_EQ(d.year, c.date.year);
      EXPECT_EQ(d.month, c.date.month);
      EXPECT_EQ(d.day, c.date.day);
    }
  }
}

TEST_F(Dates, ParsedDateOnFailure) {
  // A text of a date form that fails the calendar leaves zeros; a text of no
  // date form leaves the place alone.
  put_start("31/04/2009");
  rv::Date d{1, 1, 1};
  EXPECT_FALSE(rv::is_valid_date(run, STARTCON, &d));
  EXPECT_EQ(d.year, 0);
  EXPECT_EQ(d.month, 0);
  EXPECT_EQ(d.day, 0);

  put_start("2009/04/01");
  d = rv::Date{1, 1, 1};
  EXPECT_FALSE(rv::is_valid_date(run, STARTCON, &d));
  EXPECT_EQ(d.year, 1);
}

TEST_F(Dates, CanonicalText) {
  const std::pair<const char*, const char*> cases[] = {
      {"20090731", "31/07/2009"}, {"1/8/2008", "01/08/2008"}, {"5-11-2010", "05/11/2010"},
      {"99999999", "99/99/9999"}, {"31/02/2009", ""},         {"tomorrow", ""},
  };
  for (const auto& [text, canonical] : cases) {
    put_start(text);
    EXPECT_EQ(rv::date_text(run, STARTCON).view(), canonical) << text;
  }
}

TEST(DayCount, DaysBetweenCanonicalDates) {
  struct Case {
    const char* first;
    const char* second;
    std::int32_t days;
  };
  const Case cases[] = {
      {"01/08/2008", "01/08/2008", 0},   {"31/07/2009", "01/08/2009", 1},
      {"01/03/2008", "29/02/2008", -1},  {"28/02/2009", "01/03/2009", 1},
      {"31/12/2008", "01/01/2009", 1},   {"01/01/1901", "01/01/2001", 36525},
      {"31/12/9999", "31/12/9999", 0},   {"01/01/1900", "01/01/1901", 366},  // 1900 counts 366 days
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rv::days_between(c.first, c.second), c.days) << c.first << " to " << c.second;
  }
}

TEST(DayCount, EndOfTimeDiffersFromEveryOtherDate) {
  for (const char* other : {"30/12/9999", "01/01/9999", "31/12/9998", "01/01/1900", "29/02/2008"}) {
    EXPECT_NE(rv::days_between("31/12/9999", other), 0) << other;
  }
  // The special date counts all of 9999 and 98 days more: after 31/12/9999.
  EXPECT_EQ(rv::day_number(99, 99, 9999), rv::day_number(1, 1, 9999) + 365 + 98);
  EXPECT_GT(rv::days_between("31/12/9999", "99/99/9999"), 0);
}

TEST(DayCount, TextsThatAreNotCanonicalCountAsTheFirstDay) {
  // The first call leaves its texts behind; the empty text must not pick them up.
  EXPECT_EQ(rv::days_between("31/12/2009", "15/06/2010"), 166);
  EXPECT_EQ(rv::days_between("", "01/01/1900"), 0);
  EXPECT_EQ(rv::days_between("", "02/01/1900"), 1);
  EXPECT_EQ(rv::days_between("01/01/1901", ""), -366);
  EXPECT_EQ(rv::days_between("", ""), 0);
  for (const char* odd : {"1/8/2008", "20080801", "01-08-2008", "01/08/2008 ", "xx/yy/zzzz"}) {
    EXPECT_EQ(rv::days_between(odd, "01/01/1900"), 0) << odd;
  }
}

}  // namespace

namespace {

// Eight digits are read by a route of their own; the reading must be what the
// general date forms make of the same text.
TEST(DateReading, EightDigitsReadAsTheDateFormsReadThem) {
  const char* const texts[] = {
      "20080229", "20090229", "19000101", "18991231", "99991231", "99999999", "99990099", "20091301",
      "20090100", "20090431", "00000000", "2009073",  "200907311", "2009o731", "31/07/2009", "",
      "3l/07/2009", "1/1/1900",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const rv::DateReading r = rv::read_date_text(text);
    rv::Date general{-1, -1, -1};
    const bool valid = rv::parse_date(text, &general);
    EXPECT_EQ(r.is_date(), valid);
    EXPECT_EQ(r.form == 0, general.year == -1);  // no date form leaves the date untouched
    if (r.form != 0) {
      EXPECT_EQ(r.date().year, general.year);
      EXPECT_EQ(r.date().month, general.month);
      EXPECT_EQ(r.date().day, general.day);
    }
    EXPECT_EQ(r.eight_digits, rv::matches_pattern("nnnnnnnn", text));
    EXPECT_EQ(r.written, r.eight_digits ? std::stoi(text) : 0);
  }
}

}  // namespace
