// Plain hints from looking at a data file's bytes before it is run: the usual
// faults of a file saved from a spreadsheet, each with what to do. A hint never
// changes the file; the file is run as it is.
#pragma once

#include <string_view>
#include <vector>

#include "checker/check.hpp"

namespace check {

// The format that a file's name promises (.csv, .tab, .asc), if any.
bool format_from_name(std::string_view file_name, Format& format);

// The hints of one file. With `ids`, the same pass reads each record's
// INSTID, STAFFID and CONTID (as far as its kit has them) for the notes.
std::vector<Hint> file_hints(std::string_view bytes, std::string_view file_name, const Program& program,
                             Format format, std::vector<RecordIds>* ids = nullptr);

}  // namespace check
