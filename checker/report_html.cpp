// One self-contained page: no script, no external style sheet, font or image,
// so that it opens from a file anywhere, prints, and can be mailed on. Every
// text is escaped; record values and the programs' texts (Cp1252) become UTF-8.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "checker/reports.hpp"
#include "checker/results.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"
#include "checker/verdict.hpp"

namespace check {

namespace {

constexpr const char* style_sheet = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,Arial,sans-serif;margin:1.5rem auto;max-width:72rem;
padding:0 1rem;color:#1c1c1c;line-height:1.4}
h1{font-size:1.6rem;margin:0 0 .3rem}h2{font-size:1.3rem;margin-top:2rem;border-bottom:2px solid #444}
h3{font-size:1.1rem;margin-top:1.6rem}h4{font-size:1rem;margin:1rem 0 .3rem}
table{border-collapse:collapse;margin:.4rem 0 .8rem}th,td{border:1px solid #bbb;padding:.2rem .45rem;
text-align:left;vertical-align:top}th{background:#eee}td.level{white-space:nowrap}
td.num{text-align:right;font-variant-numeric:tabular-nums}
code,.value{font-family:ui-monospace,Consolas,"Liberation Mono",monospace;font-size:.92em}
.status-errors,.status-structure-stop,.status-not-checked{color:#a50e0e;font-weight:600}
.status-warnings{color:#8a5a00;font-weight:600}.status-passed{color:#1e6b2e;font-weight:600}
.hint,.note,.problem{margin:.25rem 0}.note code,.hint code{background:#f1f1f1;padding:0 .25rem}
.label{color:#555}figure{margin:.5rem 0}figcaption{font-weight:600}svg{max-width:100%;height:auto}
svg text{font-size:11px;fill:#1c1c1c}svg rect.error{fill:#b3261e}svg rect.warning{fill:#d08a00}
table.rule caption{text-align:left;font-weight:600;padding:.2rem 0}
section.verdict{border:2px solid #444;padding:.4rem .8rem;margin:1rem 0}.verdict-words{font-size:1.2rem;font-weight:600;
margin:.2rem 0}.verdict-ready .verdict-words{color:#1e6b2e}.verdict-ready-with-warnings .verdict-words{color:#8a5a00}
.verdict-not-ready .verdict-words,.verdict-not-checked .verdict-words{color:#a50e0e}p.summary{font-size:1.1rem;font-weight:600}
@media print{body{margin:0;max-width:none;font-size:10pt}a{color:inherit;text-decoration:none}
h2,h3,h4{break-after:avoid}tr,figure{break-inside:avoid}section.return{break-before:page}
section.return:first-of-type{break-before:auto}svg rect{print-color-adjust:exact;-webkit-print-color-adjust:exact}}
)";


std::string num(std::uint64_t n) { return number_text(n); }

std::string status_class(Status s) {
  std::string c = "status-";
  for (char ch : status_text(s)) c += ch == ' ' ? '-' : ch;
  return c;
}

std::string count_cell(const DataFile& f, const char* name, std::uint32_t value) {
  return std::string("<td class=\"num ") + name + "\">" + (f.has_counts ? num(value) : "&ndash;") + "</td>";
}

struct Bar {
  std::string label;
  std::uint32_t count;
  bool error;
};

// A horizontal bar chart: one bar per entry, labels left, counts right.
std::string bar_chart(const std::string& title, const std::vector<Bar>& bars) {
  constexpr int width = 640, label_width = 150, count_width = 60, row = 18, bar_height = 12;
  std::uint32_t most = 1;
  for (const Bar& b : bars) most = std::max(most, b.count);
  const int height = row * static_cast<int>(bars.size()) + 4;
  std::string svg = "<svg role=\"img\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\"><title>" + html_text(title) + "</title>";
  int y = 2;
  for (const Bar& b : bars) {
    const int length =
        std::max(1, static_cast<int>((width - label_width - count_width) * static_cast<double>(b.count) / most));
    char row_text[512];
    std::snprintf(row_text, sizeof row_text,
                  "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>"
                  "<rect class=\"%s\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>"
                  "<text x=\"%d\" y=\"%d\">%u</text>",
                  label_width - 6, y + bar_height - 2, html_text(b.label).c_str(), b.error ? "error" : "warning",
                  label_width, y, length, bar_height, label_width + length + 4, y + bar_height - 2, b.count);
    svg += row_text;
    y += row;
  }
  return svg + "</svg>";
}

void write_charts(std::string& page, const DataFile& f) {
  std::vector<Bar> by_rule;
  std::map<std::uint32_t, Bar> by_field;
  for (const RuleFailures& r : f.rules) {
    by_rule.push_back({std::to_string(r.rule) + " " + std::string(r.name), r.count, is_error_level(r.level)});
    Bar& field = by_field.try_emplace(r.field, Bar{std::string(r.name), 0, false}).first->second;
    field.count += r.count;
    field.error = field.error || is_error_level(r.level);
  }
  std::vector<Bar> fields;
  for (auto& [number, bar] : by_field) fields.push_back(bar);
  std::stable_sort(fields.begin(), fields.end(), [](const Bar& a, const Bar& b) { return a.count > b.count; });
  page += "<figure><figcaption>Failures per rule</figcaption>" + bar_chart("Failures per rule of " + f.name, by_rule) +
          "</figure>";
  page += "<figure><figcaption>Failures per field</figcaption>" +
          bar_chart("Failures per field of " + f.name, fields) + "</figure>";
}

void write_rule_rows(std::string& page, const DataFile& f, const std::string& id) {
  page += "<h4>Failing rules</h4><table class=\"rules\"><thead><tr><th>Rule</th><th>Field</th><th>Level</th>"
          "<th>Count</th><th>Text</th></tr></thead><tbody>";
  for (const RuleFailures& r : f.rules)
    page += "<tr data-rule=\"" + num(r.rule) + "\"><td><a href=\"#" + id + "-rule-" + num(r.rule) + "\">" +
            num(r.rule) + "</a></td><td>" + html_text(r.name) + "</td><td class=\"level\">" +
            (is_error_level(r.level) ? "error" : "warning") + " (" + num(r.level) + ")</td><td class=\"num count\">" +
            num(r.count) + "</td><td>" + html_text(r.text) + "</td></tr>";
  page += "</tbody></table>";
}

void write_rule_tables(std::string& page, const DataFile& f, const std::string& id) {
  for (const RuleFailures& r : f.rules) {
    page += "<table class=\"rule\" id=\"" + id + "-rule-" + num(r.rule) + "\"><caption>Rule " + num(r.rule) + ", " +
            html_text(r.name) + " (field " + num(r.field) + "), " + (is_error_level(r.level) ? "error" : "warning") +
            ", " + num(r.count) + (r.count == 1 ? " failure" : " failures") + "</caption>";
    page += "<thead><tr><td colspan=\"3\">" + html_text(r.text) + "</td></tr><tr><th>Record</th><th>Identifier</th>"
            "<th>Value</th></tr></thead><tbody>";
    for (const Failure& fl : r.first)
      page += "<tr><td class=\"num\">" + num(fl.record) + "</td><td class=\"value\">" + html_text(fl.id) +
              "</td><td class=\"value\">" + html_text(fl.value) + "</td></tr>";
    if (r.count > r.first.size())
      page += "<tr><td colspan=\"3\" class=\"label\">The first " + num(r.first.size()) + " of " + num(r.count) +
              " records; the run's error report holds them all.</td></tr>";
    page += "</tbody></table>";
  }
}

void write_file(std::string& page, const DataFile& f, const std::string& id) {
  page += "<section class=\"file\" id=\"" + id + "\"><h3>" + html_text(f.name) + " <span class=\"label\">(" +
          std::string(f.program->code) + ", " + std::string(f.program->label) + " records, " +
          std::string(format_name(f.format)) + ")</span></h3>";
  const Status s = status_of(f);
  page += "<p class=\"totals\" data-file=\"" + html_text(f.name) + "\">";
  if (f.has_counts)
    page += "<span class=\"records\">" + num(f.records) + "</span> records, <span class=\"errors\">" +
            num(f.errors) + "</span> errors, <span class=\"warnings\">" + num(f.warnings) + "</span> warnings; ";
  page += "<span class=\"" + status_class(s) + "\">" + std::string(status_text(s)) + "</span></p>";
  if (!f.problem.empty()) page += "<p class=\"problem\">Not checked: " + html_text(f.problem) + "</p>";
  if (!f.structure_error.empty())
    page += "<p class=\"problem\">The run stopped at a fault in the file's structure: <span class=\"value\">" +
            html_text(f.structure_error) + "</span></p>";
  if (!f.run_dir.empty())
    page += "<p class=\"label\">Run files: <code>" + html_text(name_text(f.run_dir)) + "</code></p>";
  if (!f.hints.empty()) {
    page += "<h4>Hints</h4>";
    for (const Hint& h : f.hints)
      page += "<p class=\"hint\" data-hint=\"" + html_text(h.code) + "\"><code>" + html_text(h.code) + "</code> " +
              html_text(h.text) + "</p>";
  }
  if (!f.rules.empty()) {
    write_rule_rows(page, f, id);
    // A chart of bars all of one length says nothing a table does not.
    const bool varied = std::any_of(f.rules.begin(), f.rules.end(),
                                    [&](const RuleFailures& r) { return r.count != f.rules.front().count; });
    if (varied) write_charts(page, f);
    write_rule_tables(page, f, id);
  }
  page += "</section>";
}

struct Totals {
  std::uint64_t records = 0, errors = 0, warnings = 0;
  Status worst = Status::passed;
};

Totals totals_of(const Return& ret) {
  Totals t;
  if (!ret.problems.empty()) t.worst = Status::not_checked;
  for (const DataFile& f : ret.files) {
    t.records += f.records;
    t.errors += f.errors;
    t.warnings += f.warnings;
    t.worst = std::max(t.worst, status_of(f));
  }
  return t;
}

std::string verdict_words(Verdict v) {
  switch (v) {
    case Verdict::ready: return "Ready to submit";
    case Verdict::ready_with_warnings: return "Ready to submit, with warnings to look at";
    case Verdict::not_ready: return "Not ready: mend what is listed, in this order";
    case Verdict::not_checked: return "Not checked in full";
  }
  return "";
}

void write_verdict(std::string& page, const Return& ret) {
  page += "<section class=\"verdict verdict-" + std::string(verdict_text(ret.verdict)) + "\" data-verdict=\"" +
          std::string(verdict_text(ret.verdict)) + "\"><p class=\"verdict-words\">" + verdict_words(ret.verdict) +
          "</p>";
  if (!ret.reasons.empty()) {
    page += "<ol class=\"reasons\">";
    for (const Reason& r : ret.reasons)
      page += "<li data-reason=\"" + html_text(r.code) + "\"><code>" + html_text(r.code) + "</code> " +
              html_text(r.text) + "</li>";
    page += "</ol>";
  }
  page += "</section>";
}

void write_return(std::string& page, const Return& ret, const std::string& id) {
  page += "<section class=\"return\" id=\"" + id + "\"><h2>Return " + html_text(name_text(ret.directory)) + "</h2>";
  write_verdict(page, ret);
  page += "<p class=\"label details\">Reference files from <code>" + html_text(name_text(ret.refs)) +
          "</code>; country switch " + (ret.country_switch.empty() ? std::string("none") : ret.country_switch) + "</p>";
  for (const std::string& p : ret.problems) page += "<p class=\"problem\">Not checked: " + html_text(p) + "</p>";
  if (!ret.files.empty()) {
    page += "<table class=\"files\"><thead><tr><th>File</th><th>Program</th><th>Format</th><th>Records</th>"
            "<th>Errors</th><th>Warnings</th><th>Status</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < ret.files.size(); ++i) {
      const DataFile& f = ret.files[i];
      const Status s = status_of(f);
      page += "<tr data-file=\"" + html_text(f.name) + "\"><td><a href=\"#" + id + "-file-" + num(i + 1) + "\">" +
              html_text(f.name) + "</a></td><td>" + std::string(f.program->code) + "</td><td>" +
              std::string(format_name(f.format)) + "</td>" + count_cell(f, "records", f.records) +
              count_cell(f, "errors", f.errors) + count_cell(f, "warnings", f.warnings) + "<td class=\"" +
              status_class(s) + "\">" + std::string(status_text(s)) + "</td></tr>";
    }
    page += "</tbody></table>";
  }
  if (!ret.other_files.empty()) {
    page += "<p class=\"label\">Not data files of the return:";
    for (const std::string& name : ret.other_files) page += " <code>" + html_text(name) + "</code>";
    page += "</p>";
  }
  if (!ret.left_out.empty()) {
    page += "<p class=\"label\">Left out:";
    for (const LeftOut& l : ret.left_out)
      page += " <code data-left-out=\"" + html_text(l.reason) + "\">" + html_text(l.name) + "</code> (" +
              html_text(l.reason) + ")";
    page += "</p>";
  }
  if (!ret.notes.empty()) {
    page += "<h3>Notes of the checker across the files</h3><p class=\"label\">These compare the files of the "
            "return with each other; they are not coding rules.</p>";
    for (const Note& n : ret.notes)
      page += "<p class=\"note\" data-note=\"" + html_text(n.code) + "\"><code>" + html_text(n.code) + "</code> " +
              html_text(n.text) + "</p>";
  }
  for (std::size_t i = 0; i < ret.files.size(); ++i) write_file(page, ret.files[i], id + "-file-" + num(i + 1));
  page += "</section>";
}

}  // namespace

std::string html_report(const std::vector<Return>& returns) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                     "<meta name=\"generator\" content=\"oske-check\">"
                     "<title>Return check</title><style>";
  page += style_sheet;
  page += "</style></head><body><h1>Return check</h1>";
  // When the check was made: a page printed and filed says it.
  page += "<p class=\"label when\">Checked " + local_time_text("%Y-%m-%d %H:%M") + "</p>";
  std::size_t files = 0;
  for (const Return& ret : returns) files += ret.files.size();
  page += "<p class=\"summary\">" + html_text(summary_line(returns)) + "</p>";
  page += "<p class=\"label\">" + num(returns.size()) + (returns.size() == 1 ? " return, " : " returns, ") +
          num(files) + (files == 1 ? " data file" : " data files") +
          ". Errors and warnings are the programs' own; hints and notes are the checker's.</p>";
  if (returns.size() > 1) {
    page += "<table class=\"returns\"><thead><tr><th>Return</th><th>Files</th><th>Records</th><th>Errors</th>"
            "<th>Warnings</th><th>Status</th><th>Verdict</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < returns.size(); ++i) {
      const Totals t = totals_of(returns[i]);
      page += "<tr data-return=\"" + num(i + 1) + "\"><td><a href=\"#return-" + num(i + 1) + "\">" +
              html_text(returns[i].label) + "</a></td><td class=\"num\">" + num(returns[i].files.size()) +
              "</td><td class=\"num records\">" + num(t.records) + "</td><td class=\"num errors\">" + num(t.errors) +
              "</td><td class=\"num warnings\">" + num(t.warnings) + "</td><td class=\"" + status_class(t.worst) +
              "\">" + std::string(status_text(t.worst)) + "</td><td class=\"verdict-cell\" data-verdict=\"" +
              std::string(verdict_text(returns[i].verdict)) + "\">" + std::string(verdict_text(returns[i].verdict)) +
              "</td></tr>";
    }
    page += "</tbody></table>";
  }
  for (std::size_t i = 0; i < returns.size(); ++i) write_return(page, returns[i], "return-" + num(i + 1));
  page += "</body></html>\n";
  return page;
}

}  // namespace check
