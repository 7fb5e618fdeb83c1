// The end of a run: completion lines, the INF summary keys and the control file.
#pragma once

#include <cstdint>
#include <string>

namespace rv {

struct Run;

// Records per second as the summary reports it: the line count itself when the
// run took less than a second.
unsigned long long records_per_second(unsigned long long lines, unsigned long long seconds);

// The institution identifier as it may stand in a file name: every character
// that is not an ASCII letter or digit becomes '_'.
std::string file_name_safe(std::string_view institution_id);

void write_run_summary(Run& run, int argc, char** argv);

}  // namespace rv
