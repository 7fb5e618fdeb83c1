// Repaired copies of the data files whose damage is mechanical: what a
// spreadsheet or an export did to the bytes that can be undone without
// knowing the records (a byte-order mark, UTF-8, semicolons, a row of field
// names, empty lines, mixed line ends, a comma after the last field, the
// leading zeros of fixed-width codes). A copy takes the agency's file name;
// the original is only read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/check.hpp"

namespace check {

// A line is repaired only up to this length; a longer one is no record.
inline constexpr std::size_t repair_longest_line = std::size_t{1} << 20;

// Where the repaired copies go, and what they may never be.
struct RepairSettings {
  fs::path folder;                   // where the copies go (--fix)
  std::vector<fs::path> outputs;     // the reports asked for, which no copy may be
};

// Why `folder` may not take the copies: it is a return being checked (or
// lies in one), or the reference folder of one. Empty when it may.
std::string repair_folder_clash(const fs::path& folder, const std::vector<Return>& returns);

// Writes the repaired copies of the data files of every return, fills each
// return's `repairs`, and adds after the returns one return for each that
// got a copy: its files are the copies, and the originals of the files that
// needed none. False with `why` when the folder cannot be made.
bool repair_returns(std::vector<Return>& returns, const RepairSettings& settings, std::string& why);

// The mended bytes of a file held in memory, with what was done and the
// agency's name for the copy (empty when the first record has no INSTID).
struct MendedFile {
  std::string bytes;
  FileRepair repair;
};
MendedFile mend_bytes(std::string_view bytes, const Program& program, Format format, std::string_view file_name);

}  // namespace check
