// Reading back what a validator's run wrote: its INF file, its error report
// and its console, with each failing rule's field, level and text taken from
// the kit's own catalogue.
#pragma once

#include <functional>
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

// Key values of an INF file by "section/key", both in lower case; of two
// sections of one name the last in the file counts, as the programs read it.
std::map<std::string, std::string> read_inf(std::string_view text);

// The short rule texts of a message file, by rule number.
std::map<std::uint32_t, std::string> read_message_file(std::string_view bytes);

// One failure as a line of the programs' normal report gives it.
struct ErrorLine {
  std::uint32_t record = 0, rule = 0, field = 0, level = 0;
  std::string_view id, value;        // Windows-1252, views into the line
};
// False for a line that is no failure (a header, a structure stop).
bool read_error_line(std::string_view line, const std::map<std::uint32_t, std::string>& short_texts, ErrorLine& out);
// The rule of a failure with the kit's own field, level and text.
RuleFailures describe_rule(const Program& program, const ErrorLine& line);

// Calls `visit` for each line of a run's error report, read in pieces: a file
// with an error in every record has a report many times its size. False with
// `why` when it cannot be read to its end.
bool for_each_report_line(const fs::path& report, const std::function<void(std::string_view)>& visit,
                          std::string& why);

// The failures of a report in the programs' normal report format, tallied by
// rule a line at a time, most frequent first.
class ReportTally {
 public:
  ReportTally(const Program& program, const std::map<std::uint32_t, std::string>& short_texts);
  void line(std::string_view text);
  std::vector<RuleFailures> take();
  // The records with the most failures, most first (the earlier of two with as many).
  std::vector<RecordFailures> take_worst_records();

 private:
  void end_record();

  const Program& program_;
  const std::map<std::uint32_t, std::string>& short_texts_;
  std::vector<RuleFailures> rules_;
  // A record's failures stand together in the report, in record order.
  RecordFailures record_;
  std::vector<RecordFailures> worst_;
};
std::vector<RuleFailures> read_report(std::string_view report, const Program& program,
                                      const std::map<std::uint32_t, std::string>& short_texts);

// What a program said on its error stream, its banner left out: the lines
// that say why it stopped, joined.
std::string program_said(std::string_view console, const Program& program);

// Fills the run's part of `file` from the files in its run directory; the
// short rule texts come from the message file its run read, where it read one.
void read_results(DataFile& file, int exit_status, int system_error, const fs::path& message_file);

}  // namespace check
