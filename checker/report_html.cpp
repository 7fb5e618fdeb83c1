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

// Class names here must match those the functions below put together: status- plus the status text
// with dashes, and verdict- plus the verdict text. A status or verdict whose wording changes loses
// its colour without any error. The print rules start each return after the first on a new sheet
// and keep table rows and figures whole, and print-color-adjust makes browsers print the bars
// filled.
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
svg text{font-size:11px;fill:#1c1c1c}span.error{color:#a50e0e}span.warning{color:#8a5a00}
section.repairs,section.with-repairs{border-left:4px solid #bbb;padding-left:.8rem}li.left,li.problem{color:#8a5a00}
.repaired-verdict .verdict-words{font-weight:600}svg rect.error{fill:#b3261e}svg rect.warning{fill:#d08a00}
table.rule caption{text-align:left;font-weight:600;padding:.2rem 0}
section.verdict{border:2px solid #444;padding:.4rem .8rem;margin:1rem 0}.verdict-words{font-size:1.2rem;font-weight:600;
margin:.2rem 0}.verdict-ready .verdict-words{color:#1e6b2e}.verdict-ready-with-warnings .verdict-words{color:#8a5a00}
.verdict-not-ready .verdict-words,.verdict-not-checked .verdict-words{color:#a50e0e}p.summary{font-size:1.1rem;font-weight:600}
@media print{body{margin:0;max-width:none;font-size:10pt}a{color:inherit;text-decoration:none}
h2,h3,h4{break-after:avoid}tr,figure{break-inside:avoid}section.return{break-before:page}
section.return:first-of-type{break-before:auto}svg rect{print-color-adjust:exact;-webkit-print-color-adjust:exact}}
)";


// The numbers inside ids and in the links to them both come through here, so that an anchor and
// its link are spelled alike. Changing one side to another way of writing numbers would break the
// jumps.
std::string num(std::uint64_t n) { return number_text(n); }

// Turns the words of a status into one class name, because a space in a class attribute would
// split it in two: "not checked" becomes "status-not-checked". The style sheet selects by the
// result.
std::string status_class(Status s) {
  std::string c = "status-";
  for (char ch : status_text(s)) c += ch == ' ' ? '-' : ch;
  return c;
}

// A file without counts shows a dash, so that it is not read as a file with zero errors. `name`
// goes into the class attribute as it stands and must be a plain class name, such as the fixed
// words write_files_table passes.
std::string count_cell(const DataFile& f, const char* name, std::uint32_t value) {
  return std::string("<td class=\"num ") + name + "\">" + (f.has_counts ? num(value) : "&ndash;") + "</td>";
}

// One bar of a chart. The label is kept as plain text and escaped only when bar_chart writes it;
// `error` chooses between the two fill classes of the style sheet.
struct Bar {
  std::string label;
  std::uint32_t count;
  bool error;
};

// A horizontal bar chart: one bar per entry, labels left, counts right.
std::string bar_chart(const std::string& title, const std::vector<Bar>& bars) {
  // Pixel sizes. What is left for the bars is 640 - 150 - 60 = 430, so the longest bar ends at x =
  // 580 and its count, 4 further on, still has 56 pixels.
  constexpr int width = 640, label_width = 150, count_width = 60, row = 18, bar_height = 12;
  // Starts at 1 and not 0, so that the division below is defined even if every count is 0.
  std::uint32_t most = 1;
  for (const Bar& b : bars) most = std::max(most, b.count);
  // Each bar takes one row, and the 4 extra pixels are a margin of 2 above and 2 below: three bars
  // give 3 * 18 + 4 = 58.
  const int height = row * static_cast<int>(bars.size()) + 4;
  // The title element gives the drawing a name for screen readers and as a tooltip; the visible
  // caption is written by write_charts.
  std::string svg = "<svg role=\"img\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\"><title>" + html_text(title) + "</title>";
  int y = 2;
  for (const Bar& b : bars) {
    // Lengths are relative to the largest count: with a largest of 200, a count of 50 gives 430 *
    // 50 / 200 = 107.5, cut to 107. A count of 1 against 1000 would be cut to 0, so one pixel is
    // the least and a failing rule still shows. The division is done in double; whole numbers
    // would lose the fraction and could overflow.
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

// Draws two charts from the same list of rules: one bar for each rule in the order of `f.rules`,
// and one for each field with the failures of its rules added up. write_file calls it only when
// the counts differ.
void write_charts(std::string& page, const DataFile& f) {
  std::vector<Bar> by_rule;
  // Keyed by field number and not by name, so that the fields come out in number order before they
  // are sorted by count.
  std::map<std::uint32_t, Bar> by_field;
  for (const RuleFailures& r : f.rules) {
    by_rule.push_back({std::to_string(r.rule) + " " + std::string(r.name), r.count, is_error_level(r.level)});
    // The first rule of a field creates its bar with a count of 0, and later rules find that same
    // bar. Two rules on one field with 3 and 5 failures give one bar of 8.
    Bar& field = by_field.try_emplace(r.field, Bar{std::string(r.name), 0, false}).first->second;
    field.count += r.count;
    // One rule of error level is enough to give the whole field the error colour, whatever the
    // order of the rules.
    field.error = field.error || is_error_level(r.level);
  }
  std::vector<Bar> fields;
  for (auto& [number, bar] : by_field) fields.push_back(bar);
  // Largest first. The sort is stable, so fields with equal counts stay in order of field number
  // and the same input gives the same chart.
  std::stable_sort(fields.begin(), fields.end(), [](const Bar& a, const Bar& b) { return a.count > b.count; });
  page += "<figure><figcaption>Failures per rule</figcaption>" + bar_chart("Failures per rule of " + f.name, by_rule) +
          "</figure>";
  page += "<figure><figcaption>Failures per field</figcaption>" +
          bar_chart("Failures per field of " + f.name, fields) + "</figure>";
}

// The overview table of a file's rules. Each rule number links to the table write_rule_tables
// makes for it, so both must be given the same `id` and build the anchor alike, as
// `id`-rule-number.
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

// One table for each failing rule, with the failures kept in `r.first` as examples. The id on the
// table is the target of the links in write_rule_rows; it begins with the file's id because the
// same rule can fail in several files of the page.
void write_rule_tables(std::string& page, const DataFile& f, const std::string& id, const PageFacts& facts) {
  for (const RuleFailures& r : f.rules) {
    page += "<table class=\"rule\" id=\"" + id + "-rule-" + num(r.rule) + "\"><caption>Rule " + num(r.rule) + ", " +
            html_text(r.name) + " (field " + num(r.field) + "), " + (is_error_level(r.level) ? "error" : "warning") +
            ", " + num(r.count) + (r.count == 1 ? " failure" : " failures") + "</caption>";
    page += "<thead><tr><td colspan=\"3\">" + html_text(r.text) + "</td></tr><tr><th>Record</th><th>Identifier</th>"
            "<th>Value</th></tr></thead><tbody>";
    for (const Failure& fl : r.first)
      page += "<tr><td class=\"num\">" + num(fl.record) + "</td><td class=\"value\">" + html_text(fl.id) +
              "</td><td class=\"value\">" + html_text(fl.value) + "</td></tr>";
    // `r.first` may hold fewer failures than were counted, and then the table says so: 20 kept of
    // 250 reads "First 20 of 250". The reader is sent to the spreadsheet if one was asked for,
    // else told how to get one.
    if (r.count > r.first.size())
      page += "<tr><td colspan=\"3\" class=\"label cut\">First " + num(r.first.size()) + " of " + num(r.count) +
              ". " +
              (facts.csv.empty() ? std::string("Every one is in the run's error report; check again with --csv FILE "
                                               "for a spreadsheet of them all.")
                                 : "Every one is in the spreadsheet <code>" + html_text(facts.csv) + "</code>.") +
              "</td></tr>";
    page += "</tbody></table>";
  }
}

// A link to a file of the run: relative to the page's folder, so that the
// two can be moved together; the name's bytes percent-encoded.
std::string href(const fs::path& target, const PageFacts& facts) {
  // Stays the full target when there is no page folder or no relative way exists.
  // lexically_relative works on the text of the paths alone and gives an empty path when, for
  // example, the two lie on different Windows drives.
  fs::path shown = target;
  if (!facts.page_folder.empty()) {
    const fs::path relative = target.lexically_relative(facts.page_folder);
    if (!relative.empty()) shown = relative;
  }
  // Generic form has forward slashes on every platform, as a link needs, and UTF-8 makes the
  // escapes below independent of the system's code page.
  const std::u8string u8 = shown.generic_u8string();
  std::string text(u8.begin(), u8.end());
#ifdef _WIN32
  // The prefix for long Windows paths means nothing in a link: "//?/C:/runs" becomes "C:/runs".
  if (text.starts_with("//?/")) text = text.substr(4);
#endif
  std::string link = shown.is_absolute() ? "file://" : "";
  if (shown.is_absolute() && !text.starts_with('/')) link += '/';
  // The bytes must be taken as unsigned: a negative char would be widened and print as more than
  // two hex digits. A space becomes %20, and a letter of two UTF-8 bytes becomes two escapes, such
  // as %C3%A9.
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~/:").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      link += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the closing zero.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      link += escaped;
    }
  }
  return html_text(link);
}

// Writes nothing for a file with no run folder. When the folders were not kept it says so in place
// of links, which would lead nowhere once the run's files are gone.
void write_run_files(std::string& page, const DataFile& f, const PageFacts& facts) {
  if (f.run_dir.empty()) return;
  if (!facts.runs_kept) {
    page += "<p class=\"label run-files\">The run's own files were not kept (--out DIR keeps them).</p>";
    return;
  }
  const rv::KitConstants& k = f.program->kit.constants;
  page += "<p class=\"label run-files\">Run files: <a href=\"" + href(f.run_dir, facts) + "\">the run's folder</a>";
  // The first two names depend on the program that checked the file and are built from its kit
  // constants; the other two are the same for each program. The names must be those the run gives
  // its files, as they are joined to the run folder unchecked.
  const std::pair<std::string, const char*> files[] = {{std::string(k.error_file_name), "error report"},
                                                       {std::string(k.kit_code) + ".INF", "INF file"},
                                                       {"stdout.txt", "console output"},
                                                       {"stderr.txt", "messages"}};
  for (const auto& [name, what] : files)
    page += ", <a href=\"" + href(f.run_dir / name, facts) + "\">" + what + "</a>";
  page += "</p>";
}

// The records with the most failures, each with its failing fields: a
// record that fails many rules is often one to look at whole.
void write_worst_records(std::string& page, const DataFile& f) {
  // Only the first entry is looked at, so the list must come with the highest count first. If even
  // that record failed just once, the table would add nothing to the rule tables.
  if (f.worst_records.empty() || f.worst_records.front().count < 2) return;
  // The columns are chosen for the table as a whole: one record with a STAFFID is enough for the
  // column, and records without one then get an empty cell. When no record has either identifier,
  // a single column shows `key` instead.
  const bool staffid = std::any_of(f.worst_records.begin(), f.worst_records.end(),
                                   [](const RecordFailures& r) { return !r.staffid.empty(); });
  const bool contid = std::any_of(f.worst_records.begin(), f.worst_records.end(),
                                  [](const RecordFailures& r) { return !r.contid.empty(); });
  page += "<h4>Records with the most failures</h4><table class=\"records\"><thead><tr><th>Record</th>";
  page += staffid || contid ? std::string(staffid ? "<th>STAFFID</th>" : "") + (contid ? "<th>CONTID</th>" : "")
                            : std::string("<th>Identifier</th>");
  page += "<th>Failures</th><th>Fields (value, rule)</th></tr></thead><tbody>";
  for (const RecordFailures& r : f.worst_records) {
    page += "<tr data-record=\"" + num(r.record) + "\"><td class=\"num\">" + num(r.record) + "</td>";
    // These branches must give as many cells as the heading above has columns, or the values shift
    // under the wrong headings.
    if (staffid || contid) {
      if (staffid) page += "<td class=\"value\">" + html_text(r.staffid) + "</td>";
      if (contid) page += "<td class=\"value\">" + html_text(r.contid) + "</td>";
    } else {
      page += "<td class=\"value\">" + html_text(r.key) + "</td>";
    }
    page += "<td class=\"num\">" + num(r.count) + "</td><td>";
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
      const RecordFailures::Field& fl = r.fields[i];
      page += std::string(i ? "; " : "") + "<span class=\"" + (is_error_level(fl.level) ? "error" : "warning") +
              "\">" + html_text(fl.name) + "</span> <span class=\"value\">" + html_text(fl.value) + "</span> (" +
              num(fl.rule) + ")";
    }
    // `count` can be higher than the number of fields kept: 7 failures with 5 kept ends in "and 2
    // more". The comparison also keeps the unsigned subtraction from wrapping round.
    if (r.count > r.fields.size()) page += "; and " + num(r.count - r.fields.size()) + " more";
    page += "</td></tr>";
  }
  page += "</tbody></table>";
}

// A note that names a file is written twice, in the file's section and among the return's notes,
// so it carries a data-note attribute and no id, which would have to be unique on the page.
void write_note(std::string& page, const Note& n) {
  page += "<p class=\"note\" data-note=\"" + html_text(n.code) + "\"><code>" + html_text(n.code) + "</code> " +
          html_text(n.text) + "</p>";
}

// One file: what it is, why it stopped, its hints, the notes about it, and its rules.
void write_file(std::string& page, const Return& ret, const DataFile& f, const std::string& id,
                const PageFacts& facts) {
  page += "<section class=\"file\" id=\"" + id + "\"><h3>" + html_text(f.name) + " <span class=\"label\">(" +
          std::string(f.program->code) + ", " + std::string(f.program->label) + " records, " +
          std::string(format_name(f.format)) + ")</span></h3>";
  // The status is worked out from the file each time it is needed, here as in the tables, so the
  // places that show it agree.
  const Status s = status_of(f);
  page += "<p class=\"totals\" data-file=\"" + html_text(f.name) + "\">";
  // Without counts only the status stands in this line, and the paragraphs after it give the
  // reason: `problem` when the file was not checked, `structure_error` when the run stopped at a
  // fault in its structure.
  if (f.has_counts)
    page += "<span class=\"records\">" + num(f.records) + "</span> records, <span class=\"errors\">" +
            num(f.errors) + "</span> errors, <span class=\"warnings\">" + num(f.warnings) + "</span> warnings; ";
  page += "<span class=\"" + status_class(s) + "\">" + std::string(status_text(s)) + "</span></p>";
  if (!f.problem.empty()) page += "<p class=\"problem\">Not checked: " + html_text(f.problem) + "</p>";
  if (!f.structure_error.empty())
    page += "<p class=\"problem\">The run stopped at a fault in the file's structure: <span class=\"value\">" +
            html_text(f.structure_error) + "</span></p>";
  write_run_files(page, f, facts);
  if (!f.hints.empty()) {
    page += "<h4>Hints</h4>";
    for (const Hint& h : f.hints)
      page += "<p class=\"hint\" data-hint=\"" + html_text(h.code) + "\"><code>" + html_text(h.code) + "</code> " +
              html_text(h.text) + "</p>";
  }
  // Looked up beforehand so that the heading is written only if at least one note follows. Notes
  // belong to the return and are tied to a file by its name.
  const bool noted = std::any_of(ret.notes.begin(), ret.notes.end(), [&](const Note& n) { return n.file == f.name; });
  if (noted) {
    page += "<h4>Notes about this file</h4>";
    for (const Note& n : ret.notes)
      if (n.file == f.name) write_note(page, n);
  }
  // From the general to the single failure: the rules, charts if they tell something, the worst
  // records, then the tables the rule links jump to. A file with no failing rule gets none of
  // these.
  if (!f.rules.empty()) {
    write_rule_rows(page, f, id);
    // A chart of bars all of one length says nothing a table does not.
    const bool varied = std::any_of(f.rules.begin(), f.rules.end(),
                                    [&](const RuleFailures& r) { return r.count != f.rules.front().count; });
    if (varied) write_charts(page, f);
    write_worst_records(page, f);
    write_rule_tables(page, f, id, facts);
  }
  page += "</section>";
}

// The sums for one return's row in the table of returns. They are 64 bits wide, since they add up
// the counts of several files.
struct Totals {
  std::uint64_t records = 0, errors = 0, warnings = 0;
  Status worst = Status::passed;
};

Totals totals_of(const Return& ret) {
  Totals t;
  // A problem of the return itself counts as not checked even if all its files passed, or if it
  // has no files at all.
  if (!ret.problems.empty()) t.worst = Status::not_checked;
  for (const DataFile& f : ret.files) {
    t.records += f.records;
    t.errors += f.errors;
    t.warnings += f.warnings;
    // std::max compares the enumerators by their value, so Status must stay declared from the best
    // to the worst; a new one put in the wrong place would change which status a return shows.
    t.worst = std::max(t.worst, status_of(f));
  }
  return t;
}

// The heading for a return's own verdict. The switch has no default, so that a compiler can warn
// when a new verdict is not handled; the empty text after it is there for a value outside the
// enumeration.
std::string verdict_words(Verdict v) {
  switch (v) {
    case Verdict::ready: return "Ready to submit";
    case Verdict::ready_with_warnings: return "Ready to submit, with warnings to look at";
    case Verdict::not_ready: return "Not ready: fix first what is listed, in this order";
    case Verdict::not_checked: return "Not checked in full";
  }
  return "";
}

// Where on the page to look for a reason: its file's section, the notes,
// the return's files, or the run's details.
std::string place_of(const Reason& r, const Return& ret, const std::string& id) {
  // The first match decides, from the most exact place to the most general. A reason that names a
  // file goes to that file's section even if a note has the same code. The position plus one must
  // agree with the section ids write_return gives.
  for (std::size_t i = 0; i < ret.files.size(); ++i)
    if (!r.file.empty() && ret.files[i].name == r.file)
      return "<a href=\"#" + id + "-file-" + num(i + 1) + "\">" + html_text(r.file) + "</a>";
  if (std::any_of(ret.notes.begin(), ret.notes.end(), [&](const Note& n) { return n.code == r.code; }))
    return "<a href=\"#" + id + "-notes\">the notes across the files</a>";
  if (r.code == "missing-file" || r.code == "two-files" || r.code == "not-checked")
    return "<a href=\"#" + id + "\">the return's files</a>";
  // Whatever fits none of the above goes to the run's details, which stand once at the end of the
  // page and so need no `id` in the link.
  return "<a href=\"#run-details\">the run's details</a>";
}

// The verdict and the "Fix first" list: one line per cause, in the order to
// mend them, with its count and where to look.
void write_verdict(std::string& page, const Return& ret, const std::string& id, const char* section_class,
                   const std::string& words) {
  // `words` goes into the page unescaped, so callers must pass text that is fit for HTML.
  // `section_class` tells a return's own verdict from that of its repaired copies, while the
  // verdict- class colours both alike.
  page += "<section class=\"" + std::string(section_class) + " verdict-" + std::string(verdict_text(ret.verdict)) +
          "\" data-verdict=\"" + std::string(verdict_text(ret.verdict)) + "\"><p class=\"verdict-words\">" + words +
          "</p>";
  if (!ret.reasons.empty()) {
    // The copies' list is worded as what remains, and its items carry another attribute, so that a
    // search for data-reason finds only what is wrong with the original return.
    const bool copies = ret.of_repaired_copies;
    page += std::string(copies ? "<p class=\"label\">What would be left:</p>" : "<h3 class=\"fix-first\">Fix first</h3>") +
            "<ol class=\"reasons\">";
    for (const Reason& r : ret.reasons)
      page += std::string("<li ") + (copies ? "data-repaired-reason" : "data-reason") + "=\"" + html_text(r.code) +
              "\"><code>" + html_text(r.code) + "</code> " + html_text(r.text) +
              // The count, where the text does not give it already.
              (r.count && r.text.find(num(r.count)) == std::string::npos
                   ? " <span class=\"count\">(" + num(r.count) + ")</span>"
                   : std::string()) +
              " <span class=\"label\">Look at " + place_of(r, ret, id) + ".</span></li>";
    page += "</ol>";
  }
  page += "</section>";
}

// Serves the original return and its repaired copies; `id` keeps the anchors of the two apart. A
// return without files gets no table, not an empty one.
void write_files_table(std::string& page, const Return& ret, const std::string& id) {
  if (ret.files.empty()) return;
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

// The changes made (`made`, data-change) or left (`left`, data-left), an item each.
void write_changes(std::string& page, std::string_view what, const std::vector<Change>& changes) {
  // `what` is both the class of the item and the switch for its wording and attribute, so it must
  // be exactly "made" or "left"; any other word would be treated as a change made.
  const bool left = what == "left";
  for (const Change& c : changes)
    page += "<li class=\"" + std::string(what) + "\" " + (left ? "data-left" : "data-change") + "=\"" +
            html_text(c.code) + "\"><code>" + html_text(c.code) + "</code> " + (left ? "left: " : "") +
            html_text(c.text) + "</li>";
}

// What --fix did, file by file, and the return as it would be with the copies.
void write_repairs(std::string& page, const Return& ret, const std::vector<Return>& returns, const std::string& id,
                   const PageFacts& facts) {
  page += "<section class=\"repairs\" id=\"" + id + "-repairs\"><h3>Repaired copies</h3><p class=\"label\">In <code>" +
          html_text(name_text(ret.repairs_folder)) + "</code>; the original files are unchanged.</p>";
  // The section is written whenever a folder for the copies is set, so a return that needed
  // nothing says so and is not silent.
  if (ret.repairs.empty()) page += "<p>Nothing to repair.</p>";
  for (const FileRepair& r : ret.repairs) {
    page += "<h4 data-repaired=\"" + html_text(r.file) + "\">" + html_text(r.file) +
            (r.copy.empty() ? std::string(": no copy") : " &rarr; " + html_text(r.copy)) + "</h4><ul>";
    write_changes(page, "made", r.made);
    write_changes(page, "left", r.left);
    if (!r.not_repaired.empty()) page += "<li class=\"problem\">Not repaired: " + html_text(r.not_repaired) + "</li>";
    page += "</ul>";
  }
  // `with_repairs` is an index into the full list of returns, which is why that list is handed
  // down to here. It is compared with `none` first, because a return without copies has no entry
  // to look up.
  if (ret.with_repairs != Return::none) {
    const Return& copies = returns[ret.with_repairs];
    const std::string copies_id = id + "-repaired";
    page += "<section class=\"with-repairs\" id=\"" + copies_id + "\"><h3>With the repaired copies</h3>";
    // The heading names both verdicts, since good copies do not change the verdict of the files as
    // they were handed in.
    write_verdict(page, copies, copies_id, "repaired-verdict",
                  "With the repaired copies: " + std::string(verdict_text(copies.verdict)) +
                      " (the return's own verdict stays " + std::string(verdict_text(ret.verdict)) + ")");
    write_files_table(page, copies, copies_id);
    for (std::size_t i = 0; i < copies.files.size(); ++i)
      if (!copies.files[i].hints.empty() || !copies.files[i].rules.empty() || !copies.files[i].problem.empty())
        write_file(page, copies, copies.files[i], copies_id + "-file-" + num(i + 1), facts);
    page += "</section>";
  }
  page += "</section>";
}

// One original return from its verdict down to the single files. Returns made of repaired copies
// do not come through here: write_repairs shows them inside the return they belong to.
void write_return(std::string& page, const Return& ret, const std::vector<Return>& returns, const std::string& id,
                  const PageFacts& facts) {
  page += "<section class=\"return\" id=\"" + id + "\"><h2>Return " + html_text(name_text(ret.directory)) + "</h2>";
  write_verdict(page, ret, id, "verdict", verdict_words(ret.verdict));
  page += "<p class=\"label details\">Reference files from <code>" + html_text(name_text(ret.refs)) +
          "</code>; country switch " + (ret.country_switch.empty() ? std::string("none") : ret.country_switch) + "</p>";
  for (const std::string& p : ret.problems) page += "<p class=\"problem\">Not checked: " + html_text(p) + "</p>";
  write_files_table(page, ret, id);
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
  // Set only when copies were asked for; an empty folder name leaves the whole section out.
  if (!ret.repairs_folder.empty()) write_repairs(page, ret, returns, id, facts);
  if (!ret.notes.empty()) {
    page += "<section class=\"notes\" id=\"" + id + "-notes\"><h3>Notes of the checker across the files</h3>"
            "<p class=\"label\">These compare the files of the return with each other; they are not coding rules. "
            "Those about one file stand in its section too.</p>";
    // All notes stand here, those about one file included, so that this list is complete and the
    // links from the "Fix first" list find each of them.
    for (const Note& n : ret.notes) write_note(page, n);
    page += "</section>";
  }
  for (std::size_t i = 0; i < ret.files.size(); ++i)
    write_file(page, ret, ret.files[i], id + "-file-" + num(i + 1), facts);
  page += "</section>";
}

void write_run_details(std::string& page, const std::vector<Return>& returns, const PageFacts& facts) {
  page += "<table class=\"run-details\" id=\"run-details\"><tbody><tr><th>Checked</th><td class=\"when\">" +
          html_text(facts.checked) + "</td></tr><tr><th>Versions</th><td>" + html_text(facts.versions) +
          "</td></tr><tr><th>Options</th><td><code>" + html_text(facts.arguments) + "</code></td></tr>";
  // Each folder and country switch is listed once, in the order first met: returns with folders A,
  // B and A give "A, B". The linear search is enough for lists this short.
  std::vector<std::string> refs, countries;
  for (const Return& ret : returns) {
    // The copies would add no return the user named, so they are passed over, as in the counts at
    // the head of the page.
    if (ret.of_repaired_copies) continue;
    const std::string r = name_text(ret.refs);
    // Written as a word, so that a run without a switch does not leave the cell empty, and so that
    // a mix shows, as in "none" beside a country.
    const std::string c = ret.country_switch.empty() ? "none" : ret.country_switch;
    if (std::find(refs.begin(), refs.end(), r) == refs.end()) refs.push_back(r);
    if (std::find(countries.begin(), countries.end(), c) == countries.end()) countries.push_back(c);
  }
  auto joined = [](const std::vector<std::string>& items) {
    std::string t;
    for (const std::string& i : items) t += (t.empty() ? "" : ", ") + i;
    return t;
  };
  page += "<tr><th>Reference files</th><td><code>" + html_text(joined(refs)) + "</code></td></tr><tr><th>Country "
          "switch</th><td>" + html_text(joined(countries)) + "</td></tr>";
  if (!facts.csv.empty())
    page += "<tr><th>Spreadsheet</th><td><code>" + html_text(facts.csv) + "</code></td></tr>";
  page += "</tbody></table>";
}

}  // namespace

// Builds the whole page in memory and returns it; writing it to disk is the caller's task.
// `returns` holds originals and repaired copies together, and the copies are reached only through
// their original's `with_repairs`.
std::string html_report(const std::vector<Return>& returns, const PageFacts& facts) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                     "<meta name=\"generator\" content=\"oske-check\">"
                     "<title>Return check</title><style>";
  page += style_sheet;
  page += "</style></head><body><h1>Return check</h1>";
  std::vector<const Return*> originals;
  std::size_t files = 0;
  for (const Return& ret : returns)
    if (!ret.of_repaired_copies) {
      // Pointers into `returns`, which is const and outlives the page being built. Numbering by
      // this list and not by `returns` keeps the copies from taking up numbers.
      originals.push_back(&ret);
      files += ret.files.size();
    }
  // When the check was made: a page printed and filed says it.
  page += "<p class=\"label when\">Checked " + html_text(facts.checked) +
          " (<a href=\"#run-details\">the run's details</a> are at the end)</p>";
  page += "<p class=\"summary\">" + html_text(summary_line(returns)) + "</p>";
  page += "<p class=\"label\">" + num(originals.size()) + (originals.size() == 1 ? " return, " : " returns, ") +
          num(files) + (files == 1 ? " data file" : " data files") +
          ". Errors and warnings are the programs' own; hints and notes are the checker's.</p>";
  // With a single return this table would only repeat what its own section says straight below.
  if (originals.size() > 1) {
    page += "<table class=\"returns\"><thead><tr><th>Return</th><th>Files</th><th>Records</th><th>Errors</th>"
            "<th>Warnings</th><th>Status</th><th>Verdict</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < originals.size(); ++i) {
      const Return& ret = *originals[i];
      const Totals t = totals_of(ret);
      // Row number i + 1 links to the id that the loop below gives the same return; both must
      // count through `originals` in the same way.
      page += "<tr data-return=\"" + num(i + 1) + "\"><td><a href=\"#return-" + num(i + 1) + "\">" +
              html_text(ret.label) + "</a></td><td class=\"num\">" + num(ret.files.size()) +
              "</td><td class=\"num records\">" + num(t.records) + "</td><td class=\"num errors\">" + num(t.errors) +
              "</td><td class=\"num warnings\">" + num(t.warnings) + "</td><td class=\"" + status_class(t.worst) +
              "\">" + std::string(status_text(t.worst)) + "</td><td class=\"verdict-cell\" data-verdict=\"" +
              std::string(verdict_text(ret.verdict)) + "\">" + std::string(verdict_text(ret.verdict)) + "</td></tr>";
    }
    page += "</tbody></table>";
  }
  for (std::size_t i = 0; i < originals.size(); ++i)
    write_return(page, *originals[i], returns, "return-" + num(i + 1), facts);
  // Comes last, so that the verdicts stand first, and is written once for the page: its id is the
  // target of the link at the top and of reasons that have no better place.
  page += "<h2>Run details</h2>";
  write_run_details(page, returns, facts);
  page += "</body></html>\n";
  return page;
}

}  // namespace check
