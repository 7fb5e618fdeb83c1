// Runs a command and writes the peak resident memory of the child in KiB and
// its user and system seconds to a file, as
// "/usr/bin/time -f '%M %U %S' -o FILE" does, for machines without GNU time:
//   peak_rss -o FILE <program> [arguments...]
// The command's own exit status is passed on.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/spawn.hpp"

int main(int argc, char** argv) {
  const pid_t child = bench::spawn_measured(argc, argv);
  if (child < 0) return 2;
  int status = 0;
  if (waitpid(child, &status, 0) < 0) {
    std::perror("waitpid");
    return 2;
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  std::fprintf(out, "%ld %.2f %.2f\n", usage.ru_maxrss, seconds(usage.ru_utime), seconds(usage.ru_stime));  // KiB on Linux
  std::fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
