// The checker's own consistency notes across the files of one return. They
// are not coding rules: the programs see one file at a time.
#pragma once

#include <string_view>
#include <vector>

#include "checker/check.hpp"

namespace check {

// Notes of one code beyond this are summed up in one last note.
inline constexpr std::size_t notes_per_code = 20;

// Reads each record's INSTID, STAFFID and CONTID, as far as its kit has them.
void collect_ids(std::string_view bytes, DataFile& file);

std::vector<Note> consistency_notes(const Return& ret);

}  // namespace check
