// The few file-system services the run needs beyond reading and writing
// streams, in one form for POSIX systems and one for Windows: the parts of a
// path, and the replacement of a file by a complete new one.
#pragma once

#include <string>
#include <string_view>

#include "framework/validation/line_reader.hpp"

namespace rv {

// The last component of a path: what follows its last separator ('/', and on
// Windows also '\' and a drive's ':').
std::string_view base_name(std::string_view path);

// The directory part of a path with its separator ("dir/"), or "." for a bare name.
std::string directory_of(std::string_view path);

// A new file beside `target`, open for writing as a text file, named `prefix`,
// the name of `target`, '-' and an ending that no other file has; on POSIX
// systems it gets the permissions `target` has (or would get as a new file).
// Null `file`, with errno telling why, when none can be made.
struct TempFile {
  File file;
  std::string name;
};
TempFile create_temp_beside(const std::string& target, std::string_view prefix);

// Deletes the files that create_temp_beside(target, prefix) may have left
// beside `target` in a run that was killed before it could replace `target`.
void remove_stale_temps(const std::string& target, std::string_view prefix);

// Puts `temp` in the place of `target` in one step, replacing the file that
// stands there: `target` is then either the old file or the whole new one.
bool replace_file(const std::string& temp, const std::string& target);

// Deletes a file; true when it is gone.
bool remove_file(const std::string& name);

}  // namespace rv
