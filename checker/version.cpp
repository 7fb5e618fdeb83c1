#include <string>

#include "checker/options.hpp"
#include "checker/programs.hpp"

// The build passes the packages' version; a build without it still says so.
#ifndef OSKE_VERSION
#define OSKE_VERSION "unknown"
#endif

namespace check {

const char* const version = OSKE_VERSION;

std::string version_line() {
  // The rules version each program writes into its INF file, from the same
  // constant tables that are linked into the checker.
  std::string line = std::string("oske-check ") + version + " (programs";
  const char* separator = " ";
  for (const Program& p : programs()) {
    line += separator;
    line += p.code;
    line += ": rules version ";
    line += p.kit.constants.rules_version;
    separator = ", ";
  }
  return line + "; framework " + version + ")\n";
}

}  // namespace check
