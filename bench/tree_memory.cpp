// Runs a command and writes the largest memory of the command and its worker
// processes together, sampled every millisecond from /proc (Linux):
//   tree_memory -o FILE <program> [arguments...]
// FILE gets one line "<processes> <summed Pss KiB> <summed Rss KiB>": the
// proportional set sizes share each page among the processes that map it (the
// memory the run really holds); the resident sets count a shared page in every
// process. The command's own exit status is passed on.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/spawn.hpp"

namespace {

struct Memory {
  long processes = 0;
  long pss_kib = 0;
  long rss_kib = 0;
};

// Adds the process's Rss and Pss; false when it is gone.
bool add_process(pid_t pid, Memory& sum) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  if (!in) return false;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    long value = 0;
    if (std::sscanf(line.c_str(), "Rss: %ld", &value) == 1) {
      sum.rss_kib += value;
      found = true;
    } else if (std::sscanf(line.c_str(), "Pss: %ld", &value) == 1) {
      sum.pss_kib += value;
    }
  }
  if (found) ++sum.processes;
  return found;
}

std::vector<pid_t> children(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> found;
  for (pid_t child; in >> child;) found.push_back(child);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const pid_t child = bench::spawn_measured(argc, argv);
  if (child < 0) return 2;
  Memory largest;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    Memory now;
    add_process(child, now);
    for (const pid_t worker : children(child)) add_process(worker, now);
    if (now.pss_kib > largest.pss_kib) largest = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  std::fprintf(out, "%ld %ld %ld\n", largest.processes, largest.pss_kib, largest.rss_kib);
  std::fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
