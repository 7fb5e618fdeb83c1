// The findings as one spreadsheet: a row for every failure each run found
// (not only the few the page shows), and a row for each hint,
// note and reason of the verdict. UTF-8 with a byte-order mark and CR LF line
// ends, the form a spreadsheet on Windows opens without asking how.
#include <algorithm>
#include <map>
#include <vector>

#include "checker/programs.hpp"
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
  std::string_view ret, file, line, staffid, contid, field, value, rule, level, text;
};

void row(std::string& out, const Row& r) {
  for (std::string_view c : {r.ret, r.file, r.line, r.staffid, r.contid, r.field, r.value, r.rule, r.level})
    cell(out, c);
  cell(out, r.text, true);
}

std::string line_text(std::uint64_t line) { return line ? std::to_string(line) : std::string(); }

// Rows are handed to their file a piece at a time: a run with an error in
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

// The rows of a run's failures, as its run made them, into the sheet.
bool failure_rows(Sheet& sheet, const DataFile& f, std::string& why) {
  if (f.failure_rows.empty()) {
    why = "cannot keep the failures of " + f.name + " for the spreadsheet: " +
          (f.failure_rows_problem.empty() ? std::string("its run kept none") : f.failure_rows_problem);
    return false;
  }
  {
    InputFile in(f.failure_rows);
    std::vector<char> piece(piece_size);
    std::int64_t got = 0;
    while (in.is_open() && (got = in.read(piece.data(), piece.size())) > 0) {
      sheet.text.append(piece.data(), static_cast<std::size_t>(got));
      sheet.spill_if_full();
    }
    if (!in.is_open() || got < 0) {
      why = "cannot read the failures of " + f.name + " kept for the spreadsheet: " + in.failure();
      return false;
    }
  }
  // They were kept for the sheet alone.
  std::error_code ec;
  fs::remove(f.failure_rows, ec);
  return true;
}

}  // namespace

FailureRows::FailureRows(const Program& program, std::string ret_name, std::string file_name)
    : program_(program), ret_(std::move(ret_name)), file_(std::move(file_name)),
      staffid_(field_index(program, "STAFFID")), contid_(field_index(program, "CONTID")) {}

FailureRows::~FailureRows() = default;

bool FailureRows::open(const fs::path& path, std::string& why) {
  if (!out_.open(path, why)) return false;
  open_ = true;
  return true;
}

void FailureRows::add(const rv::Finding& f) {
  if (!open_ || failed_) return;
  // A rule's columns are the same on every row: made once a rule.
  auto at = rules_.find(f.rule);
  if (at == rules_.end()) {
    ErrorLine e;
    e.rule = f.rule;
    e.field = f.field_number;
    e.level = f.level;
    const RuleFailures r = describe_rule(program_, e);
    RuleColumns c;
    c.field = !r.name.empty() ? std::string(r.name) : r.field ? std::to_string(r.field) : std::string();
    c.rule = std::to_string(r.rule);
    c.level = is_error_level(r.level) ? "error" : "warning";
    c.text = utf8_from(r.text);
    at = rules_.emplace(f.rule, std::move(c)).first;
  }
  const RuleColumns& c = at->second;
  // The STAFFID and CONTID of the failing record, as its line holds them.
  const auto identifier = [&](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < f.record.size()
               ? utf8_from(Cp1252(f.record[static_cast<std::size_t>(index)]))
               : std::string();
  };
  row(rows_, {ret_, file_, line_text(f.line), identifier(staffid_), identifier(contid_), c.field,
              utf8_from(Cp1252(f.shown)), c.rule, c.level, c.text});
  if (rows_.size() >= piece_size) {
    failed_ = !out_.write(rows_, why_);
    rows_.clear();
  }
}

bool FailureRows::close(std::string& why) {
  if (!open_) return false;
  open_ = false;
  if (!failed_) failed_ = !out_.write(rows_, why_) || !out_.commit(why_);
  rows_.clear();
  why = why_;
  return !failed_;
}

bool write_csv(const std::vector<Return>& returns, NewFile& file, std::string& why) {
  Sheet sheet{file, {}, false, {}};
  std::string& out = sheet.text;
  out = utf8_bom;
  out += header;
  for (const Return& ret : returns) {
    const std::string name = name_text(ret.directory);
    for (const DataFile& f : ret.files) {
      for (const Hint& h : f.hints) row(out, {name, f.name, line_text(h.line), {}, {}, {}, {}, {}, "hint", h.text});
      if (f.checked && !failure_rows(sheet, f, why)) return false;
      if (sheet.failed) {
        why = sheet.why;
        return false;
      }
    }
    for (const Note& n : ret.notes)
      row(out, {name, n.file, n.lines.size() == 1 ? line_text(n.lines.front()) : std::string(), {}, {}, {}, {}, {},
                "note", n.text});
    for (const Reason& r : ret.reasons)
      row(out, {name, r.file, {}, {}, {}, {}, {}, {}, verdict_text(r.verdict), r.text});
  }
  return file.write(out, why);
}

}  // namespace check
