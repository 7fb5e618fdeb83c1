/*
 * Binds a kit to a run and answers the look-ups that rule handlers make in the bound tables.
 * Binding copies the kit's field and rule definitions into the run and builds an index from rule
 * number to catalogue row. Reporting a rule first checks the ignored list, then goes through that
 * index to fetch the message and level. Look-ups therefore depend on a kit having been bound
 * first.
 */
#include "framework/validation/tables.hpp"

#include <algorithm>
#include <cstdlib>

namespace rv {

void bind_kit(Run& run, const Kit& kit) {
  run.settings = RunSettings{};
  run.state = RunState{};
  run.counters = Counters{};
  run.handler = HandlerState{};
  run.facts = KeptFacts{};
  KitTables& tables = run.tables;
  tables.kit = &kit;
  tables.read_record_facts = kit.read_record_facts;
  tables.cut_fixed_line = kit.cut_fixed_line;
  tables.fields.assign(kit.fields);
  tables.rules.assign(kit.rules.begin(), kit.rules.end());
  tables.values.fill(std::string_view{});
  tables.dates.fill(DateReading{});
  tables.numbers.fill(KitTables::Numbers{});
  begin_line(run);
  run.settings.error_file_name = std::string(kit.constants.error_file_name);
  // Filled before the loop, so a number without a catalogue row stays -1. With rule 12 in rows 3
  // and 7, the loop stores 7, then overwrites it with 3.
  tables.rule_row.fill(-1);
  // The first row of a rule wins, as a search from the top of the catalogue would.
  for (std::size_t i = tables.rules.size(); i-- > 0;) {
    const auto rule = tables.rules[i].rule;
    if (rule < tables.rule_row.size()) tables.rule_row[rule] = static_cast<std::int16_t>(i);
  }
}

void FieldRows::assign(std::span<const FieldDef> defs) {
  // A kit is a constant of the program: one too wide for the run-time rows
  // is a fault of the build, found at its first run.
  if (defs.size() > max_fields) std::abort();
  for (FLD& row : rows_) row = FLD{};
  size_ = defs.size();
  // Only the FieldDef part is copied; the run-time members keep the defaults set just above.
  for (std::size_t i = 0; i < size_; ++i) static_cast<FieldDef&>(rows_[i]) = defs[i];
}

// Numbers from 1000 up don't fit the index and are searched for from the top, so there too the
// first row wins.
RULEDEF* find_rule(Run& run, std::uint32_t rule) {
  KitTables& tables = run.tables;
  if (rule < tables.rule_row.size()) {
    const auto row = tables.rule_row[rule];
    return row < 0 ? nullptr : &tables.rules[static_cast<std::size_t>(row)];
  }
  auto it = std::find_if(tables.rules.begin(), tables.rules.end(),
                         [rule](const RULEDEF& r) { return r.rule == rule; });
  return it == tables.rules.end() ? nullptr : &*it;
}

std::uint32_t field_index(const KitTables& tables, std::string_view name) {
  for (std::uint32_t i = 0; i < tables.fields.size(); ++i) {
    if (tables.fields[i].name == name) return i;
  }
  return 0;
}

bool rule_ignored(const RunSettings& settings, std::uint32_t rule) {
  return std::find(settings.ignored_rules.begin(), settings.ignored_rules.end(), rule) !=
         settings.ignored_rules.end();
}

bool report(Run& run, std::uint32_t rule) {
  if (rule_ignored(run.settings, rule)) return false;
  const RULEDEF* row = find_rule(run, rule);
  // A rule without a catalogue row still counts as reported, with an empty message and error
  // level.
  run.handler.rule_message = row ? row->message : std::string_view{};
  run.handler.rule_level = row ? row->level : level_error;
  return true;
}

}  // namespace rv
