// Runs a command and writes the peak resident memory of the child in KiB and
// its user and system seconds (worker processes included) to a file, as
// "/usr/bin/time -f '%M %U %S' -o FILE" does, for machines without GNU time:
//   peak_rss -o FILE <program> [arguments...]
// The command's own exit status is passed on.
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "-o") != 0) {
    std::fprintf(stderr, "Usage: %s -o FILE <program> [arguments...]\n", argv[0]);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[3], argv + 3);
    std::perror(argv[3]);
    _exit(127);
  }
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
