// Staff person employment history rules, each handler over a table of cases
// built on a record that passes every rule.
#include <gtest/gtest.h>

#include "framework/validation/tables.hpp"
#include "kits/person/person.hpp"
#include "tests/kits/person/person_fixture.hpp"

namespace person_test {
namespace {

using namespace person;

// Unchanged rows inherit BIRTHDTE 19700101 and DATEFHEI 20000901. The form rule 575 comes before
// the others: 2000090 is also below 19700101 as a number, yet 575 is reported rather than 577.
// Rule 577 needs a date later than birth, so the birth date itself fails and 19700102 passes. The
// date 99991231 is exempt from 576 and 577 in both spellings, and as a birth date it switches 577
// off; eight nines get no such exemption.
TEST_F(PersonRules, DateOfFirstEmployment) {
  run_all({
      {"31 July 2009, the end of the period", {{"DATEFHEI", "20090731"}}, DATEFHEI, 0},
      {"1 August 2009", {{"DATEFHEI", "20090801"}}, DATEFHEI, 576},
      {"99991231", {{"DATEFHEI", "99991231"}}, DATEFHEI, 0},
      {"99991231 written with slashes", {{"DATEFHEI", "31/12/9999"}}, DATEFHEI, 0},
      {"99991231 before a later birth date", {{"DATEFHEI", "99991231"}, {"BIRTHDTE", "20000101"}}, DATEFHEI, 0},
      {"a real date with slashes", {{"DATEFHEI", "01/09/2000"}}, DATEFHEI, 575},
      {"seven digits", {{"DATEFHEI", "2000090"}}, DATEFHEI, 575},
      {"30 February", {{"DATEFHEI", "20000230"}}, DATEFHEI, 575},
      {"eight nines", {{"DATEFHEI", "99999999"}}, DATEFHEI, 576},
      {"the birth date itself", {{"DATEFHEI", "19700101"}}, DATEFHEI, 577},
      {"the day after birth", {{"DATEFHEI", "19700102"}}, DATEFHEI, 0},
      {"before birth", {{"DATEFHEI", "19690731"}}, DATEFHEI, 577},
      {"before birth, birth date 99991231", {{"DATEFHEI", "19000101"}, {"BIRTHDTE", "99991231"}}, DATEFHEI, 0},
      {"before birth, birth date 31/12/9999", {{"DATEFHEI", "19000101"}, {"BIRTHDTE", "31/12/9999"}}, DATEFHEI, 0},
      // Any other birth text is compared by its leading digits: "01/02/1960" reads as 1.
      {"after a birth date with slashes", {{"BIRTHDTE", "01/02/1960"}}, DATEFHEI, 0},
      {"1 August 2009, 576 ignored, after birth", {{"DATEFHEI", "20090801"}}, DATEFHEI, 0, none, {576}},
      // Not a date: it counts as 1 January 1900, inside the period, and as the number 0.
      {"not a date, form ignored", {{"DATEFHEI", "ABCDEFGH"}}, DATEFHEI, 577, none, {575}},
      {"not a date, form and 577 ignored", {{"DATEFHEI", "ABCDEFGH"}}, DATEFHEI, 0, none, {575, 577}},
  });
}

// PREVHEI is XXXX unless a row changes it, and that text, not an empty field, stands for no
// previous institution: 16 with an empty PREVHEI is reported under 418. The row for 01 sets only
// PREVHEI because 01 is already in the valid record.
TEST_F(PersonRules, PreviousEmployment) {
  run_all({
      {"not listed", {{"PREVEMP", "55"}}, PREVEMP, 417},
      {"05 and no previous institution", {{"PREVEMP", "05"}}, PREVEMP, 0},
      {"05 and a previous institution", {{"PREVEMP", "05"}, {"PREVHEI", "0002"}}, PREVEMP, 418},
      {"01 and a previous institution", {{"PREVHEI", "0002"}}, PREVEMP, 0},
      {"21 and 4001", {{"PREVEMP", "21"}, {"PREVHEI", "4001"}}, PREVEMP, 0},
      {"16 and an empty institution", {{"PREVEMP", "16"}, {"PREVHEI", ""}}, PREVEMP, 418},
  });
}

// XXXX and 4001 pass 420 without being in the list, which holds just 0001 and 0002, and the match
// is case-sensitive. Rule 583 looks at PREVEMP as text, so "5" does not count as 05. In the last
// row 9999 breaks 420 as well; ignoring that rule lets the handler go on to 583.
TEST_F(PersonRules, PreviousInstitution) {
  run_all({
      {"listed", {{"PREVHEI", "0002"}}, PREVHEI, 0},
      {"4001, not listed", {{"PREVHEI", "4001"}}, PREVHEI, 0},
      {"not listed", {{"PREVHEI", "9999"}}, PREVHEI, 420},
      {"xxxx in lower case", {{"PREVHEI", "xxxx"}}, PREVHEI, 420},
      {"employment 05 and 4001", {{"PREVEMP", "05"}, {"PREVHEI", "4001"}}, PREVHEI, 583},
      {"employment 02 and an institution", {{"PREVEMP", "02"}, {"PREVHEI", "0002"}}, PREVHEI, 583},
      {"employment 15 and an institution", {{"PREVEMP", "15"}, {"PREVHEI", "0002"}}, PREVHEI, 583},
      {"employment 99 and an institution", {{"PREVEMP", "99"}, {"PREVHEI", "0002"}}, PREVHEI, 583},
      {"employment XX and an institution", {{"PREVEMP", "XX"}, {"PREVHEI", "0002"}}, PREVHEI, 583},
      {"employment 16 and an institution", {{"PREVEMP", "16"}, {"PREVHEI", "0002"}}, PREVHEI, 0},
      {"employment 21 and an institution", {{"PREVEMP", "21"}, {"PREVHEI", "0002"}}, PREVHEI, 0},
      {"employment 5 (one digit) and an institution", {{"PREVEMP", "5"}, {"PREVHEI", "0002"}}, PREVHEI, 0},
      {"employment 05 and XXXX", {{"PREVEMP", "05"}}, PREVHEI, 0},
      {"not listed, 420 ignored, employment 05", {{"PREVEMP", "05"}, {"PREVHEI", "9999"}}, PREVHEI, 583, none, {420}},
  });
}

// The valid record has HQHELD 01, ACCDIS1 F100 and ACCDIS2 XXXX, so a row that changes only HQHELD
// tests F100 against the new qualification. In the row that ignores 584 both conditions hold, a
// second subject without a first and a qualification that allows none, and 585 must still be found
// after 584 is passed over.
TEST_F(PersonRules, QualificationAndSubjects) {
  run_all({
      {"HQHELD not listed", {{"HQHELD", "77"}}, HQHELD, 421},
      {"ACCDIS1 not a subject", {{"ACCDIS1", "Z999"}}, ACCDIS1, 422},
      {"ACCDIS1 in lower case", {{"ACCDIS1", "f100"}}, ACCDIS1, 422},
      {"ACCDIS1 XXXX", {{"ACCDIS1", "XXXX"}}, ACCDIS1, 0},
      {"ACCDIS1 a subject, qualification 31", {{"HQHELD", "31"}}, ACCDIS1, 423},
      {"ACCDIS1 a subject, qualification XX", {{"HQHELD", "XX"}}, ACCDIS1, 423},
      {"ACCDIS1 XXXX, qualification 99", {{"HQHELD", "99"}, {"ACCDIS1", "XXXX"}}, ACCDIS1, 0},
      {"ACCDIS2 not a subject", {{"ACCDIS2", "Z999"}}, ACCDIS2, 426},
      {"ACCDIS2 a second subject", {{"ACCDIS2", "G400"}}, ACCDIS2, 0},
      {"ACCDIS2 a subject after ACCDIS1 XXXX", {{"ACCDIS1", "XXXX"}, {"ACCDIS2", "C100"}}, ACCDIS2, 584},
      {"ACCDIS2 a subject, qualification 98", {{"HQHELD", "98"}, {"ACCDIS2", "C100"}}, ACCDIS2, 585},
      {"ACCDIS2 a subject, qualification 32, 584 ignored",
       {{"HQHELD", "32"}, {"ACCDIS1", "XXXX"}, {"ACCDIS2", "C100"}},
       ACCDIS2,
       585,
       none,
       {584}},
      {"ACCDIS2 XXXX, qualification 97", {{"HQHELD", "97"}}, ACCDIS2, 0},
  });
}

// F100 passes in the other tests, so the 422 here comes from the missing list alone. XXXX needs no
// list entry.
TEST_F(PersonRules, SubjectsWithoutJacsList) {
  // SetUp has already added subject codes; binding again resets the reference data that holds
  // them.
  rvtest::bind(person::kit());  // an empty JACS list
  run_all({
      {"a subject code", {}, ACCDIS1, 422},
      {"XXXX", {{"ACCDIS1", "XXXX"}}, ACCDIS1, 0},
  });
}

// Both ends of the period, 20070731 and 20090731, are allowed. Rule 588 accepts leaving on the day
// of joining, unlike 577, which rejects joining on the day of birth. The slashed form of 99991231
// fails 433 here although DATEFHEI accepts it, but a joining date in that form still switches 588
// off. Rows that leave DATEFHEI at 20000901 cannot reach 588 with a date inside the period.
TEST_F(PersonRules, DateLeft) {
  run_all({
      {"31 July 2007, the earliest", {{"DATELEFT", "20070731"}}, DATELEFT, 0},
      {"31 July 2009, the latest", {{"DATELEFT", "20090731"}}, DATELEFT, 0},
      {"30 July 2007", {{"DATELEFT", "20070730"}}, DATELEFT, 586},
      {"1 August 2009", {{"DATELEFT", "20090801"}}, DATELEFT, 586},
      {"eight nines", {{"DATELEFT", "99999999"}}, DATELEFT, 586},
      {"99991231 with slashes", {{"DATELEFT", "31/12/9999"}}, DATELEFT, 433},
      {"a real date with slashes", {{"DATELEFT", "31/07/2008"}}, DATELEFT, 433},
      {"30 February", {{"DATELEFT", "20080230"}}, DATELEFT, 433},
      {"empty", {{"DATELEFT", ""}}, DATELEFT, 433},
      {"99991231 with slashes, form ignored", {{"DATELEFT", "31/12/9999"}}, DATELEFT, 0, none, {433}},
      // Not a date: it counts as 1 January 1900, before the earliest leaving date.
      {"not a date, form ignored", {{"DATELEFT", "ABCDEFGH"}}, DATELEFT, 586, none, {433}},
      // ... and as the number 0, below any date of joining.
      {"not a date, form and range ignored", {{"DATELEFT", "ABCDEFGH"}}, DATELEFT, 588, none, {433, 586}},
      {"the day of joining", {{"DATELEFT", "20080101"}, {"DATEFHEI", "20080101"}}, DATELEFT, 0},
      {"the day before joining", {{"DATELEFT", "20071231"}, {"DATEFHEI", "20080101"}}, DATELEFT, 588},
      {"before joining 99991231", {{"DATELEFT", "20080101"}, {"DATEFHEI", "99991231"}}, DATELEFT, 0},
      {"before joining 31/12/9999", {{"DATELEFT", "20080101"}, {"DATEFHEI", "31/12/9999"}}, DATELEFT, 0},
  });
}

// Rule 587 reports a destination code while DATELEFT is still 99991231, its value in the valid
// record.
TEST_F(PersonRules, DateLeftAndLeavingDestination) {
  std::vector<Case> cases;
  // These codes lie at the edges of the groups that need a leaving date: 15 is reported but 16 is
  // not, 22 but not 23.
  for (const char* left : {"01", "05", "15", "21", "22", "31", "99"}) {
    cases.push_back({left, {{"LEDEST", left}}, DATELEFT, 587});
  }
  // Several of these codes are not in the LEDEST list; that does not show, because just the
  // DATELEFT handler runs.
  for (const char* other : {"00", "16", "20", "23", "30", "32", "98", "XX", "5", "1", ""}) {
    cases.push_back({other, {{"LEDEST", other}}, DATELEFT, 0});
  }
  // 20080601 is inside the period and after the joining date 20000901, so no other DATELEFT rule
  // can hide the result.
  cases.push_back({"05 and a leaving date", {{"LEDEST", "05"}, {"DATELEFT", "20080601"}}, DATELEFT, 0});
  cases.push_back({"05, ignored", {{"LEDEST", "05"}}, DATELEFT, 0, none, {587}});
  run_all(cases);
}

// The 05 row shows that 587 does fire in this format, so the pass for 5 is due to its text.
TEST_F(PersonRules, LeavingDestinationOfOneCharacterInFixedLength) {
  // "5 " in the two-character field reads as "5", which is not a two-digit destination.
  run_all({{"5", {{"LEDEST", "5"}}, DATELEFT, 0}, {"05", {{"LEDEST", "05"}}, DATELEFT, 587}}, rv::input_fixed);
}

// Fixed values are compared in full: UOA must be XXX, not XX, and TOTSAL must be seven nines, not
// six.
TEST_F(PersonRules, CodedAndFixedValueFields) {
  run_all({
      {"REGBODY not listed", {{"REGBODY", "77"}}, REGBODY, 427},
      {"LEDEST not listed", {{"LEDEST", "77"}}, LEDEST, 589},
      {"RESACT Y", {{"RESACT", "Y"}}, RESACT, 590},
      {"UOA XX", {{"UOA", "XX"}}, UOA, 437},
      {"UOA a unit", {{"UOA", "001"}}, UOA, 437},
      {"TOTSAL a salary", {{"TOTSAL", "0025000"}}, TOTSAL, 438},
      {"TOTSAL 999999", {{"TOTSAL", "999999"}}, TOTSAL, 438},
      {"TOTSAL ignored", {{"TOTSAL", "0025000"}}, TOTSAL, 0, none, {438}},
  });
  // In a fixed-length row an empty value is written as blanks over the whole field, and it must
  // fail as any other wrong value does.
  run_all({{"blank UOA", {{"UOA", ""}}, UOA, 437}, {"blank RESACT", {{"RESACT", ""}}, RESACT, 590}}, rv::input_fixed);
}

}  // namespace
}  // namespace person_test
