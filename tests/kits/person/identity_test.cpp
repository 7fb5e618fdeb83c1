// Staff person identity and personal rules, each handler over a table of cases
// built on a record that passes every rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/validation/tables.hpp"
#include "kits/person/person.hpp"
#include "tests/kits/person/person_fixture.hpp"

namespace person_test {
namespace {

using namespace person;

// Runs the handlers by field index, not by name, so a field added to the kit is picked up without
// a change here, and valid_record must then hold a value that passes its rules in comma, tab and
// fixed-length input alike. No country is switched on; some of the record's values would fail with
// one, such as NATID1 X in Wales.
TEST_F(PersonRules, ValidRecordPassesEveryFieldInEachInputFormat) {
  for (std::uint32_t format : {rv::input_csv, rv::input_tab, rv::input_fixed}) {
    valid_record().load(format);
    for (std::uint32_t field = 0; field < rv::field_count(rvtest::run()); ++field) {
      EXPECT_EQ(rvtest::run_handler(field), 0u)
          << "format " << format << ", field " << rvtest::run().tables.fields[field].name;
    }
  }
}

// The unchanged record carries 47013, the one value accepted here. The comparison covers the whole
// text: a fifth character missing or a blank after it in separated input gives 413, just as a
// different code does.
TEST_F(PersonRules, RecordCode) {
  run_all({
      {"the person record code", {}, RECID, 0},
      {"the contract record code", {{"RECID", "47014"}}, RECID, 413},
      {"four characters", {{"RECID", "4701"}}, RECID, 413},
      {"a trailing blank in separated input", {{"RECID", "47013 "}}, RECID, 413},
      {"empty", {{"RECID", ""}}, RECID, 413},
      {"ignored", {{"RECID", "47014"}}, RECID, 0, none, {413}},
  });
}

// Values are matched as text against the lists that SetUp adds, so case and leading zeros count:
// INSTID 1 is not 0001, and gb is not GB. A new case that should pass needs its value in those
// lists first.
TEST_F(PersonRules, ValidCodeFields) {
  run_all({
      {"INSTID listed", {{"INSTID", "1001"}}, INSTID, 0},
      {"INSTID not listed", {{"INSTID", "0011"}}, INSTID, 434},
      {"INSTID without its leading zeros", {{"INSTID", "1"}}, INSTID, 434},
      {"GENDER not listed", {{"GENDER", "3"}}, GENDER, 451},
      {"GENDER empty", {{"GENDER", ""}}, GENDER, 451},
      {"NATION in lower case", {{"NATION", "gb"}}, NATION, 452},
      {"NATION listed", {{"NATION", "XF"}}, NATION, 0},
      {"DISABLE1 not listed", {{"DISABLE1", "55"}}, DISABLE1, 361},
      {"DISABLE1 listed", {{"DISABLE1", "02"}}, DISABLE1, 0},
  });
}

// Binding the kit again discards the entries added by SetUp. A missing list must reject values
// instead of switching the rule off, so even the valid record's INSTID and GENDER fail, and a
// blank DISABLE1 is not excused.
TEST_F(PersonRules, FieldWithoutValidEntriesFailsEveryValue) {
  rvtest::bind(person::kit());  // no lists at all
  run_all({
      {"INSTID", {}, INSTID, 434},
      {"GENDER", {}, GENDER, 451},
      {"blank DISABLE1", {{"DISABLE1", ""}}, DISABLE1, 361},
  });
}

// The rules are tried in number order and the first failure is reported. 0810051234567 also has a
// wrong check character (sum 175 calls for 5, not 7), yet it reports 366. X810011234567 keeps a
// correct check, since X counts as nothing just like the 0 it replaces, so only 365 catches it.
// Keep such side effects in mind when changing a digit: a new value may fail more than one rule.
TEST_F(PersonRules, StaffIdentifier) {
  run_all({
      {"XX and an institution", {{"STAFFID", "XX10500000019"}}, STAFFID, 0},
      {"00 followed by two digits", {{"STAFFID", "0000123456782"}}, STAFFID, 0},
      {"twelve characters", {{"STAFFID", "081001123456"}}, STAFFID, 364},
      {"a hyphen", {{"STAFFID", "08100-1234567"}}, STAFFID, 364},
      {"one X", {{"STAFFID", "X810011234567"}}, STAFFID, 365},
      {"retired institution 1005", {{"STAFFID", "0810051234567"}}, STAFFID, 366},
      {"an X in the serial", {{"STAFFID", "0810011234X67"}}, STAFFID, 367},
      {"wrong check character", {{"STAFFID", "0810011234560"}}, STAFFID, 368},
      {"all zeroes", {{"STAFFID", "0000000000000"}}, STAFFID, 369},
      {"twelve characters, length ignored", {{"STAFFID", "081001123456"}}, STAFFID, 368, none, {364}},
      {"all zeroes ignored", {{"STAFFID", "0000000000000"}}, STAFFID, 0, none, {369}},
  });
}

// The check character on its own: the four tests before it are ignored, so
// that an identifier fails them without hiding what the check says.
TEST_F(PersonRules, StaffIdentifierCheckCharacter) {
  // Rule 369 is left out of this list on purpose: thirteen zeros reporting 369 shows that they got
  // past 368, because their sum is 0 and their check character is 0.
  const std::vector<std::uint32_t> earlier{364, 365, 366, 367};
  // The first twelve characters are weighted 1, 3, 7, 9 in turn, and the check character brings
  // the sum up to a multiple of ten. For 1234567890128 the three groups of four give 64, 144 and
  // 34, together 242, so the check is 8. An X in the first place takes 9 off the sum of twelve
  // nines and one in the second takes 27, hence 531, 513 and, with both, 504.
  run_all({
      {"thirteen zeros pass the check", {{"STAFFID", "0000000000000"}}, STAFFID, 369, none, earlier},
      {"weight 1 on the first digit", {{"STAFFID", "1000000000009"}}, STAFFID, 0, none, earlier},
      {"one off", {{"STAFFID", "1000000000008"}}, STAFFID, 368, none, earlier},
      {"XX counts nothing", {{"STAFFID", "XX00000000000"}}, STAFFID, 0, none, earlier},
      {"one X counts nothing", {{"STAFFID", "0X00000000000"}}, STAFFID, 0, none, earlier},
      {"X only in the first two places", {{"STAFFID", "00X0000000000"}}, STAFFID, 368, none, earlier},
      {"weights 1, 3, 7, 9 repeated", {{"STAFFID", "0810011234567"}}, STAFFID, 0, none, earlier},
      {"the same with a wrong check", {{"STAFFID", "0810011234560"}}, STAFFID, 368, none, earlier},
      // Nines throughout give the largest sums, with and without the X places.
      {"twelve nines, sum 540", {{"STAFFID", "9999999999990"}}, STAFFID, 0, none, earlier},
      {"twelve nines, check 9", {{"STAFFID", "9999999999999"}}, STAFFID, 368, none, earlier},
      {"XX and ten nines, sum 504", {{"STAFFID", "XX99999999996"}}, STAFFID, 0, none, earlier},
      {"X and eleven nines, sum 531", {{"STAFFID", "X999999999999"}}, STAFFID, 0, none, earlier},
      {"nine and X, then ten nines, sum 513", {{"STAFFID", "9X99999999997"}}, STAFFID, 0, none, earlier},
      {"every digit, sum 242", {{"STAFFID", "1234567890128"}}, STAFFID, 0, none, earlier},
      {"an X as the check character", {{"STAFFID", "000000000000X"}}, STAFFID, 368, none, earlier},
      {"twelve characters", {{"STAFFID", "000000000000"}}, STAFFID, 368, none, earlier},
      {"a lower-case x", {{"STAFFID", "x000000000000"}}, STAFFID, 368, none, earlier},
      {"empty", {{"STAFFID", ""}}, STAFFID, 368, none, earlier},
      // Separated input: the check reads the first 13 characters only.
      {"fourteen characters", {{"STAFFID", "00000000000001"}}, STAFFID, 0, none, earlier},
  });
}

// run_all compares only the rule number and level, so the message text is checked here.
TEST_F(PersonRules, StaffIdentifierAllZeroesCarriesThePersonMessage) {
  valid_record().set("STAFFID", "0000000000000").load();
  // Stops the test on a different result, since the message would then belong to another rule or
  // to none.
  ASSERT_EQ(rvtest::run_handler(STAFFID), 369u);
  EXPECT_EQ(rvtest::run().handler.rule_message, "STAFFID must not contain all zeroes.");
}

TEST_F(PersonRules, DateOfBirth) {
  run_all({
      {"31 July 1993, the latest", {{"BIRTHDTE", "19930731"}}, BIRTHDTE, 0},
      {"1 August 1993", {{"BIRTHDTE", "19930801"}}, BIRTHDTE, 449},
      {"1 August 1918, the earliest", {{"BIRTHDTE", "19180801"}}, BIRTHDTE, 0},
      {"31 July 1918", {{"BIRTHDTE", "19180731"}}, BIRTHDTE, 450},
      {"1 January 1900", {{"BIRTHDTE", "19000101"}}, BIRTHDTE, 450},
      {"stand-in 19010101", {{"BIRTHDTE", "19010101"}}, BIRTHDTE, 0},
      {"stand-in 99991231", {{"BIRTHDTE", "99991231"}}, BIRTHDTE, 0},
      {"99991231 written with slashes", {{"BIRTHDTE", "31/12/9999"}}, BIRTHDTE, 0},
      {"99991231 written with hyphens", {{"BIRTHDTE", "31-12-9999"}}, BIRTHDTE, 0},
      {"a real date with slashes", {{"BIRTHDTE", "01/01/1970"}}, BIRTHDTE, 448},
      {"19010101 with slashes is not excepted", {{"BIRTHDTE", "01/01/1901"}}, BIRTHDTE, 448},
      {"five digits", {{"BIRTHDTE", "19700"}}, BIRTHDTE, 448},
      {"30 February", {{"BIRTHDTE", "19700230"}}, BIRTHDTE, 448},
      {"empty", {{"BIRTHDTE", ""}}, BIRTHDTE, 448},
      // Eight nines are the special date, which lies after every real date.
      {"eight nines", {{"BIRTHDTE", "99999999"}}, BIRTHDTE, 449},
      {"1 August 1993, latest ignored", {{"BIRTHDTE", "19930801"}}, BIRTHDTE, 0, none, {449}},
      {"1 January 1901 with slashes, form ignored", {{"BIRTHDTE", "01/01/1901"}}, BIRTHDTE, 0, none, {448}},
      {"a real date with slashes, form ignored", {{"BIRTHDTE", "01/01/1970"}}, BIRTHDTE, 0, none, {448}},
      // Not a date: it counts as 1 January 1900, before the earliest date.
      {"not a date, form ignored", {{"BIRTHDTE", "ABCDEFGH"}}, BIRTHDTE, 450, none, {448}},
      {"empty, form ignored", {{"BIRTHDTE", ""}}, BIRTHDTE, 450, none, {448}},
      {"not a date, form and earliest ignored", {{"BIRTHDTE", "ABCDEFGH"}}, BIRTHDTE, 0, none, {448, 450}},
  });
}

// The country rules stay silent when no country is set. Otherwise 13 is accepted for Scotland and
// 14 for Northern Ireland, but another country switched on beside it still counts: 14 with Wales
// and Northern Ireland together gives 579.
TEST_F(PersonRules, Ethnicity) {
  run_all({
      {"13 without a country", {{"ETHNIC", "13"}}, ETHNIC, 0},
      {"14 without a country", {{"ETHNIC", "14"}}, ETHNIC, 0},
      {"13 in England", {{"ETHNIC", "13"}}, ETHNIC, 578, england},
      {"13 in Wales", {{"ETHNIC", "13"}}, ETHNIC, 578, wales},
      {"13 in Northern Ireland", {{"ETHNIC", "13"}}, ETHNIC, 578, northern_ireland},
      {"13 in Scotland", {{"ETHNIC", "13"}}, ETHNIC, 0, scotland},
      {"14 in Northern Ireland", {{"ETHNIC", "14"}}, ETHNIC, 0, northern_ireland},
      {"14 in Scotland", {{"ETHNIC", "14"}}, ETHNIC, 579, scotland},
      {"14 in England", {{"ETHNIC", "14"}}, ETHNIC, 579, england},
      {"14 in Wales and Northern Ireland", {{"ETHNIC", "14"}}, ETHNIC, 579, wales | northern_ireland},
      {"not listed", {{"ETHNIC", "99"}}, ETHNIC, 455},
      {"not listed is reported before a country rule", {{"ETHNIC", "99"}}, ETHNIC, 455, england},
      {"13 in England, ignored", {{"ETHNIC", "13"}}, ETHNIC, 0, england, {578}},
  });
}

// The order is list (458), X in Wales (459), a first identity of X, R or U followed by a second
// other than X (581), then B, E or W outside Wales (582). Rule 582 looks at the other countries'
// switches, so having Wales on as well does not excuse B when England is set.
TEST_F(PersonRules, FirstNationalIdentity) {
  run_all({
      {"X and X", {}, NATID1, 0},
      {"B without a country", {{"NATID1", "B"}}, NATID1, 0},
      {"not listed", {{"NATID1", "Q"}}, NATID1, 458},
      {"X in Wales", {}, NATID1, 459, wales},
      {"B in Wales", {{"NATID1", "B"}, {"NATID2", "E"}}, NATID1, 0, wales},
      {"X with a second identity B", {{"NATID2", "B"}}, NATID1, 581},
      {"R with a second identity W", {{"NATID1", "R"}, {"NATID2", "W"}}, NATID1, 581},
      {"U with a second identity O", {{"NATID1", "U"}, {"NATID2", "O"}}, NATID1, 581},
      {"X with a second identity E outside Wales", {{"NATID2", "E"}}, NATID1, 581, england},
      {"R and B in England: 581 comes first", {{"NATID1", "R"}, {"NATID2", "B"}}, NATID1, 581, england},
      {"B in England", {{"NATID1", "B"}}, NATID1, 582, england},
      {"E in Scotland", {{"NATID1", "E"}}, NATID1, 582, scotland},
      {"W in Northern Ireland", {{"NATID1", "W"}}, NATID1, 582, northern_ireland},
      {"X in Wales, 459 ignored, goes on to 581", {{"NATID2", "S"}}, NATID1, 581, wales, {459}},
      {"X in Wales and England, 459 ignored", {}, NATID1, 0, wales | england, {459}},
      {"B in Wales and England, 582 applies", {{"NATID1", "B"}}, NATID1, 582, wales | england},
  });
}

// Here Wales being switched on is enough to lift 461, even with England set too, and no country at
// all counts as not Wales. The pair X and E therefore gives 461 outside Wales and 462 within it,
// or 462 anywhere once 461 is ignored.
TEST_F(PersonRules, SecondNationalIdentity) {
  run_all({
      {"X", {}, NATID2, 0},
      {"not listed", {{"NATID2", "Q"}}, NATID2, 460},
      {"E without a country", {{"NATID1", "B"}, {"NATID2", "E"}}, NATID2, 461},
      {"E in England", {{"NATID1", "B"}, {"NATID2", "E"}}, NATID2, 461, england},
      {"E in Wales", {{"NATID1", "B"}, {"NATID2", "E"}}, NATID2, 0, wales},
      {"E in Wales and England", {{"NATID1", "B"}, {"NATID2", "E"}}, NATID2, 0, wales | england},
      {"first X, second E in Wales", {{"NATID2", "E"}}, NATID2, 462, wales},
      {"first R, second I in Wales", {{"NATID1", "R"}, {"NATID2", "I"}}, NATID2, 462, wales},
      {"first U, second X in Wales", {{"NATID1", "U"}}, NATID2, 0, wales},
      {"first X, second E, 461 ignored", {{"NATID2", "E"}}, NATID2, 462, none, {461}},
  });
}

// SetUp adds no list for DISABLED; the handler holds the value to a capital X by itself.
TEST_F(PersonRules, FixedValueFields) {
  run_all({
      {"DISABLED Y", {{"DISABLED", "Y"}}, DISABLED, 573},
      {"DISABLED lower-case x", {{"DISABLED", "x"}}, DISABLED, 573},
      {"DISABLED empty", {{"DISABLED", ""}}, DISABLED, 573},
  });
}

// The list (428) is tested before the country (429). Both 1 and 2 are refused outside Wales once a
// country is set, which leaves X as the accepted answer there.
TEST_F(PersonRules, WelshSpeaking) {
  run_all({
      {"1 without a country", {}, ABLWELSH, 0},
      {"1 in Wales", {}, ABLWELSH, 0, wales},
      {"1 in England", {}, ABLWELSH, 429, england},
      {"2 in Scotland", {{"ABLWELSH", "2"}}, ABLWELSH, 429, scotland},
      {"1 in Northern Ireland", {}, ABLWELSH, 429, northern_ireland},
      {"X in England", {{"ABLWELSH", "X"}}, ABLWELSH, 0, england},
      {"not listed", {{"ABLWELSH", "3"}}, ABLWELSH, 428},
  });
}

// The valid record has 00 in DISABLE1, so changing DISABLE2 alone already conflicts with it. After
// 00 or 97 only XX may follow. The value 55 breaks both rules and shows that the list (362) is
// tried before the pairing (363).
TEST_F(PersonRules, SecondDisability) {
  run_all({
      {"none, then XX", {}, DISABLE2, 0},
      {"none, then 01", {{"DISABLE2", "01"}}, DISABLE2, 363},
      {"not known, then 02", {{"DISABLE1", "97"}, {"DISABLE2", "02"}}, DISABLE2, 363},
      {"not known, then XX", {{"DISABLE1", "97"}}, DISABLE2, 0},
      {"a first disability, then a second", {{"DISABLE1", "01"}, {"DISABLE2", "02"}}, DISABLE2, 0},
      {"not listed is reported first", {{"DISABLE2", "55"}}, DISABLE2, 362},
      {"none, then 01, ignored", {{"DISABLE2", "01"}}, DISABLE2, 0, none, {363}},
  });
}

// Fixed-length fields are filled out with blanks, which must not reach the rules as part of the
// value. Empty fields must give the same rule numbers as in separated input, where by contrast a
// trailing blank counts.
TEST_F(PersonRules, FixedLengthBlanksReadAsEmpty) {
  run_all(
      {
          {"blank DISABLED", {{"DISABLED", ""}}, DISABLED, 573},
          {"DISABLED padded X", {}, DISABLED, 0},
          {"blank RECID", {{"RECID", ""}}, RECID, 413},
          {"BIRTHDTE 19700101", {}, BIRTHDTE, 0},
      },
      rv::input_fixed);
}

}  // namespace
}  // namespace person_test
