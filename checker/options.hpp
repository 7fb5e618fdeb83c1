// The checker's command line: GNU-style long options and the RETURNs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace check {

struct Options {
  std::vector<std::string> returns;
  std::string refs;                 // empty: each RETURN's own directory
  std::string country_switch;       // -g1 to -g4, or empty
  std::size_t jobs = 0;             // 0: the number of processors
  std::string out, json, html;      // empty: not asked for; "-": standard output
  bool help = false;
};

// Fills `options`; false with the reason in `why` on bad usage.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& why);

extern const char* const usage_text;

}  // namespace check
