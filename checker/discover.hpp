// Finding the data files of a return, and each one's program and input format.
#pragma once

#include <string_view>
#include <vector>

#include "checker/check.hpp"

namespace check {

// The program and format of a file from its first record (a first line of
// field names is passed over) and, failing the record code, its name.
// Returns false when it is no data file of a return.
bool identify(std::string_view head, std::string_view file_name, const Program*& program, Format& format);

// Whether the name is one of the reference files that travel with a return.
bool is_reference_file(std::string_view file_name);

// Whether the start of a file is that of a report the checker wrote.
bool is_checker_report(std::string_view head);

// The return of one command-line argument (UTF-8): a folder, or one data file.
Return discover(std::string_view argument, const fs::path* refs);

// Why writing `target` would harm a file the checker reads: a data file or
// another file of a return, or a reference file. Empty when it would not.
std::string output_clash(const fs::path& target, const std::vector<Return>& returns);

// Whether two output names lead to one file; when that cannot be told, true
// with the reason in `why`.
bool same_file(const fs::path& a, const fs::path& b, std::string& why);

}  // namespace check
