#include "framework/driver/stops.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "framework/driver/file_system.hpp"
#include "framework/driver/inf.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

// The files the run opened; kept open until the end of the run or the process.
struct OpenFiles {
  File data, error, exported, rule_list, summary, errors, warnings;
};
OpenFiles owned;

// The locks on the output files, held after the files are closed: the INF and
// control files are written last.
struct OutputLocks {
  OutputLock error, exported, summary, errors, warnings;
};
OutputLocks locks;

// Opens an output file of the run into `file`, locked with `lock`.
OutputOpen open_output(const std::string& name, File& file, OutputLock& lock) {
  LockedOutput out = open_locked_output(name);
  file = std::move(out.file);
  lock = std::move(out.lock);
  return out.outcome;
}

// An output file another run holds stops this one as one that cannot be
// opened, but leaves the INF file of the batch to that run.
[[noreturn]] void stop_unopened(std::uint32_t code, OutputOpen why) {
  internal_error(code, why == OutputOpen::locked ? StopNote::none : StopNote::in_inf);
}

std::string batch_stem() {
  char stem[32];
  std::snprintf(stem, sizeof stem, "%08llu", static_cast<unsigned long long>(settings.batch_number));
  return stem;
}

// Gives an output file a large buffer: reports are written line by line.
std::FILE* buffered(File& f) {
  if (f) std::setvbuf(f.get(), nullptr, _IOFBF, std::size_t{1} << 16);
  return f.get();
}

void open_normal_files() {
  std::printf("Processing data file %s.\n", settings.data_file_name.c_str());
  owned.data = open_file(settings.data_file_name.c_str(), "rb");
  if (!owned.data) {
    std::fprintf(stderr, "Can't open: %s\n", settings.data_file_name.c_str());
    internal_error(IERR_FINPUT);
  }
  if (const OutputOpen error = open_output(settings.error_file_name, owned.error, locks.error);
      error != OutputOpen::opened) {
    std::fprintf(stderr, "Can't open: %s\n", settings.error_file_name.c_str());
    stop_unopened(IERR_FOUTPUT, error);
  }
  files.data = owned.data.get();
  files.error = buffered(owned.error);
  run.inf_file_name = std::string(kit_constants().kit_code) + ".INF";
}

void open_database_files() {
  const std::string stem = batch_stem();
  run.inf_file_name = stem + ".INF";
  owned.data = open_file(settings.data_file_name.c_str(), "rb");
  if (!owned.data) internal_error(IERR_FINPUT);
  files.data = owned.data.get();
  // Every failure is a line on the standard error stream: buffer it.
  std::setvbuf(stderr, nullptr, _IOFBF, std::size_t{1} << 16);
  files.error = stderr;
  OutputOpen exported = OutputOpen::failed;
  if (!settings.export_file_name.empty()) {
    exported = open_output(settings.export_file_name, owned.exported, locks.exported);
  }
  if (exported != OutputOpen::opened) stop_unopened(IERR_FINPUT, exported);
  files.exported = buffered(owned.exported);
  const std::string rule_list(kit_constants().rule_list_file);
  owned.rule_list = open_file(rule_list.c_str(), "rb");
  if (!owned.rule_list) {
    std::fprintf(stderr, "Can't open: %s\n", rule_list.c_str());
    internal_error(IERR_FINPUT);
  }
  files.rule_list = owned.rule_list.get();
  struct Report {
    const char* suffix;
    File& file;
    OutputLock& lock;
    std::FILE*& slot;
  };
  // Locked too: a run of the same batch with another export file meets them.
  for (Report r : {Report{".SUMMARY", owned.summary, locks.summary, files.summary},
                   Report{".ERRORS", owned.errors, locks.errors, files.errors},
                   Report{".WARNINGS", owned.warnings, locks.warnings, files.warnings}}) {
    if (const OutputOpen report = open_output(stem + r.suffix, r.file, r.lock); report != OutputOpen::opened) {
      std::fprintf(stderr, "Can't open: %s\n", r.suffix);
      stop_unopened(IERR_FINPUT, report);
    }
    r.slot = buffered(r.file);
  }
}

}  // namespace

const char* internal_error_name(std::uint32_t code) {
  switch (code) {
    case IERR_USAGE: return "IERR_USAGE";
    case IERR_MINPUT: return "IERR_MINPUT";
    case IERR_SWITCH: return "IERR_SWITCH";
    case IERR_FINPUT: return "IERR_FINPUT";
    case IERR_FOUTPUT: return "IERR_FOUTPUT";
    case IERR_MEMORY: return "IERR_MEMORY";
    default: return "IERR_UNKNOWN";
  }
}

void end_run(RunEnd end) {
  std::fflush(nullptr);
  throw RunStopped{std::move(end)};
}

void wait_for_keypress() {
  std::fflush(stdout);
  std::getchar();
}

[[noreturn]] void internal_error(std::uint32_t code, StopNote note) {
  if (settings.database_mode) {
    std::fprintf(stderr, "%08llu #############    ### ######## %u      ####   #\n",
                 static_cast<unsigned long long>(run.line_number), code);
    if (note == StopNote::in_inf) inf_set("Flags", "InternalError", internal_error_name(code), run.inf_file_name);
    end_run({static_cast<int>(code), RunEnd::Kind::internal_error, internal_error_name(code)});
  }
  if (code != IERR_USAGE) std::fprintf(stderr, "%s- Internal Error: #%u\n", run.program_name.c_str(), code);
  std::fflush(stderr);
  if (settings.wait_for_key) wait_for_keypress();
  end_run({-1, code == IERR_USAGE ? RunEnd::Kind::usage : RunEnd::Kind::internal_error, internal_error_name(code)});
}

void data_structure_error() {
  const std::string& message = run.run_message;
  if (settings.database_mode) {
    std::fprintf(files.error, "%08llu #############    ### ######## %u     ####   #\n",
                 static_cast<unsigned long long>(run.line_number), 0u);
    std::fprintf(files.errors, "\n%s\n", message.c_str());
    std::fprintf(files.summary, "\n%s\n", message.c_str());
    check_report_writes();
    inf_set("Flags", "DataStructureError", message, run.inf_file_name);
    inf_set("Main", "ExitCode", "0", run.inf_file_name);
    check_inf_writes();
    end_run({0, RunEnd::Kind::structure_stop, message});
  }
  const char* name = settings.data_file_name.c_str();
  const auto line = static_cast<unsigned long long>(run.line_number);
  std::fprintf(files.error, "\n%-16s Line %08llu: Data Structure Error %s\n", name, line, message.c_str());
  std::fprintf(stderr, "\n%-16s Line %08llu: Data Structure Error, please see error file. \n", name, line);
  inf_set("Flags", "DataStructureError", message, run.inf_file_name);
  if (settings.wait_for_key) wait_for_keypress();
  if (settings.allow_structure_errors) return;
  check_report_writes();
  check_inf_writes();
  end_run({0, RunEnd::Kind::structure_stop, message});
}

void open_run_files() {
  // The locks of an earlier run in this process would lock this one out.
  locks = OutputLocks{};
  if (settings.database_mode) {
    open_database_files();
  } else {
    open_normal_files();
  }
}

void check_report_writes() {
  // A report that could not be written whole (a full disk) must not pass for a
  // finished one: the run ends as if the file could not have been opened.
  const auto failed = [](std::FILE* f) { return f && (std::fflush(f) != 0 || std::ferror(f)); };
  if (settings.database_mode) {
    // The standard error stream carries a line for every failure.
    for (std::FILE* f : {files.error, files.exported, files.summary, files.errors, files.warnings}) {
      if (failed(f)) internal_error(IERR_FINPUT);
    }
  } else if (failed(files.error)) {
    internal_error(IERR_FOUTPUT);
  }
}

void check_inf_writes() {
  if (inf_tally.written == 0 || inf_tally.lost == 0) return;
  if (inf_tally.lost_for_memory) internal_error(IERR_MEMORY);
  if (!settings.database_mode) std::fprintf(stderr, "Can't write: %s\n", run.inf_file_name.c_str());
  internal_error(settings.database_mode ? IERR_FINPUT : IERR_FOUTPUT);
}

void close_run_files() {
  check_report_writes();
  files = RunFiles{};
  for (File* f : {&owned.error, &owned.exported, &owned.summary, &owned.errors, &owned.warnings}) {
    // Closing writes what is left in the buffer; a failure there is a failed write too.
    if (*f && std::fclose(f->release()) != 0) internal_error(settings.database_mode ? IERR_FINPUT : IERR_FOUTPUT);
  }
  owned = OpenFiles{};
}

}  // namespace rv
