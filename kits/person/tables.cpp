// The staff person record (program 47013): one line per member of staff, 25
// fields, 51 rules, all of them errors.
//
// To add a rule: add its row to `rules` in the kit's tally order (rows of one
// field stand together), and its test to the field's handler in the handler's
// testing order, with the rule number at the test.
#include "kits/person/person.hpp"

#include <array>

#include "framework/validation/dispatch.hpp"
#include "framework/validation/fixed_cut.hpp"

#include "kits/person/handlers.hpp"

namespace person {
namespace {

using rv::RULEDEF;

// Describes the 90-character staff person line to the framework as constant data and hands it over
// as one kit. A row of the field table binds a stretch of the line to its handler; the handler
// returns 0 or a rule number, and the rule table gives that number its level and message. Handlers
// also read other fields by their index in the enum of person.hpp, so the rows must stand in that
// enum's order. Rule rows count fields from 1 instead: BIRTHDTE is index 3 in the enum and field 4
// in its rules.
constexpr std::uint32_t E = rv::level_error;

// name, width, handler
constexpr auto fields = rv::laid_out<25>({{
    {"RECID", 5, validate_recid},
    {"INSTID", 4, validate_instid},
    {"STAFFID", 13, validate_staffid},
    {"BIRTHDTE", 8, validate_birthdte},
    {"GENDER", 1, validate_gender},
    {"NATION", 2, validate_nation},
    {"ETHNIC", 2, validate_ethnic},
    {"NATID1", 1, validate_natid1},
    {"NATID2", 1, validate_natid2},
    {"DISABLED", 1, validate_disabled},
    {"DATEFHEI", 8, validate_datefhei},
    {"PREVEMP", 2, validate_prevemp},
    {"PREVHEI", 4, validate_prevhei},
    {"HQHELD", 2, validate_hqheld},
    {"ACCDIS1", 4, validate_accdis1},
    {"ACCDIS2", 4, validate_accdis2},
    {"REGBODY", 2, validate_regbody},
    {"ABLWELSH", 1, validate_ablwelsh},
    {"DATELEFT", 8, validate_dateleft},
    {"LEDEST", 2, validate_ledest},
    {"RESACT", 1, validate_resact},
    {"UOA", 3, validate_uoa},
    {"TOTSAL", 7, validate_totsal},
    {"DISABLE1", 2, validate_disable1},
    {"DISABLE2", 2, validate_disable2},
}});

// field, rule, level, count, message
constexpr std::array<RULEDEF, 51> rules{{
    {1, 413, E, 0, "RECID must contain 47013."},
    {2, 434, E, 0, "INSTID must contain a valid current OSKE HE institution identifier (see coding manual for all valid entries)."},
    {3, 364, E, 0, "STAFFID must contain exactly 13 characters"},
    {3, 365, E, 0, "Characters 1 and 2 of STAFFID must be numeric or XX."},
    {3, 366, E, 0, "Characters 3 to 6 of STAFFID must be ((a current or historic OSKE HE institution identifier plus 1000) or (if characters 3 and 4 are 00 then 5 and 6 must be numeric))."},
    {3, 367, E, 0, "Characters 7 to 12 of STAFFID must be numeric."},
    {3, 368, E, 0, "Character 13 of STAFFID must pass the checksum test given in the coding manual."},
    {3, 369, E, 0, "STAFFID must not contain all zeroes."},
    {4, 450, E, 0, "If BIRTHDTE<>99991231 or <>19010101 then BIRTHDTE must be after 19180731."},
    {4, 449, E, 0, "If BIRTHDTE<>99991231 or <>19010101 then BIRTHDTE must be before 19930801."},
    {4, 448, E, 0, "BIRTHDTE must contain a date in the format YYYYMMDD, or be 99991231 or 19010101."},
    {5, 451, E, 0, "GENDER must contain a valid code."},
    {6, 452, E, 0, "NATION must contain a valid code (see coding manual for all valid entries)"},
    {7, 578, E, 0, "If this institution is English, Welsh or Northern Irish then ETHNIC must not be 13."},
    {7, 579, E, 0, "If this institution is English, Welsh or Scottish then ETHNIC must not be 14."},
    {7, 455, E, 0, "ETHNIC must contain a valid code."},
    {8, 581, E, 0, "If NATID2=B,E,I,O,S or W then NATID1 must not be X,R or U."},
    {8, 582, E, 0, "If this institution is English, Scottish or Northern Irish then NATID1 must be X."},
    {8, 458, E, 0, "NATID1 must contain a valid code."},
    {8, 459, E, 0, "If this institution is Welsh then NATID1 must not be X."},
    {9, 460, E, 0, "NATID2 must contain a valid code."},
    {9, 461, E, 0, "If this institution is English, Scottish or Northern Irish then NATID2 must be X."},
    {9, 462, E, 0, "If NATID1=X, R or U then NATID2 must be X."},
    {10, 573, E, 0, "DISABLED must contain X"},
    {11, 576, E, 0, "If DATEFHEI <> 99991231 then the date in DATEFHEI must be before or equal to 31st July of the reporting period."},
    {11, 577, E, 0, "If DATEFHEI <> 99991231 (and BIRTHDTE <> 99991231) then the date in DATEFHEI must be after the date returned in BIRTHDTE."},
    {11, 575, E, 0, "DATEFHEI must contain a date in the format YYYYMMDD, or be 99991231."},
    {12, 417, E, 0, "PREVEMP must contain a valid code."},
    {12, 418, E, 0, "If PREVHEI<>XXXX then PREVEMP must be 01 or 21."},
    {13, 583, E, 0, "If PREVEMP = 02-15, 99 or XX then PREVHEI must be XXXX."},
    {13, 420, E, 0, "PREVHEI must contain a valid code or XXXX or 4001 (see coding manual for all valid entries)"},
    {14, 421, E, 0, "HQHELD must contain a valid code."},
    {15, 422, E, 0, "ACCDIS1 must contain a valid JACS code or XXXX."},
    {15, 423, E, 0, "If HQHELD is 31,32,97,98,99 or XX then ACCDIS1 must be XXXX."},
    {16, 585, E, 0, "If HQHELD is 31,32,97,98,99 or XX then ACCDIS2 must be XXXX."},
    {16, 426, E, 0, "ACCDIS2 must contain a valid JACS code or XXXX."},
    {16, 584, E, 0, "If ACCDIS1=XXXX then ACCDIS2 must be XXXX."},
    {17, 427, E, 0, "REGBODY must contain a valid code."},
    {18, 429, E, 0, "If this institution is English, Scottish or Northern Irish then ABLWELSH must be X."},
    {18, 428, E, 0, "ABLWELSH must contain a valid code."},
    {19, 433, E, 0, "DATELEFT must contain a date in the format YYYYMMDD."},
    {19, 588, E, 0, "If DATELEFT <> 99991231 (and DATEFHEI<>99991231) then the date in DATELEFT must be equal to or after the date returned in DATEFHEI."},
    {19, 586, E, 0, "DATELEFT must contain a valid date between 20070731 and 20090731 (inclusive) or 99991231"},
    {19, 587, E, 0, "If LEDEST=01-15, 21,22,31 or 99 then DATELEFT must not be 99991231."},
    {20, 589, E, 0, "LEDEST must contain a valid code."},
    {21, 590, E, 0, "RESACT must contain X."},
    {22, 437, E, 0, "UOA must contain XXX."},
    {23, 438, E, 0, "TOTSAL must contain 9999999."},
    {24, 361, E, 0, "DISABLE1 must contain a valid code."},
    {25, 362, E, 0, "DISABLE2 must contain a valid code."},
    {25, 363, E, 0, "DISABLE2 must be coded XX when DISABLE1 = 00 or 97."},
}};

// The first ten widths take 38 characters, DATEFHEI to REGBODY 26 and ABLWELSH to DISABLE2 another
// 26, which makes 90. The sum says nothing about order: swapping NATION and ETHNIC, both two wide,
// leaves it at 90 while their handlers would read each other's text. The assertion after this one
// matters to has_left, which uses the number in LEDEST as an index into 100 flags: two digits
// reach 99 at most, so 15 finds a set flag, 16 a clear one, and no value runs past the end.
static_assert(rv::fixed_layout_is(fields, 90));
// rv::digits_number(text, 2) stands in for rv::is_number_in_range on these two fields.
static_assert(fields[PREVEMP].length == 2 && fields[LEDEST].length == 2);

}  // namespace

// The entry point passes this kit straight to rv::run_program, so what is particular to the staff
// person record reaches the driver from here. A new field needs its row in the field table, its
// enum index, the new count in laid_out, the new total width and, if it is not the last, higher
// field numbers in the rule rows behind it.
const rv::Kit& kit() {
  // Unlike the grade kit, this one names no function that reads facts ahead of the handlers. A
  // handler that compares fields reads the other one itself: validate_dateleft calls read_date for
  // DATEFHEI, and only once DATELEFT has proved not to be the open date. The messages are plain
  // text that no handler consults, so a limit is kept in two places: rule 586 accepts 20070731 and
  // 20090731 and fails 20090801 by the numbers in validate_dateleft, and its message repeats them.
  // A new reporting period means changing both.
  static constexpr rv::Kit person_kit{
      {
          .kit_code = "47013",
          .record_type = 13,
          .key_field = 3,
          .contract_id_field = 0,
          .rules_version = "1.4",
          .date_written = "2009-07-15 15:58:43",
          .valid_entry_file = "47013va.csv",
          .error_file_name = "47013.err",
          .message_file = "47013.bin",
          .rule_list_file = "47013rl.csv",
          .loads_postcodes = true,
      },
      fields,
      rules,
      rv::validate_fields<fields>,
      rv::cut_fixed_line<fields>,
  };
  // The kit is a constant that exists for the whole run, so the reference stays good and each call
  // gives the same object. The rule rows are constants too: the count of 0 in each is a starting
  // value, and a running tally cannot be kept in this table.
  return person_kit;
}

}  // namespace person
