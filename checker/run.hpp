// Running the validators over every data file of every return: one process
// per file, each in a directory of its own with the reference files copied in,
// up to `jobs` at once. The files are looked at (hints, identifiers) while the
// runs go on.
#pragma once

#include <string>
#include <vector>

#include "checker/check.hpp"

namespace check {

struct RunSettings {
  fs::path programs_dir;           // where oske-check itself lies
  std::string country_switch;      // -g1 to -g4, or empty
  std::size_t jobs = 1;
  fs::path out;                    // each run's directory goes below it
};

// The switches of one run, the program's own name first.
std::vector<std::string> run_arguments(const DataFile& file, const std::string& country_switch, bool explained);

// The reference files a program cannot run without.
std::vector<std::string> required_references(const Program& program);

void run_all(std::vector<Return>& returns, const RunSettings& settings);

}  // namespace check
