// The grade structure record (program 47015): one line per grade of an
// institution, 10 fields, 31 rules (two of them warnings). The messages are
// Windows-1252 text: the pound sign is the byte 0xA3, the apostrophe 0x92.
//
// To add a rule: add its row to `rules` in the kit's tally order (rows of one
// field stand together), and its test to the field's handler in the handler's
// testing order, with the rule number at the test.
#include "kits/grade/grade.hpp"

#include <array>

#include "framework/validation/dispatch.hpp"
#include "framework/validation/fixed_cut.hpp"

#include "kits/grade/handlers.hpp"
#include "kits/grade/readings.hpp"

namespace grade {
namespace {

using rv::RULEDEF;

// Describes the 109-character grade line to the framework as constant data, handed over through
// one function. The field table ties a name and width to the handler that judges the field, and
// the validating and cutting functions are built from that same table, so a changed row reaches
// both. A handler returns only a rule number; the level and message stand in the rule table, whose
// first column counts fields from 1, so 3 is INSTGRAD. For each line the cut comes first, then the
// grade's readings, then the handlers.
constexpr std::uint32_t E = rv::level_error;
// Severity lives only in the rule rows: validate_minsal returns 651 in the same way as 562, and
// the W in its row marks it as a warning. Both limits are strict: a MINSAL of 0004999 is queried
// and 0005000 is not, a MAXSAL of 0150001 is queried and 0150000 is not. The amounts stand in the
// messages and again in rules.cpp, so they change together.
constexpr std::uint32_t W = rv::level_warning;

// name, width, handler
constexpr auto fields = rv::laid_out<10>({{
    {"RECID", 5, validate_recid},
    {"INSTID", 4, validate_instid},
    {"INSTGRAD", 10, validate_instgrad},
    {"GRADNAM", 60, validate_gradnam},
    {"MINSPINE", 3, validate_minspine},
    {"CONSPINE", 3, validate_conspine},
    {"MAXSPINE", 3, validate_maxspine},
    {"MINSAL", 7, validate_minsal},
    {"CONSAL", 7, validate_consal},
    {"MAXSAL", 7, validate_maxsal},
}});

// field, rule, level, count, message
constexpr std::array<RULEDEF, 31> rules{{
    {1, 385, E, 0, "RECID must contain 47015"},
    {2, 386, E, 0, "INSTID must contain a valid current OSKE HE institution identifier (see coding manual for all valid entries)"},
    {3, 655, E, 0, "INSTGRAD must not contain 400, 410, 420, 430, 500, 510, 520, 900 or XXXXXXXXXX."},
    {3, 658, E, 0, "For every INSTGRAD there must be values other than X\x92" "s in (MINSPINE and MAXSPINE) or (MINSAL and MAXSAL) or (MINSPINE and MAXSAL) else error."},
    {3, 408, E, 0, "INSTGRAD must contain valid alphanumeric characters up to the maximum length specified, and the first character must not be a space."},
    {4, 410, E, 0, "GRADNAM must contain valid alphanumeric characters up to the maximum length specified."},
    {5, 412, E, 0, "MINSPINE must be less than or equal to MAXSPINE"},
    {5, 411, E, 0, "MINSPINE must contain a valid code (F01 - F51) from the Framework Salary Spine or XXX"},
    {6, 558, E, 0, "CONSPINE must be XXX if MINSPINE is XXX."},
    {6, 557, E, 0, "When not equal to XXX, CONSPINE must be less than or equal to MAXSPINE"},
    {6, 556, E, 0, "CONSPINE must contain a valid code (F01 - F51 or F99) or be XXX."},
    {6, 666, E, 0, "CONSPINE must be greater than or equal to MINSPINE."},
    {7, 559, E, 0, "If MINSPINE is completed (excluding XXX) MAXSPINE must contain a valid code (F01 - F51, or F99) from the Framework Salary Spine."},
    {7, 667, E, 0, "MAXSPINE must not be XXX if CONSPINE is not XXX"},
    {7, 561, E, 0, "MAXSPINE must be XXX if MINSPINE is XXX"},
    {7, 668, E, 0, "MAXSPINE must not be XXX if MINSPINE is not XXX"},
    {7, 669, E, 0, "MAXSPINE must be greater than or equal to MINSPINE"},
    {8, 650, E, 0, "When not equal to XXXXXXX, MINSAL must be less than or equal to MAXSAL"},
    {8, 651, W, 0, "MINSAL is less than \xA3" "5000"},
    {8, 562, E, 0, "MINSAL must be completed with a 7 digit value or be XXXXXXX"},
    {9, 672, E, 0, "CONSAL must not be XXXXXXX when CONSPINE is F99"},
    {9, 670, E, 0, "CONSAL must be greater than or equal to MINSAL when MINSAL is not XXXXXXX."},
    {9, 673, E, 0, "CONSAL must not be XXXXXXX when (CONSPINE is not F99 or XXX) and (MINSAL and MAXSAL are not XXXXXXX)."},
    {9, 568, E, 0, "When not equal to XXXXXXX, CONSAL must be less than or equal to MAXSAL"},
    {9, 566, E, 0, "CONSAL must be completed with a 7 digit value or be XXXXXXX"},
    {10, 675, E, 0, "MAXSAL must not be XXXXXXX when CONSAL is not XXXXXXX"},
    {10, 572, W, 0, "MAXSAL is greater than \xA3" "150000"},
    {10, 676, E, 0, "MAXSAL must not be XXXXXXX when MINSAL is not XXXXXXX"},
    {10, 569, E, 0, "MAXSAL must be completed with a 7 digit value or be XXXXXXX"},
    {10, 571, E, 0, "MAXSAL must be greater than or equal to MINSAL, except where MINSAL=XXXXXXX."},
    {10, 674, E, 0, "MAXSAL must not be XXXXXXX when MAXSPINE is F99"},
}};

// The widths add up as 5 + 4 + 10 + 60 + 3 x 3 + 3 x 7 = 109. Changing a width without this total
// stops the build, so the fields cannot shift along the line unnoticed.
static_assert(rv::fixed_layout_is(fields, 109));

}  // namespace

// The tables sit in an unnamed namespace, so the rest of the program reaches them only through
// this kit.
const rv::Kit& kit() {
  // The entries after the braced settings are matched by position and must keep the order of
  // rv::Kit. The last, read_record_facts, has to run for each line after the cut and before the
  // handlers: validate_instgrad and the spine and salary handlers take their values from
  // grade_reading(), and would otherwise judge the line by an earlier reading. The kit code is
  // also the text validate_recid demands, so both change together.
  static constexpr rv::Kit grade_kit{
      {
          .kit_code = "47015",
          .record_type = 15,
          .key_field = 3,
          .contract_id_field = 0,
          .rules_version = "1.5",
          .date_written = "2009-08-25 11:07:01",
          .valid_entry_file = "47015va.csv",
          .error_file_name = "47015.err",
          .message_file = "47015.bin",
          .rule_list_file = "47015rl.csv",
          .loads_postcodes = false,
      },
      fields,
      rules,
      rv::validate_fields<fields>,
      rv::cut_fixed_line<fields>,
      read_record_facts,
  };
  // The object is static, so the reference outlives the call, and callers share it without owning
  // it.
  return grade_kit;
}

}  // namespace grade
