#include "checker/results.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "checker/records.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

bool digits_at(std::string_view line, std::size_t at, std::size_t count) {
  for (std::size_t i = at; i < at + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  return true;
}

std::uint32_t number_at(std::string_view line, std::size_t at, std::size_t count) {
  std::uint32_t n = 0;
  for (std::size_t i = at; i < at + count; ++i) n = n * 10 + static_cast<std::uint32_t>(line[i] - '0');
  return n;
}

// Columns of an error line: "%08lu %-16s %03u %-8s %06u %04u %s <%s>" and a
// trail of 24 blanks. Field names are at most 8 characters in all three kits.
constexpr std::size_t id_at = 9, field_at = 26, rule_at = 39, level_at = 46, text_at = 51;
constexpr std::string_view value_end = ">                        ";

bool is_error_line(std::string_view line) {
  return line.size() >= text_at + 2 && digits_at(line, 0, 8) && line[8] == ' ' && line[field_at - 1] == ' ' &&
         digits_at(line, field_at, 3) && line[rule_at - 1] == ' ' && digits_at(line, rule_at, 6) &&
         line[level_at - 1] == ' ' && digits_at(line, level_at, 4) && line[text_at - 1] == ' ';
}

std::string_view unknown_rule_text(std::uint32_t rule) {
  return rule == 65535 ? "Data too long for field." : "This rule is not in the program's catalogue.";
}

// The rule's value text: after the short text and " <", before the trail.
std::string_view value_of(std::string_view line, std::string_view short_text) {
  std::string_view rest = line.substr(text_at);
  if (rest.ends_with(value_end)) rest.remove_suffix(value_end.size());
  else if (rest.ends_with('>')) rest.remove_suffix(1);
  if (rest.starts_with(short_text) && rest.substr(short_text.size()).starts_with(" <"))
    return rest.substr(short_text.size() + 2);
  const std::size_t open = rest.find(" <");
  return open == std::string_view::npos ? rest : rest.substr(open + 2);
}

// A report line is far shorter; what lies beyond this is no error line.
constexpr std::size_t report_line_kept = 1 << 16;

}  // namespace

ReportTally::ReportTally(const Program& program, const std::map<std::uint32_t, std::string>& short_texts)
    : program_(program), short_texts_(short_texts) {}

bool read_error_line(std::string_view t, const std::map<std::uint32_t, std::string>& short_texts, ErrorLine& out) {
  if (!is_error_line(t)) return false;
  out.record = number_at(t, 0, 8);
  out.rule = number_at(t, rule_at, 6);
  out.field = number_at(t, field_at, 3);
  out.level = number_at(t, level_at, 4);
  out.id = trim_right(t.substr(id_at, field_at - 1 - id_at));
  const auto text = short_texts.find(out.rule);
  out.value = value_of(t, text == short_texts.end() ? "" : text->second);
  return true;
}

RuleFailures describe_rule(const Program& program, const ErrorLine& line) {
  RuleFailures r;
  r.rule = line.rule;
  r.field = line.field;
  r.level = line.level;
  const auto def = std::find_if(program.kit.rules.begin(), program.kit.rules.end(),
                                [&](const rv::RULEDEF& d) { return d.rule == line.rule; });
  if (def != program.kit.rules.end()) {
    r.field = def->field;
    r.level = def->level;
    r.text = Cp1252(def->message);
  } else {
    r.text = Cp1252(unknown_rule_text(line.rule));
  }
  if (r.field >= 1 && r.field <= program.kit.fields.size()) r.name = program.kit.fields[r.field - 1].name;
  return r;
}

void ReportTally::line(std::string_view t) {
  ErrorLine e;
  if (read_error_line(t, short_texts_, e)) failure(e);
}

void ReportTally::failure(const ErrorLine& e) {
  auto found = std::find_if(rules_.begin(), rules_.end(), [&](const RuleFailures& r) { return r.rule == e.rule; });
  if (found == rules_.end()) {
    rules_.push_back(describe_rule(program_, e));
    found = rules_.end() - 1;
  }
  ++found->count;
  if (found->first.size() < failures_kept) found->first.push_back({e.record, Cp1252(e.id), Cp1252(e.value)});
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
  const auto after = std::find_if(worst_.begin(), worst_.end(),
                                  [&](const RecordFailures& r) { return r.count < record_.count; });
  if (after == worst_.end() && worst_.size() >= worst_records_kept) return;
  worst_.insert(after, std::move(record_));
  if (worst_.size() > worst_records_kept) worst_.pop_back();
  record_ = {};
}

std::vector<RecordFailures> ReportTally::take_worst_records() {
  end_record();
  return std::move(worst_);
}

bool for_each_report_line(const fs::path& report, const std::function<void(std::string_view)>& visit,
                          std::string& why) {
  return for_each_file_line(report, report_line_kept, [&](const Line& line) { visit(line.text); }, why);
}

std::vector<RuleFailures> ReportTally::take() {
  std::vector<RuleFailures> rules = std::move(rules_);
  std::stable_sort(rules.begin(), rules.end(), [](const RuleFailures& a, const RuleFailures& b) {
    return a.count != b.count ? a.count > b.count : a.rule < b.rule;
  });
  return rules;
}

std::vector<RuleFailures> read_report(std::string_view report, const Program& program,
                                      const std::map<std::uint32_t, std::string>& short_texts) {
  ReportTally tally(program, short_texts);
  for_each_line(report, [&](const Line& line) { tally.line(line.text); });
  return tally.take();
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
    if (!said.empty()) said += ' ';
    said += text;
  });
  return utf8_from_program(said);
}

void read_results(DataFile& file, const RunResult& result, ReportTally& tally,
                  std::map<std::uint32_t, std::string> short_texts) {
  const int exit_status = result.status;
  file.exit_status = exit_status;
  const fs::path dir = file.run_dir;
  const std::string code(file.program->code);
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
  file.short_texts = std::move(short_texts);
  file.checked = true;
}

}  // namespace check
