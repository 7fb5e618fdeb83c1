// Finding the data files of a return, and each one's program and input format.
#pragma once

#include <string_view>

#include "checker/check.hpp"

namespace check {

// The program and format of a file from its first record (a first line of
// field names is passed over) and, failing the record code, its name.
// Returns false when it is no data file of a return.
bool identify(std::string_view head, std::string_view file_name, const Program*& program, Format& format);

// Whether the name is one of the reference files that travel with a return.
bool is_reference_file(std::string_view file_name);

// The return of one command-line argument: a directory, or one data file.
Return discover(const fs::path& argument, const fs::path* refs);

}  // namespace check
