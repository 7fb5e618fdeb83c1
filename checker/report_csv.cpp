// The findings as one spreadsheet: a row for every failure in every run's
// error report (not only the few the page shows), and a row for each hint,
// note and reason of the verdict. UTF-8 with a byte-order mark and CR LF line
// ends, the form a spreadsheet on Windows opens without asking how.
#include <algorithm>
#include <map>
#include <vector>

#include "checker/records.hpp"
#include "checker/reports.hpp"
#include "checker/results.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

// One cell. A text a spreadsheet would take for a formula is kept as text
// by a leading apostrophe; commas, quotes and line ends keep it in its cell.
void cell(std::string& row, std::string_view utf8, bool last = false) {
  std::string text;
  if (!utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos) text += '\'';
  append_valid_utf8(text, utf8);
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    row += text;
  } else {
    row += '"';
    for (char c : text) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  row += last ? "\r\n" : ",";
}

constexpr std::string_view header = "return,file,line,STAFFID,CONTID,field,value,rule,level,text\r\n";

struct Row {
  std::string_view ret, file, line, staffid, field, value, rule, level, text;
};

void row(std::string& out, const Row& r) {
  for (std::string_view c : {r.ret, r.file, r.line, r.staffid, std::string_view(), r.field, r.value, r.rule, r.level})
    cell(out, c);
  cell(out, r.text, true);
}

std::string line_text(std::uint64_t line) { return line ? std::to_string(line) : std::string(); }

// A row for each failure in the file's error report, in the report's order.
// The report is read again in pieces: it may hold millions of failures.
// Rows are handed to the file a piece at a time: a run with an error in
// every record makes a sheet many times the size of the data.
constexpr std::size_t piece_size = std::size_t{1} << 20;

struct Sheet {
  NewFile& file;
  std::string text;
  bool failed = false;
  std::string why;
  void spill_if_full() {
    if (text.size() < piece_size || failed) return;
    failed = !file.write(text, why);
    text.clear();
  }
};

bool failure_rows(Sheet& sheet, const std::string& ret_name, const DataFile& f, std::string& why) {
  std::string& out = sheet.text;
  const rv::Kit& kit = f.program->kit;
  // The identifier column is a STAFFID only for the records keyed by one. The
  // normal report the programs are run for has no contract-id column, so
  // CONTID stays empty.
  const std::uint32_t key = kit.constants.key_field;
  const bool keyed_by_staffid = key >= 1 && key <= kit.fields.size() && kit.fields[key - 1].name == "STAFFID";
  // Each rule's field, level and text, looked up once a rule.
  std::map<std::uint32_t, RuleFailures> rules;
  auto visit = [&](std::string_view text) {
    ErrorLine e;
    if (!read_error_line(text, f.short_texts, e)) return;
    auto at = rules.find(e.rule);
    if (at == rules.end()) at = rules.emplace(e.rule, describe_rule(*f.program, e)).first;
    const RuleFailures& r = at->second;
    const std::string field = !r.name.empty() ? std::string(r.name) : r.field ? std::to_string(r.field) : std::string();
    row(out, {ret_name, f.name, line_text(e.record), keyed_by_staffid ? utf8_from(Cp1252(e.id)) : std::string(),
              field, utf8_from(Cp1252(e.value)), std::to_string(r.rule), is_error_level(r.level) ? "error" : "warning",
              utf8_from(r.text)});
    sheet.spill_if_full();
  };
  if (!for_each_report_line(f.run_dir / std::string(kit.constants.error_file_name), visit, why)) {
    why = "cannot read the error report of " + f.name + ": " + why;
    return false;
  }
  return true;
}

}  // namespace

bool write_csv(const std::vector<Return>& returns, NewFile& file, std::string& why) {
  Sheet sheet{file, {}, false, {}};
  std::string& out = sheet.text;
  out = utf8_bom;
  out += header;
  for (const Return& ret : returns) {
    const std::string name = name_text(ret.directory);
    for (const DataFile& f : ret.files) {
      for (const Hint& h : f.hints) row(out, {name, f.name, line_text(h.line), {}, {}, {}, {}, "hint", h.text});
      if (f.checked && !f.run_dir.empty() && !failure_rows(sheet, name, f, why)) return false;
      if (sheet.failed) {
        why = sheet.why;
        return false;
      }
    }
    for (const Note& n : ret.notes)
      row(out, {name, n.file, n.lines.size() == 1 ? line_text(n.lines.front()) : std::string(), {}, {}, {}, {},
                "note", n.text});
    for (const Reason& r : ret.reasons) row(out, {name, r.file, {}, {}, {}, {}, {}, verdict_text(r.verdict), r.text});
  }
  return file.write(out, why);
}

}  // namespace check
