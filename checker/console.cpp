/*
 * Prints the results as plain text, one block per return: its problems, a table with a row per
 * file, the names left over, the details of each file and the notes. It only reads what earlier
 * steps stored, and the verdict in a row is worked out by status_of while printing. Texts that may
 * hold Windows-1252 pass through utf8_from_1252 on the way out.
 */
#include "checker/reports.hpp"

#include "checker/text.hpp"

namespace check {

namespace {

// A dash tells "no counts were read" apart from a real count of 0.
std::string count_text(const DataFile& f, std::uint32_t value) { return f.has_counts ? number_text(value) : "-"; }

void write_file_row(std::FILE* out, const DataFile& f) {
  // A string_view need not end in a zero byte, so each is printed by length and pointer with %.*s,
  // whose length argument must be an int.
  std::fprintf(out, "  %-24s %-7.*s %-6.*s %8s %7s %8s  %.*s\n", f.name.c_str(),
               static_cast<int>(f.program->code.size()), f.program->code.data(),
               static_cast<int>(format_name(f.format).size()), format_name(f.format).data(),
               count_text(f, f.records).c_str(), count_text(f, f.errors).c_str(), count_text(f, f.warnings).c_str(),
               static_cast<int>(status_text(status_of(f)).size()), status_text(status_of(f)).data());
}

void write_file_details(std::FILE* out, const DataFile& f) {
  // A file with nothing to report gets no heading; its table row says enough.
  if (f.hints.empty() && f.rules.empty() && f.problem.empty() && f.structure_error.empty()) return;
  std::fprintf(out, "\n  %s\n", f.name.c_str());
  if (!f.problem.empty()) std::fprintf(out, "    not checked: %s\n", utf8_from_1252(f.problem).c_str());
  if (!f.structure_error.empty())
    std::fprintf(out, "    structure stop: %s\n", utf8_from_1252(f.structure_error).c_str());
  for (const Hint& h : f.hints) std::fprintf(out, "    hint %s: %s\n", h.code.c_str(), utf8_from_1252(h.text).c_str());
  // Only the first console_rules rules are printed. As they are stored most frequent first, the
  // ones left out are the rarest, and the line below gives their number.
  for (std::size_t i = 0; i < f.rules.size() && i < console_rules; ++i) {
    const RuleFailures& r = f.rules[i];
    std::fprintf(out, "    %6u x rule %u %-8.*s %-7s %s\n", r.count, r.rule, static_cast<int>(r.name.size()),
                 r.name.data(), is_error_level(r.level) ? "error" : "warning", utf8_from_1252(r.text).c_str());
  }
  if (f.rules.size() > console_rules)
    std::fprintf(out, "    and %u more rules\n", static_cast<unsigned>(f.rules.size() - console_rules));
}

}  // namespace

void write_console(std::FILE* out, const std::vector<Return>& returns) {
  for (const Return& ret : returns) {
    std::fprintf(out, "\nReturn %s\n", ret.label.c_str());
    for (const std::string& p : ret.problems) std::fprintf(out, "  not checked: %s\n", p.c_str());
    if (!ret.files.empty())
      std::fprintf(out, "  %-24s %-7s %-6s %8s %7s %8s  %s\n", "File", "Program", "Format", "Records", "Errors",
                   "Warnings", "Status");
    for (const DataFile& f : ret.files) write_file_row(out, f);
    if (!ret.other_files.empty()) {
      std::fprintf(out, "  Not data files of the return:");
      for (const std::string& name : ret.other_files) std::fprintf(out, " %s", name.c_str());
      std::fprintf(out, "\n");
    }
    // A second pass over the files, so that the table above stays in one piece.
    for (const DataFile& f : ret.files) write_file_details(out, f);
    if (!ret.notes.empty()) {
      std::fprintf(out, "\n  Notes of the checker across the files (not coding rules):\n");
      for (const Note& n : ret.notes) std::fprintf(out, "    %s: %s\n", n.code.c_str(), utf8_from_1252(n.text).c_str());
    }
  }
}

}  // namespace check
