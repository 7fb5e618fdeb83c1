/*
 * Turns the failures and the outcome of one program run into the fields of a DataFile. ReportTally
 * takes failures one at a time and groups them twice: by rule, and by record for a ranked list of
 * the records with the highest counts. read_results runs after the last failure: it moves both
 * groupings out of the tally when the exit status is 0 or 1, and otherwise sets only the status
 * and a problem text built from the console output.
 */
#include "checker/results.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "checker/records.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

std::string_view unknown_rule_text(std::uint32_t rule) {
  return rule == 65535 ? "Data too long for field." : "This rule is not in the program's catalogue.";
}

}  // namespace

ReportTally::ReportTally(const Program& program) : program_(program) {}

RuleFailures describe_rule(const Program& program, const ErrorLine& line) {
  RuleFailures r;
  r.rule = line.rule;
  r.field = line.field;
  r.level = line.level;
  const auto def = std::find_if(program.kit.rules.begin(), program.kit.rules.end(),
                                [&](const rv::RULEDEF& d) { return d.rule == line.rule; });
  // The catalogue's field and level replace those of the error line, which stand only for a rule
  // it lacks.
  if (def != program.kit.rules.end()) {
    r.field = def->field;
    r.level = def->level;
    r.text = Cp1252(def->message);
  } else {
    r.text = Cp1252(unknown_rule_text(line.rule));
  }
  // Fields count from 1, so field 1 is fields[0]; 0 or a number past the end leaves the name
  // unset.
  if (r.field >= 1 && r.field <= program.kit.fields.size()) r.name = program.kit.fields[r.field - 1].name;
  return r;
}

void ReportTally::failure(const ErrorLine& e) {
  auto found = std::find_if(rules_.begin(), rules_.end(), [&](const RuleFailures& r) { return r.rule == e.rule; });
  if (found == rules_.end()) {
    rules_.push_back(describe_rule(program_, e));
    found = rules_.end() - 1;
  }
  ++found->count;
  // Only the first failures_kept examples are stored, while the count goes on rising.
  if (found->first.size() < failures_kept) found->first.push_back({e.record, Cp1252(e.id), Cp1252(e.value)});
  // A change of record number closes the record before it, so a record's failures must arrive
  // together. The zero count starts the very first record even if its number equals the default
  // one.
  if (e.record != record_.record || record_.count == 0) {
    end_record();
    record_ = {};
    record_.record = e.record;
    record_.key = Cp1252(e.id);
  }
  ++record_.count;
  if (record_.fields.size() < record_fields_kept)
    record_.fields.push_back({found->name, e.rule, found->level, Cp1252(e.value)});
}

void ReportTally::end_record() {
  if (record_.count == 0) return;
  // Counts run from high to low and a tie goes after its equals: into 9, 5, 5 a new 6 goes second,
  // a new 5 last.
  const auto after = std::find_if(worst_.begin(), worst_.end(),
                                  [&](const RecordFailures& r) { return r.count < record_.count; });
  if (after == worst_.end() && worst_.size() >= worst_records_kept) return;
  worst_.insert(after, std::move(record_));
  if (worst_.size() > worst_records_kept) worst_.pop_back();
  record_ = {};
}

std::vector<RecordFailures> ReportTally::take_worst_records() {
  // The last record has no successor to close it.
  end_record();
  return std::move(worst_);
}

std::vector<RuleFailures> ReportTally::take() {
  std::vector<RuleFailures> rules = std::move(rules_);
  std::stable_sort(rules.begin(), rules.end(), [](const RuleFailures& a, const RuleFailures& b) {
    return a.count != b.count ? a.count > b.count : a.rule < b.rule;
  });
  return rules;
}

bool is_banner_line(std::string_view line, const Program& program) {
  return line == "OSKE Record Validation Program" || line.starts_with("Validation Rules Version ") ||
         line.starts_with("Date written: ") ||
         (line.size() == program.code.size() + 1 && line.starts_with(program.code) && line.back() == '.');
}

std::string program_said(std::string_view console, const Program& program) {
  std::string said;
  for_each_line(console, [&](const Line& line) {
    const std::string_view text = trim_right(line.text);
    if (text.empty() || is_banner_line(text, program)) return;
    // Kept lines are joined by single spaces; output of only banner and blank lines gives an empty
    // text.
    if (!said.empty()) said += ' ';
    said += text;
  });
  return utf8_from_program(said);
}

void read_results(DataFile& file, const RunResult& result, ReportTally& tally) {
  const int exit_status = result.status;
  file.exit_status = exit_status;
  const fs::path dir = file.run_dir;
  const std::string code(file.program->code);
  // Statuses 0 and 1 count as a finished run; after any other, the counts and tally are not copied
  // and `checked` is not set.
  if (exit_status != 0 && exit_status != 1) {
    std::string console, why;
    const std::string said = read_small_file(dir / "stderr.txt", console, why)
                                 ? program_said(console, *file.program)
                                 : "(its console output cannot be read: " + why + ")";
    // The system's words for what stopped it, where a file or memory did.
    const std::string cause =
        result.system_error != 0 ? " (" + error_text(result.system_error) + ")" : std::string();
    file.problem = code + (exit_status < 0 ? " was ended before it finished"
                                           : " stopped with exit status " + std::to_string(exit_status)) +
                   (said.empty() ? std::string() : ": " + said) + cause;
    return;
  }
  file.has_counts = result.has_counts;
  file.records = result.records;
  file.errors = result.errors;
  file.warnings = result.warnings;
  file.structure_error = Cp1252(result.structure_error);
  file.rules = tally.take();
  file.worst_records = tally.take_worst_records();
  file.checked = true;
}

}  // namespace check
