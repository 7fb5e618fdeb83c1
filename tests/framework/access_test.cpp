// Field access and the value checks that rule handlers build on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "framework/validation/access.hpp"
#include "framework/validation/reference.hpp"
#include "kits/contract/contract.hpp"
#include "tests/support/record.hpp"

namespace {

using namespace contract;

// Loads short records and checks what the access functions make of them: how a value is cut,
// converted to a number or judged against a rule. SetUp binds the contract kit, put or current
// loads a line, and the rv functions then read it from the shared run, so the load has to come
// before the calls that check it. The pattern, digit and institution checks take plain text and
// need neither the fixture nor a loaded line.
class Access : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::bind(contract::kit()); }

  // Puts one value in a field of an otherwise empty comma-separated line.
  static void put(const char* field, const std::string& value, std::uint32_t format = rv::input_csv) {
    rvtest::Record{{field, value}}.load(format);
  }
  // The same, and makes that field the one being validated.
  static void current(contract::Field index, const char* field, const std::string& value) {
    put(field, value);
    // is_tenths_value and is_printable_text are given no field and go by this index, while put
    // goes by name, so both arguments must mean the same field.
    rvtest::run().handler.current_field = index;
  }

  rv::Run& run = rvtest::run();
};

TEST_F(Access, SeparatedValueIsWholeAndTextIsCutToTheWidth) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  put("CONTID", thirty);
  EXPECT_EQ(rv::field_value(run, CONTID), thirty);
  EXPECT_EQ(rv::field_text(run, CONTID), thirty.substr(0, 20));

  // A fixed-length line has 20 places for CONTID, so here even field_value returns the cut text,
  // and the ten characters left over do not show up in TERMS.
  put("CONTID", thirty, rv::input_fixed);
  EXPECT_EQ(rv::field_value(run, CONTID), thirty.substr(0, 20));
  EXPECT_EQ(rv::field_value(run, TERMS), "");
}

TEST_F(Access, SeparatedValueStopsAt1023Characters) {
  const std::string long_value(1500, 'p');
  put("PROF", long_value);
  EXPECT_EQ(rv::field_value(run, PROF).size(), 1023u);
}

TEST_F(Access, DecimalConversions) {
  struct Case {
    const char* text;
    std::int32_t whole;
    double decimal;
  };
  // Leading blanks and a sign directly before the number are read, and whatever follows the number
  // is ignored. "1e3" gives 1 and 1000.0 because only text_double knows exponents; in "1e" the
  // exponent has no digits and is dropped. Hexadecimal, "inf" and "nan", which strtod would
  // accept, must read as 0.
  const Case cases[] = {
      {"42", 42, 42.0},         {"  -7", -7, -7.0},      {"+7", 7, 7.0},
      {"12ab", 12, 12.0},       {"abc", 0, 0.0},         {"", 0, 0.0},
      {"- 3", 0, 0.0},          {"1.5", 1, 1.5},         {".5", 0, 0.5},
      {"5.", 5, 5.0},           {"1e3", 1, 1000.0},      {"1e", 1, 1.0},
      {"-2.5E-1", -2, -0.25},   {"0x1A", 0, 0.0},        {"0x1p3", 0, 0.0},
      {"inf", 0, 0.0},          {"nan", 0, 0.0},         {"-.", 0, 0.0},
      {"1e-999", 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rv::text_long(c.text), c.whole);
    EXPECT_DOUBLE_EQ(rv::text_double(c.text), c.decimal);
  }
  // Beyond the range of the result: the nearest value it can hold, never a
  // wrapped-around small number.
  EXPECT_EQ(rv::text_long("4294967396"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(rv::text_long("-99999999999"), std::numeric_limits<std::int32_t>::min());
  // Too large for a double gives infinity, whereas the too small "1e-999" above gives 0.
  EXPECT_TRUE(std::isinf(rv::text_double("1e999")));
}

TEST_F(Access, FieldConversionsReadTheFieldCutToItsWidth) {
  put("CONFTE", "123456");  // CONFTE is 5 wide
  EXPECT_EQ(rv::field_long(run, CONFTE), 12345);
  put("CONFTE", "1.25");
  EXPECT_DOUBLE_EQ(rv::field_double(run, CONFTE), 1.25);
}

TEST_F(Access, NumberInRange) {
  struct Case {
    const char* value;
    std::uint32_t low, high;
    bool expected;
  };
  // INSTID is 4 wide, and a value must be exactly that many digits before the range counts:
  // "10000" lies within 0 to 99999 but has five characters, and "+099" fails on its sign.
  const Case cases[] = {
      {"0099", 1, 9999, true},  {"99", 1, 9999, false},   // too short for the width
      {"+099", 1, 9999, false}, {" 099", 1, 9999, false},
      {"0000", 1, 9999, false}, {"9999", 1, 9998, false},
      {"00a1", 0, 9999, false}, {"", 0, 9999, false},
      {"10000", 0, 99999, false},                          // longer than the width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    put("INSTID", c.value);
    EXPECT_EQ(rv::is_number_in_range(run, INSTID, c.low, c.high), c.expected);
  }
  // A width of 10 holds numbers beyond 32 bits; they are not small numbers.
  put("GRADID", "4294967396");
  // 4294967396 is 2^32 + 100, so cut to 32 bits it would become 100 and wrongly pass.
  EXPECT_FALSE(rv::is_number_in_range(run, GRADID, 0, 100));
  put("GRADID", "3000000000");
  // This value is above the largest signed 32-bit number, 2147483647, so the comparison must not
  // be a signed 32-bit one.
  EXPECT_TRUE(rv::is_number_in_range(run, GRADID, 2999999999u, 3000000001u));
  // Trailing blanks of a fixed-length field are gone, so the width is not met.
  put("INSTID", "99", rv::input_fixed);
  EXPECT_FALSE(rv::is_number_in_range(run, INSTID, 1, 9999));
}

TEST_F(Access, TenthsValue) {
  struct Case {
    const char* value;
    std::uint32_t low;
    bool expected;
  };
  // The form is three digits, a point and one digit, up to 100.0. The lower bound counts in
  // tenths: with low 1, "000.1" passes and "000.0" does not.
  const Case cases[] = {
      {"100.0", 0, true}, {"100.1", 0, false}, {"99.5", 0, false}, {"000.0", 0, true},
      {"000.0", 1, false}, {"000.1", 1, true}, {"050,5", 0, false}, {"1000.", 0, false},
      {"0a0.0", 0, false}, {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    current(CONFTE, "CONFTE", c.value);
    EXPECT_EQ(rv::is_tenths_value(run, c.low), c.expected);
  }
}

TEST_F(Access, PrintableText) {
  struct Case {
    std::string value;
    bool expected;
  };
  // One to five characters from 0x20 to 0x7f pass, so a lone blank and 0x7f itself are accepted.
  // CONTID is 20 wide, so "ABCDEF" fails by the limit of 5 passed in, not by the field's width.
  const Case cases[] = {
      {"", false},          {"ABCDE", true},     {"ABCDEF", false}, {" ", true},
      {"AB\x7f", true},     {"A\x1f", false},    {"A\x80", false},  {"caf\xe9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    current(CONTID, "CONTID", c.value);
    EXPECT_EQ(rv::is_printable_text(run, 5), c.expected);
  }
}

TEST(MatchesPattern, ClassesEscapesAndLengths) {
  struct Case {
    const char* pattern;
    const char* text;
    bool expected;
  };
  // In a pattern n takes a digit, C a letter of either case, A a letter or digit and w a blank or
  // tab; ? makes the next character stand for itself. The whole text must be used up, so thirteen
  // A's refuse twelve digits. Bytes above 0x7f belong to none of these classes.
  const Case cases[] = {
      {"nn?/nn?/nnnn", "01/02/2009", true}, {"nn?/nn?/nnnn", "1/2/2009", false},
      {"nn?/nn?/nnnn", "01-02-2009", false}, {"Cnn", "a12", true},
      {"Cnn", "Z99", true},                  {"Cnn", "1AB", false},
      {"AAAAAAAAAAAAA", "0810011234567", true}, {"AAAAAAAAAAAAA", "081001123456", false},
      {"A", "_", false},                     {"wnw", " 1\t", true},
      {"a", "a", false},                     {"N", "1", false},  // class letters are case-sensitive
      {"?a", "a", true},                     {"?a", "b", false},
      {"", "", true},                        {"n", "", false},
      {"A", "\xe9", false},                  {"C", "\xc0", false},
      {"w", "\xa0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ(rv::matches_pattern(c.pattern, c.text), c.expected);
  }
}

TEST_F(Access, ValidEntriesAreWholeCaseSensitiveTexts) {
  rvtest::add_entries("TERMS", {"3", "1", "A", "caf\xe9", "2", "1"});
  const rv::FLD& terms = run.tables.fields[TERMS];
  // The repeated "1" is kept and counted, so the count is 6, not 5.
  EXPECT_EQ(terms.entry_count, 6u);
  EXPECT_EQ(terms.entries.front(), "3");  // file order is kept

  for (const char* yes : {"1", "2", "3", "A", "caf\xe9"}) EXPECT_TRUE(rv::is_valid_entry(terms, yes)) << yes;
  for (const char* no : {"01", "1 ", " 1", "a", "", "4", "caf"}) EXPECT_FALSE(rv::is_valid_entry(terms, no)) << no;

  EXPECT_FALSE(rv::is_valid_entry(run.tables.fields[MOEMP], "1"));  // a field with no list
}

TEST(DigitsNumber, ExactWidthsOfOneToNineDigits) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::int32_t expected;
  };
  // A failure is -1, which no accepted text can yield because signs are refused. '/' and ':' are
  // the neighbours of '0' and '9' in ASCII, and \xB1 is '1' with its top bit set. Ten digits are
  // refused even where the number would fit the result.
  const Case cases[] = {
      {"07", 2, 7},       {"7", 2, -1},        {"007", 2, -1},       {"", 0, -1},
      {"0", 1, 0},        {"999999999", 9, 999999999},                {"1234567890", 10, -1},
      {"1/", 2, -1},      {"1:", 2, -1},       {" 1", 2, -1},        {"-1", 2, -1},
      {"1\xB1", 2, -1},   {"XX", 2, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(rv::digits_number(c.text, c.width), c.expected) << c.text;
}

TEST(InstitutionTable, IdentifiersPlus1000) {
  for (const char* yes : {"1001", "1004", "1006", "1092", "1210", "3001"}) {
    EXPECT_TRUE(rv::in_institution_table(yes)) << yes;
  }
  // The table has gaps (1004 and 1006 are in it, 1005 is not), so a range check could not replace
  // it. "01004" and "1004 " fail because the text must match exactly.
  for (const char* no : {"1005", "1093", "1130", "1166", "1000", "1211", "3002", "01004", "1004 ", "", "+004"}) {
    EXPECT_FALSE(rv::in_institution_table(no)) << no;
  }
}

TEST_F(Access, FieldPartReadsOnPastTheField) {
  rvtest::Record r{{"STAFFID", "0810011234567"}, {"CONTID", "C42"}};
  r.load(rv::input_fixed);
  // In a fixed-length line the following field lies right behind.
  EXPECT_EQ(rv::field_part(run, STAFFID, 12, 3), "7C4");
  // Positions count from 0: STAFFID fills 0 to 12, so 13 is the first character of CONTID.
  EXPECT_EQ(rv::field_part(run, STAFFID, 13, 2), "C4");
  EXPECT_EQ(rv::field_part(run, STAFFID, 2, 4), "1001");

  // In a separated line the field's terminator ends the copy.
  r.load(rv::input_csv);
  EXPECT_EQ(rv::field_part(run, STAFFID, 12, 3), "7");
  EXPECT_EQ(rv::field_part(run, STAFFID, 13, 2), "");
  // Position 13 holds the terminator, so 14 is already the start of CONTID.
  EXPECT_EQ(rv::field_part(run, STAFFID, 14, 3), "C42");

  put("CONTID", "X42Y");
  // The number is read from the second character on; read from the X it would be 0.
  EXPECT_EQ(rv::field_part_long(run, CONTID), 42);
}

}  // namespace
