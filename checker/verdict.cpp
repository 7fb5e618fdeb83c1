/*
 * Turns what was found about each return into a list of reasons, a verdict, and the run's exit
 * status and summary. judge comes first: it fills the reasons in the order they are to be told and
 * takes the worst of their verdicts. exit_status and summary_line then read that verdict and do
 * not look at the reasons, so they mean nothing before judge has run on every return. mark_causes
 * stands apart, as it only labels the rules of one file and judge does not read the label.
 */
#include "checker/verdict.hpp"

#include <algorithm>

#include "checker/programs.hpp"

namespace check {

namespace {

// Gives the first hint with this code, or null. The pointer leads into file.hints and holds only
// while that vector is unchanged.
const Hint* hint_of(const DataFile& file, std::string_view code) {
  for (const Hint& h : file.hints)
    if (h.code == code) return &h;
  return nullptr;
}

// `code` has to match the code of a Note exactly. `one` and `many` are the words for counted();
// null in `one` marks a reason told without a number. The order of the table is the order in which
// judge tells these reasons.
struct NoteReason {
  std::string_view code;
  const char* one;
  const char* many;
};
constexpr NoteReason note_reasons[] = {
    {"duplicate-person", "STAFFID is on more than one staff person record", "STAFFIDs are on more than one staff person record"},
    {"duplicate-contract", "STAFFID and CONTID pair is on more than one contract record",
     "STAFFID and CONTID pairs are on more than one contract record"},
    {"contract-without-person", "STAFFID has contracts but no staff person record",
     "STAFFIDs have contracts but no staff person record"},
    {"institution-mismatch", nullptr, nullptr},
};

}  // namespace

void mark_causes(DataFile& file) {
  if (!hint_of(file, "header")) return;
  for (RuleFailures& r : file.rules) {
    // The cause is certain only if every failure was kept and can be looked at. With 5 failures
    // counted and 5 kept, all on record 1, the rule is marked; with 40 counted and 5 kept it is
    // not, since the other 35 may lie elsewhere.
    const bool all_on_line_one = r.count == r.first.size() &&
                                 std::all_of(r.first.begin(), r.first.end(), [](const Failure& f) { return f.record == 1; });
    if (all_on_line_one) r.cause = "header";
  }
}

void judge(Return& ret) {
  std::vector<Reason>& reasons = ret.reasons;
  // Starting from an empty list lets judge run again on the same return without telling a reason
  // twice.
  reasons.clear();
  // Nothing sorts the reasons later, so the order of the calls below is the order the reader sees.
  // An empty `file` is used for a reason about the return as a whole, and a count of 0 for one
  // without a number.
  auto add = [&](std::string code, std::string text, Verdict verdict, std::string file = {}, std::uint64_t count = 0) {
    reasons.push_back({std::move(code), std::move(text), verdict, std::move(file), count});
  };
  for (const std::string& p : ret.problems) add("not-checked", "The return could not be checked in full: " + p + ".", Verdict::not_checked);
  for (const DataFile& f : ret.files)
    if (status_of(f) == Status::not_checked)
      add("not-checked", f.name + " could not be checked: " + f.problem + ".", Verdict::not_checked, f.name);
  if (ret.example_lists)
    add("example-lists",
        "The reference files are the example lists shipped with the programs, not the year's lists from the "
        "agency: codes of the year may fail here and codes the year no longer takes may pass. Check the return "
        "again with the year's reference files before it is sent.",
        Verdict::not_ready);
  if (ret.country_switch.empty())
    add("no-country",
        "No country is known for this return, so the country rules were not tested. Run again with --country "
        "england, scotland, wales or northern-ireland.",
        Verdict::not_ready);
  for (const DataFile& f : ret.files)
    if (const Hint* h = hint_of(f, "not-text")) add("not-text", f.name + ": " + h->text, Verdict::not_ready, f.name);
  // With a problem noted, the list of files may not be complete, so a file is not called missing
  // or doubled on the strength of it.
  if (!ret.single_file && ret.problems.empty()) {
    for (const Program& p : programs()) {
      std::vector<std::string> names;
      // Compared by address, so a file's `program` has to point into the table that programs()
      // gives; an equal copy would not match.
      for (const DataFile& f : ret.files)
        if (f.program == &p) names.push_back(f.name);
      const std::string what = std::string(p.label) + " (" + std::string(p.code) + ")";
      if (names.empty())
        add("missing-file",
            "The return has no file of " + what + " records: a return holds one file for each of 47013, 47014 and 47015.",
            Verdict::not_ready);
      if (names.size() > 1) {
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        add("two-files",
            counted(names.size(), "file holds", "files hold") + " " + what + " records (" + list +
                "): a return holds one file for each program. Keep one, or put the records in one file.",
            Verdict::not_ready, {}, names.size());
      }
    }
  }
  // A file that holds nothing but empty lines stops at the first: its
  // emptiness is the cause, told before the stop that follows from it.
  const auto empty = [](const DataFile& f) {
    // Each number is used only with its flag: 0 records means empty only if the counts were had,
    // and 0 lines with text only if the file was looked at.
    return status_of(f) != Status::not_checked &&
           ((f.has_counts && f.records == 0) || (f.looked && f.lines_with_text == 0));
  };
  for (const DataFile& f : ret.files)
    if (empty(f)) add("empty-file", f.name + " holds no record.", Verdict::not_ready, f.name);
  for (const DataFile& f : ret.files)
    if (!f.structure_error.empty())
      add("structure-stop", f.name + " stopped at a fault in its structure: " + utf8_from(f.structure_error),
          Verdict::not_ready, f.name);
  for (const NoteReason& n : note_reasons) {
    // Several notes may share a code, and their counts are added: 2 and 1 give "3 STAFFIDs have
    // contracts". The sum must be above 0 for institution-mismatch too, though its text shows no
    // number.
    std::uint64_t count = 0;
    for (const Note& note : ret.notes)
      if (note.code == n.code) count += note.count;
    if (count == 0) continue;
    // One note tells every INSTID of the return: it has no count of its own.
    if (n.one == nullptr)
      add(std::string(n.code), "INSTID differs between the records of the return (see the notes across the files).",
          Verdict::not_ready);
    else
      add(std::string(n.code), counted(count, n.one, n.many) + " (see the notes across the files).",
          Verdict::not_ready, {}, count);
  }
  // Pointers into ret.files, so that sorting leaves the return's own order of files alone.
  std::vector<const DataFile*> by_errors;
  for (const DataFile& f : ret.files)
    if (status_of(f) != Status::not_checked && f.has_counts && f.errors > 0) by_errors.push_back(&f);
  // Most errors first, and files with equal counts keep their order: 4, 9 and 4 errors are told as
  // 9, the first 4, then the other 4.
  std::stable_sort(by_errors.begin(), by_errors.end(),
                   [](const DataFile* a, const DataFile* b) { return a->errors > b->errors; });
  for (const DataFile* f : by_errors)
    add("errors", f->name + " has " + counted(f->errors, "error", "errors") + ".", Verdict::not_ready, f->name,
        f->errors);
  for (const DataFile& f : ret.files) {
    if (status_of(f) != Status::not_checked && f.has_counts && f.warnings > 0)
      add("warnings", f.name + " has " + counted(f.warnings, "warning", "warnings") + ".",
          Verdict::ready_with_warnings, f.name, f.warnings);
    // These two hints do not rest on counts, so they are told even for a file that was not
    // checked.
    for (std::string_view code : {"line-ends", "file-name"})
      if (const Hint* h = hint_of(f, code)) add("warnings", f.name + ": " + h->text, Verdict::ready_with_warnings, f.name);
  }
  ret.verdict = Verdict::ready;
  // std::max compares the enumerators by value, so Verdict has to be declared from best to worst.
  // One warning and one file with errors give not_ready; no reason at all leaves ready.
  for (const Reason& r : reasons) ret.verdict = std::max(ret.verdict, r.verdict);
}

int exit_status(const std::vector<Return>& returns) {
  Verdict worst = Verdict::ready;
  // The copies' verdict is no verdict on the return, but copies that could
  // not be checked are a check asked for and not made.
  for (const Return& ret : returns)
    if (!ret.of_repaired_copies || ret.verdict == Verdict::not_checked) worst = std::max(worst, ret.verdict);
  // Warnings alone still end in 0, and so does an empty list of returns.
  switch (worst) {
    case Verdict::not_checked: return 2;
    case Verdict::not_ready: return 1;
    default: return 0;
  }
}

std::string summary_line(const std::vector<Return>& returns) {
  constexpr struct {
    Verdict verdict;
    const char* words;
  } kinds[] = {{Verdict::ready, "ready"},
               {Verdict::ready_with_warnings, "ready with warnings"},
               {Verdict::not_ready, "not ready"},
               {Verdict::not_checked, "not checked"}};
  // Repaired copies are left out of this total and of the counts below, so the two agree. Copies
  // that could not be checked therefore raise the exit status to 2 without showing in this line.
  const auto originals = static_cast<std::size_t>(
      std::count_if(returns.begin(), returns.end(), [](const Return& r) { return !r.of_repaired_copies; }));
  std::string line = counted(originals, "return", "returns") + ":";
  bool first = true;
  for (const auto& kind : kinds) {
    const auto n = static_cast<std::size_t>(
        std::count_if(returns.begin(), returns.end(),
                      [&](const Return& r) { return !r.of_repaired_copies && r.verdict == kind.verdict; }));
    // A verdict that no return has is left out; with no originals the line is just "0 returns:".
    if (n == 0) continue;
    line += first ? " " : ", ";
    line += std::to_string(n);
    line += ' ';
    line += kind.words;
    first = false;
  }
  return line;
}

}  // namespace check
