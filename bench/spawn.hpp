// Starting the command that a measuring tool of the benchmark runs:
//   <tool> -o FILE <program> [arguments...]
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace bench {

// Checks the arguments and starts the program as a child process; returns its
// process id, or -1 (with the reason on standard error) when there is none.
inline pid_t spawn_measured(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "-o") != 0) {
    std::fprintf(stderr, "Usage: %s -o FILE <program> [arguments...]\n", argv[0]);
    return -1;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return -1;
  }
  if (child == 0) {
    execvp(argv[3], argv + 3);
    std::perror(argv[3]);
    _exit(127);
  }
  return child;
}

}  // namespace bench
