// The ways the checker says what it found: the console table, a JSON
// document for tools, one self-contained HTML page for people, and a
// spreadsheet of every finding.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "checker/check.hpp"
#include "checker/system.hpp"
#include "framework/validation/tables.hpp"

namespace check {

// Rules shown per file on the console.
inline constexpr std::size_t console_rules = 5;

void write_console(std::FILE* out, const std::vector<Return>& returns);
// One line of the checker's own, its names and values escaped for the terminal.
void write_console_line(std::FILE* out, std::string_view utf8);
// Why the console did not take every line written to it; empty when it did.
std::string console_failure(std::FILE* out);
std::string json_report(const std::vector<Return>& returns);
// What the page says of the run itself.
struct PageFacts {
  std::string checked;               // the date and time of the check
  std::string versions;              // the checker's and its programs' rules versions
  std::string arguments;             // the command line, as given
  fs::path page_folder;              // links to the run files are relative to it (empty: absolute)
  bool runs_kept = false;            // the run files stay after the run
  std::string csv;                   // the spreadsheet asked for, or empty
};
std::string html_report(const std::vector<Return>& returns, const PageFacts& facts);
// Every finding as a row of a spreadsheet, written into `file` a piece at a
// time, each run's failures from the rows its run kept; false with `why`
// when they cannot be read or the file cannot be written.
bool write_csv(const std::vector<Return>& returns, NewFile& file, std::string& why);

// The spreadsheet's rows of one run's failures, made as the run finds them and
// kept in a file in its folder until the sheet is written: a run with an error
// in every record has rows many times the size of its data.
class FailureRows {
 public:
  FailureRows(const Program& program, std::string ret_name, std::string file_name);
  ~FailureRows();
  FailureRows(const FailureRows&) = delete;
  FailureRows& operator=(const FailureRows&) = delete;

  bool open(const fs::path& path, std::string& why);
  void add(const rv::Finding& finding);
  // The rows, whole in their file; false with `why` when any could not be written.
  bool close(std::string& why);

 private:
  const Program& program_;
  std::string ret_, file_;
  int staffid_, contid_;
  NewFile out_;
  bool open_ = false, failed_ = false;
  std::string rows_, why_;
  struct RuleColumns {
    std::string field, rule, level, text;
  };
  std::map<std::uint32_t, RuleColumns> rules_;
};

}  // namespace check
