/*
 * Boils the results of a run down to one verdict, and names verdicts and formats for display.
 */
#include "checker/check.hpp"

namespace check {

Status status_of(const DataFile& file) {
  // Comes first, so that the zero counts of a file that was never run do not read as "passed".
  if (!file.checked || !file.problem.empty()) return Status::not_checked;
  if (!file.structure_error.empty()) return Status::structure_stop;
  bool failed = file.errors > 0, warned = file.warnings > 0;
  // The rules count as well as the totals: one rule at error level fails the file even when
  // `errors` is 0.
  for (const RuleFailures& r : file.rules) (is_error_level(r.level) ? failed : warned) = true;
  if (failed) return Status::errors;
  return warned ? Status::warnings : Status::passed;
}

std::string_view status_text(Status status) {
  switch (status) {
    case Status::passed: return "passed";
    case Status::warnings: return "warnings";
    case Status::errors: return "errors";
    case Status::structure_stop: return "structure stop";
    case Status::not_checked: return "not checked";
  }
  return "";
}

std::string_view format_name(Format format) {
  switch (format) {
    case Format::csv: return "csv";
    case Format::tab: return "tab";
    case Format::fixed: return "fixed";
  }
  return "";
}

}  // namespace check
