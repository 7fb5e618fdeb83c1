// The console table. Every name, value and text is shown through
// console_text, so that nothing in a file or its name can drive the terminal.
#include "checker/reports.hpp"

#include <cerrno>

#include "checker/system.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

// A dash keeps a count that was never read from looking like a true 0.
std::string count_text(const DataFile& f, std::uint32_t value) { return f.has_counts ? number_text(value) : "-"; }

// The first failure to write to the console, so that the run can say it.
int console_error = 0;

void put(std::FILE* out, const std::string& line) {
  // Only the first failure is kept, and later writes are still tried. EIO stands in when errno is
  // 0, since 0 in console_error means no failure.
  if (std::fwrite(line.data(), 1, line.size(), out) != line.size() && console_error == 0) console_error = errno ? errno : EIO;
}

// Needs f.program to be set. The name stays out of the fixed buffer, so a long one is shown whole.
void write_file_row(std::FILE* out, const DataFile& f) {
  const std::string name = console_text(f.name);
  const std::string_view status = status_text(status_of(f));
  char row[160];
  // The precision passes each string_view's length, because its data need not end in a zero byte.
  std::snprintf(row, sizeof row, " %-7.*s %-6.*s %8s %7s %8s  %.*s\n", static_cast<int>(f.program->code.size()),
                f.program->code.data(), static_cast<int>(format_name(f.format).size()), format_name(f.format).data(),
                count_text(f, f.records).c_str(), count_text(f, f.errors).c_str(), count_text(f, f.warnings).c_str(),
                static_cast<int>(status.size()), status.data());
  // The name is padded as the column's other names are, by its letters rather
  // than its bytes; a longer one pushes the row out.
  std::size_t letters = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a letter stored as the
  // two bytes C3 A9 adds 1.
  for (char c : name) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // A name of 10 letters gets 14 blanks; from 24 letters on it gets none, and the blank that
  // starts row still parts the columns.
  put(out, "  " + name + std::string(letters < 24 ? 24 - letters : 0, ' ') + row);
}

// A file with no hint, failed rule, problem or structure stop gets no section here; its row in the
// table is all that is shown.
void write_file_details(std::FILE* out, const DataFile& f) {
  if (f.hints.empty() && f.rules.empty() && f.problem.empty() && f.structure_error.empty()) return;
  put(out, "\n  " + console_text(f.name) + "\n");
  // Causes before what follows from them: the file's own faults, then the
  // stop they lead to, then the rules.
  if (!f.problem.empty()) put(out, "    not checked: " + console_text(f.problem) + "\n");
  // Rules that follow from a hint are kept out of this list and summed up under that hint instead,
  // so the limit of console_rules is spent on the unexplained ones.
  std::vector<const RuleFailures*> listed;
  for (const RuleFailures& r : f.rules)
    if (r.cause.empty()) listed.push_back(&r);
  for (const Hint& h : f.hints) {
    put(out, "    hint " + console_text(h.code) + ": " + console_text(h.text) + "\n");
    // Two rules caused by this hint with 3 and 4 failures give "7 failures of 2 rules come from
    // it".
    std::uint64_t caused = 0, failures = 0;
    for (const RuleFailures& r : f.rules)
      if (r.cause == h.code) {
        ++caused;
        failures += r.count;
      }
    if (caused > 0)
      put(out, "      " + number_text(failures) + (failures == 1 ? " failure" : " failures") + " of " +
                   number_text(caused) + (caused == 1 ? " rule come" : " rules come") + " from it\n");
  }
  if (!f.structure_error.empty()) put(out, "    structure stop: " + console_text(utf8_from(f.structure_error)) + "\n");
  // The order of f.rules is kept, so the rules cut off at the limit are the last ones there.
  for (std::size_t i = 0; i < listed.size() && i < console_rules; ++i) {
    const RuleFailures& r = *listed[i];
    char head[96];
    std::snprintf(head, sizeof head, "    %6u x rule %u %-8.*s %-7s ", r.count, r.rule, static_cast<int>(r.name.size()),
                  r.name.data(), is_error_level(r.level) ? "error" : "warning");
    // The rule's text is Windows-1252 and must become UTF-8 before console_text. It is added
    // outside head, so its length does not matter to the buffer.
    put(out, head + console_text(utf8_from(r.text)) + "\n");
  }
  if (listed.size() > console_rules)
    put(out, "    and " + number_text(listed.size() - console_rules) + " more rules\n");
}

// Serves both a return and its repaired copies, and leaves the verdict to write_console, which
// words it differently for the two.
void write_return(std::FILE* out, const Return& ret) {
  for (const std::string& p : ret.problems) put(out, "  not checked: " + console_text(p) + "\n");
  if (!ret.files.empty()) {
    char head[128];
    // The widths repeat those of write_file_row, including its 24 letters for the name; change
    // them together or the columns no longer line up.
    std::snprintf(head, sizeof head, "  %-24s %-7s %-6s %8s %7s %8s  %s\n", "File", "Program", "Format", "Records",
                  "Errors", "Warnings", "Status");
    put(out, head);
  }
  for (const DataFile& f : ret.files) write_file_row(out, f);
  if (!ret.other_files.empty()) {
    std::string line = "  Not data files of the return:";
    for (const std::string& name : ret.other_files) line += " " + console_text(name);
    put(out, line + "\n");
  }
  for (const LeftOut& l : ret.left_out)
    put(out, "  Left out: " + console_text(l.name) + " (" + console_text(l.reason) + ")\n");
  for (const DataFile& f : ret.files) write_file_details(out, f);
  if (!ret.notes.empty()) {
    put(out, "\n  Notes of the checker across the files (not coding rules):\n");
    for (const Note& n : ret.notes) put(out, "    " + console_text(n.code) + ": " + console_text(n.text) + "\n");
  }
}

void write_reasons(std::FILE* out, const Return& ret) {
  for (const Reason& r : ret.reasons) put(out, "    " + console_text(r.code) + ": " + console_text(r.text) + "\n");
}

// What --fix did with each file: the changes made with their counts, what
// was left, and why a file got no copy.
void write_repairs(std::FILE* out, const Return& ret) {
  put(out, "\n  Repairs (copies in " + console_text(name_text(ret.repairs_folder)) + "; the originals are unchanged):\n");
  if (ret.repairs.empty()) put(out, "    nothing to repair\n");
  for (const FileRepair& r : ret.repairs) {
    // An empty copy name means that no copy was written; the reason, where there is one, follows
    // as "not repaired".
    put(out, "    " + console_text(r.file) + (r.copy.empty() ? ": no copy" : " -> " + console_text(r.copy)) + "\n");
    for (const Change& c : r.made) put(out, "      repaired " + console_text(c.code) + ": " + console_text(c.text) + "\n");
    for (const Change& c : r.left) put(out, "      left " + console_text(c.code) + ": " + console_text(c.text) + "\n");
    if (!r.not_repaired.empty()) put(out, "      not repaired: " + console_text(r.not_repaired) + "\n");
  }
}

}  // namespace

// A return of repaired copies is an entry of its own in returns, but is skipped in the loop and
// printed under its original, found through with_repairs. The whole vector is therefore needed, in
// the order in which those indexes were set.
void write_console(std::FILE* out, const std::vector<Return>& returns) {
  for (const Return& ret : returns) {
    if (ret.of_repaired_copies) continue;
    put(out, "\nReturn " + console_text(ret.label) + "\n");
    write_return(out, ret);
    put(out, "\n  Verdict: " + std::string(verdict_text(ret.verdict)) + "\n");
    write_reasons(out, ret);
    if (ret.repairs_folder.empty()) continue;
    write_repairs(out, ret);
    // none is the largest size_t and no index, so this test must come before the lookup below.
    if (ret.with_repairs == Return::none) continue;
    const Return& copies = returns[ret.with_repairs];
    put(out, "\n  With the repaired copies (files from " + console_text(name_text(copies.directory)) +
                 " in place of their originals):\n");
    write_return(out, copies);
    put(out, "\n  Verdict with the repaired copies: " + std::string(verdict_text(copies.verdict)) +
                 " (the return's own verdict stays " + std::string(verdict_text(ret.verdict)) + ")\n");
    // The reasons of the copies explain only the second verdict; those of the return itself were
    // printed above.
    write_reasons(out, copies);
  }
}

void write_console_line(std::FILE* out, std::string_view utf8) { put(out, console_text(utf8) + "\n"); }

// Call it after the last line is written. Output may sit in the stream's buffer until the flush,
// so a full disk can show only here; ferror also catches failed writes that did not go through
// put. An empty result means that no failure was seen.
std::string console_failure(std::FILE* out) {
  if (std::fflush(out) != 0 && console_error == 0) console_error = errno ? errno : EIO;
  if (console_error == 0 && std::ferror(out)) console_error = EIO;
  return console_error ? error_text(console_error) : std::string();
}

}  // namespace check
