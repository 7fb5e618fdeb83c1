// The dispatch of one field to its rule handler: selection, error lines in the
// chosen format, counting and the rule tallies; the short and long messages;
// and the database export of one field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "framework/validation/kit.hpp"
#include "framework/validation/tables.hpp"

namespace rv {

// How the fields of a record go through their handlers in this run.
struct FieldPass {
  bool every_field = true;  // neither -i nor -n: every field is validated
  // 0 where a passing field writes nothing (neither -v nor database mode);
  // kept as a number so that one test of `rule | loud` asks both questions.
  std::uint32_t loud = 0;
  bool exporting = false;   // database mode: each result goes on to the export file
};
FieldPass field_pass(const RunSettings& settings);

// The usual run, quiet over every field and writing no export, as constants,
// so that its record pass asks none of these questions per field.
struct QuietPass {
  static constexpr bool every_field = true;
  static constexpr std::uint32_t loud = 0;
  static constexpr bool exporting = false;
};

// What follows a handler's verdict: the error line, the counts and the tally;
// returns the rule when the failure is an error, else 0.
std::uint32_t settle(Run& run, std::uint32_t rule);

// Writes field `current_field` to the export file: the text, or '#'/'$' masks.
void write_export_field(Run& run, std::uint32_t error_rule);

// Field `index` through its handler `validate`, when the run selects it;
// returns the failing rule when the failure is an error, else 0 (passed, not
// selected, or a warning).
template <class Pass>
std::uint32_t validate_field(Run& run, RuleHandler validate, std::uint32_t index, Pass pass) {
  run.handler.current_field = index;
  if (!pass.every_field && run.tables.fields[index].selected != run.settings.invert_selection) return 0;
  const std::uint32_t rule = validate(run);
  if ((rule | pass.loud) == 0) return 0;
  return settle(run, rule);
}

// Validates field `current_field`, as validate_field does.
std::uint32_t dispatch_field(Run& run);

// Every field of the current record through its handler, in table order; in
// database mode each result goes on to write_export_field. Not inlined, so
// that each pass is compiled on its own and the quiet one keeps its constants.
template <const auto& fields, class Pass, std::size_t... I>
[[gnu::noinline]] void validate_each_field(Run& run, Pass pass, std::index_sequence<I...>) {
  ((pass.exporting ? write_export_field(run, validate_field(run, fields[I].validate, I, pass))
                   : void(validate_field(run, fields[I].validate, I, pass))),
   ...);
  run.handler.current_field = static_cast<std::uint32_t>(fields.size());
}

// A kit's record pass, made from its constant field table, so that each
// handler is called by name.
template <const auto& fields>
void validate_fields(Run& run) {
  constexpr auto each_field = std::make_index_sequence<fields.size()>{};
  const FieldPass pass = field_pass(run.settings);
  if (pass.every_field && pass.loud == 0 && !pass.exporting)
    validate_each_field<fields>(run, QuietPass{}, each_field);
  else
    validate_each_field<fields>(run, pass, each_field);
}

// The bound kit's record pass over the current record.
void dispatch_record(Run& run);

// The rule's short text (at most 32 characters) from the message file, under -x.
std::string_view short_message(Run& run, std::uint32_t rule);

// The rule's long text from the rule-list file (database mode).
std::string_view long_message(Run& run, std::uint32_t rule);

}  // namespace rv
