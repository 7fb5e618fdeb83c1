// The contract record (program 47014): one line per contract of one member of
// staff, 35 fields, 100 rules (two of them warnings).
//
// To add a rule: add its row to `rules` in the kit's tally order (rows of one
// field stand together), and its test to the field's handler in the handler's
// testing order, with the rule number at the test.
#include "kits/contract/contract.hpp"

#include <array>

#include "framework/validation/dispatch.hpp"
#include "framework/validation/fixed_cut.hpp"

#include "kits/contract/handlers.hpp"
#include "kits/contract/facts.hpp"

namespace contract {
namespace {

using rv::RULEDEF;

// Level of a rule that counts as an error, shortened so that a row of the rule table stays on one
// line. The level stands in the row alone: a handler knows its rule by number, calling report(465)
// and returning 465, whatever the level. Row and test are tied by that number, so renumbering a
// rule means changing the row, the report call and the return together. Row order does not decide
// which rule is returned: CAMPID lists 654 before 521, yet for an empty CAMPID validate_campid
// tests 521 first and returns it if report gives true.
constexpr std::uint32_t E = rv::level_error;
// Level of the two rules that question a plausible value, 653 on CONFTE and 612 on SALREF. Each is
// the last test of its handler, so an error that is reported and returned earlier hides it. With
// TERMS 3, MOEMP 4 and CONFTE 100.0, rules 652 and 653 both hold, and 652 is met first. A salary
// of 0006999 reaches 612 because its fourth character, 6, sorts below the 7 of 0007000; a withheld
// XXXXXXX does not, since X sorts above 0. Salary 0000000 meets 490 before 612.
constexpr std::uint32_t W = rv::level_warning;

// name, width, handler
constexpr auto fields = rv::laid_out<35>({{
    {"RECID", 5, validate_recid},
    {"INSTID", 4, validate_instid},
    {"CAMPID", 1, validate_campid},
    {"STAFFID", 13, validate_staffid},
    {"CONTID", 20, validate_contid},
    {"TERMS", 1, validate_terms},
    {"MOEMP", 1, validate_moemp},
    {"ACEMPFUN", 1, validate_acempfun},
    {"CONFTE", 5, validate_confte},
    {"TCHWLH", 1, validate_tchwlh},
    {"GRADE", 2, validate_grade},
    {"SMPH", 1, validate_smph},
    {"SOBS", 2, validate_sobs},
    {"PSCAG", 5, validate_pscag},
    {"SSOBS", 2, validate_ssobs},
    {"SPOINT", 3, validate_spoint},
    {"SALREF", 7, validate_salref},
    {"NHSCON", 1, validate_nhscon},
    {"NHSCONGR", 2, validate_nhscongr},
    {"HSPEC", 2, validate_hspec},
    {"HEIJOINT", 4, validate_heijoint},
    {"STARTCON", 8, validate_startcon},
    {"ENDCON", 8, validate_endcon},
    {"ACT1", 2, validate_act1},
    {"CCENTRE1", 2, validate_ccentre1},
    {"CCPROP1", 5, validate_ccprop1},
    {"ACT2", 2, validate_act2},
    {"CCENTRE2", 2, validate_ccentre2},
    {"CCPROP2", 5, validate_ccprop2},
    {"ACT3", 2, validate_act3},
    {"CCENTRE3", 2, validate_ccentre3},
    {"CCPROP3", 5, validate_ccprop3},
    {"GRADID", 10, validate_gradid},
    {"CLINICAL", 1, validate_clinical},
    {"PROF", 1, validate_prof},
}});

// field, rule, level, count, message
constexpr std::array<RULEDEF, 100> rules{{
    {1, 464, E, 0, "RECID must contain a valid code."},
    {1, 593, E, 0, "If Northern Irish, Scottish or Welsh institutions RECID must not contain 47914."},
    {1, 465, E, 0, "Only English institutions can use code 47914 for RECID."},
    {1, 466, E, 0, "If TERMS=3 then RECID must be 47114."},
    {2, 497, E, 0, "INSTID must contain a valid current OSKE HE institution identifier (see coding manual for all valid entries)."},
    {3, 654, E, 0, "CAMPID must contain a valid character A-Z, 1-9."},
    {3, 521, E, 0, "CAMPID must be completed."},
    {4, 596, E, 0, "STAFFID must not contain all zeroes"},
    {4, 595, E, 0, "Character 13 of STAFFID must pass the checksum test given in the coding manual."},
    {4, 537, E, 0, "STAFFID must contain exactly 13 characters"},
    {4, 538, E, 0, "Characters 1 and 2 of STAFFID must be numeric or XX."},
    {4, 540, E, 0, "Characters 7 to 12 of STAFFID must be numeric."},
    {4, 539, E, 0, "Characters 3 to 6 of STAFFID must be ((a current or historic OSKE HE institution identifier plus 1000) or (if characters 3 and 4 are 00 then 5 and 6 must be numeric))."},
    {5, 597, E, 0, "If RECID=47914 then CONTID must be 1."},
    {5, 543, E, 0, "CONTID must contain valid alphanumeric characters up to the maximum length specified, and the first character must not be a space."},
    {6, 598, E, 0, "If MOEMP = 5 then TERMS must be 3."},
    {6, 546, E, 0, "If RECID=47114 then TERMS must be 3."},
    {6, 544, E, 0, "TERMS must contain a valid code."},
    {7, 599, E, 0, "If TERMS=3 then MOEMP must be 3,4 or 5."},
    {7, 548, E, 0, "MOEMP must contain a valid code."},
    {8, 551, E, 0, "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract then ACEMPFUN must not be X."},
    {8, 550, E, 0, "ACEMPFUN must contain a valid code."},
    {8, 600, E, 0, "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9 or XX) for this contract then ACEMPFUN must be X"},
    {9, 601, E, 0, "If (ENDCON<=20080731) for this contract then CONFTE must be 000.0"},
    {9, 555, E, 0, "If (ENDCON=99991231) for this contract then CONFTE must not be 000.0"},
    {9, 653, W, 0, "If TERMS is 3 then CONFTE should not be between 050.0 and 100.0 inclusive."},
    {9, 552, E, 0, "CONFTE must contain a valid code."},
    {9, 652, E, 0, "If MOEMP is 3, 4 or 5 then CONFTE must not be 100.0"},
    {9, 554, E, 0, "If (ENDCON>20080731) for this contract then CONFTE must not be 000.0"},
    {10, 604, E, 0, "If this institution is English, Scottish or Northern Irish then TCHWLH must be X."},
    {10, 605, E, 0, "If (ACT1 and ACT2 and ACT3 = 1, 2B, 3A, 3B, 3C, 4A, 4B, 5, 6, 7, 8, 9 or XX) for this contract then TCHWLH must be X"},
    {10, 603, E, 0, "If ((ACT1 or ACT2 or ACT3 =2A) and TERMS<>3) for this contract and the institution is in Wales then TCHWLH must not be X."},
    {10, 469, E, 0, "TCHWLH must contain a valid code."},
    {11, 592, E, 0, "GRADE must contain XX."},
    {12, 473, E, 0, "SMPH must contain a valid code."},
    {12, 607, E, 0, "If TERMS=3 for this contract then SMPH must be X"},
    {12, 606, E, 0, "If TERMS<>3 for this contract then SMPH must not be X."},
    {13, 475, E, 0, "If TERMS<>3 for this contract then SOBS must not be XX."},
    {13, 474, E, 0, "SOBS must contain a valid code."},
    {14, 609, E, 0, "If SOBS <> 01 then PSCAG must <> 100.0"},
    {14, 608, E, 0, "If SOBS=01 then SSOBS must be 01 and PSCAG must be 100.0."},
    {14, 479, E, 0, "PSCAG must contain a 5 character code with one decimal place in the format nnn.n in the range 000.0 to 100.0 or XXXXX."},
    {14, 610, E, 0, "If TERMS<>3 for this contract then PSCAG must not be XXXXX."},
    {15, 482, E, 0, "If TERMS<>3 for this contract then SSOBS must not be XX."},
    {15, 481, E, 0, "If SOBS = 01 then SSOBS must be 01"},
    {15, 480, E, 0, "SSOBS must contain a valid code."},
    {16, 660, E, 0, "SPOINT must be XXX where GRADID is coded 500, 510 or 900"},
    {16, 661, E, 0, "SPOINT must begin with C where GRADID is coded 400, 410, 420 or 430."},
    {16, 483, E, 0, "SPOINT must be either XXX or a valid code consisting of a letter followed by 2 numbers. Valid codes are F01-F51 and C01-C33 for English, Scottish and Northern Irish institutions; F01-F51 and C01-C22 for Welsh institutions."},
    {17, 490, E, 0, "SALREF must NOT be 0000000"},
    {17, 612, W, 0, "If SALREF is <0007000, has the annual full-time equivalent salary been returned?"},
    {17, 488, E, 0, "If SALREF <> XXXXXXX then SALREF must not be greater than 0300000."},
    {17, 662, E, 0, "SALREF must not be XXXXXXX where GRADID is coded 500, 510 or 900 unless ENDCON < 20080801."},
    {17, 663, E, 0, "SALREF must be XXXXXXX where SPOINT begins with C"},
    {17, 487, E, 0, "SALREF must contain a whole number left-padded with zeroes or XXXXXXX."},
    {18, 613, E, 0, "If (CCENTRE1 and CCENTRE2 and CCENTRE3 = 10-28, or 30-57 or XX) then NHSCON must be coded X"},
    {18, 493, E, 0, "If ((ACT1=2A and CCENTRE1=01-08, or 29) or (ACT2=2A and CCENTRE2=01-08, or 29) or (ACT3=2A and CCENTRE3=01-08, or 29) and TERMS <> 3) for this contract then NHSCON must not be X."},
    {18, 491, E, 0, "NHSCON must contain a valid code."},
    {19, 617, E, 0, "If (ACT1 or ACT2 or ACT3 = 2A) and (NHSCON = 0 or X) NHSCONGR must be coded XX."},
    {19, 616, E, 0, "If ((NHSCON=1,2 or 3) and (HSPEC=01-17 or 21) and TERMS<>3) for this contract then NHSCONGR must not be XX."},
    {19, 495, E, 0, "NHSCONGR must contain a valid code."},
    {20, 622, E, 0, "If (ACT1 or ACT2 or ACT3 = 2A) and (NHSCON = 0 or X) HSPEC must be coded XX."},
    {20, 621, E, 0, "If ((NHSCON=1, 2 or 3) and TERMS<>3) for this contract then HSPEC must not be coded XX."},
    {20, 500, E, 0, "HSPEC must contain a valid code."},
    {21, 501, E, 0, "HEIJOINT must contain a valid code (see coding manual for all valid entries) or XXXX."},
    {22, 626, E, 0, "The date in STARTCON must be <= 20090731."},
    {22, 503, E, 0, "STARTCON must contain a date in the format YYYYMMDD, or be 99991231."},
    {22, 628, E, 0, "If RECID=47014 then STARTCON must NOT be 99991231."},
    {22, 627, E, 0, "If RECID=47914 then STARTCON must be 99991231"},
    {23, 507, E, 0, "ENDCON must contain a date in the format YYYYMMDD, or be 99991231."},
    {23, 632, E, 0, "If RECID=47914 then ENDCON must be 99991231"},
    {23, 631, E, 0, "If ENDCON <>99991231 and STARTCON<>99991231 and TERMS <>3 for this contract then the date in ENDCON must be equal to or after the date returned in STARTCON."},
    {23, 629, E, 0, "The date in ENDCON must be <= 20090731."},
    {24, 510, E, 0, "ACT1 must contain a valid code and be left-justified."},
    {25, 511, E, 0, "CCENTRE1 must contain a valid code."},
    {26, 633, E, 0, "The sum of CCPROP1, CCPROP2 and CCPROP3 for this contract record must be in the range 099.7 and 100.3"},
    {26, 513, E, 0, "CCPROP1 must be a 5 character code with one decimal place in the format nnn.n in the range 000.1 to 100.0"},
    {27, 514, E, 0, "ACT2 must contain a valid code and be left-justified."},
    {28, 635, E, 0, "If ACT2<>XX then CCENTRE2 must not be XX."},
    {28, 516, E, 0, "CCENTRE2 must contain a valid code."},
    {28, 634, E, 0, "If ACT2=XX then CCENTRE2 must be XX."},
    {29, 636, E, 0, "If CCENTRE2=XX then CCPROP2 must be XXXXX."},
    {29, 637, E, 0, "If CCENTRE2<>XX then CCPROP2 must not be XXXXX."},
    {29, 520, E, 0, "CCPROP2 must be a 5 character code with one decimal place in the format nnn.n in the range 000.1 to 100.0 or XXXXX."},
    {30, 523, E, 0, "ACT3 must contain a valid code and be left-justified."},
    {31, 525, E, 0, "CCENTRE3 must contain a valid code."},
    {31, 638, E, 0, "If ACT3=XX then CCENTRE3 must be XX."},
    {31, 639, E, 0, "If ACT3<>XX then CCENTRE3 must not be XX."},
    {32, 640, E, 0, "If CCENTRE3<>XX then CCPROP3 must not be XXXXX."},
    {32, 529, E, 0, "If CCENTRE3=XX then CCPROP3 must be XXXXX."},
    {32, 527, E, 0, "CCPROP3 must be a 5 character code with one decimal place in the format nnn.n in the range 000.1 to 100.0 or XXXXX"},
    {33, 380, E, 0, "If (ACT1 or ACT2 or ACT3 = 2A) and TERMS = 3 GRADID must not be coded XXXXXXXXXX"},
    {33, 664, E, 0, "GRADID must  be 400, 410, 420 or 430 if SPOINT begins with 'C' (Clinical spine)"},
    {33, 379, E, 0, "If TERMS <> 3 GRADID must not be coded XXXXXXXXXX"},
    {33, 858, E, 0, "GRADID must contain valid alphanumeric characters up to the maximum length specified, and the first character must not be a space."},
    {34, 382, E, 0, "If (ACT1 or ACT2 or ACT3 = 2A) and TERMS <> 3 CLINICAL must not be coded X."},
    {34, 665, E, 0, "CLINICAL must not be coded 0 or X if (ACT1 or ACT2 or ACT3 = 2A) and TERMS <> 3 and SPOINT begins with C."},
    {34, 381, E, 0, "CLINICAL must contain a valid code"},
    {35, 384, E, 0, "If (ACT1 or ACT2 or ACT3 = 2A) and TERMS <> 3 PROF must not be coded X"},
    {35, 383, E, 0, "PROF must contain a valid code."},
}};

// The record's 138 characters are the sum of the 35 widths: 43 up to CONTID, 74 up to SALREF, 99
// up to ENDCON, 126 up to CCPROP3, and 12 more for GRADID, CLINICAL and PROF. A width changed on
// purpose needs this total changed with it, or the build stops here. The total says nothing about
// order: exchanging TERMS and MOEMP, both one character wide, leaves it at 138. Order matters all
// the same, because the rule rows name a field by its position counted from one, while
// fields[CCENTRE1] below indexes the same table from zero.
static_assert(rv::fixed_layout_is(fields, 138));
// The cost-centre rules read a centre's number from its two characters.
static_assert(fields[CCENTRE1].length == 2 && fields[CCENTRE2].length == 2 && fields[CCENTRE3].length == 2);

}  // namespace

// Gives the driver all it needs to run this kit: main passes the result straight to
// rv::run_program. The field and rule tables have internal linkage, so other source files reach
// them through this function and not by name. Control comes back the same way, from the kit's
// validation function through the field table to the handlers, which take no arguments, read the
// current record through field_value and the record's facts, and return a rule number or 0. The
// grade kit offers its tables through a function of the same form, so one driver serves both
// programs.
const rv::Kit& kit() {
  // Being constexpr, the kit is built at compile time: each initialiser must be a constant
  // expression, and no call pays for setting it up. The settings in the inner braces are named but
  // must still follow the order in which their members are declared; the five entries after them
  // have no names and are matched by position alone. The field table appears three times, once as
  // data and twice as a template argument, so the line cutter and the validator are compiled for
  // this very table and a changed width or handler reaches them together on rebuilding. The key
  // and contract fields, 4 and 5, count from one as the rule rows do: STAFFID and CONTID. Moving
  // either field in the table means changing these numbers too.
  static constexpr rv::Kit contract_kit{
      {
          .kit_code = "47014",
          .record_type = 14,
          .key_field = 4,
          .contract_id_field = 5,
          .rules_version = "1.5",
          .date_written = "2009-08-25 11:05:03",
          .valid_entry_file = "47014va.csv",
          .error_file_name = "47014.err",
          .message_file = "47014.bin",
          .rule_list_file = "47014rl.csv",
          .loads_postcodes = true,
      },
      fields,
      rules,
      rv::validate_fields<fields>,
      rv::cut_fixed_line<fields>,
      read_record_facts,
  };
  // Returning a reference is sound because the kit has static storage: it outlives the call, and
  // each call yields the same object. Without static it would be a local destroyed on return, and
  // the driver would be left holding a dangling reference. The kit is const, so what a run learns,
  // such as its settings or counts, has to be kept elsewhere.
  return contract_kit;
}

}  // namespace contract
