// The checker's own consistency notes across the files of one return. They
// are not coding rules: the programs see one file at a time.
#pragma once

#include <string_view>
#include <vector>

#include "checker/check.hpp"

namespace check {

// Notes of one code beyond this are summed up in one last note.
inline constexpr std::size_t notes_per_code = 20;

// Why a file's identifiers cannot be trusted (a hint's code, or
// "structure-stop"), or empty when they can.
std::string_view unreliable_ids(const DataFile& file);

// The records' identifiers come from the hints' pass over each file
// (file_hints), into DataFile::ids. A file whose identifiers cannot be
// trusted is left out, with one note that says so.
std::vector<Note> consistency_notes(const Return& ret);

}  // namespace check
