// The findings as one spreadsheet: a row for every failure in every run's
// error report (not only the few the page shows), and a row for each hint,
// note and reason of the verdict. UTF-8 with a byte-order mark and CR LF line
// ends, the form a spreadsheet on Windows opens without asking how.
#include <algorithm>
#include <map>
#include <memory>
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

// The lines of a data file one at a time, as the failures of its report ask
// for them (in record order): the file is read once, in pieces, alongside.
class LineCursor {
 public:
  explicit LineCursor(const fs::path& path) : path_(path) {}

  // The line of this number, its line end left out; false once the file
  // holds no such line (or cannot be read, or the number lies behind).
  bool seek(std::uint32_t number, std::string_view& text) {
    if (!in_) in_ = std::make_unique<InputFile>(path_);
    while (number_ < number) {
      if (!next()) return false;
    }
    if (number_ != number) return false;
    text = line_;
    return true;
  }

  // Why the file could not be read to the line asked for; empty when it could.
  std::string failure() const { return in_ ? in_->failure() : std::string(); }

 private:
  bool next() {
    for (;;) {
      const std::size_t lf = held_.find('\n', at_);
      if (lf != std::string::npos) {
        line_ = std::string_view(held_).substr(at_, lf - at_);
        while (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
        at_ = lf + 1;
        ++number_;
        return true;
      }
      if (!in_->is_open() || ended_) {
        if (at_ >= held_.size()) return false;
        line_ = std::string_view(held_).substr(at_);
        at_ = held_.size();
        ++number_;
        return true;
      }
      held_.erase(0, at_);
      at_ = 0;
      const std::size_t had = held_.size();
      held_.resize(had + piece);
      const std::int64_t got = in_->read(held_.data() + had, piece);
      held_.resize(had + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
      ended_ = got <= 0;
    }
  }

  static constexpr std::size_t piece = std::size_t{1} << 16;
  fs::path path_;
  std::unique_ptr<InputFile> in_;
  std::string held_;
  std::size_t at_ = 0;
  std::string_view line_;
  std::uint32_t number_ = 0;
  bool ended_ = false;
};

bool failure_rows(Sheet& sheet, const std::string& ret_name, const DataFile& f, std::string& why) {
  std::string& out = sheet.text;
  const Program& program = *f.program;
  // The STAFFID and CONTID of each failing record, as its line in the data
  // file holds them (the programs' record number is the line's).
  const int staffid_at = field_index(program, "STAFFID"), contid_at = field_index(program, "CONTID");
  LineCursor data(f.path);
  std::vector<std::string_view> fields;
  std::string staffid, contid;
  const auto identify = [&](std::uint32_t record) {
    staffid.clear();
    contid.clear();
    std::string_view line;
    if ((staffid_at < 0 && contid_at < 0) || !data.seek(record, line)) return;
    split_fields(line, f.format, program, fields);
    const auto take = [&](int index, std::string& into) {
      if (index >= 0 && static_cast<std::size_t>(index) < fields.size())
        into = utf8_from(Cp1252(fields[static_cast<std::size_t>(index)]));
    };
    take(staffid_at, staffid);
    take(contid_at, contid);
  };
  // Each rule's field, level and text, looked up once a rule.
  std::map<std::uint32_t, RuleFailures> rules;
  auto visit = [&](std::string_view text) {
    ErrorLine e;
    if (!read_error_line(text, f.short_texts, e)) return;
    auto at = rules.find(e.rule);
    if (at == rules.end()) at = rules.emplace(e.rule, describe_rule(*f.program, e)).first;
    const RuleFailures& r = at->second;
    const std::string field = !r.name.empty() ? std::string(r.name) : r.field ? std::to_string(r.field) : std::string();
    identify(e.record);
    row(out, {ret_name, f.name, line_text(e.record), staffid, contid, field, utf8_from(Cp1252(e.value)),
              std::to_string(r.rule), is_error_level(r.level) ? "error" : "warning", utf8_from(r.text)});
    sheet.spill_if_full();
  };
  if (!for_each_report_line(f.run_dir / std::string(program.kit.constants.error_file_name), visit, why)) {
    why = "cannot read the error report of " + f.name + ": " + why;
    return false;
  }
  // Rows without the identifiers their records hold are no sheet of the findings.
  if (!data.failure().empty()) {
    why = "cannot read " + f.name + " for the identifiers of its failures: " + data.failure();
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
      for (const Hint& h : f.hints) row(out, {name, f.name, line_text(h.line), {}, {}, {}, {}, {}, "hint", h.text});
      if (f.checked && !f.run_dir.empty() && !failure_rows(sheet, name, f, why)) return false;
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
