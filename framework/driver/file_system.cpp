#include "framework/driver/file_system.hpp"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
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
    unlink(name.c_str());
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

}  // namespace

std::string_view base_name(std::string_view path) {
  const auto at = path.find_last_of(separators);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string directory_of(std::string_view path) {
  const auto at = path.find_last_of(separators);
  return at == std::string_view::npos ? std::string(".") : std::string(path.substr(0, at + 1));
}

#ifdef _WIN32

TempFile create_temp_beside(const std::string& target, std::string_view prefix) {
  const std::string stem = std::string(directory_prefix(target)) + temp_stem(target, prefix);
  // A name made of the process and a counter, created only if it is new.
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "%lu-%u", static_cast<unsigned long>(GetCurrentProcessId()), ++serial);
    std::string name = stem + suffix;
    const int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) return stream_for(fd, std::move(name));
    if (errno != EEXIST) return {};
  }
  return {};
}

bool replace_file(const std::string& temp, const std::string& target) {
  // A plain rename does not replace an existing file here.
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove_stale_temps(const std::string& target, std::string_view prefix) {
  const std::string directory(directory_prefix(target));
  const std::string stem = temp_stem(target, prefix);
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((directory + stem + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) remove_file(directory + found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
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

#endif

bool remove_file(const std::string& name) { return std::remove(name.c_str()) == 0 || errno == ENOENT; }

}  // namespace rv
