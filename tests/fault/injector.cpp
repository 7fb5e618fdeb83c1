// Makes the Nth call of one family of system calls fail, as a full disk, a
// failing device, a missing file or exhausted memory would, so that a test can
// see where each failure leaves a run.
//
// The programs are linked a second time with this file and `-Wl,--wrap=` for
// every call below, rather than given a preloaded library: the wrapped copy
// runs under the address sanitizer too (a preloaded library and the
// sanitizer's own interceptors do not mix), and only the programs' own calls
// are wrapped, not those the C library makes inside itself. The validators are
// wrapped for the calls of their stream I/O; the return checker also for its
// descriptor, folder and process calls (tests/fault/CMakeLists.txt has both
// lists). A call that a program is not wrapped for is not counted for it.
//
// Families, and the calls of each:
//   open     fopen, fdopen, freopen, open, openat, mkstemp, mkostemp, opendir,
//            fdopendir, dup
//   read     fread, fgets, getc, fgetc, getchar, read, readdir
//   write    fwrite, fputs, fputc, putc, puts, printf and kin, fflush, fsync,
//            ftruncate
//   close    fclose, close, closedir (the stream, descriptor or listing is
//            gone either way)
//   replace  rename, renameat, remove, unlink, unlinkat, rmdir
//   memory   malloc, calloc, realloc, operator new,
//            posix_spawn_file_actions_addopen
//   folder   mkdir
//   link     symlink
//   process  posix_spawn, posix_spawnp, waitpid, kill
//   status   stat, lstat, fstat, fchmod, flock
//
// Settings, from the environment (read once, when main starts, and then taken
// out of it, so that a program the process starts is not failed too):
//   RV_FAULT_FAMILY  one of the families above, or any
//   RV_FAULT_NTH     the call of that family to act on, from 1 (0: none)
//   RV_FAULT_ACTION  fail (default), or kill: the process kills itself with
//                    SIGKILL just before that call, or pause: the call waits
//                    (a run held in the middle, for a test to interrupt or
//                    kill), marking that it does by making the file
//                    RV_FAULT_PAUSED names, until the file RV_FAULT_RESUME
//                    names is there; then it is made as usual
//   RV_FAULT_MATCH   count only the calls on a file whose name holds this
//   RV_FAULT_ALWAYS  a family every call of which fails, uncounted, with its
//                    first error: `link` is a file system that takes no links
//   RV_FAULT_POLL    how a look for an ended child (waitpid with WNOHANG)
//                    goes: `ended` waits for one to end first, `running` finds
//                    none ended. Either way the order of the calls no longer
//                    hangs on how fast the children are, so that the Nth call
//                    is the same call in every run.
//   RV_FAULT_DEPTH   the frames of a call stack that tell it from others when
//                    counting (default 8; 2 to 32)
//   RV_FAULT_LOG     a file that receives one line for the call failed:
//                    "<family> <call> <errno name> <file>"
//   RV_FAULT_COUNT   a file that receives, at exit, the calls of each family:
//                    "total <family> <n>" and, for each distinct call stack,
//                    "site <family> <first n> <count> <first n of any family> <call> <file>"
// Calls made before main and by this file itself are not counted. A test
// linked with this file may also choose the call itself (rv_fault_fail below).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <initializer_list>
#include <new>
#include <spawn.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
int __real_main(int, char**, char**);
FILE* __real_fopen(const char*, const char*);
FILE* __real_fopen64(const char*, const char*);
FILE* __real_fdopen(int, const char*);
FILE* __real_freopen(const char*, const char*, FILE*);
int __real_open(const char*, int, ...);
int __real_open64(const char*, int, ...);
int __real_openat(int, const char*, int, ...);
int __real_mkstemp(char*);
int __real_mkstemp64(char*);
int __real_mkostemp(char*, int);
std::size_t __real_fread(void*, std::size_t, std::size_t, FILE*);
std::size_t __real_fread_unlocked(void*, std::size_t, std::size_t, FILE*);
char* __real_fgets(char*, int, FILE*);
int __real_getc(FILE*);
int __real_fgetc(FILE*);
int __real_getchar();
std::size_t __real_fwrite(const void*, std::size_t, std::size_t, FILE*);
std::size_t __real_fwrite_unlocked(const void*, std::size_t, std::size_t, FILE*);
int __real_fputs(const char*, FILE*);
int __real_fputs_unlocked(const char*, FILE*);
int __real_fputc(int, FILE*);
int __real_fputc_unlocked(int, FILE*);
int __real_putc(int, FILE*);
int __real_putc_unlocked(int, FILE*);
int __real_putchar(int);
int __real_puts(const char*);
int __real_vfprintf(FILE*, const char*, va_list);
int __real_fflush(FILE*);
int __real_fclose(FILE*);
int __real_rename(const char*, const char*);
int __real_renameat(int, const char*, int, const char*);
int __real_remove(const char*);
int __real_unlink(const char*);
void* __real_malloc(std::size_t);
void* __real_calloc(std::size_t, std::size_t);
void* __real_realloc(void*, std::size_t);
// Wrapped for the return checker only: weak, so that a program linked without
// these wraps needs none of them.
#define RV_WEAK __attribute__((weak))
ssize_t __real_read(int, void*, std::size_t) RV_WEAK;
int __real_close(int) RV_WEAK;
int __real_fsync(int) RV_WEAK;
int __real_ftruncate(int, off_t) RV_WEAK;
int __real_fchmod(int, mode_t) RV_WEAK;
int __real_flock(int, int) RV_WEAK;
int __real_stat(const char*, struct stat*) RV_WEAK;
int __real_lstat(const char*, struct stat*) RV_WEAK;
int __real_fstat(int, struct stat*) RV_WEAK;
int __real_mkdir(const char*, mode_t) RV_WEAK;
int __real_rmdir(const char*) RV_WEAK;
int __real_symlink(const char*, const char*) RV_WEAK;
DIR* __real_opendir(const char*) RV_WEAK;
DIR* __real_fdopendir(int) RV_WEAK;
int __real_dup(int) RV_WEAK;
int __real_unlinkat(int, const char*, int) RV_WEAK;
dirent* __real_readdir(DIR*) RV_WEAK;
int __real_closedir(DIR*) RV_WEAK;
int __real_posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                       char* const[], char* const[]) RV_WEAK;
int __real_posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                        char* const[], char* const[]) RV_WEAK;
int __real_posix_spawn_file_actions_addopen(posix_spawn_file_actions_t*, int, const char*, int, mode_t) RV_WEAK;
pid_t __real_waitpid(pid_t, int*, int) RV_WEAK;
int __real_kill(pid_t, int) RV_WEAK;
#undef RV_WEAK
}

namespace {

enum Family : int {
  family_open,
  family_read,
  family_write,
  family_close,
  family_replace,
  family_memory,
  family_folder,
  family_link,
  family_process,
  family_status,
  family_total
};
constexpr const char* family_names[family_total] = {"open",   "read", "write",   "close", "replace",
                                                    "memory", "folder", "link", "process", "status"};

enum class Action { fail, kill, pause };
enum class Poll { real, ended, running };

// A distinct call stack of one family, found while counting.
struct Site {
  unsigned long hash;
  int family;
  unsigned long first;
  unsigned long first_any;  // the same call counted over every family
  unsigned long count;
  const char* call;
  char file[128];
};

// Names of the files the program opened, by stream and by descriptor, so
// that a failure can say which file it struck.
struct Names {
  FILE* stream[64];
  char stream_name[64][160];
  char fd_name[256][160];
};

struct Injector {
  bool armed = false;
  bool busy = false;  // inside a call of the injector itself
  int family = -1;    // family_total: any family
  unsigned long nth = 0;
  Action action = Action::fail;
  int always = -1;             // a family every call of which fails
  Poll poll = Poll::real;
  int depth = 8;               // frames that tell one call stack from another
  int error = 0;               // the error to give; 0: the family's, varied
  const char* match = nullptr;  // count only the calls on a file whose name holds this
  const char* log = nullptr;
  const char* count_file = nullptr;
  char log_name[1024];
  char count_name[1024];
  unsigned long calls[family_total + 1] = {};
  Site sites[4096];
  std::size_t site_count = 0;
  Names names;
};
Injector injector;

void copy_name(char* to, std::size_t size, const char* from) {
  std::size_t n = 0;
  for (; from && from[n] && n + 1 < size; ++n) to[n] = from[n] == ' ' ? '_' : from[n];
  to[n] = '\0';
}

void remember_stream(FILE* f, const char* name) {
  if (!f) return;
  Names& n = injector.names;
  for (std::size_t i = 0; i < 64; ++i) {
    if (n.stream[i] == nullptr || n.stream[i] == f) {
      n.stream[i] = f;
      copy_name(n.stream_name[i], sizeof n.stream_name[i], name);
      return;
    }
  }
}

void remember_fd(int fd, const char* name) {
  if (fd >= 0 && fd < 256) copy_name(injector.names.fd_name[fd], sizeof injector.names.fd_name[fd], name);
}

const char* fd_name(int fd) {
  if (fd == 1) return "<stdout>";
  if (fd == 2) return "<stderr>";
  if (fd == 0) return "<stdin>";
  return fd > 2 && fd < 256 && injector.names.fd_name[fd][0] ? injector.names.fd_name[fd] : "-";
}

const char* stream_name(FILE* f) {
  if (f == stdout) return "<stdout>";
  if (f == stderr) return "<stderr>";
  if (f == stdin) return "<stdin>";
  if (!f) return "<all>";
  for (std::size_t i = 0; i < 64; ++i) {
    if (injector.names.stream[i] == f) return injector.names.stream_name[i];
  }
  return "<unknown>";
}

const char* errno_name(int e) {
  switch (e) {
    case ENOENT: return "ENOENT";
    case EACCES: return "EACCES";
    case EMFILE: return "EMFILE";
    case ENOSPC: return "ENOSPC";
    case EIO: return "EIO";
    case EXDEV: return "EXDEV";
    case ENOMEM: return "ENOMEM";
    case EPERM: return "EPERM";
    case EAGAIN: return "EAGAIN";
    case EINTR: return "EINTR";
    case EBUSY: return "EBUSY";
    case EROFS: return "EROFS";
    case ENOLCK: return "ENOLCK";
    case EDQUOT: return "EDQUOT";
    default: return "E?";
  }
}

// The error a real failure of the family gives, varied over the calls failed.
int error_for(int family, unsigned long n) {
  switch (family) {
    case family_open: {
      constexpr int errors[] = {ENOENT, EACCES, EMFILE, ENOSPC};
      return errors[n % 4];
    }
    case family_read: return EIO;
    case family_write: return n % 2 ? ENOSPC : EIO;
    case family_close: return n % 2 ? EIO : ENOSPC;
    case family_replace: return n % 2 ? EACCES : EXDEV;
    case family_folder: {
      constexpr int errors[] = {ENOSPC, EACCES, EDQUOT, EROFS};
      return errors[n % 4];
    }
    case family_link: return n % 2 ? EPERM : ENOSPC;
    case family_process: {
      constexpr int errors[] = {EAGAIN, ENOMEM, EACCES};
      return errors[n % 3];
    }
    case family_status: return n % 2 ? EACCES : EIO;
    default: return ENOMEM;
  }
}

void append(char* line, std::size_t& at, std::size_t size, const char* text) {
  while (*text && at + 1 < size) line[at++] = *text++;
  line[at] = '\0';
}

void write_line(const char* path, const char* line) {
  const int fd = __real_open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  const std::size_t n = std::strlen(line);
  [[maybe_unused]] const ssize_t written = write(fd, line, n);
  close(fd);
}

unsigned long stack_hash() {
  void* frames[32];
  const int depth = backtrace(frames, injector.depth);
  unsigned long h = 1469598103934665603ul;
  for (int i = 1; i < depth; ++i) h = (h ^ reinterpret_cast<unsigned long>(frames[i])) * 1099511628211ul;
  return h;
}

void note_site(int family, unsigned long n, unsigned long any, const char* call, const char* file) {
  const unsigned long h = stack_hash() ^ static_cast<unsigned long>(family);
  for (std::size_t i = 0; i < injector.site_count; ++i) {
    if (injector.sites[i].hash == h) {
      ++injector.sites[i].count;
      return;
    }
  }
  if (injector.site_count == sizeof injector.sites / sizeof injector.sites[0]) return;
  Site& s = injector.sites[injector.site_count++];
  s.hash = h;
  s.family = family;
  s.first = n;
  s.first_any = any;
  s.count = 1;
  s.call = call;
  copy_name(s.file, sizeof s.file, file && *file ? file : "-");
}

// The pause of RV_FAULT_ACTION=pause: its mark made, it waits for the word
// to go on. The names are kept in place: the environment is emptied.
char pause_mark[4096], resume_mark[4096], match_text[4096];
void hold() {
  if (pause_mark[0] != '\0') {
    const int fd = __real_open(pause_mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) __real_close(fd);
  }
  while (resume_mark[0] != '\0' && access(resume_mark, F_OK) != 0) usleep(50000);
}

// Counts the call; true when it is the one to fail, with errno set: the
// call's own errors when it has some (a call fails only in its own ways),
// else the family's.
bool strike(int family, const char* call, const char* file, std::initializer_list<int> own = {}) {
  if (!injector.armed || injector.busy) return false;
  if (family == injector.always) {
    errno = own.size() ? *own.begin() : error_for(family, 1);
    return true;
  }
  injector.busy = true;
  const bool counted = !injector.match || (file && std::strstr(file, injector.match));
  const unsigned long n = counted ? ++injector.calls[family] : injector.calls[family];
  const unsigned long any = ++injector.calls[family_total];
  if (injector.count_file) note_site(family, n, any, call, file);
  const bool chosen = counted && injector.nth != 0 &&
                      (injector.family == family_total ? any : injector.family == family ? n : 0) == injector.nth;
  if (chosen && injector.action == Action::kill) kill(getpid(), SIGKILL);
  if (chosen && injector.action == Action::pause) {
    injector.nth = 0;
    injector.busy = false;
    hold();
    return false;
  }
  int error = 0;
  if (chosen) {
    error = injector.error ? injector.error : own.size() ? own.begin()[n % own.size()] : error_for(family, n);
    injector.nth = 0;
    if (injector.log) {
      char line[512];
      std::size_t at = 0;
      for (const char* part : {family_names[family], " ", call, " ", errno_name(error), " ", file && *file ? file : "-", "\n"})
        append(line, at, sizeof line, part);
      write_line(injector.log, line);
    }
  }
  injector.busy = false;
  if (chosen) errno = error;
  return chosen;
}

// A failed stream call leaves the stream's error indicator set, as a real one does.
void mark_error(FILE* f) {
  if (f) f->_flags |= _IO_ERR_SEEN;
}

void write_counts() {
  if (!injector.count_file) return;
  injector.armed = false;
  char line[512];
  char number[32];
  for (int f = 0; f <= family_total; ++f) {
    std::size_t at = 0;
    std::snprintf(number, sizeof number, "%lu", injector.calls[f]);
    const char* name = f == family_total ? "any" : family_names[f];
    for (const char* part : {"total ", name, " ", static_cast<const char*>(number), "\n"}) append(line, at, sizeof line, part);
    write_line(injector.count_file, line);
  }
  for (std::size_t i = 0; i < injector.site_count; ++i) {
    const Site& s = injector.sites[i];
    std::snprintf(line, sizeof line, "site %s %lu %lu %lu %s %s\n", family_names[s.family], s.first, s.count,
                  s.first_any, s.call, s.file);
    write_line(injector.count_file, line);
  }
}

int family_named(const char* name) {
  for (int f = 0; f < family_total; ++f) {
    if (name && std::strcmp(name, family_names[f]) == 0) return f;
  }
  return -1;
}

// A setting naming a file, kept here: the environment loses it.
const char* kept(const char* value, char* into, std::size_t size) {
  if (!value || std::strlen(value) >= size) return nullptr;
  std::memcpy(into, value, std::strlen(value) + 1);
  return into;
}

void arm() {
  const char* family = std::getenv("RV_FAULT_FAMILY");
  injector.family = family_named(family);
  if (family && std::strcmp(family, "any") == 0) injector.family = family_total;
  if (const char* nth = std::getenv("RV_FAULT_NTH")) injector.nth = std::strtoul(nth, nullptr, 10);
  if (injector.family < 0) injector.nth = 0;
  if (const char* action = std::getenv("RV_FAULT_ACTION"); action && std::strcmp(action, "kill") == 0)
    injector.action = Action::kill;
  if (const char* action = std::getenv("RV_FAULT_ACTION"); action && std::strcmp(action, "pause") == 0) {
    injector.action = Action::pause;
    if (const char* mark = std::getenv("RV_FAULT_PAUSED")) std::snprintf(pause_mark, sizeof pause_mark, "%s", mark);
    if (const char* mark = std::getenv("RV_FAULT_RESUME")) std::snprintf(resume_mark, sizeof resume_mark, "%s", mark);
  }
  if (const char* match = std::getenv("RV_FAULT_MATCH"); match && *match) {
    std::snprintf(match_text, sizeof match_text, "%s", match);
    injector.match = match_text;
  }
  injector.always = family_named(std::getenv("RV_FAULT_ALWAYS"));
  if (const char* poll = std::getenv("RV_FAULT_POLL")) {
    if (std::strcmp(poll, "ended") == 0) injector.poll = Poll::ended;
    if (std::strcmp(poll, "running") == 0) injector.poll = Poll::running;
  }
  if (const char* depth = std::getenv("RV_FAULT_DEPTH"))
    injector.depth = static_cast<int>(std::clamp(std::strtol(depth, nullptr, 10), 2l, 32l));
  injector.log = kept(std::getenv("RV_FAULT_LOG"), injector.log_name, sizeof injector.log_name);
  injector.count_file = kept(std::getenv("RV_FAULT_COUNT"), injector.count_name, sizeof injector.count_name);
  // A program this one starts runs as it would without the injector.
  for (const char* name : {"RV_FAULT_FAMILY", "RV_FAULT_NTH", "RV_FAULT_ACTION", "RV_FAULT_PAUSED", "RV_FAULT_RESUME",
                           "RV_FAULT_MATCH", "RV_FAULT_ALWAYS", "RV_FAULT_POLL",
                           "RV_FAULT_DEPTH", "RV_FAULT_LOG", "RV_FAULT_COUNT"})
    unsetenv(name);
  if (injector.count_file) {
    // The unwinder loads itself on its first use: let that happen now, uncounted.
    void* frames[2];
    backtrace(frames, 2);
  }
  std::atexit(write_counts);
  injector.armed = true;
}

int open_mode(int flags, va_list args) { return (flags & O_CREAT) ? va_arg(args, int) : 0; }

// An opening call of the programs: fails when it is the one chosen, else
// opens and keeps the name of what it opened, for the calls on it that follow.
// Inlined, so that the call stack that tells call sites apart stays as deep.
template <typename Open>
[[gnu::always_inline]] inline FILE* open_stream(const char* call, const char* name, Open open) {
  if (strike(family_open, call, name)) return nullptr;
  FILE* f = open();
  remember_stream(f, name);
  return f;
}
template <typename Open>
[[gnu::always_inline]] inline int open_descriptor(const char* call, const char* name, Open open) {
  if (strike(family_open, call, name)) return -1;
  const int fd = open();
  remember_fd(fd, name);
  return fd;
}

}  // namespace

extern "C" {

// Makes the nth call of the family from now on fail with `error` (0: the
// family's own), counting only the calls on a file whose name holds `match`
// when it is not null.
void rv_fault_fail(const char* family, unsigned long nth, int error, const char* match) {
  injector.family = family_named(family);
  injector.match = match;
  injector.error = error;
  injector.action = Action::fail;
  for (unsigned long& c : injector.calls) c = 0;
  injector.nth = injector.family < 0 ? 0 : nth;
}

// True when the call chosen has failed (or none was chosen).
bool rv_fault_done() { return injector.nth == 0; }

int __wrap_main(int argc, char** argv, char** envp) {
  arm();
  return __real_main(argc, argv, envp);
}

// ---- opening ----
FILE* __wrap_fopen(const char* name, const char* mode) {
  return open_stream("fopen", name, [&] { return __real_fopen(name, mode); });
}
FILE* __wrap_fopen64(const char* name, const char* mode) {
  return open_stream("fopen64", name, [&] { return __real_fopen64(name, mode); });
}
FILE* __wrap_fdopen(int fd, const char* mode) {
  const char* name = fd >= 0 && fd < 256 ? injector.names.fd_name[fd] : "-";
  return open_stream("fdopen", name, [&] { return __real_fdopen(fd, mode); });
}
FILE* __wrap_freopen(const char* name, const char* mode, FILE* stream) {
  return open_stream("freopen", name, [&] { return __real_freopen(name, mode, stream); });
}
int __wrap_open(const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = open_mode(flags, args);
  va_end(args);
  return open_descriptor("open", name, [&] { return __real_open(name, flags, mode); });
}
int __wrap_open64(const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = open_mode(flags, args);
  va_end(args);
  return open_descriptor("open64", name, [&] { return __real_open64(name, flags, mode); });
}
int __wrap_openat(int dir, const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = open_mode(flags, args);
  va_end(args);
  return open_descriptor("openat", name, [&] { return __real_openat(dir, name, flags, mode); });
}
int __wrap_mkstemp(char* pattern) {
  return open_descriptor("mkstemp", pattern, [&] { return __real_mkstemp(pattern); });
}
int __wrap_mkstemp64(char* pattern) {
  return open_descriptor("mkstemp64", pattern, [&] { return __real_mkstemp64(pattern); });
}
int __wrap_mkostemp(char* pattern, int flags) {
  return open_descriptor("mkostemp", pattern, [&] { return __real_mkostemp(pattern, flags); });
}

// ---- reading ----
std::size_t __wrap_fread(void* to, std::size_t size, std::size_t n, FILE* f) {
  if (strike(family_read, "fread", stream_name(f))) return mark_error(f), 0;
  return __real_fread(to, size, n, f);
}
std::size_t __wrap_fread_unlocked(void* to, std::size_t size, std::size_t n, FILE* f) {
  if (strike(family_read, "fread_unlocked", stream_name(f))) return mark_error(f), 0;
  return __real_fread_unlocked(to, size, n, f);
}
char* __wrap_fgets(char* to, int n, FILE* f) {
  if (strike(family_read, "fgets", stream_name(f))) return mark_error(f), nullptr;
  return __real_fgets(to, n, f);
}
int __wrap_getc(FILE* f) {
  if (strike(family_read, "getc", stream_name(f))) return mark_error(f), EOF;
  return __real_getc(f);
}
int __wrap_fgetc(FILE* f) {
  if (strike(family_read, "fgetc", stream_name(f))) return mark_error(f), EOF;
  return __real_fgetc(f);
}
int __wrap_getchar() {
  if (strike(family_read, "getchar", "<stdin>")) return mark_error(stdin), EOF;
  return __real_getchar();
}

// ---- writing and flushing ----
std::size_t __wrap_fwrite(const void* from, std::size_t size, std::size_t n, FILE* f) {
  if (strike(family_write, "fwrite", stream_name(f))) return mark_error(f), 0;
  return __real_fwrite(from, size, n, f);
}
std::size_t __wrap_fwrite_unlocked(const void* from, std::size_t size, std::size_t n, FILE* f) {
  if (strike(family_write, "fwrite_unlocked", stream_name(f))) return mark_error(f), 0;
  return __real_fwrite_unlocked(from, size, n, f);
}
int __wrap_fputs(const char* s, FILE* f) {
  if (strike(family_write, "fputs", stream_name(f))) return mark_error(f), EOF;
  return __real_fputs(s, f);
}
int __wrap_fputs_unlocked(const char* s, FILE* f) {
  if (strike(family_write, "fputs_unlocked", stream_name(f))) return mark_error(f), EOF;
  return __real_fputs_unlocked(s, f);
}
int __wrap_fputc(int c, FILE* f) {
  if (strike(family_write, "fputc", stream_name(f))) return mark_error(f), EOF;
  return __real_fputc(c, f);
}
int __wrap_fputc_unlocked(int c, FILE* f) {
  if (strike(family_write, "fputc_unlocked", stream_name(f))) return mark_error(f), EOF;
  return __real_fputc_unlocked(c, f);
}
int __wrap_putc(int c, FILE* f) {
  if (strike(family_write, "putc", stream_name(f))) return mark_error(f), EOF;
  return __real_putc(c, f);
}
int __wrap_putc_unlocked(int c, FILE* f) {
  if (strike(family_write, "putc_unlocked", stream_name(f))) return mark_error(f), EOF;
  return __real_putc_unlocked(c, f);
}
int __wrap_putchar(int c) {
  if (strike(family_write, "putchar", "<stdout>")) return mark_error(stdout), EOF;
  return __real_putchar(c);
}
int __wrap_puts(const char* s) {
  if (strike(family_write, "puts", "<stdout>")) return mark_error(stdout), EOF;
  return __real_puts(s);
}
int __wrap_vfprintf(FILE* f, const char* format, va_list args) {
  if (strike(family_write, "vfprintf", stream_name(f))) return mark_error(f), -1;
  return __real_vfprintf(f, format, args);
}
int __wrap_vprintf(const char* format, va_list args) {
  if (strike(family_write, "vprintf", "<stdout>")) return mark_error(stdout), -1;
  return __real_vfprintf(stdout, format, args);
}
int __wrap_fprintf(FILE* f, const char* format, ...) {
  if (strike(family_write, "fprintf", stream_name(f))) return mark_error(f), -1;
  va_list args;
  va_start(args, format);
  const int n = __real_vfprintf(f, format, args);
  va_end(args);
  return n;
}
int __wrap_printf(const char* format, ...) {
  if (strike(family_write, "printf", "<stdout>")) return mark_error(stdout), -1;
  va_list args;
  va_start(args, format);
  const int n = __real_vfprintf(stdout, format, args);
  va_end(args);
  return n;
}
// The forms a fortified build calls.
int __wrap___fprintf_chk(FILE* f, int, const char* format, ...) {
  if (strike(family_write, "fprintf", stream_name(f))) return mark_error(f), -1;
  va_list args;
  va_start(args, format);
  const int n = __real_vfprintf(f, format, args);
  va_end(args);
  return n;
}
int __wrap___printf_chk(int, const char* format, ...) {
  if (strike(family_write, "printf", "<stdout>")) return mark_error(stdout), -1;
  va_list args;
  va_start(args, format);
  const int n = __real_vfprintf(stdout, format, args);
  va_end(args);
  return n;
}
int __wrap___vfprintf_chk(FILE* f, int, const char* format, va_list args) {
  if (strike(family_write, "vfprintf", stream_name(f))) return mark_error(f), -1;
  return __real_vfprintf(f, format, args);
}
int __wrap_fflush(FILE* f) {
  if (strike(family_write, "fflush", stream_name(f))) return mark_error(f), EOF;
  return __real_fflush(f);
}

// ---- closing: the stream is gone either way, and what its buffer held is lost ----
int __wrap_fclose(FILE* f) {
  if (strike(family_close, "fclose", stream_name(f))) {
    __fpurge(f);
    __real_fclose(f);
    return EOF;
  }
  return __real_fclose(f);
}

// ---- replacing and removing ----
int __wrap_rename(const char* from, const char* to) {
  if (strike(family_replace, "rename", to)) return -1;
  return __real_rename(from, to);
}
int __wrap_renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (strike(family_replace, "renameat", to)) return -1;
  return __real_renameat(from_dir, from, to_dir, to);
}
int __wrap_remove(const char* name) {
  if (strike(family_replace, "remove", name)) return -1;
  return __real_remove(name);
}
int __wrap_unlink(const char* name) {
  if (strike(family_replace, "unlink", name)) return -1;
  return __real_unlink(name);
}

// ---- the return checker's descriptor calls ----
ssize_t __wrap_read(int fd, void* to, std::size_t n) {
  if (strike(family_read, "read", fd_name(fd), {EIO})) return -1;
  return __real_read(fd, to, n);
}
int __wrap_close(int fd) {
  if (strike(family_close, "close", fd_name(fd), {EIO, EINTR})) {
    const int error = errno;
    __real_close(fd);  // Linux releases the descriptor whatever close says
    errno = error;
    return -1;
  }
  return __real_close(fd);
}
int __wrap_fsync(int fd) {
  if (strike(family_write, "fsync", fd_name(fd), {EIO, ENOSPC})) return -1;
  return __real_fsync(fd);
}
int __wrap_ftruncate(int fd, off_t size) {
  if (strike(family_write, "ftruncate", fd_name(fd), {EIO, EROFS})) return -1;
  return __real_ftruncate(fd, size);
}

// ---- a file's status, its rights and its lock ----
int __wrap_stat(const char* name, struct stat* st) {
  if (strike(family_status, "stat", name, {EACCES, EIO, ENOMEM})) return -1;
  return __real_stat(name, st);
}
int __wrap_lstat(const char* name, struct stat* st) {
  if (strike(family_status, "lstat", name, {EACCES, EIO, ENOMEM})) return -1;
  return __real_lstat(name, st);
}
int __wrap_fstat(int fd, struct stat* st) {
  if (strike(family_status, "fstat", fd_name(fd), {EIO, ENOMEM})) return -1;
  return __real_fstat(fd, st);
}
int __wrap_fchmod(int fd, mode_t mode) {
  if (strike(family_status, "fchmod", fd_name(fd), {EPERM, EROFS})) return -1;
  return __real_fchmod(fd, mode);
}
int __wrap_flock(int fd, int operation) {
  if (strike(family_status, "flock", fd_name(fd), {ENOLCK, EINTR})) return -1;
  return __real_flock(fd, operation);
}

// ---- folders and links ----
int __wrap_mkdir(const char* name, mode_t mode) {
  if (strike(family_folder, "mkdir", name)) return -1;
  return __real_mkdir(name, mode);
}
// Not EISDIR nor EPERM: those are how unlinkat says that the name is a folder.
int __wrap_unlinkat(int dir, const char* name, int flags) {
  if (strike(family_replace, "unlinkat", name, {EACCES, EROFS, EBUSY})) return -1;
  return __real_unlinkat(dir, name, flags);
}
int __wrap_rmdir(const char* name) {
  if (strike(family_replace, "rmdir", name, {EACCES, EBUSY})) return -1;
  return __real_rmdir(name);
}
int __wrap_symlink(const char* to, const char* name) {
  if (strike(family_link, "symlink", name)) return -1;
  return __real_symlink(to, name);
}
DIR* __wrap_opendir(const char* name) {
  if (strike(family_open, "opendir", name, {EACCES, EMFILE, ENOMEM})) return nullptr;
  DIR* listing = __real_opendir(name);
  if (listing) remember_fd(dirfd(listing), name);
  return listing;
}
DIR* __wrap_fdopendir(int fd) {
  if (strike(family_open, "fdopendir", fd_name(fd), {EMFILE, ENOMEM})) return nullptr;
  return __real_fdopendir(fd);
}
int __wrap_dup(int fd) {
  if (strike(family_open, "dup", fd_name(fd), {EMFILE})) return -1;
  const int copy = __real_dup(fd);
  if (copy >= 0 && fd >= 0 && fd < 256) remember_fd(copy, injector.names.fd_name[fd]);
  return copy;
}
dirent* __wrap_readdir(DIR* listing) {
  if (strike(family_read, "readdir", fd_name(dirfd(listing)), {EIO})) return nullptr;
  return __real_readdir(listing);
}
int __wrap_closedir(DIR* listing) {
  if (strike(family_close, "closedir", fd_name(dirfd(listing)), {EIO})) {
    const int error = errno;
    __real_closedir(listing);
    errno = error;
    return -1;
  }
  return __real_closedir(listing);
}

// ---- processes: posix_spawn gives its error as its value, not in errno ----
int __wrap_posix_spawn(pid_t* pid, const char* program, const posix_spawn_file_actions_t* actions,
                       const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  if (strike(family_process, "posix_spawn", program)) return errno;
  return __real_posix_spawn(pid, program, actions, attributes, argv, envp);
}
int __wrap_posix_spawnp(pid_t* pid, const char* program, const posix_spawn_file_actions_t* actions,
                        const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  if (strike(family_process, "posix_spawnp", program)) return errno;
  return __real_posix_spawnp(pid, program, actions, attributes, argv, envp);
}
// A wait fails only when a signal comes first: the children are there.
pid_t __wrap_waitpid(pid_t pid, int* status, int options) {
  if (strike(family_process, "waitpid", "-", {EINTR})) return -1;
  if (options & WNOHANG) {
    if (injector.poll == Poll::running) return 0;
    if (injector.poll == Poll::ended) {
      siginfo_t info{};
      while (waitid(pid == -1 ? P_ALL : P_PID, static_cast<id_t>(pid == -1 ? 0 : pid), &info, WEXITED | WNOWAIT) != 0 &&
             errno == EINTR) {
      }
    }
  }
  return __real_waitpid(pid, status, options);
}
int __wrap_kill(pid_t pid, int signal) {
  if (strike(family_process, "kill", "-", {EPERM})) return -1;
  return __real_kill(pid, signal);
}

// ---- memory ----
int __wrap_posix_spawn_file_actions_addopen(posix_spawn_file_actions_t* actions, int fd, const char* name, int flags,
                                             mode_t mode) {
  if (strike(family_memory, "posix_spawn_file_actions_addopen", name)) return ENOMEM;
  return __real_posix_spawn_file_actions_addopen(actions, fd, name, flags, mode);
}
void* __wrap_malloc(std::size_t n) {
  if (strike(family_memory, "malloc", "-")) return nullptr;
  return __real_malloc(n);
}
void* __wrap_calloc(std::size_t n, std::size_t size) {
  if (strike(family_memory, "calloc", "-")) return nullptr;
  return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, std::size_t n) {
  if (strike(family_memory, "realloc", "-")) return nullptr;
  return __real_realloc(p, n);
}

}  // extern "C"

// The allocations of the C++ library go through operator new, replaced here.
void* operator new(std::size_t n) {
  if (strike(family_memory, "new", "-")) throw std::bad_alloc();
  if (void* p = __real_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (strike(family_memory, "new[]", "-")) throw std::bad_alloc();
  if (void* p = __real_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (strike(family_memory, "new", "-")) return nullptr;
  return __real_malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (strike(family_memory, "new[]", "-")) return nullptr;
  return __real_malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
