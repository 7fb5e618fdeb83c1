// Validating a large data file in parts, several parts at once, each in a
// worker process of its own. The main process hands out the parts in file
// order and takes their results back in the same order, so that the report,
// the standard output, the counts, the rule tallies and the checksum come out
// exactly as one process reading the file from start to end writes them.
//
// A part whose worker meets anything but plain records (a structure error, an
// internal error) or that could reach the error limit is given back: from
// there on the main process reads the file itself, as it always would.
#pragma once

#include <cstdint>

namespace rv {

// How many worker processes validate at once and how many records each part
// holds; from the environment (VALIDATOR_WORKERS, VALIDATOR_PART_RECORDS), by
// default as many workers as there are processors for this process, at most 8.
struct WorkerSettings {
  std::uint32_t workers = 1;
  std::uint32_t part_records = 16384;
};
WorkerSettings worker_settings_from_environment();

// Validates the data file (`files.data`, at its start) through process_line,
// with the records shared out among worker processes where the run allows it
// and the file holds more than one part; otherwise as record_loop does.
void validate_data_file(const WorkerSettings& workers);

// Inside a worker process: ends the worker without a result, so that the main
// process validates the worker's part itself.
[[noreturn]] void give_part_back();

}  // namespace rv
