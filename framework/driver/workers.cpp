#include "framework/driver/workers.hpp"

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "framework/driver/run.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

constexpr std::uint32_t most_workers_by_default = 8;
constexpr std::uint32_t most_workers = 64;
// The exit code of a worker that gives its part back.
constexpr int part_given_back = 3;

std::uint32_t number_from_environment(const char* name, std::uint32_t fallback, std::uint32_t low,
                                      std::uint32_t high) {
  const char* text = std::getenv(name);
  if (!text || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < static_cast<long>(low)) return fallback;
  return static_cast<std::uint32_t>(std::min(value, static_cast<long>(high)));
}

std::uint32_t processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::uint32_t>(std::max(CPU_COUNT(&set), 1));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::uint32_t>(online) : 1;
}

// A part of the data file: whole line pieces from a byte offset.
struct Part {
  std::uint32_t index = 0;      // parts before it
  long offset = 0;              // where its first piece starts
  std::uint32_t first_line = 0; // the line number of its first piece
};

// What a worker found in its part, beyond the lines it wrote.
struct PartCounts {
  std::uint32_t records = 0;
  std::uint32_t error_count = 0;
  std::uint32_t warning_count = 0;
  std::uint8_t checksum = 0;
};

struct Worker {
  pid_t pid = -1;
  Part part;
  File report;  // its error-file lines
  File output;  // its standard output (progress marks)
  File facts;   // PartCounts, the institution text of line 1, the rule tallies
};

void write_facts(std::FILE* out, const PartCounts& counts) {
  std::fwrite(&counts, sizeof counts, 1, out);
  const auto institution = static_cast<std::uint32_t>(run.institution_id.size());
  std::fwrite(&institution, sizeof institution, 1, out);
  std::fwrite(run.institution_id.data(), 1, institution, out);
  for (const RULEDEF& r : tables.rules) {
    const std::array<std::uint32_t, 2> tally{r.count, r.level};
    std::fwrite(tally.data(), sizeof(std::uint32_t), tally.size(), out);
  }
}

// The worker's side: validates up to `part_records` pieces from the part's
// offset into its own files and ends the process.
// The data file opened again for a reading position of the worker's own: the
// file the main process holds open where the system can name it, so that a
// file renamed or replaced during the run is still the one read.
File reopen_data_file() {
  const std::string held = "/proc/self/fd/" + std::to_string(fileno(files.data));
  if (File same = open_file(held.c_str(), "r")) return same;
  return open_file(settings.data_file_name.c_str(), "r");
}

[[noreturn]] void work_on(const Worker& w, std::uint32_t part_records) {
  run.in_worker = true;
  File data = reopen_data_file();
  if (!data || std::fseek(data.get(), w.part.offset, SEEK_SET) != 0) give_part_back();
  files.data = data.get();
  files.error = w.report.get();
  std::setvbuf(files.error, nullptr, _IOFBF, std::size_t{1} << 16);
  if (dup2(fileno(w.output.get()), STDOUT_FILENO) < 0) give_part_back();
  // The main process keeps to the error limit: it gives back any part that could reach it.
  settings.max_errors = 0;
  run.line_number = w.part.first_line;
  run.checksum = 0;
  counters = Counters{};
  for (RULEDEF& r : tables.rules) r.count = 0;
  PartCounts counts;
  counts.records = record_loop(part_records);
  counts.error_count = counters.error_count;
  counts.warning_count = counters.warning_count;
  counts.checksum = run.checksum;
  write_facts(w.facts.get(), counts);
  const bool written = std::fflush(files.error) == 0 && std::fflush(stdout) == 0 && std::fflush(w.facts.get()) == 0 &&
                       !std::ferror(files.error) && !std::ferror(stdout) && !std::ferror(w.facts.get());
  _exit(written ? 0 : part_given_back);
}

Worker start_worker(const Part& part, std::uint32_t part_records) {
  Worker w;
  w.part = part;
  w.report.reset(std::tmpfile());
  w.output.reset(std::tmpfile());
  w.facts.reset(std::tmpfile());
  if (!w.report || !w.output || !w.facts) return w;
  // What the main process has buffered must not be written twice.
  std::fflush(nullptr);
  w.pid = fork();
  if (w.pid == 0) work_on(w, part_records);
  return w;
}

// Copies what a worker wrote to one of the run's streams.
void append(std::FILE* from, std::FILE* to) {
  std::rewind(from);
  std::array<char, 1 << 16> block;
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), from)) > 0;) std::fwrite(block.data(), 1, n, to);
}

// Waits for the worker and takes its part into the run, as if the main process
// had read it: false, with nothing taken, for a part it must read itself.
bool take_part(Worker& w, std::uint32_t expected_records) {
  if (w.pid <= 0) return false;
  int status = 0;
  while (waitpid(w.pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  w.pid = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::FILE* facts = w.facts.get();
  std::rewind(facts);
  PartCounts counts;
  std::uint32_t institution_size = 0;
  // A part that read otherwise than counted (a file changed under the run) is read again.
  if (std::fread(&counts, sizeof counts, 1, facts) != 1 || counts.records != expected_records ||
      std::fread(&institution_size, sizeof institution_size, 1, facts) != 1 || institution_size > max_separated_text) {
    return false;
  }
  std::string institution(institution_size, '\0');
  if (std::fread(institution.data(), 1, institution_size, facts) != institution_size) return false;
  std::vector<std::array<std::uint32_t, 2>> tallies(tables.rules.size());
  for (auto& tally : tallies) {
    if (std::fread(tally.data(), sizeof(std::uint32_t), tally.size(), facts) != tally.size()) return false;
  }
  // Reading on from the errors before the part, the limit must lie beyond
  // every error of the part for the part to read as it did alone.
  const std::uint64_t errors = std::uint64_t{counters.error_count} + counts.error_count;
  if (settings.max_errors != 0 && errors >= settings.max_errors) return false;

  append(w.report.get(), files.error);
  append(w.output.get(), stdout);
  counters.error_count = static_cast<std::uint32_t>(errors);
  counters.warning_count += counts.warning_count;
  run.checksum ^= counts.checksum;
  if (w.part.first_line == 1) run.institution_id = institution;
  for (std::size_t i = 0; i < tallies.size(); ++i) {
    RULEDEF& r = tables.rules[i];
    r.count += tallies[i][0];
    // The level is that of the rule's last failure.
    if (tallies[i][0] != 0) r.level = tallies[i][1];
  }
  run.line_number = w.part.first_line + counts.records;
  return true;
}

void stop_workers(std::deque<Worker>& running) {
  for (Worker& w : running) {
    if (w.pid > 0) {
      kill(w.pid, SIGKILL);
      int status = 0;
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  running.clear();
}

// The main process reads on from the start of the part.
void read_on_from(const Part& part) {
  if (std::fseek(files.data, part.offset, SEEK_SET) != 0) {
    // A regular file that cannot be positioned: an input fault as at its opening.
    std::fprintf(stderr, "Can't open: %s\n", settings.data_file_name.c_str());
    internal_error(IERR_FINPUT);
  }
  run.line_number = part.first_line;
  record_loop();
}

bool parts_possible(const WorkerSettings& workers) {
  if (workers.workers < 2 || settings.database_mode || !files.data) return false;
  // Workers open the file again and read from an offset.
  struct stat st {};
  return fstat(fileno(files.data), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

WorkerSettings worker_settings_from_environment() {
  WorkerSettings w;
  w.workers = number_from_environment("VALIDATOR_WORKERS", std::min(processors(), most_workers_by_default), 1,
                                      most_workers);
  w.part_records = number_from_environment("VALIDATOR_PART_RECORDS", w.part_records, 1, UINT32_MAX);
  return w;
}

[[noreturn]] void give_part_back() { _exit(part_given_back); }

void validate_data_file(const WorkerSettings& workers) {
  if (!parts_possible(workers)) {
    record_loop();
    return;
  }
  std::deque<Worker> running;
  std::uint32_t parts = 1;    // parts found so far
  std::uint32_t in_part = 0;  // pieces counted in the last of them
  // Takes the oldest part back; false when the main process reads on from it.
  // Every part but the last found holds the full number of pieces.
  const auto take_oldest = [&] {
    Worker w = std::move(running.front());
    running.pop_front();
    const bool last = w.part.index + 1 == parts;
    if (take_part(w, last ? in_part : workers.part_records)) return true;
    stop_workers(running);
    read_on_from(w.part);
    return false;
  };
  // Hands a part out as soon as a worker is free.
  const auto hand_out = [&](const Part& part) {
    if (running.size() >= workers.workers && !take_oldest()) return false;
    running.push_back(start_worker(part, workers.part_records));
    return true;
  };
  // The pieces of the file are counted to find where each part starts; a part
  // goes out as soon as its start is known.
  LineReader counter(files.data, line_piece);
  std::vector<char> piece(line_buffer_size);
  std::uint32_t line = 1;
  long offset = 0;
  for (std::int64_t n; (n = counter.read(piece.data())) >= 0;) {
    if (in_part == workers.part_records) {
      // The first part goes out once the file is known to hold a second.
      if (parts == 1 && !hand_out(Part{0, 0, 1})) return;
      ++parts;
      in_part = 0;
      if (!hand_out(Part{parts - 1, offset, line})) return;
    }
    ++in_part;
    ++line;
    offset += static_cast<long>(n);
  }
  if (parts == 1) {
    // A file of one part is read by the main process alone.
    std::rewind(files.data);
    record_loop();
    return;
  }
  while (!running.empty()) {
    if (!take_oldest()) return;
  }
}

}  // namespace rv
