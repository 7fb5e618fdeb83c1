// The two ways a run is stopped or a line rejected, and the run's files.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/validation/tables.hpp"

namespace rv {

enum InternalErrorCode : std::uint32_t {
  IERR_USAGE = 1,    // started without arguments
  IERR_MINPUT = 2,   // a second data file name
  IERR_SWITCH = 3,   // a switch that is not accepted
  IERR_FINPUT = 4,   // an input file (or a database-mode output file) cannot be opened
  IERR_FOUTPUT = 5,  // the error file cannot be opened
  IERR_MEMORY = 6,   // memory for the reference data cannot be obtained
};

const char* internal_error_name(std::uint32_t code);

// How a run ended: the exit code its program ends with and, for a run that
// stopped before its end, why.
struct RunEnd {
  enum class Kind { finished, usage, internal_error, structure_stop };
  int exit_code = 0;
  Kind kind = Kind::finished;
  std::string message;  // the internal error's name, or the structure message
  // For an internal error of a file or of memory, the system's error number
  // when the stop came (0 when none is known), so that a caller can say why
  // in the system's words.
  int system_error = 0;
};

// Carries a run's end from where it stops to where it began (run_program,
// or a caller of the framework's pieces); nothing else ends a run early.
struct RunStopped {
  RunEnd end;
};

// Flushes every stream and ends the run so.
[[noreturn]] void end_run(Run& run, RunEnd end);

// Whether a stop in database mode notes its code in the batch's INF file.
enum class StopNote {
  in_inf,
  none,  // the INF file is another run's: that run holds the batch's files
};

// Ends the run: exit -1 in normal mode, the code itself in database mode.
// `system_error` is what made the failed call fail (errno where the stop is
// called, which follows that call), 0 where no call failed.
[[noreturn]] void internal_error(Run& run, std::uint32_t code, StopNote note = StopNote::in_inf,
                                 int system_error = errno);

// Reports the structure message in `run_message`; returns only under -y.
void data_structure_error(Run& run);

// Opens the current mode's files and fixes the INF file name. The output files
// are locked to the end of the run: a second run of the program in the folder
// stops at the first of them, before it has changed any file.
void open_run_files(Run& run);

// Where the run opens a file it names: in its working folder. An output goes
// to the null device when the run writes no files of its own.
std::string input_path(const Run& run, std::string_view name);
std::string output_path(const Run& run, std::string_view name);

// Waits for one character from the run's input (switch -b).
void wait_for_keypress(Run& run);

// Stops the run through internal_error when a report file could not be
// written whole: the code its open failure would have (IERR_FOUTPUT for the
// error file, IERR_FINPUT for the database-mode files).
void check_report_writes(Run& run);

// Stops the run through internal_error when some keys of the INF file were
// written and others lost: the file does not hold the run's facts.
void check_inf_writes(Run& run);

// Closes the run's files at the end of the run, stopping as above when what
// was written cannot be flushed.
void close_run_files(Run& run);

}  // namespace rv
