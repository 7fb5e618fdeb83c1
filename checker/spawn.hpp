// Starting the validators as child processes, never through a shell, so that
// names with blanks or quotes reach them as they are: posix_spawn on POSIX,
// CreateProcess on Windows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace check {

namespace fs = std::filesystem;

// The command line that hands `args` to a Windows program one for one, by the
// quoting rules of the Windows C runtime.
std::string windows_command_line(const std::vector<std::string>& args);

// The directory of the running checker, or empty when it cannot be told.
fs::path own_directory(const char* argv0);

// `name` (with .exe on Windows) in `beside`, else on PATH; empty when neither.
fs::path find_program(const std::string& name, const fs::path& beside);

// The children running at one time, each known by the caller's tag.
class Children {
 public:
  Children();
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  ~Children();

  // Starts `program` with `args` (args[0] is the program's own name) in `dir`,
  // its standard output and error stream going to the two files.
  bool start(std::size_t tag, const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
             const fs::path& out, const fs::path& err, std::string& why);

  // One child that has ended: its tag and exit status (0 to 255, -1 when it
  // did not exit by itself). With `block` false it returns false at once when
  // none has ended yet.
  bool wait_one(bool block, std::size_t& tag, int& status);

  std::size_t running() const { return running_.size(); }

  // Ends every child still running and waits for each, as on an interrupt.
  void end_all();

  // Children that can run at one time.
  static std::size_t most();

 private:
  struct Running {
    std::size_t tag;
#ifdef _WIN32
    void* process;
#else
    long pid;
#endif
  };
  std::vector<Running> running_;
#ifdef _WIN32
  // The children's job: closed with the checker, however it ends, it ends them.
  void* job_ = nullptr;
#endif
};

}  // namespace check
