// Shared set-up of the fuzz targets: a stop (internal error, structure error,
// usage) ends the input instead of the process, and the run's output goes to a
// null stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "framework/validation/kit.hpp"

namespace fuzz {

// The run that every target works on, one for the fuzz process.
rv::Run& the_run();

// Sends the standard output to the null device; a stop of the framework
// (rv::RunStopped) ends the input.
void prepare_process();

// Binds the kit afresh to the run with default settings, empty reference data,
// output streams on the null device and no INF file.
void bind_quietly(const rv::Kit& kit);

// Gives every field of the bound kit and the JACS list the codes of the kit's
// example valid-entries file, so that valid records can pass.
void load_example_entries(std::string_view kit_dir, std::string_view kit_code);

// Feeds the data, cut into line pieces as the record loop reads them, through
// the record path. The first byte chooses the input format, the report format
// and the mode.
void run_records(const rv::Kit& kit, std::string_view kit_dir, const std::uint8_t* data, std::size_t size);

// A scratch directory of the fuzz process's own, the current directory while
// a target runs file-reading code.
const std::string& scratch_dir();

// Writes `data` to a file in the scratch directory.
void write_file(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
