// The entry point of the three programs: one run over one data file.
#pragma once

#include "framework/validation/kit.hpp"

namespace rv {

// Binds the kit, runs start-up, the record loop and the end of the run, and ends
// the process with the run's exit code.
[[noreturn]] void run_program(const Kit& kit, int argc, char** argv);

}  // namespace rv
