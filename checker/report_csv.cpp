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

// A report line is far shorter; what lies beyond this is no error line.
constexpr std::size_t report_line_kept = 1 << 16;

// Text that is no well-formed UTF-8 (a file name on a system that allows any
// bytes) gets U+FFFD in place of each stray byte, so the sheet opens as UTF-8.
void append_utf8(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      out += text[at++];
    } else if (const std::size_t length = utf8_length(text, at)) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++at;
    }
  }
}

// One cell. A text a spreadsheet would take for a formula is kept as text
// by a leading apostrophe; commas, quotes and line ends keep it in its cell.
void cell(std::string& row, std::string_view utf8, bool last = false) {
  std::string text;
  if (!utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos) text += '\'';
  append_utf8(text, utf8);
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

// The short rule texts the run was given (with -x, as its INF file records),
// which tell a failure's value from the text before it.
bool short_texts_of(const Return& ret, const DataFile& f, std::map<std::uint32_t, std::string>& texts,
                    std::string& why) {
  const rv::KitConstants& k = f.program->kit.constants;
  std::string inf_text;
  if (!read_small_file(f.run_dir / (std::string(k.kit_code) + ".INF"), inf_text, why)) {
    why = "cannot read the INF file of " + f.name + ": " + why;
    return false;
  }
  const auto inf = read_inf(inf_text);
  const bool explained = std::any_of(inf.begin(), inf.end(), [](const auto& key) {
    return key.first.starts_with("args/arg") && (key.second == "-x" || key.second == "-X");
  });
  if (!explained) return true;
  // The run's own link to the message file is gone; it led to this one.
  std::string bytes;
  if (!read_small_file(ret.refs / std::string(k.message_file), bytes, why, std::size_t{16} << 20)) {
    why = "cannot read the message file " + std::string(k.message_file) + ": " + why;
    return false;
  }
  texts = read_message_file(bytes);
  return true;
}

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

bool failure_rows(Sheet& sheet, const std::string& ret_name, const Return& ret, const DataFile& f,
                  std::string& why) {
  std::string& out = sheet.text;
  std::map<std::uint32_t, std::string> short_texts;
  if (!short_texts_of(ret, f, short_texts, why)) return false;
  const rv::Kit& kit = f.program->kit;
  // The identifier column is a STAFFID only for the records keyed by one. The
  // normal report the programs are run for has no contract-id column, so
  // CONTID stays empty.
  const std::uint32_t key = kit.constants.key_field;
  const bool keyed_by_staffid = key >= 1 && key <= kit.fields.size() && kit.fields[key - 1].name == "STAFFID";
  // A tally of one line at a time reads each failure as the counts do.
  ReportTally tally(*f.program, short_texts);
  auto visit = [&](const Line& line) {
    tally.line(line.text);
    const std::vector<RuleFailures> one = tally.take();
    if (one.empty() || one.front().first.empty()) return;
    const RuleFailures& r = one.front();
    const Failure& failure = r.first.front();
    const std::string field = !r.name.empty() ? std::string(r.name) : r.field ? std::to_string(r.field) : std::string();
    row(out, {ret_name, f.name, line_text(failure.record), keyed_by_staffid ? utf8_from(failure.id) : std::string(),
              field, utf8_from(failure.value), std::to_string(r.rule), is_error_level(r.level) ? "error" : "warning",
              utf8_from(r.text)});
    sheet.spill_if_full();
  };
  InputFile report(f.run_dir / std::string(kit.constants.error_file_name));
  if (report.is_open()) {
    LinePieces lines(report_line_kept);
    std::vector<char> piece(std::size_t{1} << 20);
    for (std::int64_t got; (got = report.read(piece.data(), piece.size())) > 0;)
      lines.feed(std::string_view(piece.data(), static_cast<std::size_t>(got)), visit);
    lines.finish(visit);
  }
  if (!report.is_open() || !report.failure().empty()) {
    why = "cannot read the error report of " + f.name + ": " +
          (report.failure().empty() ? std::string("not there") : report.failure());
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
      if (f.checked && !f.run_dir.empty() && !failure_rows(sheet, name, ret, f, why)) return false;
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
