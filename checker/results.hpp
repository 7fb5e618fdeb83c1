// Reading back what a validator's run wrote: its INF file, its error report
// and its console, with each failing rule's field, level and text taken from
// the kit's own catalogue.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "checker/check.hpp"

namespace check {

// Failures of a rule kept for the page, in file order.
inline constexpr std::size_t failures_kept = 20;
// Records with the most failures kept for the page, and the failures shown of each.
inline constexpr std::size_t worst_records_kept = 10;
inline constexpr std::size_t record_fields_kept = 12;

// One failure as its line of the programs' normal report shows it.
struct ErrorLine {
  std::uint32_t record = 0, rule = 0, field = 0, level = 0;
  std::string_view id, value;        // Windows-1252, views into the line
};
// The rule of a failure with the kit's own field, level and text.
RuleFailures describe_rule(const Program& program, const ErrorLine& line);

// A run's failures, tallied by rule as the run finds them, most frequent first.
class ReportTally {
 public:
  explicit ReportTally(const Program& program);
  // A failure as the run found it, the same as its line in the report.
  void failure(const ErrorLine& e);
  std::vector<RuleFailures> take();
  // The records with the most failures, most first (the earlier of two with as many).
  std::vector<RecordFailures> take_worst_records();

 private:
  void end_record();

  const Program& program_;
  std::vector<RuleFailures> rules_;
  // A record's failures stand together in the report, in record order.
  RecordFailures record_;
  std::vector<RecordFailures> worst_;
};

// What a program said on its error stream, its banner left out: the lines
// that say why it stopped, joined.
std::string program_said(std::string_view console, const Program& program);

// How one run ended, as the run itself says: its exit status (0 to 255), the
// system's error of what stopped it, and its counts.
struct RunResult {
  int status = 0;
  int system_error = 0;
  bool has_counts = false;           // it read the file to its end
  std::uint32_t records = 0, errors = 0, warnings = 0;
  std::string structure_error;       // the structure stop's message, as one line
};

// Fills the run's part of `file` from its result and its failures, tallied
// as they were found.
void read_results(DataFile& file, const RunResult& result, ReportTally& tally);

}  // namespace check
