// The checker's dealings with the file system, in one form for POSIX systems
// and one for Windows. Everything that could harm an officer's files goes
// through here: reading never blocks and never writes, an output replaces its
// target only when it is whole, and only folders the checker made and marked
// are ever removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace check {

namespace fs = std::filesystem;

// What an entry of a return's folder is, as far as the checker can use it;
// `unknown` when the system could not say (with the reason in `why`).
enum class EntryKind { regular, folder, broken_link, looping_link, special, missing, unknown };
EntryKind entry_kind(const fs::path& path, std::string* why = nullptr);
std::string_view entry_kind_text(EntryKind kind);

// The entries of a folder, "." and ".." left out; false with `why` when it
// cannot be read to its end.
bool list_folder(const fs::path& folder, std::vector<fs::path>& entries, std::string& why);

// Whether two paths lead to one entry, a FIFO or device as well as a file;
// `unknown` when either cannot be looked at for another reason than that it
// is not there.
enum class Same { yes, no, unknown };
Same same_entry(const fs::path& a, const fs::path& b, std::string* why = nullptr);

// The system's words for an error, in lower case ("permission denied").
std::string error_text(int error);
std::string error_text(const std::error_code& error);

// A data or run file read in pieces. Only a regular file is opened, and
// opening never waits (a FIFO put in the file's place is refused).
class InputFile {
 public:
  InputFile() = default;
  explicit InputFile(const fs::path& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool is_open() const { return handle_ >= 0; }
  // Why the file could not be opened or read, once it could not, and the
  // system's error number (0 for a file that is no regular file).
  const std::string& failure() const { return failure_; }
  int error() const { return error_; }
  std::uint64_t size() const { return size_; }
  // Up to `size` bytes; 0 at the end of the file, -1 on a failure.
  std::int64_t read(char* into, std::size_t size);

 private:
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  std::string failure_;
  int error_ = 0;
};

// The start of a file the checker made or a program wrote, up to `most`
// bytes; false, with the reason in `why`, when it cannot be read.
bool read_small_file(const fs::path& path, std::string& bytes, std::string& why,
                     std::size_t most = std::size_t{1} << 20);

// An output written in pieces and put in place whole: a new file beside the
// target (beside the file a link names, for a link), flushed and closed with
// every error checked, then put in the target's place in one step. Until
// then, and on any failure, the target is as it was; a new file not put in
// place is removed. A FIFO or a device is written into, never replaced; a
// FIFO that no one reads is refused rather than waited on.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  bool open(const fs::path& target, std::string& why);
  bool write(std::string_view bytes, std::string& why);
  bool commit(std::string& why);

 private:
  fs::path target_;
  // The new file's name, empty when writing into a FIFO or device; made
  // before the file, so that no failure can leave a file without its name.
#ifdef _WIN32
  fs::path temp_;
#else
  std::string temp_;
#endif
  std::intptr_t handle_ = -1;
};

// The whole of `bytes` as the file `target`, as NewFile writes it; false with
// `why` on a failure, the target then as it was.
bool write_whole_file(const fs::path& target, std::string_view bytes, std::string& why);

// A folder made only if nothing of that name is there yet.
enum class Made { made, exists, failed };
Made make_new_folder(const fs::path& path, std::string& why);
// The folder and the parents it lacks, each one made added to `made`
// (outermost first); false with `why`.
bool make_folders(const fs::path& path, std::string& why, std::vector<fs::path>* made = nullptr);

// Removes a folder the checker made, and what is in it; links inside are
// removed, never followed. False with `why` when something stayed.
bool remove_own_tree(const fs::path& path, std::string& why);
bool remove_own_file(const fs::path& path, std::string& why);
// Removes a folder the checker made if nothing is in it.
void remove_empty_folder(const fs::path& path);


// The marker that tells a run folder of the checker from any other folder:
// held locked while the run goes on, so that a folder whose marker says
// "running" but is not locked is what a killed run left behind.
class RunMarker {
 public:
  RunMarker() = default;
  RunMarker(const RunMarker&) = delete;
  RunMarker& operator=(const RunMarker&) = delete;
  ~RunMarker();

  static constexpr std::string_view file_name = "oske-check.run";
  // Writes and locks the marker of a new run folder.
  bool start(const fs::path& folder, std::string& why);
  // The run is over: its folder stays as earlier runs' folders do.
  bool finish(std::string& why);
  void release();

  // Whether `folder` is a run folder that a killed run left behind.
  static bool left_by_killed_run(const fs::path& folder);

 private:
  fs::path path_;
  std::intptr_t handle_ = -1;
};

// Ctrl+C, Ctrl+Break, SIGINT and SIGTERM set a flag that the run looks at.
void catch_interrupts();
bool interrupted();

// The local time now, in a strftime format.
std::string local_time_text(const char* format);

// Text for the console: UTF-8 where the console takes it.
void set_console_utf8();

}  // namespace check
