#include "framework/driver/file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rv {
namespace {

#ifdef _WIN32
constexpr std::string_view separators = "/\\:";
#else
constexpr std::string_view separators = "/";
#endif

// A stream for the new file open as `fd`; the file is removed again when no
// stream can be had.
TempFile stream_for(int fd, std::string name) {
  // The POSIX names: Windows's C run-time has them too (beside _fdopen and kin).
  File file(fdopen(fd, "w"));
  if (!file) {
    const int error = errno;
    close(fd);
    remove_file(name);
    errno = error;
    return {};
  }
  return TempFile{std::move(file), std::move(name)};
}

// The directory part of a path with its separator, or nothing for a bare name.
std::string_view directory_prefix(std::string_view path) {
  const auto at = path.find_last_of(separators);
  return at == std::string_view::npos ? std::string_view() : path.substr(0, at + 1);
}

// What every temporary file for `target` is named first.
std::string temp_stem(const std::string& target, std::string_view prefix) {
  return std::string(prefix) + std::string(base_name(target)) + "-";
}

// What an open output file is, for its lock: only a file on disk is locked
// and emptied (opening a device empties nothing either).
enum class FileKind { disk, device, unknown };

enum class Lock {
  taken,
  held_elsewhere,  // another open of the file holds it
  unsupported,     // the file system has no locks
  failed,
};

#ifdef _WIN32
constexpr std::string_view long_prefix = "\\\\?\\";

// `name` in `folder`, a folder in the long form. The system takes such a name
// as it stands: '/' is no separator there, and "." and ".." would be names of
// their own. So the parts are joined with '\', and "." and ".." (such as the
// reference folder "../") are taken as in any other name, never above the
// drive or share.
std::string long_form_in(std::string_view folder, std::string_view name) {
  std::string path(folder);
  while (path.size() > long_prefix.size() && path.ends_with('\\')) path.pop_back();
  // What no ".." leaves: "\\?\C:" or "\\?\UNC\server\share".
  std::size_t root = path.find('\\', long_prefix.size());
  if (path.compare(long_prefix.size(), 4, "UNC\\") == 0) {
    root = path.find('\\', long_prefix.size() + 4);
    if (root != std::string::npos) root = path.find('\\', root + 1);
  }
  if (root == std::string::npos) root = path.size();
  std::size_t from = 0;
  while (from <= name.size()) {
    const std::size_t to = std::min(name.find_first_of("/\\", from), name.size());
    const std::string_view part = name.substr(from, to - from);
    if (part == "..") {
      if (path.size() > root) path.erase(path.rfind('\\'));
    } else if (!part.empty() && part != ".") {
      path += '\\';
      path += part;
    }
    from = to + 1;
  }
  return path;
}
#endif

// The platform pieces of open_locked_output, below for each system.
int open_unemptied(const std::string& name);
FileKind kind_of(int fd);
Lock lock_whole(int fd);
bool empty_file(int fd);
int keep_descriptor(int fd);

}  // namespace

std::string_view base_name(std::string_view path) {
  const auto at = path.find_last_of(separators);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string path_in(std::string_view folder, std::string_view name) {
  const bool absolute = name.starts_with('/') ||
                        (separators.size() > 1 && (name.starts_with('\\') || (name.size() > 1 && name[1] == ':')));
  if (folder.empty() || absolute) return std::string(name);
#ifdef _WIN32
  if (long_form(folder)) return long_form_in(folder, name);
#endif
  std::string path(folder);
  if (separators.find(path.back()) == std::string_view::npos) path += '/';
  return path + std::string(name);
}

const char* null_device() {
#ifdef _WIN32
  return "NUL";
#else
  return "/dev/null";
#endif
}

std::string directory_of(std::string_view path) {
  const auto at = path.find_last_of(separators);
  return at == std::string_view::npos ? std::string(".") : std::string(path.substr(0, at + 1));
}

#ifdef _WIN32

bool long_form(std::string_view name) { return name.starts_with(long_prefix); }

std::wstring wide_name(std::string_view name) {
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length == 0 || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), length) == 0) {
    errno = ENOENT;
    return {};
  }
  return wide;
}

std::string utf8_name(std::wstring_view name) {
  const int size = static_cast<int>(name.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, name.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

namespace {

// _open, for a name in either form.
int open_name(const std::string& name, int flags, int rights) {
  if (!long_form(name)) return _open(name.c_str(), flags, rights);
  const std::wstring wide = wide_name(name);
  return wide.empty() ? -1 : _wopen(wide.c_str(), flags, rights);
}

}  // namespace

TempFile create_temp_beside(const std::string& target, std::string_view prefix) {
  const std::string stem = std::string(directory_prefix(target)) + temp_stem(target, prefix);
  // A name made of the process, the thread and the moment, created only if
  // it is new: runs in many threads make their files side by side.
  for (int attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%lu-%lu-%llx-%d", static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long>(GetCurrentThreadId()), static_cast<unsigned long long>(now.QuadPart),
                  attempt);
    std::string name = stem + suffix;
    const int fd = open_name(name, _O_CREAT | _O_EXCL | _O_WRONLY | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) return stream_for(fd, std::move(name));
    if (errno != EEXIST) return {};
  }
  return {};
}

bool replace_file(const std::string& temp, const std::string& target) {
  // A plain rename does not replace an existing file here.
  constexpr DWORD replacing = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  // The temporary file lies beside its target: both names have the same form.
  if (!long_form(target)) return MoveFileExA(temp.c_str(), target.c_str(), replacing) != 0;
  const std::wstring from = wide_name(temp), to = wide_name(target);
  return !from.empty() && !to.empty() && MoveFileExW(from.c_str(), to.c_str(), replacing) != 0;
}

void remove_stale_temps(const std::string& target, std::string_view prefix) {
  const std::string directory(directory_prefix(target));
  const std::string stem = temp_stem(target, prefix);
  const std::string pattern = directory + stem + "*";
  if (long_form(pattern)) {
    // The names found are wide: made UTF-8 again, they stay in the long form.
    const std::wstring wide = wide_name(pattern);
    WIN32_FIND_DATAW found;
    const HANDLE search = wide.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) remove_file(directory + utf8_name(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return;
  }
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) remove_file(directory + found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

namespace {

int open_unemptied(const std::string& name) {
  return open_name(name, _O_WRONLY | _O_CREAT | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

FileKind kind_of(int fd) {
  // FILE_TYPE_UNKNOWN is a failure only when it sets an error.
  SetLastError(NO_ERROR);
  switch (GetFileType(handle_of(fd))) {
    case FILE_TYPE_DISK: return FileKind::disk;
    case FILE_TYPE_UNKNOWN: return GetLastError() == NO_ERROR ? FileKind::device : FileKind::unknown;
    default: return FileKind::device;
  }
}

Lock lock_whole(int fd) {
  OVERLAPPED from_start{};
  constexpr DWORD exclusive_now = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  if (LockFileEx(handle_of(fd), exclusive_now, 0, MAXDWORD, MAXDWORD, &from_start)) return Lock::taken;
  switch (GetLastError()) {
    case ERROR_LOCK_VIOLATION: return Lock::held_elsewhere;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return Lock::unsupported;
    default: errno = EACCES; return Lock::failed;
  }
}

bool empty_file(int fd) { return _chsize(fd, 0) == 0; }

int keep_descriptor(int fd) {
  // The lock belongs to the open file, which the copy keeps open after the
  // stream is closed; the programs the run might start get no copy.
  const int copy = _dup(fd);
  if (copy >= 0) SetHandleInformation(handle_of(copy), HANDLE_FLAG_INHERIT, 0);
  return copy;
}

// linked_file for a long-form name: the linked file is named in the long form
// too, which reaches it wherever it lies.
std::optional<std::string> linked_long_form(const std::string& name) {
  const std::wstring wide = wide_name(name);
  const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return name;
  const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = 0;
  while ((length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) >= path.size()) {
    path.resize(length + 1);
  }
  CloseHandle(file);
  if (length == 0) return std::nullopt;
  return utf8_name(std::wstring_view(path.data(), length));
}

}  // namespace

std::optional<std::string> linked_file(const std::string& name) {
  if (long_form(name)) return linked_long_form(name);
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return name;
  // Opening follows every link; the path the open ends at is the linked
  // file's. A link that leads nowhere cannot be followed here.
  const HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<char> path(MAX_PATH);
  DWORD length = 0;
  while ((length = GetFinalPathNameByHandleA(file, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) >= path.size()) {
    path.resize(length + 1);
  }
  CloseHandle(file);
  if (length == 0) return std::nullopt;
  std::string linked(path.data(), length);
  // The long-path form "\\?\C:\..." or "\\?\UNC\server\...", made a plain path again.
  constexpr std::string_view long_unc = "\\\\?\\UNC\\", long_path = "\\\\?\\";
  if (linked.starts_with(long_unc)) return "\\\\" + linked.substr(long_unc.size());
  if (linked.starts_with(long_path)) return linked.substr(long_path.size());
  return linked;
}

#else

TempFile create_temp_beside(const std::string& target, std::string_view prefix) {
  std::string name = std::string(directory_prefix(target)) + temp_stem(target, prefix) + "XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  // mkstemp makes the file private; the replacement keeps the rights of the
  // file it replaces, or those a new file would get.
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  return stream_for(fd, std::move(name));
}

bool replace_file(const std::string& temp, const std::string& target) {
  return std::rename(temp.c_str(), target.c_str()) == 0;
}

void remove_stale_temps(const std::string& target, std::string_view prefix) {
  const std::string directory(directory_prefix(target));
  const std::string stem = temp_stem(target, prefix);
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return;
  // The names of mkstemp: the stem and six characters.
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name.size() == stem.size() + 6 && name.substr(0, stem.size()) == stem) remove_file(directory + std::string(name));
  }
  closedir(listing);
}

namespace {

int open_unemptied(const std::string& name) { return open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666); }

FileKind kind_of(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return FileKind::unknown;
  return S_ISREG(st.st_mode) ? FileKind::disk : FileKind::device;
}

Lock lock_whole(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::taken;
    switch (errno) {
      case EINTR: continue;
      case EWOULDBLOCK: return Lock::held_elsewhere;
      case ENOLCK:
      case EOPNOTSUPP:
      case EINVAL: return Lock::unsupported;
      default: return Lock::failed;
    }
  }
}

bool empty_file(int fd) { return ftruncate(fd, 0) == 0; }

// The lock belongs to the open file, which the copy keeps open after the
// stream is closed.
int keep_descriptor(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

// As many links as the system itself follows in one name.
constexpr int most_links = 40;

}  // namespace

std::optional<std::string> linked_file(const std::string& name) {
  std::string path = name;
  for (int links = 0; links <= most_links; ++links) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(256);
    ssize_t length = 0;
    while ((length = readlink(path.c_str(), target.data(), target.size())) >= static_cast<ssize_t>(target.size())) {
      target.resize(target.size() * 2);
    }
    // A link gone since it was seen: its name is the file's.
    if (length < 0) return path;
    const std::string_view to(target.data(), static_cast<std::size_t>(length));
    path = to.starts_with('/') ? std::string(to) : std::string(directory_prefix(path)) + std::string(to);
  }
  return std::nullopt;
}

#endif

bool remove_file(const std::string& name) {
#ifdef _WIN32
  if (long_form(name)) {
    const std::wstring wide = wide_name(name);
    return wide.empty() || _wremove(wide.c_str()) == 0 || errno == ENOENT;
  }
#endif
  return std::remove(name.c_str()) == 0 || errno == ENOENT;
}

OutputLock::OutputLock(OutputLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

OutputLock& OutputLock::operator=(OutputLock&& other) noexcept {
  if (this != &other) {
    if (held()) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

OutputLock::~OutputLock() {
  if (held()) close(descriptor_);
}

LockedOutput open_locked_output(const std::string& name) {
  LockedOutput out;
  const int fd = open_unemptied(name);
  if (fd < 0) return out;
  // Ends the open with the file closed and errno as the failed call left it.
  const auto give_up = [&out, fd](OutputOpen outcome) {
    const int error = errno;
    out.lock = OutputLock();
    close(fd);
    errno = error;
    out.outcome = outcome;
    return std::move(out);
  };
  const FileKind kind = kind_of(fd);
  if (kind == FileKind::unknown) return give_up(OutputOpen::failed);
  if (kind == FileKind::disk) {
    switch (lock_whole(fd)) {
      case Lock::taken: {
        const int kept = keep_descriptor(fd);
        if (kept < 0) return give_up(OutputOpen::failed);
        out.lock = OutputLock(kept);
        break;
      }
      case Lock::unsupported: break;
      case Lock::held_elsewhere: return give_up(OutputOpen::locked);
      case Lock::failed: return give_up(OutputOpen::failed);
    }
    if (!empty_file(fd)) return give_up(OutputOpen::failed);
  }
  // The POSIX name: Windows's C run-time has it too; "w" gives the text mode
  // of the open.
  out.file.reset(fdopen(fd, "w"));
  if (!out.file) return give_up(OutputOpen::failed);
  out.outcome = OutputOpen::opened;
  return out;
}

}  // namespace rv
