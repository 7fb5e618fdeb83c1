// The entry point of the three programs: one run over one data file.
#pragma once

#include <cstddef>

#include "framework/driver/stops.hpp"
#include "framework/validation/kit.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"

namespace rv {

// Binds the kit to `run`, runs start-up, the record loop and the end of the
// run, and says how the run ended; it never ends the process. The run's
// console streams are the caller's (run.out, run.err, run.in); its reference
// data is `shared` where given, else loaded by the run itself.
RunEnd run_kit(Run& run, const Kit& kit, int argc, char** argv, const ReferenceSet* shared = nullptr);

// A program's run on its standard streams, with only the exit code that the
// program's main returns.
int run_program(const Kit& kit, int argc, char** argv);

// Reads the data file (`files.data`) from where it stands line by line through
// process_line, until its end or the error limit.
void record_loop(Run& run);

// Processes the line piece of `got` bytes that is in the line buffer: line end,
// character and structure checks, every field, progress mark and error limit
// notice. The record loop calls it for every line it reads.
void process_line(Run& run, std::size_t got);

}  // namespace rv
