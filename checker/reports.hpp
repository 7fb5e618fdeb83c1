// The ways the checker says what it found: the console table, a JSON
// document for tools, one self-contained HTML page for people, and a
// spreadsheet of every finding.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "checker/check.hpp"
#include "checker/system.hpp"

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
// Every finding as a row of a spreadsheet, each failure read again from its
// run's error report, written into `file` a piece at a time; false with
// `why` when a run's files cannot be read or the file cannot be written.
bool write_csv(const std::vector<Return>& returns, NewFile& file, std::string& why);

}  // namespace check
