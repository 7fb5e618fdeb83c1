// The few file-system services the run needs beyond reading and writing
// streams, in one form for POSIX systems and one for Windows: the parts of a
// path, the replacement of a file by a complete new one, the file a symbolic
// link leads to, and an output file locked against a second run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/validation/line_reader.hpp"

namespace rv {

// The last component of a path: what follows its last separator ('/', and on
// Windows also '\' and a drive's ':').
std::string_view base_name(std::string_view path);

// The directory part of a path with its separator ("dir/"), or "." for a bare name.
std::string directory_of(std::string_view path);

// The path of `name` for a run whose working folder is `folder`: the name
// itself where the folder is empty or the name is absolute. On Windows a
// folder in the long form gives a name in the long form (see long_form).
std::string path_in(std::string_view folder, std::string_view name);

#ifdef _WIN32
// A name on Windows is in the ANSI code page, as a command line gives it,
// unless it is in the long form "\\?\C:\..." or "\\?\UNC\server\...": such
// a name is UTF-8, so that a caller can name a folder the code page cannot
// spell, and goes to the wide calls of the system.
bool long_form(std::string_view name);

// A long-form name as the wide calls take it; empty, with errno ENOENT, when
// it is no UTF-8, which names no file.
std::wstring wide_name(std::string_view name);

// A name the wide calls give back, as UTF-8.
std::string utf8_name(std::wstring_view name);
#endif

// The device that takes every byte written to it and holds none.
const char* null_device();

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

// The file that `name` leads to through every symbolic link (a relative target
// taken from its link's directory), so that a file replaced in one step is
// replaced where it lies and the links to it stay: `name` itself when it is no
// link, and the name the linked file would have when the last link points to
// nothing. Empty when the links cannot be followed to an end (a loop).
std::optional<std::string> linked_file(const std::string& name);

// A lock on an output file, held while it lives; the system drops it when the
// process ends, however it ends, so a killed run leaves none behind. It holds
// a descriptor of its own, so that the lock outlives the file's stream.
class OutputLock {
 public:
  OutputLock() = default;
  explicit OutputLock(int descriptor) : descriptor_(descriptor) {}
  OutputLock(OutputLock&& other) noexcept;
  OutputLock& operator=(OutputLock&& other) noexcept;
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  ~OutputLock();
  bool held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

enum class OutputOpen {
  opened,  // open, emptied, and locked where the file system has locks
  locked,  // another run holds the file: it is left as that run has it
  failed,  // it cannot be opened (errno tells why)
};

struct LockedOutput {
  File file;  // null unless opened
  OutputLock lock;
  OutputOpen outcome = OutputOpen::failed;
};

// Opens an output file for writing as a text file, as fopen(name, "w") does,
// but empties it only once it is locked, so that a second run of a program in
// the folder finds the file of the first whole and stops. A file system
// without locks, and a device (which opening does not empty either), gives
// the file unlocked.
LockedOutput open_locked_output(const std::string& name);

}  // namespace rv
