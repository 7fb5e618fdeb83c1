/*
 * Starts programs as child processes with their console sent to files and hands them back one at a
 * time as they end, once for Windows and once for POSIX. A caller locates the program with
 * `find_program`, passes `start` a tag, and gets that tag back with the exit status from
 * `wait_one`. `running_` ties these together: a child is entered once its process exists and
 * leaves when `wait_one` has collected it. `end_all` stops whatever is still entered there, while
 * the destructor only waits for it.
 */
#include "checker/spawn.hpp"

#include <csignal>
#include <cstdlib>
#include <tuple>
#include <system_error>

#include "checker/check.hpp"
#include "checker/system.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
extern char** environ;
#endif

namespace check {

// Windows hands a program one string, so the arguments are quoted to be split back into the same
// list by the usual C runtime rules.
std::string windows_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    // An empty argument must be quoted too, or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
      // Held back until the next character shows whether they need doubling: `a\"b` has one before
      // a quote, so 2 * 1 + 1 = 3 are written and then the quote, while in `a\b c` the one stays
      // single.
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes count only before a quote: there they are doubled, and the quote escaped.
      line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    // The closing quote follows, so backslashes at the end are doubled: `c:\my dir\` becomes
    // `"c:\my dir\\"`. Undoubled, the last would escape that quote.
    line.append(2 * backslashes, '\\');
    line += '"';
  }
  return line;
}

namespace {

#ifdef _WIN32
constexpr char path_separator = ';';
constexpr const char* program_suffix = ".exe";
#else
constexpr char path_separator = ':';
constexpr const char* program_suffix = "";
#endif

fs::path on_path(const std::string& file) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::error_code ec;
  // Takes one entry per pass, and the last, with no separator after it, leaves `rest` empty. On
  // POSIX `/usr/bin::/bin` tries `/usr/bin`, skips the empty entry and tries `/bin`.
  for (std::string_view rest = path; !rest.empty();) {
    const std::size_t sep = rest.find(path_separator);
    const std::string_view dir = rest.substr(0, sep);
    rest = sep == std::string_view::npos ? std::string_view{} : rest.substr(sep + 1);
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / file;
    if (fs::is_regular_file(candidate, ec)) return fs::absolute(candidate, ec);
  }
  return {};
}

}  // namespace

fs::path own_directory(const char* argv0) {
  std::error_code ec;
#ifdef _WIN32
  (void)argv0;
  std::wstring name(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  // A path that does not fit is cut and reported with the full buffer size, so that counts as
  // failure as well.
  if (size == 0 || size >= name.size()) return {};
  name.resize(size);
  return fs::path(name).parent_path();
#else
  if (argv0 == nullptr || *argv0 == '\0') return {};
  const std::string invoked = argv0;
  // A name with a slash is relative to the current directory, so this must be asked before that
  // directory changes. A bare name was found through PATH, and the same search is made again.
  if (invoked.find('/') != std::string::npos) return fs::absolute(invoked, ec).parent_path();
  return on_path(invoked).parent_path();
#endif
}

// A program in `beside` wins over one on PATH; the result is empty when neither has it.
fs::path find_program(const std::string& name, const fs::path& beside) {
  const std::string file = name + program_suffix;
  std::error_code ec;
  if (!beside.empty() && fs::is_regular_file(beside / file, ec)) return beside / file;
  return on_path(file);
}

std::size_t Children::most() {
#ifdef _WIN32
  // `wait_one` passes every running child to a single WaitForMultipleObjects call, which takes no
  // more handles than this.
  return MAXIMUM_WAIT_OBJECTS;
#else
  return 256;
#endif
}

#ifdef _WIN32

namespace {

HANDLE open_inherited(const fs::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Children::Children() {
  job_ = CreateJobObjectW(nullptr, nullptr);
  if (job_ != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the last handle to the job kills what still runs in it, so the children do not
    // outlive the checker even if it ends abruptly.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(static_cast<HANDLE>(job_), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
}

// A program's working folder is held to the old limit of 260 characters; a
// deeper folder is given by its short name, where the volume keeps those.
std::wstring working_folder(const fs::path& dir) {
  std::wstring plain = path_from_utf8(name_text(dir)).wstring();
  // 260 - 12 = 248, so a folder of 247 characters is used as it is and one of 248 goes on to the
  // short name.
  if (plain.size() < MAX_PATH - 12) return plain;
  std::wstring short_name(32768, L'\0');
  const DWORD size = GetShortPathNameW(dir.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
  if (size == 0 || size >= short_name.size()) return plain;
  short_name.resize(size);
  if (short_name.starts_with(L"\\\\?\\")) short_name.erase(0, 4);
  return short_name;
}

bool Children::start(std::size_t tag, const fs::path& program, const std::vector<std::string>& args,
                     const fs::path& dir, const fs::path& out, const fs::path& err, std::string& why) {
  // Makes the later `push_back` unable to fail for want of memory, when the process would already
  // exist and its handle be kept nowhere.
  running_.reserve(running_.size() + 1);
  HANDLE in_handle = open_inherited(L"NUL", false);
  HANDLE out_handle = open_inherited(out, true);
  HANDLE err_handle = open_inherited(err, true);
  bool started = false;
  if (out_handle != INVALID_HANDLE_VALUE && err_handle != INVALID_HANDLE_VALUE) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_handle;
    startup.hStdOutput = out_handle;
    startup.hStdError = err_handle;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring command = path_from_utf8(windows_command_line(args)).wstring();
    // Started held, so that it is in the job before it can start programs of its own.
    const std::wstring working = working_folder(dir);
    started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, working.c_str(), &startup, &info) != 0;
    if (started) {
      if (job_ != nullptr) AssignProcessToJobObject(static_cast<HANDLE>(job_), info.hProcess);
      ResumeThread(info.hThread);
      CloseHandle(info.hThread);
      // The process handle now belongs to `running_`, and whoever removes the entry must close it.
      running_.push_back({tag, info.hProcess});
    } else {
      why = "cannot start " + name_text(program) + ": " + error_text(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    }
  } else {
    why = "cannot write the console files in " + name_text(dir);
  }
  // The child has inherited its own copies; these are closed whether or not it started.
  for (HANDLE h : {in_handle, out_handle, err_handle})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return started;
}

bool Children::wait_one(bool block, std::size_t& tag, int& status) {
  if (running_.empty()) return false;
  std::vector<HANDLE> handles;
  for (const Running& r : running_) handles.push_back(static_cast<HANDLE>(r.process));
  // A blocking wait looks at the interrupt flag every tenth of a second.
  DWORD result = WAIT_TIMEOUT;
  do {
    result = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, block ? 100 : 0);
  } while (block && result == WAIT_TIMEOUT && !interrupted());
  // A timeout or a failed wait lies outside this range, so false covers both, and an interrupt as
  // well.
  if (result < WAIT_OBJECT_0 || result >= WAIT_OBJECT_0 + handles.size()) return false;
  // `handles` was built in the order of `running_`, so one index serves both until the entry is
  // erased.
  const std::size_t index = result - WAIT_OBJECT_0;
  DWORD code = 0;
  GetExitCodeProcess(handles[index], &code);
  CloseHandle(handles[index]);
  tag = running_[index].tag;
  // An exit code of -1 arrives as all bits set; it is the programs' 255.
  status = code == 0xFFFFFFFFu ? 255 : static_cast<int>(code & 0xFFu);
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void Children::end_all() {
  // All are told to end before any is waited for, so they shut down side by side.
  for (const Running& r : running_) TerminateProcess(static_cast<HANDLE>(r.process), 255);
  for (const Running& r : running_) {
    WaitForSingleObject(static_cast<HANDLE>(r.process), INFINITE);
    CloseHandle(static_cast<HANDLE>(r.process));
  }
  running_.clear();
}

Children::~Children() {
  // The children are left to finish by themselves. The job is closed only afterwards, since
  // closing it would kill them.
  for (const Running& r : running_) {
    WaitForSingleObject(static_cast<HANDLE>(r.process), INFINITE);
    CloseHandle(static_cast<HANDLE>(r.process));
  }
  if (job_ != nullptr) CloseHandle(static_cast<HANDLE>(job_));
}

#else

namespace {

// The file actions and their release, whatever way the start goes.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

}  // namespace

bool Children::start(std::size_t tag, const fs::path& program, const std::vector<std::string>& args,
                     const fs::path& dir, const fs::path& out, const fs::path& err, std::string& why) {
  SpawnActions spawn;
  // These opens take place in the child, which starts in `dir`, so a relative `out` or `err` would
  // be looked for there and not in the caller's directory.
  for (const auto& [fd, name, flags] : {std::tuple{0, "/dev/null", O_RDONLY}, {1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC},
                                        {2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC}})
    if (const int failed = posix_spawn_file_actions_addopen(&spawn.actions, fd, name, flags, 0644)) {
      why = "cannot start " + name_text(program) + ": " + error_text(failed);
      return false;
    }
  // Room for the child is made first: one started must be known, to be waited for.
  running_.reserve(running_.size() + 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The programs write their files in their current directory. The checker is
  // one thread, so it may step into the run's directory for the start itself.
  std::error_code ec;
  const fs::path home = fs::current_path(ec);
  fs::current_path(dir, ec);
  if (ec) {
    why = "cannot enter " + name_text(dir) + ": " + error_text(ec);
    return false;
  }
  pid_t pid = 0;
  // The program's path is used as given, without a PATH search, and a relative one is taken from
  // `dir`. Failure comes back as the return value, not through `errno`.
  const int failed = posix_spawn(&pid, program.c_str(), &spawn.actions, nullptr, argv.data(), environ);
  if (failed == 0) running_.push_back({tag, static_cast<long>(pid)});
  // Stepping back comes before the failure is looked at, so both outcomes pass through it.
  fs::current_path(home, ec);
  if (failed != 0) {
    why = "cannot start " + name_text(program) + ": " + error_text(failed);
    return false;
  }
  return true;
}

bool Children::wait_one(bool block, std::size_t& tag, int& status) {
  if (running_.empty()) return false;
  for (;;) {
    int raw = 0;
    // Waits for any child of the process; one that is not in `running_` is collected, ignored, and
    // the loop goes on. Without `block`, 0 means that none has ended yet.
    const pid_t pid = waitpid(-1, &raw, block ? 0 : WNOHANG);
    if (pid < 0 && errno == EINTR) {
      // Other signals only restart the wait; an interrupt gives control back with the children
      // still in `running_`, for `end_all` to stop.
      if (interrupted()) return false;
      continue;
    }
    if (pid <= 0) return false;
    for (std::size_t i = 0; i < running_.size(); ++i) {
      if (running_[i].pid != static_cast<long>(pid)) continue;
      tag = running_[i].tag;
      // An exit with 3 gives 3, while a child killed by a signal has no exit code and gives -1.
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
}

Children::Children() = default;

void Children::end_all() {
  // SIGTERM can be handled or ignored, so the loop below lasts until each child has really gone.
  for (const Running& r : running_) ::kill(static_cast<pid_t>(r.pid), SIGTERM);
  for (const Running& r : running_) {
    int raw = 0;
    while (waitpid(static_cast<pid_t>(r.pid), &raw, 0) < 0 && errno == EINTR) {
    }
  }
  running_.clear();
}

Children::~Children() {
  // Sends no signal: each child runs to its end and is collected, so none stays behind as a
  // zombie.
  for (const Running& r : running_) {
    int raw = 0;
    while (waitpid(static_cast<pid_t>(r.pid), &raw, 0) < 0 && errno == EINTR) {
    }
  }
}

#endif

}  // namespace check
