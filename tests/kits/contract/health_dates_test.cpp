// Health service and contract date rules of the contract record.
#include <gtest/gtest.h>

#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/kits/contract/contract_fixture.hpp"

namespace contract_test {
namespace {

// Pins the rules for the health-service contract, its grade and speciality, the joint institution
// and the contract dates by running one field handler per case on a changed copy of the valid
// record. Each test hands its table to check, which rebinds the kit and rewrites the run settings
// for each case, so the order of cases carries no meaning. Cases sit on both sides of a boundary,
// and those that ignore a rule show which later rule the same record meets. Many outcomes rest on
// the valid record's defaults, such as 2A in centre 05, so a change there can shift the
// expectations here.
TEST(ContractHealthService, Contract) {
  using contract::NHSCON;
  // Rule 493 needs 2A and a clinical centre in the same triple: with ACT1 set to 1 and ACT2 to 2A,
  // centre 05 in the second triple reports and 09 does not, although CCENTRE1 still holds 05. Rule
  // 613 looks at the centres together: 10 with 57 reports, while a 09, 29 or 58 among them clears
  // it. The default CCENTRE1 of 05 would clear it too, so the 613 cases overwrite that field.
  // Centres such as 08 are not in the kit's lists, which does not matter because the NHSCON
  // handler does not test them.
  check({
      {"not a code", NHSCON, {{"NHSCON", "7"}}, 491},
      {"none on a clinical 2A contract", NHSCON, {{"NHSCON", "X"}}, 493},
      {"none on a clinical 2A contract, terms 3", NHSCON, {{"NHSCON", "X"}, {"TERMS", "3"}}, 0},
      {"493 ignored", NHSCON, {{"NHSCON", "X"}}, 0, {493}},
      {"none, 2A in cost centre 08", NHSCON, {{"NHSCON", "X"}, {"CCENTRE1", "08"}}, 493},
      {"none, 2A in cost centre 09", NHSCON, {{"NHSCON", "X"}, {"CCENTRE1", "09"}}, 0},
      {"none, 2A in cost centre 00", NHSCON, {{"NHSCON", "X"}, {"CCENTRE1", "00"}}, 0},
      {"none, 2A in cost centre 5 of one digit", NHSCON, {{"NHSCON", "X"}, {"CCENTRE1", "5"}}, 0},
      {"none, second pair clinical", NHSCON,
       {{"NHSCON", "X"}, {"ACT1", "1"}, {"ACT2", "2A"}, {"CCENTRE2", "05"}}, 493},
      {"none, second pair in cost centre 09", NHSCON,
       {{"NHSCON", "X"}, {"ACT1", "1"}, {"ACT2", "2A"}, {"CCENTRE2", "09"}}, 0},
      {"none, third pair in cost centre 29", NHSCON,
       {{"NHSCON", "X"}, {"ACT1", "1"}, {"ACT3", "2A"}, {"CCENTRE3", "29"}}, 493},
      {"none, clinical centre without 2A", NHSCON, {{"NHSCON", "X"}, {"ACT1", "1"}}, 0},
      {"contract in non-clinical centres only", NHSCON, {{"CCENTRE1", "10"}, {"CCENTRE2", "57"}}, 613},
      {"contract in centres 28, 30 and XX", NHSCON, {{"CCENTRE1", "28"}, {"CCENTRE2", "30"}}, 613},
      {"none in non-clinical centres only", NHSCON, {{"NHSCON", "X"}, {"CCENTRE1", "10"}}, 0},
      {"contract with a centre 29", NHSCON, {{"CCENTRE1", "10"}, {"CCENTRE2", "29"}}, 0},
      {"contract with a centre 09", NHSCON, {{"CCENTRE1", "10"}, {"CCENTRE3", "09"}}, 0},
      {"contract with a centre 58", NHSCON, {{"CCENTRE1", "58"}}, 0},
      {"491 ignored, non-clinical centres", NHSCON, {{"NHSCON", "7"}, {"CCENTRE1", "10"}}, 613, {491}},
      {"fixed: none on a clinical 2A contract", NHSCON, {{"NHSCON", "X"}}, 493, {}, rv::input_fixed},
      {"fixed: contract in non-clinical centres", NHSCON, {{"CCENTRE1", "10"}}, 613, {}, rv::input_fixed},
  });
}

// Grade and speciality share a table because their rules mirror each other: a value missing while
// a contract is held, and a value given while none is held. The prefix in each case name tells
// which handler ran.
TEST(ContractHealthService, GradeAndSpeciality) {
  using contract::HSPEC;
  using contract::NHSCONGR;
  // The defaults hold a grade, a speciality and contract 1, so setting NHSCON to 0 or X is enough
  // to reach 617 or 622 on a 2A contract. Rule 616 also depends on the speciality: with the grade
  // at XX, 17 and 21 report but 18 does not. With 495 ignored, grade 99 still counts as a grade
  // given, hence 617.
  check({
      {"grade: not a code", NHSCONGR, {{"NHSCONGR", "99"}}, 495},
      {"grade: none, contract 2, speciality 21", NHSCONGR, {{"NHSCONGR", "XX"}, {"NHSCON", "2"}, {"HSPEC", "21"}}, 616},
      {"grade: none, speciality 17", NHSCONGR, {{"NHSCONGR", "XX"}, {"HSPEC", "17"}}, 616},
      {"grade: none, speciality 18", NHSCONGR, {{"NHSCONGR", "XX"}, {"HSPEC", "18"}}, 0},
      {"grade: none, speciality of one digit", NHSCONGR, {{"NHSCONGR", "XX"}, {"HSPEC", "1"}}, 0},
      {"grade: none on terms 3", NHSCONGR, {{"NHSCONGR", "XX"}, {"TERMS", "3"}}, 0},
      {"grade: none without a contract", NHSCONGR, {{"NHSCONGR", "XX"}, {"NHSCON", "X"}}, 0},
      {"grade: no contract (0) on 2A", NHSCONGR, {{"NHSCON", "0"}}, 617},
      {"grade: no contract (X) on 2A", NHSCONGR, {{"NHSCON", "X"}}, 617},
      {"grade: no contract without 2A", NHSCONGR, {{"NHSCON", "X"}, {"ACT1", "1"}}, 0},
      {"grade: 495 ignored", NHSCONGR, {{"NHSCONGR", "99"}, {"NHSCON", "0"}}, 617, {495}},
      {"speciality: not a code", HSPEC, {{"HSPEC", "99"}}, 500},
      {"speciality: none with contract 3", HSPEC, {{"HSPEC", "XX"}, {"NHSCON", "3"}}, 621},
      {"speciality: none on terms 3", HSPEC, {{"HSPEC", "XX"}, {"TERMS", "3"}}, 0},
      {"speciality: none without a contract", HSPEC, {{"HSPEC", "XX"}, {"NHSCON", "0"}}, 0},
      {"speciality: no contract on 2A", HSPEC, {{"NHSCON", "0"}}, 622},
      {"speciality: no contract without 2A", HSPEC, {{"NHSCON", "X"}, {"ACT1", "1"}}, 0},
      {"speciality: 621 ignored", HSPEC, {{"HSPEC", "XX"}}, 0, {621}},
  });
}

TEST(ContractHealthService, JointAppointment) {
  using contract::HEIJOINT;
  // XXXX passes although the fixture lists just 0001 and 0158, so the handler accepts it apart
  // from the list. Adding it to the entries would hide that. The match is exact in case, as xxxx
  // gives 501.
  check({
      {"listed institution", HEIJOINT, {{"HEIJOINT", "0158"}}, 0},
      {"no joint appointment", HEIJOINT, {{"HEIJOINT", "XXXX"}}, 0},
      {"unlisted institution", HEIJOINT, {{"HEIJOINT", "9999"}}, 501},
      {"lower case", HEIJOINT, {{"HEIJOINT", "xxxx"}}, 501},
      {"empty", HEIJOINT, {{"HEIJOINT", ""}}, 501},
      {"fixed: listed institution", HEIJOINT, {{"HEIJOINT", "0001"}}, 0, {}, rv::input_fixed},
  });
}

// Several cases change RECID because the record code decides how an open-ended start is judged:
// the valid record's 47014 reports 628 for 99991231, while 47114 lets it through and 47914 demands
// it.
TEST(ContractDates, StartDate) {
  using contract::STARTCON;
  // The separated form of the open-ended date passes 503 but is not the same text as 99991231, so
  // it escapes 628 under 47014 and fails 627 under 47914. With 503 ignored the value is still read
  // as a date: 01/08/2009 falls after 31 July 2009 and gives 626, while 20091301 counts as 1900
  // and passes.
  check({
      {"last day of the period", STARTCON, {{"STARTCON", "20090731"}}, 0},
      {"leap day", STARTCON, {{"STARTCON", "20080229"}}, 0},
      {"day after the period", STARTCON, {{"STARTCON", "20090801"}}, 626},
      {"626 ignored", STARTCON, {{"STARTCON", "20090801"}}, 0, {626}},
      {"open-ended, other record code", STARTCON, {{"STARTCON", "99991231"}, {"RECID", "47114"}}, 0},
      {"99999999 lies after the period", STARTCON, {{"STARTCON", "99999999"}, {"RECID", "47114"}}, 626},
      {"year 1899", STARTCON, {{"STARTCON", "18991231"}}, 503},
      {"30 February", STARTCON, {{"STARTCON", "20080230"}}, 503},
      {"29 February of a common year", STARTCON, {{"STARTCON", "20090229"}}, 503},
      {"seven digits", STARTCON, {{"STARTCON", "2009073"}}, 503},
      {"empty", STARTCON, {{"STARTCON", ""}}, 503},
      {"separated open-ended date", STARTCON, {{"STARTCON", "31/12/9999"}, {"RECID", "47114"}}, 0},
      {"separated open-ended date, dashes", STARTCON, {{"STARTCON", "31-12-9999"}, {"RECID", "47114"}}, 0},
      {"separated date in the period", STARTCON, {{"STARTCON", "31/07/2009"}}, 503},
      {"separated 99/99/9999", STARTCON, {{"STARTCON", "99/99/9999"}, {"RECID", "47114"}}, 503},
      {"503 ignored, separated date after the period", STARTCON, {{"STARTCON", "01/08/2009"}}, 626, {503}},
      {"503 ignored, separated 99/99/9999", STARTCON, {{"STARTCON", "99/99/9999"}, {"RECID", "47114"}}, 626, {503}},
      {"503 ignored, not a date counts as 1900", STARTCON, {{"STARTCON", "20091301"}}, 0, {503}},
      {"variant record code, a real date", STARTCON, {{"RECID", "47914"}, {"STARTCON", "20080731"}}, 627},
      {"variant record code, open-ended", STARTCON, {{"RECID", "47914"}, {"STARTCON", "99991231"}}, 0},
      {"variant record code, separated open-ended date", STARTCON,
       {{"RECID", "47914"}, {"STARTCON", "31/12/9999"}}, 627},
      {"own record code, open-ended", STARTCON, {{"STARTCON", "99991231"}}, 628},
      {"own record code, separated open-ended date", STARTCON, {{"STARTCON", "31/12/9999"}}, 0},
      {"fixed: day after the period", STARTCON, {{"STARTCON", "20090801"}}, 626, {}, rv::input_fixed},
      {"fixed: seven digits", STARTCON, {{"STARTCON", "2009073"}}, 503, {}, rv::input_fixed},
      {"fixed: open-ended with the own record code", STARTCON, {{"STARTCON", "99991231"}}, 628, {}, rv::input_fixed},
  });
}

// The end is judged twice, as a date against the period and as a number against the start, so one
// text can mean different things to 629 and 631.
TEST(ContractDates, EndDate) {
  using contract::ENDCON;
  // With 507 ignored, 20091301 counts as 1900 for 629 and as the number 20091301 for 631, which is
  // above the start 20080801, so both pass. ABCDEFGH becomes 0, below the start, and gives 631. An
  // end equal to the start passes, and terms 3 or an open-ended start lifts 631 altogether.
  check({
      {"last day of the period", ENDCON, {{"ENDCON", "20090731"}}, 0},
      {"day after the period", ENDCON, {{"ENDCON", "20090801"}}, 629},
      {"open-ended", ENDCON, {{"ENDCON", "99991231"}}, 0},
      {"open-ended and a ninth character", ENDCON, {{"ENDCON", "99991231 "}}, 507},
      {"99999999 lies after the period", ENDCON, {{"ENDCON", "99999999"}}, 629},
      {"30 February", ENDCON, {{"ENDCON", "20090230"}}, 507},
      {"letters", ENDCON, {{"ENDCON", "ABCDEFGH"}}, 507},
      {"separated date in the period", ENDCON, {{"ENDCON", "31/07/2009"}}, 507},
      {"separated open-ended date on terms 3", ENDCON, {{"ENDCON", "31/12/9999"}, {"TERMS", "3"}}, 0},
      // Rule 631 reads the first eight characters as a number: "31/12/99" is 31.
      {"separated open-ended date before the start", ENDCON, {{"ENDCON", "31/12/9999"}}, 631},
      {"507 ignored, separated 99/99/9999", ENDCON, {{"ENDCON", "99/99/9999"}}, 629, {507}},
      {"507 ignored, not a date counts as 1900", ENDCON, {{"ENDCON", "20091301"}}, 0, {507}},
      {"507 ignored, letters count as 0", ENDCON, {{"ENDCON", "ABCDEFGH"}}, 631, {507}},
      {"507 ignored, a negative number compares unsigned", ENDCON, {{"ENDCON", "-0000001"}}, 0, {507}},
      {"a day before the start", ENDCON, {{"STARTCON", "20080801"}, {"ENDCON", "20080731"}}, 631},
      {"a day before the start, terms 3", ENDCON, {{"ENDCON", "20080731"}, {"TERMS", "3"}}, 0},
      {"on the start day", ENDCON, {{"ENDCON", "20080801"}}, 0},
      {"before an open-ended start", ENDCON, {{"STARTCON", "99991231"}, {"ENDCON", "20080731"}}, 0},
      {"start not a date", ENDCON, {{"STARTCON", "2008AB01"}, {"ENDCON", "20080731"}}, 0},
      {"631 ignored", ENDCON, {{"ENDCON", "20080731"}}, 0, {631}},
      {"variant record code, a real date", ENDCON, {{"RECID", "47914"}, {"ENDCON", "20090731"}}, 632},
      {"variant record code, open-ended", ENDCON, {{"RECID", "47914"}, {"ENDCON", "99991231"}}, 0},
      {"fixed: a day before the start", ENDCON, {{"ENDCON", "20080731"}}, 631, {}, rv::input_fixed},
      {"fixed: day after the period", ENDCON, {{"ENDCON", "20090801"}}, 629, {}, rv::input_fixed},
  });
}

}  // namespace
}  // namespace contract_test
