// Salary and grade rules of the contract record: spine point, salary, grade
// identifier and the clinical and professorial markers.
#include <gtest/gtest.h>

#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/kits/contract/contract_fixture.hpp"

namespace contract_test {
namespace {

// Checks the spine point, the salary, the grade identifier and the clinical and professorial
// markers, fields whose rules refer to one another. Each table goes through check, which changes
// the valid record (point F10, salary 0030000, grade 100) and runs a single handler, so a conflict
// is seen from one field at a time. A clinical point C10 on that record, for example, gives 664
// from GRADID, while a clinical grade on F10 gives 661 from SPOINT. A case that needs two fields
// to agree must therefore set both.
TEST(ContractSalary, SpinePoint) {
  using contract::SPOINT;
  // The general spine runs from F01 to F51. The clinical spine ends at C33, or at C22 when the
  // Wales switch is set, so C23 is refused there and accepted nowhere in the Welsh cases. XXX
  // passes 483 as no point, yet a clinical grade such as 430 still reports 661 for it, because
  // that rule wants a clinical point. Grades 500 and 900 want no point at all: C10 fails 660 just
  // as F10 does. The cases that ignore 483 show that 661 takes neither c01 nor an empty text as
  // clinical.
  check({
      {"lowest general point", SPOINT, {{"SPOINT", "F01"}}, 0},
      {"highest general point", SPOINT, {{"SPOINT", "F51"}}, 0},
      {"below the general spine", SPOINT, {{"SPOINT", "F00"}}, 483},
      {"above the general spine", SPOINT, {{"SPOINT", "F52"}}, 483},
      {"top of the clinical spine outside Wales", SPOINT, {{"SPOINT", "C33"}}, 0},
      {"beyond the clinical spine outside Wales", SPOINT, {{"SPOINT", "C34"}}, 483},
      {"C33 beyond the Welsh clinical spine", SPOINT, {{"SPOINT", "C33"}}, 483, {}, rv::input_csv, wales},
      {"C23 beyond the Welsh clinical spine", SPOINT, {{"SPOINT", "C23"}}, 483, {}, rv::input_csv, wales},
      {"top of the Welsh clinical spine", SPOINT, {{"SPOINT", "C22"}}, 0, {}, rv::input_csv, wales},
      {"general spine in Wales", SPOINT, {{"SPOINT", "F51"}}, 0, {}, rv::input_csv, wales},
      {"C00 is no clinical point", SPOINT, {{"SPOINT", "C00"}}, 483},
      {"lower-case spine letter", SPOINT, {{"SPOINT", "c01"}}, 483},
      {"another letter", SPOINT, {{"SPOINT", "X01"}}, 483},
      {"no spine point", SPOINT, {{"SPOINT", "XXX"}}, 0},
      {"empty", SPOINT, {{"SPOINT", ""}}, 483},
      {"four characters", SPOINT, {{"SPOINT", "F010"}}, 483},
      {"off-spine grade 500 with a point", SPOINT, {{"GRADID", "500"}}, 660},
      {"off-spine grade 900 with a point", SPOINT, {{"GRADID", "900"}, {"SPOINT", "C10"}}, 660},
      {"off-spine grade 510 without a point", SPOINT, {{"GRADID", "510"}, {"SPOINT", "XXX"}}, 0},
      {"660 ignored", SPOINT, {{"GRADID", "500"}}, 0, {660}},
      {"clinical grade on the general spine", SPOINT, {{"GRADID", "410"}}, 661},
      {"clinical grade without a point", SPOINT, {{"GRADID", "430"}, {"SPOINT", "XXX"}}, 661},
      {"clinical grade on the clinical spine", SPOINT, {{"GRADID", "410"}, {"SPOINT", "C10"}}, 0},
      {"483 ignored, lower case is not clinical", SPOINT, {{"GRADID", "400"}, {"SPOINT", "c01"}}, 661, {483}},
      {"483 ignored, empty is not clinical", SPOINT, {{"GRADID", "420"}, {"SPOINT", ""}}, 661, {483}},
      {"fixed: padded clinical grade", SPOINT, {{"GRADID", "400"}}, 661, {}, rv::input_fixed},
      {"fixed: blank point is not clinical", SPOINT, {{"GRADID", "400"}, {"SPOINT", ""}}, 661, {483}, rv::input_fixed},
      {"fixed: short point", SPOINT, {{"SPOINT", "F1"}}, 483, {}, rv::input_fixed},
  });
}

// Three concerns meet in this handler: the form and size of the salary, a withheld salary on an
// off-spine grade, and a salary given on the clinical spine. The valid record ends 99991231, so
// off-spine cases that leave ENDCON alone count as ending after July 2008.
TEST(ContractSalary, Salary) {
  using contract::SALREF;
  // Level is the last member of Case, so a warning case must spell out the ignored rules, format
  // and countries before it. With 487 ignored the raw text is used: 03000009 is cut to 0300000,
  // the highest salary, and passes, while 03000019 becomes 0300001 and gives 488. Rule 663 comes
  // before 612, so C05 with 0006999 reports the error and shows the warning once 663 is ignored.
  // For 662 the end date decides: 20080731 passes, 20080801 reports, and 20081301 counts as 1900
  // and passes.
  check({
      {"highest salary", SALREF, {{"SALREF", "0300000"}}, 0},
      {"one above the highest", SALREF, {{"SALREF", "0300001"}}, 488},
      {"not led by a zero", SALREF, {{"SALREF", "1000000"}}, 487},
      {"six digits", SALREF, {{"SALREF", "030000"}}, 487},
      {"letters", SALREF, {{"SALREF", "abc"}}, 487},
      {"letters compare above the highest", SALREF, {{"SALREF", "abc"}}, 488, {487}},
      {"eight digits: the raw text is cut to seven", SALREF, {{"SALREF", "03000009"}}, 0, {487}},
      {"eight digits cut to a value too high", SALREF, {{"SALREF", "03000019"}}, 488, {487}},
      {"withheld", SALREF, {{"SALREF", "XXXXXXX"}}, 0},
      {"zero", SALREF, {{"SALREF", "0000000"}}, 490},
      {"one below the warning threshold", SALREF, {{"SALREF", "0006999"}},
       612, {}, rv::input_csv, none, rv::level_warning},
      {"at the warning threshold", SALREF, {{"SALREF", "0007000"}}, 0},
      {"empty, 487 ignored", SALREF, {{"SALREF", ""}}, 612, {487}, rv::input_csv, none, rv::level_warning},
      {"612 ignored", SALREF, {{"SALREF", "0006999"}}, 0, {612}},
      {"off-spine grade withheld, ended 31 July 2008", SALREF,
       {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "20080731"}}, 0},
      {"off-spine grade withheld, ended 1 August 2008", SALREF,
       {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "20080801"}}, 662},
      {"off-spine grade withheld, open-ended", SALREF,
       {{"GRADID", "500"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "99991231"}}, 662},
      {"off-spine grade withheld, end 99999999 lies after every date", SALREF,
       {{"GRADID", "510"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "99999999"}}, 662},
      {"off-spine grade withheld, end not a date counts as 1900", SALREF,
       {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "20081301"}}, 0},
      {"off-spine grade withheld, end empty", SALREF, {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"ENDCON", ""}}, 0},
      {"off-spine grade withheld, separated end before August 2008", SALREF,
       {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "31/07/2008"}}, 0},
      {"off-spine grade withheld, separated end 31/12/9999", SALREF,
       {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "31/12/9999"}}, 662},
      {"off-spine grade with a salary", SALREF, {{"GRADID", "900"}, {"ENDCON", "20090101"}}, 0},
      {"other grade withheld", SALREF, {{"SALREF", "XXXXXXX"}, {"ENDCON", "20090101"}}, 0},
      {"662 ignored", SALREF, {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"SPOINT", "C05"}}, 0, {662}},
      {"clinical spine with a salary", SALREF, {{"SPOINT", "C05"}, {"SALREF", "0007000"}}, 663},
      {"clinical spine with the highest salary", SALREF, {{"SPOINT", "C05"}, {"SALREF", "0300000"}}, 663},
      {"clinical spine withheld", SALREF, {{"SPOINT", "C05"}, {"SALREF", "XXXXXXX"}}, 0},
      {"clinical spine, low salary", SALREF, {{"SPOINT", "C05"}, {"SALREF", "0006999"}}, 663},
      {"clinical spine, low salary, 663 ignored", SALREF, {{"SPOINT", "C05"}, {"SALREF", "0006999"}}, 612, {663},
       rv::input_csv, none, rv::level_warning},
      {"fixed: low salary", SALREF, {{"SALREF", "0006999"}}, 612, {}, rv::input_fixed, none, rv::level_warning},
      {"fixed: padded off-spine grade withheld", SALREF,
       {{"GRADID", "900"}, {"SALREF", "XXXXXXX"}, {"ENDCON", "20090101"}}, 662, {}, rv::input_fixed},
  });
}

// Ten X characters stand for no grade here, and the terms and activities decide which rule refuses
// them. Other texts meet the form rule 858 or the spine rule 664.
TEST(ContractSalary, GradeIdentifier) {
  using contract::GRADID;
  // Rule 380 belongs to terms 3: the valid record is a 2A contract on terms 1, and with 379
  // ignored it reports nothing. On terms 3 a 2A in the third activity is enough. Ten characters is
  // the longest grade accepted. A leading space fails, while the trailing padding of fixed-length
  // input does not.
  check({
      {"ordinary grade", GRADID, {{"GRADID", "100"}}, 0},
      {"ten characters", GRADID, {{"GRADID", "ABCDEFGHIJ"}}, 0},
      {"no grade outside terms 3", GRADID, {{"GRADID", "XXXXXXXXXX"}}, 379},
      {"379 ignored", GRADID, {{"GRADID", "XXXXXXXXXX"}}, 0, {379}},
      {"no grade, 2A on terms 3", GRADID, {{"GRADID", "XXXXXXXXXX"}, {"TERMS", "3"}}, 380},
      {"no grade, 2A in the third activity on terms 3", GRADID,
       {{"GRADID", "XXXXXXXXXX"}, {"TERMS", "3"}, {"ACT1", "1"}, {"ACT3", "2A"}}, 380},
      {"no grade, terms 3 without 2A", GRADID, {{"GRADID", "XXXXXXXXXX"}, {"TERMS", "3"}, {"ACT1", "1"}}, 0},
      {"clinical spine, other grade", GRADID, {{"SPOINT", "C10"}}, 664},
      {"clinical spine, clinical grade", GRADID, {{"SPOINT", "C10"}, {"GRADID", "420"}}, 0},
      {"lower-case c is not the clinical spine", GRADID, {{"SPOINT", "c10"}}, 0},
      {"leading space", GRADID, {{"GRADID", " 400"}}, 858},
      {"eleven characters", GRADID, {{"GRADID", "ABCDEFGHIJK"}}, 858},
      {"empty", GRADID, {{"GRADID", ""}}, 858},
      {"character above 127", GRADID, {{"GRADID", "10\x81"}}, 858},
      {"fixed: padded grade", GRADID, {{"GRADID", "100"}}, 0, {}, rv::input_fixed},
      {"fixed: blank grade", GRADID, {{"GRADID", ""}}, 858, {}, rv::input_fixed},
  });
}

// Both markers refuse X on a 2A contract unless the terms are 3. The clinical marker also has to
// agree with the spine point, which is why its half of the table is longer.
TEST(ContractSalary, ClinicalAndProfessorialMarkers) {
  using contract::CLINICAL;
  using contract::PROF;
  // Rule 665 holds under the same conditions as 382: with point C10, a marker of 0 reports on the
  // default 2A contract and passes on terms 3 or without a 2A activity. X on C10 breaks both
  // rules, and 382 is reported first. The prof case with ACT1 at 1 and ACT2 at 2A shows that a
  // later activity also makes a 2A contract.
  check({
      {"clinical: not a code", CLINICAL, {{"CLINICAL", "2"}}, 381},
      {"clinical: lower case", CLINICAL, {{"CLINICAL", "x"}}, 381},
      {"clinical: trailing space", CLINICAL, {{"CLINICAL", "1 "}}, 381},
      {"clinical: X on a 2A contract", CLINICAL, {{"CLINICAL", "X"}}, 382},
      {"clinical: X on terms 3", CLINICAL, {{"CLINICAL", "X"}, {"TERMS", "3"}}, 0},
      {"clinical: X without 2A", CLINICAL, {{"CLINICAL", "X"}, {"ACT1", "1"}}, 0},
      {"clinical: 0 on the clinical spine", CLINICAL, {{"CLINICAL", "0"}, {"SPOINT", "C10"}}, 665},
      {"clinical: X on the clinical spine", CLINICAL, {{"CLINICAL", "X"}, {"SPOINT", "C10"}}, 382},
      {"clinical: X on the clinical spine, 382 ignored", CLINICAL, {{"CLINICAL", "X"}, {"SPOINT", "C10"}}, 665, {382}},
      {"clinical: 0 on the clinical spine, terms 3", CLINICAL,
       {{"CLINICAL", "0"}, {"SPOINT", "C10"}, {"TERMS", "3"}}, 0},
      {"clinical: 0 on the clinical spine without 2A", CLINICAL,
       {{"CLINICAL", "0"}, {"SPOINT", "C10"}, {"ACT1", "1"}}, 0},
      {"clinical: 0 on the general spine", CLINICAL, {{"CLINICAL", "0"}}, 0},
      {"clinical: 1 on the clinical spine", CLINICAL, {{"SPOINT", "C10"}}, 0},
      {"prof: not a code", PROF, {{"PROF", "7"}}, 383},
      {"prof: X on a 2A contract", PROF, {{"PROF", "X"}}, 384},
      {"prof: X with 2A in the second activity", PROF, {{"PROF", "X"}, {"ACT1", "1"}, {"ACT2", "2A"}}, 384},
      {"prof: X on terms 3", PROF, {{"PROF", "X"}, {"TERMS", "3"}}, 0},
      {"prof: X without 2A", PROF, {{"PROF", "X"}, {"ACT1", "1"}}, 0},
      {"prof: 384 ignored", PROF, {{"PROF", "X"}}, 0, {384}},
      {"fixed: clinical X on a 2A contract", CLINICAL, {{"CLINICAL", "X"}}, 382, {}, rv::input_fixed},
  });
}

}  // namespace
}  // namespace contract_test
