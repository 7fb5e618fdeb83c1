// The checker's command line: GNU-style long options and the RETURNs.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct Options {
  std::vector<std::string> returns;
  std::string refs;                 // empty: each RETURN's own directory
  std::string country_switch;       // -g1 to -g4, or empty
  std::string institutions;         // a CSV of INSTID,country lines, or empty
  std::size_t jobs = 0;             // 0: the number of processors
  std::string out, json, html;      // empty: not asked for; "-": standard output
  std::string csv;                  // empty: not asked for; always a file
  std::string fix;                  // the folder for the repaired copies, or empty
  bool example_lists = false;       // the reference files are the shipped examples
  bool help = false;
  bool version = false;             // --version: say the versions and stop
};

// The country switch (-g1 to -g4) of a country's name, in any case; empty
// for a name that is none.
std::string country_switch(std::string_view name);

// The countries of the institutions in a CSV of INSTID,country lines (a
// header line and blank lines are passed over), as switches by INSTID;
// false with the line at fault in `why`.
bool read_institutions(std::string_view csv, std::map<std::string, std::string>& countries, std::string& why);

// Fills `options`; false with the reason in `why` on bad usage.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& why);

extern const char* const usage_text;

// The packages' version, and the one line --version prints: it, each
// program's rules version and the framework version.
extern const char* const version;
std::string version_line();

}  // namespace check
