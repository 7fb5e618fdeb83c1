/*
 * Wraps the operating system's file, folder, lock, interrupt and clock calls, once for Windows and
 * once for POSIX, behind the same functions, with most failures told as short texts through `why`.
 * Input is read by InputFile, which takes regular files only. Output goes through NewFile: open,
 * write, then commit, which moves a temporary file into place; a NewFile dropped before that
 * removes it. RunMarker keeps a marker file open and locked while a run lasts, so that a later run
 * can tell a killed run's folder from one in use. An interrupt sets a flag that interrupted()
 * reports.
 */
#include "checker/system.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace check {

namespace {

// The marker's text is written by RunMarker and matched again by marker_says_running, so a change
// here makes markers already on disk unknown. Each piece ends in a newline, so that a match covers
// the whole line.
constexpr std::string_view marker_head = "oske-check run folder\n";
constexpr std::string_view state_running = "state=running\n";
constexpr std::string_view state_finished = "state=finished\n";
// Links are followed this far before a chain counts as a loop.
constexpr int most_links = 40;

// Fits a system message into the middle of a sentence: "No such file or directory." becomes "no
// such file or directory". A first word that starts with two capitals is taken for an abbreviation
// and stays. The loop also strips the full stop and line end that Windows puts after its messages.
std::string lower_first(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  while (!text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

// The file a path names once its links are followed; the path itself when it
// is no link. An output replaces that file, so that a link stays a link.
fs::path final_target(fs::path path) {
  std::error_code ec;
  // After the last permitted step the path reached so far is returned, even when it is still a
  // link; the caller's own open or stat then meets the loop.
  for (int i = 0; i < most_links && fs::is_symlink(fs::symlink_status(path, ec)); ++i) {
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) break;
    // A relative link counts from the folder that holds it, not from the working directory:
    // out/r.txt linking to ../x/r.txt gives out/../x/r.txt.
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return path;
}

// True only when the state line follows the head directly. An empty or half-written marker, or one
// that says finished, gives false.
bool marker_says_running(std::string_view content) {
  return content.starts_with(marker_head) && content.substr(marker_head.size()).starts_with(state_running);
}

// A temporary name beside `target` that no file of the return or report has:
// a leading dot and the checker's name.
fs::path temp_stem(const fs::path& target) {
  // The name stays in the target's own folder, so that the final rename does not cross file
  // systems. For out/report.txt the stem is out/.report.txt.oske-check-, to which NewFile::open
  // adds a unique ending.
  fs::path name(".");
  name += target.filename();
  name += ".oske-check-";
  return target.parent_path() / name;
}

// Set by a signal handler (or, on Windows, the console's own thread) and read
// by the threads that look at files: a lock-free atomic is safe for both.
std::atomic<int> interrupt_seen{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

std::string error_text(const std::error_code& error) { return lower_first(error.message()); }

std::string_view entry_kind_text(EntryKind kind) {
  switch (kind) {
    case EntryKind::regular: return "a file";
    case EntryKind::folder: return "a folder";
    case EntryKind::broken_link: return "broken link";
    case EntryKind::looping_link: return "looping link";
    case EntryKind::special: return "not a regular file";
    case EntryKind::missing: return "no such file or folder";
    case EntryKind::unknown: return "cannot be read";
  }
  return "";
}

// Reads at most `most` bytes; a longer file is cut there and still counts as success, so a caller
// that cares must compare the size with its limit. After a read failure `bytes` keeps what had
// arrived.
bool read_small_file(const fs::path& path, std::string& bytes, std::string& why, std::size_t most) {
  bytes.clear();
  InputFile in(path);
  if (!in.is_open()) {
    why = in.failure();
    return false;
  }
  std::array<char, 1 << 16> piece;
  for (;;) {
    const std::int64_t got = in.read(piece.data(), piece.size());
    if (got < 0) {
      why = in.failure();
      return false;
    }
    if (got == 0) return true;
    // The loop ends as soon as the size equals `most`, so the subtraction cannot wrap. With `most`
    // 100000 and a full first piece of 65536, the second piece adds no more than 34464.
    bytes.append(piece.data(), std::min(static_cast<std::size_t>(got), most - bytes.size()));
    if (bytes.size() == most) return true;
  }
}

// A file that is already gone counts as removed, so the call can be repeated. A link is removed
// itself, not the file it names.
bool remove_own_file(const fs::path& path, std::string& why) {
#ifdef _WIN32
  std::error_code ec;
  if (fs::remove(path, ec) || !ec) return true;
  why = error_text(ec);
  return false;
#else
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  why = error_text(errno);
  return false;
#endif
}

// The system refuses to remove a folder that still has entries, so calling this on one in use
// leaves it as it was. The result is dropped on purpose: there is no `why` to fill.
void remove_empty_folder(const fs::path& path) {
#ifdef _WIN32
  RemoveDirectoryW(path.c_str());
#else
  ::rmdir(path.c_str());
#endif
}

// Makes missing parents first, by recursion, and adds to `made` just the folders this call
// created, outermost first: with only a present, a/b/c adds a/b and then a/b/c. They must be
// removed in reverse order. After a failure the folders made so far stay on disk and in `made`.
bool make_folders(const fs::path& path, std::string& why, std::vector<fs::path>* made) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  const fs::path parent = path.parent_path();
  // The parent of a root is the root itself, and a bare relative name has an empty parent; either
  // one ends the recursion.
  if (!parent.empty() && parent != path && !make_folders(parent, why, made)) return false;
  switch (make_new_folder(path, why)) {
    case Made::made:
      if (made) made->push_back(path);
      return true;
    case Made::exists:
      // The folder can have appeared since the first check, made by another process or by the
      // recursion itself: for a/b/ the parent is a/b, so the name exists by now. Only something
      // that is no folder is an error.
      if (fs::is_directory(path, ec)) return true;
      why = "a file of that name is in the way";
      return false;
    case Made::failed: return false;
  }
  return false;
}

#ifdef _WIN32

namespace {

std::string windows_error_text(DWORD code) { return lower_first(std::system_category().message(static_cast<int>(code))); }

// The lock of a run's marker lies far beyond its text, so that the text can
// be read while the run holds the lock.
constexpr DWORD lock_offset_high = 0x100;

bool try_lock(HANDLE h) {
  OVERLAPPED at{};
  // The high half 0x100 puts the locked byte at offset 2^40. Windows lets a range be locked beyond
  // the end of the file. The lock goes when the handle is closed.
  at.OffsetHigh = lock_offset_high;
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool write_all(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so long text goes out in pieces of at most 1 GiB. A write that
    // reports success but zero bytes counts as a failure, or the loop would not end.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool list_folder(const fs::path& folder, std::vector<fs::path>& entries, std::string& why) {
  entries.clear();
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    why = windows_error_text(GetLastError());
    return false;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(folder / found.cFileName);
  } while (FindNextFileW(search, &found));
  // The error must be taken before FindClose, which can overwrite it. ERROR_NO_MORE_FILES is the
  // normal end of a listing; with another error `entries` holds only a part.
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    why = windows_error_text(error);
    return false;
  }
  return true;
}

namespace {

BOOL WINAPI on_console_break(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    interrupt_seen.store(1, std::memory_order_relaxed);
    // TRUE tells Windows that the event is handled; for Ctrl+C and Ctrl+Break the default handler
    // would otherwise end the process before the checker could clean up.
    return TRUE;
  }
  return FALSE;
}

}  // namespace

std::string error_text(int error) { return lower_first(std::strerror(error)); }

// The volume and file index of an entry, a folder as well as a file; false
// with the system's error when it cannot be opened. A device or pipe has no
// index: `disk` is then false.
bool file_identity(const fs::path& path, BY_HANDLE_FILE_INFORMATION& info, bool& disk, DWORD& error) {
  // Asking for the attributes alone needs no right to read the content, and the backup flag is
  // what lets CreateFileW open a folder. Links are followed, so the identity is that of the
  // target.
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  disk = GetFileType(h) == FILE_TYPE_DISK;
  // A device or pipe counts as a success with `info` left as it was, so the caller must look at
  // `disk` before using the index.
  const bool got = !disk || GetFileInformationByHandle(h, &info) != 0;
  error = got ? 0 : GetLastError();
  CloseHandle(h);
  return got;
}

// Two paths are the same entry when volume and file index agree, whatever their spelling. A path
// that names nothing is the same as no other, hence `no`; when an entry exists but cannot be
// opened the answer is `unknown`, with the reason in `why`.
Same same_entry(const fs::path& a, const fs::path& b, std::string* why) {
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  bool disk_a = false, disk_b = false;
  DWORD error = 0;
  if (!file_identity(a, ia, disk_a, error) || !file_identity(b, ib, disk_b, error)) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) return Same::no;
    if (why) *why = windows_error_text(error);
    return Same::unknown;
  }
  // Devices are told apart by their names.
  if (!disk_a || !disk_b) return !disk_a && !disk_b && a.lexically_normal() == b.lexically_normal() ? Same::yes : Same::no;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
                 ia.nFileIndexLow == ib.nFileIndexLow
             ? Same::yes
             : Same::no;
}

EntryKind entry_kind(const fs::path& path, std::string* why) {
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(path, ec);
  if (ec || !fs::exists(own)) {
    // A missing entry can come back either as a not-found error or as a status without an error;
    // both mean missing.
    if (!ec || ec == std::errc::no_such_file_or_directory) return EntryKind::missing;
    if (why) *why = error_text(ec);
    return EntryKind::unknown;
  }
  if (fs::is_symlink(own)) {
    const fs::file_status to = fs::status(path, ec);
    if (ec) return ec == std::errc::no_such_file_or_directory ? EntryKind::broken_link : EntryKind::looping_link;
    if (fs::is_regular_file(to)) return EntryKind::regular;
    return fs::is_directory(to) ? EntryKind::folder : EntryKind::special;
  }
  if (fs::is_regular_file(own)) return EntryKind::regular;
  return fs::is_directory(own) ? EntryKind::folder : EntryKind::special;
}

InputFile::InputFile(const fs::path& path) {
  // Sharing for write and delete lets other programs go on using the file, or rename it, while it
  // is read here.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    failure_ = windows_error_text(static_cast<DWORD>(error_));
    return;
  }
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    // No system error lies behind this refusal, so only `failure_` is set and `error_` is left
    // alone.
    failure_ = "not a regular file";
    CloseHandle(h);
    return;
  }
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  handle_ = reinterpret_cast<std::intptr_t>(h);
}

InputFile::~InputFile() {
  if (handle_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Returns the number of bytes read, 0 at the end of the file and -1 on failure, with the reason in
// `failure_`. One call can give less than was asked for, so callers loop until 0, as
// read_small_file does.
std::int64_t InputFile::read(char* into, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), into, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)),
                &got, nullptr)) {
    error_ = static_cast<int>(GetLastError());
    failure_ = windows_error_text(static_cast<DWORD>(error_));
    return -1;
  }
  return got;
}

NewFile::~NewFile() {
  // The handle must be closed before the delete: open() shares the temporary file with nobody, so
  // Windows would refuse to delete it while it is open.
  if (handle_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  if (!temp_.empty()) DeleteFileW(temp_.c_str());
}

bool NewFile::open(const fs::path& target_given, std::string& why) {
  target_ = final_target(target_given);
  static unsigned serial = 0;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp_ = temp_stem(target_);
    temp_ += std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    h = CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken is worth another try, with the next serial number. Any other
    // error, such as a missing folder, would come back each time.
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) {
    why = windows_error_text(GetLastError());
    // The last name tried is not a file of this object. Without the clear the destructor would
    // delete whatever stands there.
    temp_.clear();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool NewFile::write(std::string_view bytes, std::string& why) {
  if (write_all(reinterpret_cast<HANDLE>(handle_), bytes)) return true;
  why = windows_error_text(GetLastError());
  return false;
}

bool NewFile::commit(std::string& why) {
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  // The handle is given up first, so that the destructor does not close it a second time. On each
  // failure below `temp_` stays set, and the destructor removes the temporary file while the old
  // target stays in place.
  handle_ = -1;
  const bool flushed = FlushFileBuffers(h) != 0;
  // Kept at once, as CloseHandle can change the last error.
  const DWORD flush_error = GetLastError();
  if (!CloseHandle(h) || !flushed) {
    why = windows_error_text(flushed ? GetLastError() : flush_error);
    return false;
  }
  if (!MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    why = windows_error_text(GetLastError());
    return false;
  }
  temp_.clear();
  return true;
}

Made make_new_folder(const fs::path& path, std::string& why) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return Made::made;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return Made::exists;
  why = windows_error_text(error);
  return Made::failed;
}

bool remove_own_tree(const fs::path& path, std::string& why) {
  std::error_code ec;
  // A path that does not exist is no error for remove_all, and links inside the tree are removed
  // without following them.
  fs::remove_all(path, ec);
  if (ec) why = lower_first(ec.message());
  return !ec;
}

RunMarker::~RunMarker() { release(); }

bool RunMarker::start(const fs::path& folder, std::string& why) {
  path_ = folder / fs::path(std::string(file_name));
  // CREATE_NEW fails when a marker is already there, so two runs cannot claim one folder. Sharing
  // leaves out delete, so the marker cannot be removed while the run holds it, though others may
  // open and read it.
  HANDLE h = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    why = windows_error_text(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  const std::string text = std::string(marker_head) + std::string(state_running) + "process=" +
                           std::to_string(GetCurrentProcessId()) + "\n";
  // The lock comes before the text. A checker that reads "running" therefore finds the lock taken
  // as long as this run lives; the other way round, a new run could look like a killed one for a
  // moment.
  if (!try_lock(h) || !write_all(h, text)) {
    why = windows_error_text(GetLastError());
    return false;
  }
  return true;
}

// Replaces the running text but keeps the lock, which goes only with release(). Returns false,
// with `why` untouched, when no marker is held.
bool RunMarker::finish(std::string& why) {
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  if (handle_ < 0) return false;
  const std::string text = std::string(marker_head) + std::string(state_finished);
  LARGE_INTEGER zero{};
  // The new text is shorter, so the old one must be cut off first. With process 1234 the running
  // text has 49 bytes and the finished one 37; without the cut, 12 bytes of the process line would
  // remain.
  if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h) || !write_all(h, text)) {
    why = windows_error_text(GetLastError());
    return false;
  }
  return true;
}

// Closing the handle also drops the lock. It can be called again, as the destructor does after an
// explicit release.
void RunMarker::release() {
  if (handle_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

// A marker that says running while its lock is free belongs to a run that ended without finish().
// A live run still holds the lock, and one that has not yet written its text fails the text test.
// The lock gained by the test goes with the handle.
bool RunMarker::left_by_killed_run(const fs::path& folder) {
  const fs::path marker = folder / fs::path(std::string(file_name));
  HANDLE h = CreateFileW(marker.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Only the first 36 bytes, the head and the state line, decide the answer, so a marker need not
  // fit as a whole.
  char text[256];
  DWORD got = 0;
  const bool read = ReadFile(h, text, sizeof text, &got, nullptr) != 0;
  const bool left = read && marker_says_running(std::string_view(text, got)) && try_lock(h);
  CloseHandle(h);
  return left;
}

void catch_interrupts() { SetConsoleCtrlHandler(on_console_break, TRUE); }

void set_console_utf8() { SetConsoleOutputCP(CP_UTF8); }

#else

namespace {

bool try_lock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// Writes through the C library, whose calls the failure tests can reach.
bool write_all(std::FILE* out, std::string_view bytes) {
  // fwrite may only fill the buffer, so a full disk can show first at the flush; both have to
  // succeed.
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
}

// Storing to the flag is all the handler does, since few calls are allowed inside a signal
// handler. The work of stopping is left to code that asks interrupted().
void on_signal(int) { interrupt_seen.store(1, std::memory_order_relaxed); }

// A stream the checker opened, closed however its use ends; where the close
// matters, it is made by hand and checked.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

// A temporary file, removed unless it was put in its place.
struct TempFile {
  std::string name;
  explicit TempFile(std::string n) : name(std::move(n)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!name.empty()) ::unlink(name.c_str());
  }
};

// A descriptor, closed however its use ends.
struct Descriptor {
  int fd;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    // A failed open may be stored too: its negative value is checked by the holder and not closed
    // here.
    if (fd >= 0) ::close(fd);
  }
};

// An open folder listing, closed however the reading ends.
struct CloseListing {
  void operator()(DIR* listing) const { ::closedir(listing); }
};
using Listing = std::unique_ptr<DIR, CloseListing>;

}  // namespace

bool list_folder(const fs::path& folder, std::vector<fs::path>& entries, std::string& why) {
  entries.clear();
  const Listing listing(::opendir(folder.c_str()));
  if (!listing) {
    why = error_text(errno);
    return false;
  }
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because building the path may have changed it.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back(folder / entry->d_name);
  }
  if (errno != 0) {
    why = error_text(errno);
    return false;
  }
  return true;
}

std::string error_text(int error) { return lower_first(std::strerror(error)); }

// Follows links, so a link and its target are the same entry. Device and inode must both agree, as
// inode numbers repeat from one file system to another. A path that leads nowhere, or round in a
// loop, gives `no`.
Same same_entry(const fs::path& a, const fs::path& b, std::string* why) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return Same::no;
    if (why) *why = error_text(errno);
    return Same::unknown;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? Same::yes : Same::no;
}

EntryKind entry_kind(const fs::path& path, std::string* why) {
  struct stat own {};
  // lstat looks at the name itself, so that a link to nothing can be told from a name that does
  // not exist. Only a link is then followed, and its target's kind is reported.
  if (::lstat(path.c_str(), &own) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return EntryKind::missing;
    if (why) *why = error_text(errno);
    return EntryKind::unknown;
  }
  if (S_ISLNK(own.st_mode)) {
    struct stat to {};
    if (::stat(path.c_str(), &to) != 0) {
      if (errno == ELOOP) return EntryKind::looping_link;
      if (errno == ENOENT || errno == ENOTDIR) return EntryKind::broken_link;
      if (why) *why = error_text(errno);
      return EntryKind::unknown;
    }
    own = to;
  }
  if (S_ISREG(own.st_mode)) return EntryKind::regular;
  return S_ISDIR(own.st_mode) ? EntryKind::folder : EntryKind::special;
}

InputFile::InputFile(const fs::path& path) {
  // Without O_NONBLOCK a FIFO would hold the open until a writer came.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error_ = errno;
    failure_ = error_text(error_);
    return;
  }
  struct stat st {};
  // The check is made on the open descriptor, not on the path, so the file tested is the very one
  // that will be read, even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    error_ = errno;
    failure_ = error_text(error_);
    ::close(fd);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    failure_ = "not a regular file";
    ::close(fd);
    return;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  handle_ = fd;
}

InputFile::~InputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::int64_t InputFile::read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), into, size);
    if (got >= 0) return got;
    // A signal that is no interrupt just repeats the read. After SIGINT or SIGTERM the read gives
    // up with -1, so that a long file does not delay the stop.
    if (errno == EINTR && !interrupted()) continue;
    error_ = errno;
    failure_ = error_text(error_);
    return -1;
  }
}

NewFile::~NewFile() {
  if (handle_ >= 0) std::fclose(reinterpret_cast<std::FILE*>(handle_));
  // `temp_` is empty after a commit and when a FIFO or device is written directly, so neither
  // loses a file here.
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool NewFile::open(const fs::path& target_given, std::string& why) {
  target_ = final_target(target_given);
  struct stat existing {};
  const bool found = ::stat(target_.c_str(), &existing) == 0;
  const int stat_error = found ? 0 : errno;
  int fd = -1;
  // A folder at the target goes the way of a new file and is refused only by the rename in
  // commit().
  if (found && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    // A FIFO or a device the officer named is written into. Without a
    // reader a FIFO would hold the run; with O_NONBLOCK it says so.
    fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      why = errno == ENXIO ? "it is a FIFO that no program reads" : error_text(errno);
      return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  } else {
    if (!found && stat_error != ENOENT) {
      // What stands there cannot be told: it is not replaced blindly.
      why = error_text(stat_error);
      return false;
    }
    // mkstemp overwrites the six X in place and creates the file in the same step, so `temp_` then
    // holds the real name.
    temp_ = temp_stem(target_).string() + "XXXXXX";
    fd = ::mkstemp(temp_.data());
    if (fd < 0) {
      temp_.clear();
      why = error_text(errno);
      return false;
    }
    // mkstemp makes the file private; a report gets the rights of the one it
    // replaces, or those of any new file.
    if (found && S_ISREG(existing.st_mode)) {
      ::fchmod(fd, existing.st_mode & 07777);
    } else {
      // umask can be read only by setting it, so it is set to 0 and put straight back. With a mask
      // of 022 the file gets 0666 & ~022 = 0644.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
  }
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    why = error_text(errno);
    ::close(fd);
    return false;
  }
  // `handle_` carries a FILE pointer here, while in InputFile it is a plain descriptor; each must
  // be closed by its own call.
  handle_ = reinterpret_cast<std::intptr_t>(out);
  return true;
}

// Success means only that the bytes were accepted, perhaps still in the buffer. A write error can
// surface as late as commit(), whose result therefore has to be checked as well.
bool NewFile::write(std::string_view bytes, std::string& why) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), reinterpret_cast<std::FILE*>(handle_)) == bytes.size()) return true;
  why = error_text(errno);
  return false;
}

bool NewFile::commit(std::string& why) {
  std::FILE* out = reinterpret_cast<std::FILE*>(handle_);
  // fclose ends the stream even when it fails, so the destructor must not see it again.
  handle_ = -1;
  // A FIFO or a device takes no fsync; a new file must reach the disk before it replaces the old.
  const bool flushed = std::fflush(out) == 0 && (temp_.empty() || ::fsync(::fileno(out)) == 0);
  const int flush_error = errno;
  if (std::fclose(out) != 0 || !flushed) {
    why = error_text(flushed ? errno : flush_error);
    return false;
  }
  // rename puts the new file in place in one step: a reader finds the old content or the new, not
  // a mixture. If it fails, `temp_` stays set and the destructor removes the temporary file.
  if (!temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    why = error_text(errno);
    return false;
  }
  temp_.clear();
  return true;
}

Made make_new_folder(const fs::path& path, std::string& why) {
  if (::mkdir(path.c_str(), 0777) == 0) return Made::made;
  if (errno == EEXIST) return Made::exists;
  why = error_text(errno);
  return Made::failed;
}

namespace {

// Removes what is in the open folder `fd`, through the folder's descriptor
// and never through a link, so that a folder swapped for a link while it is
// removed leads nowhere else.
bool remove_inside(int fd, const fs::path& path, std::string& why) {
  // closedir also closes the descriptor it was given, while `fd` is still needed for the removals,
  // so the listing works on a copy.
  const int listing_fd = ::dup(fd);
  const Listing listing(listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr);
  if (!listing) {
    why = "cannot read " + path.string() + ": " + error_text(errno);
    if (listing_fd >= 0) ::close(listing_fd);
    return false;
  }
  // The names are gathered before anything is removed, since removing entries during a listing can
  // change what readdir returns.
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno != 0) {
    why = "cannot read " + path.string() + ": " + error_text(errno);
    return false;
  }
  bool ok = true;
  const auto failed = [&](const std::string& name) {
    // A reason already set is kept. When something deep inside cannot be removed, its folder then
    // fails as not empty, and that consequence must not hide the cause.
    if (ok) why = "cannot remove " + (path / name).string() + ": " + error_text(errno);
    ok = false;
  };
  for (const std::string& name : names) {
    // Tried as a file first: this removes links themselves and costs one call for an ordinary
    // file. An entry that has vanished counts as removed.
    if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    // A folder: Linux says EISDIR, other systems EPERM.
    if (errno != EISDIR && errno != EPERM) {
      failed(name);
      continue;
    }
    const Descriptor inner(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner.fd < 0) {
      failed(name);
      continue;
    }
    // The call stands before `ok`, so that the inner folder is emptied even after an earlier
    // failure.
    ok = remove_inside(inner.fd, path / name, why) && ok;
    if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) failed(name);
  }
  return ok;
}

}  // namespace

bool remove_own_tree(const fs::path& path, std::string& why) {
  bool ok = true;
  {
    // The descriptor lives only in this block and is closed before the rmdir below. O_NOFOLLOW
    // makes a path that is itself a link an error instead of emptying the folder behind it.
    const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0) {
      if (errno == ENOENT) return true;
      why = "cannot remove " + path.string() + ": " + error_text(errno);
      return false;
    }
    ok = remove_inside(folder.fd, path, why);
  }
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
    if (ok) why = "cannot remove " + path.string() + ": " + error_text(errno);
    ok = false;
  }
  return ok;
}

RunMarker::~RunMarker() { release(); }

bool RunMarker::start(const fs::path& folder, std::string& why) {
  path_ = folder / std::string(file_name);
  // O_EXCL refuses a folder that already has a marker. O_CLOEXEC keeps the descriptor out of
  // programs the checker starts; one that inherited it could hold the lock after the checker had
  // ended.
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = error_text(errno);
    return false;
  }
  std::FILE* out = ::fdopen(fd, "w");
  if (out == nullptr) {
    why = error_text(errno);
    ::close(fd);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(out);
  // A file system without locks still gets the marker; its leftovers stay.
  try_lock(fd);
  const std::string text =
      std::string(marker_head) + std::string(state_running) + "process=" + std::to_string(::getpid()) + "\n";
  if (!write_all(out, text)) {
    why = error_text(errno);
    return false;
  }
  return true;
}

bool RunMarker::finish(std::string& why) {
  if (handle_ < 0) return false;
  std::FILE* out = reinterpret_cast<std::FILE*>(handle_);
  std::rewind(out);
  // The stream was flushed in start(), so nothing old is waiting in its buffer. A run killed
  // between the cut and the write leaves an empty marker, which does not count as running.
  if (::ftruncate(::fileno(out), 0) != 0 || !write_all(out, std::string(marker_head) + std::string(state_finished))) {
    why = error_text(errno);
    return false;
  }
  return true;
}

void RunMarker::release() {
  if (handle_ >= 0) std::fclose(reinterpret_cast<std::FILE*>(handle_));
  handle_ = -1;
}

bool RunMarker::left_by_killed_run(const fs::path& folder) {
  const fs::path marker = folder / std::string(file_name);
  // Only a folder of this user's own runs: another's leftovers are theirs to remove.
  struct stat folder_st {};
  if (::lstat(folder.c_str(), &folder_st) != 0 || !S_ISDIR(folder_st.st_mode) || folder_st.st_uid != ::geteuid())
    return false;
  // O_NOFOLLOW refuses a marker that is a link, and O_NONBLOCK keeps a FIFO of that name from
  // holding up the call.
  const int fd = ::open(marker.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char text[256];
  const ssize_t got = ::read(fd, text, sizeof text);
  struct stat st {};
  // The lock is tried last, so only a regular file of this user with the running text is ever
  // locked. Closing the descriptor gives the lock back.
  const bool left = got > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                    marker_says_running(std::string_view(text, static_cast<std::size_t>(got))) && try_lock(fd);
  ::close(fd);
  return left;
}

void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait for a program ends at the signal
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

void set_console_utf8() {}

#endif

// The flag stands alone and guards no other data, so relaxed order is enough. Nothing here resets
// it: once true, it stays true.
bool interrupted() { return interrupt_seen.load(std::memory_order_relaxed) != 0; }

// The text, with its closing zero, must fit in 64 bytes; strftime returns 0 for a longer one and
// the result is empty. A format of %H:%M gives five characters, such as 09:30.
std::string local_time_text(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[64];
  return std::strftime(text, sizeof text, format, &local) ? std::string(text) : std::string();
}

bool write_whole_file(const fs::path& target, std::string_view bytes, std::string& why) {
  NewFile file;
  // The chain stops at the first failure with its reason in `why`, and the destructor of `file`
  // then removes the temporary file. A regular target therefore keeps its old content unless all
  // three steps succeed.
  return file.open(target, why) && file.write(bytes, why) && file.commit(why);
}

}  // namespace check
