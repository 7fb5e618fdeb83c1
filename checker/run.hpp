// Running the validators over every data file of every return, in this
// process: one run per file, each writing the program's own files into a
// folder of its own inside the run's folder, up to `jobs` at once on threads
// of their own, over one reference set per folder of reference files. Each
// file is looked at (hints, identifiers) in its run's own read.
#pragma once

#include <string>
#include <vector>

#include "checker/check.hpp"

namespace check {

// Records of one return beyond which the notes across its files are not
// made: their identifiers would cost more memory than a check should.
inline constexpr std::size_t notes_most_records = 1'000'000;
// Bytes of a file beyond which the checker does not look at it itself.
inline constexpr std::uint64_t look_most_bytes = std::uint64_t{4} << 30;

// Runs at once at most, whatever --jobs says.
inline constexpr std::size_t most_jobs = 256;

// How one run goes, for a caller that shows it while the check goes on (a
// page's progress bars): when it starts, every block of its data file read,
// and when it ends. Called on the run's thread.
struct RunProgress {
  enum class Stage { started, reading, ended };
  Stage stage = Stage::started;
  const Return* ret = nullptr;
  const DataFile* file = nullptr;
  std::uint64_t bytes = 0, size = 0;  // of the data file read, and in all
  std::uint64_t records = 0;           // read so far
  std::uint64_t errors = 0, warnings = 0;  // found so far
};
struct RunObserver {
  void (*progress)(void* context, const RunProgress& progress) = nullptr;
  void* context = nullptr;
};

struct RunSettings {
  std::size_t jobs = 1;
  fs::path out;                    // the run's own folder: each run's folder goes below it
  bool sheet = false;              // a spreadsheet of every failure is asked for
  RunObserver observer;
};

// The switches of one run, the program's own name first and the data file
// under its bare name, as the program would be given it in its folder.
std::vector<std::string> run_arguments(const DataFile& file, const std::string& country_switch, bool explained);

// The reference files a program cannot run without.
std::vector<std::string> required_references(const Program& program);

// Room for the identifiers of one return's records.
struct IdsRoom {
  std::size_t left = notes_most_records;
  bool dropped = false;            // a file had more than was left
};

// The checker's own look at one file, read in pieces: its hints and the
// identifiers for the notes, as long as there is room for them.
void look_at(DataFile& file, IdsRoom& room);

// The notes of a return once its files are looked at, or the one note that
// says why they could not be made.
std::vector<Note> return_notes(const Return& ret, const IdsRoom& room);

// False when the run was interrupted: the runs still going on are ended.
bool run_all(std::vector<Return>& returns, const RunSettings& settings);

}  // namespace check
