#include "framework/driver/stops.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "framework/driver/console.hpp"
#include "framework/driver/file_system.hpp"
#include "framework/driver/inf.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

// Opens an output file of the run into `file`, locked with `lock`.
OutputOpen open_output(const std::string& name, File& file, OutputLock& lock) {
  LockedOutput out = open_locked_output(name);
  file = std::move(out.file);
  lock = std::move(out.lock);
  return out.outcome;
}

// An output file another run holds stops this one as one that cannot be
// opened, but leaves the INF file of the batch to that run.
[[noreturn]] void stop_unopened(Run& run, std::uint32_t code, OutputOpen why) {
  internal_error(run, code, why == OutputOpen::locked ? StopNote::none : StopNote::in_inf,
                 why == OutputOpen::locked ? EWOULDBLOCK : errno);
}

std::string batch_stem(const RunSettings& settings) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "%08llu", static_cast<unsigned long long>(settings.batch_number));
  return stem;
}

// Gives an output file a large buffer: reports are written line by line.
std::FILE* buffered(File& f) {
  // setvbuf must come before any other operation on the stream, so this is called right after the
  // open.
  if (f) std::setvbuf(f.get(), nullptr, _IOFBF, std::size_t{1} << 16);
  return f.get();
}

// The data file, unless the run's bytes come from its caller.
bool open_data(Run& run) {
  if (run.place.data != nullptr) return true;
  run.owned.data = open_file(input_path(run, run.settings.data_file_name).c_str(), "rb");
  run.files.data = run.owned.data.get();
  return run.files.data != nullptr;
}

// The INF file's path; none for a run that writes no files.
std::string inf_path(const Run& run, const std::string& name) {
  return run.place.writes_files ? path_in(run.place.folder, name) : std::string();
}

void open_normal_files(Run& run) {
  const RunSettings& settings = run.settings;
  OwnedFiles& owned = run.owned;
  say(run.out, "Processing data file %s.\n", settings.data_file_name.c_str());
  if (!open_data(run)) {
    say(run.err, "Can't open: %s\n", settings.data_file_name.c_str());
    internal_error(run, IERR_FINPUT);
  }
  if (const OutputOpen error = open_output(output_path(run, settings.error_file_name), owned.error, owned.locks.error);
      error != OutputOpen::opened) {
    say(run.err, "Can't open: %s\n", settings.error_file_name.c_str());
    stop_unopened(run, IERR_FOUTPUT, error);
  }
  run.files.error = buffered(owned.error);
  run.state.inf_file_name = inf_path(run, std::string(kit_constants(run).kit_code) + ".INF");
}

void open_database_files(Run& run) {
  const RunSettings& settings = run.settings;
  OwnedFiles& owned = run.owned;
  RunFiles& files = run.files;
  const std::string stem = batch_stem(settings);
  run.state.inf_file_name = inf_path(run, stem + ".INF");
  if (!open_data(run)) internal_error(run, IERR_FINPUT);
  // Every failure is a line on the error stream: the standard one is buffered.
  if (run.err == stderr) std::setvbuf(stderr, nullptr, _IOFBF, std::size_t{1} << 16);
  files.error = run.err;
  OutputOpen exported = OutputOpen::failed;
  if (!settings.export_file_name.empty()) {
    exported = open_output(output_path(run, settings.export_file_name), owned.exported, owned.locks.exported);
  }
  if (exported != OutputOpen::opened) stop_unopened(run, IERR_FINPUT, exported);
  files.exported = buffered(owned.exported);
  const std::string rule_list(kit_constants(run).rule_list_file);
  owned.rule_list = open_file(input_path(run, rule_list).c_str(), "rb");
  if (!owned.rule_list) {
    say(run.err, "Can't open: %s\n", rule_list.c_str());
    internal_error(run, IERR_FINPUT);
  }
  files.rule_list = owned.rule_list.get();
  struct Report {
    const char* suffix;
    File& file;
    OutputLock& lock;
    std::FILE*& slot;
  };
  // Locked too: a run of the same batch with another export file meets them.
  for (Report r : {Report{".SUMMARY", owned.summary, owned.locks.summary, files.summary},
                   Report{".ERRORS", owned.errors, owned.locks.errors, files.errors},
                   Report{".WARNINGS", owned.warnings, owned.locks.warnings, files.warnings}}) {
    if (const OutputOpen report = open_output(output_path(run, stem + r.suffix), r.file, r.lock);
        report != OutputOpen::opened) {
      say(run.err, "Can't open: %s\n", r.suffix);
      stop_unopened(run, IERR_FINPUT, report);
    }
    r.slot = buffered(r.file);
  }
}

}  // namespace

std::string input_path(const Run& run, std::string_view name) { return path_in(run.place.folder, name); }

std::string output_path(const Run& run, std::string_view name) {
  return run.place.writes_files ? path_in(run.place.folder, name) : std::string(null_device());
}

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

void end_run(Run& run, RunEnd end) {
  if (run.out != nullptr) std::fflush(run.out);
  // In database mode the error stream carries the failures: what it could not
  // pass on is a report lost.
  if (run.err != nullptr && std::fflush(run.err) != 0 && run.settings.database_mode &&
      end.kind != RunEnd::Kind::internal_error) {
    internal_error(run, IERR_FINPUT);
  }
  throw RunStopped{std::move(end)};
}

void wait_for_keypress(Run& run) {
  if (run.out != nullptr) std::fflush(run.out);
  if (run.in != nullptr) std::fgetc(run.in);
}

[[noreturn]] void internal_error(Run& run, std::uint32_t code, StopNote note, int system_error) {
  const bool of_a_file = code == IERR_FINPUT || code == IERR_FOUTPUT;
  const int error = code == IERR_MEMORY ? ENOMEM : (of_a_file ? system_error : 0);
  const RunState& state = run.state;
  if (run.settings.database_mode) {
    say(run.err, "%08llu #############    ### ######## %u      ####   #\n",
        static_cast<unsigned long long>(state.line_number), code);
    if (note == StopNote::in_inf)
      inf_set(run.inf_tally, "Flags", "InternalError", internal_error_name(code), state.inf_file_name);
    end_run(run, {static_cast<int>(code), RunEnd::Kind::internal_error, internal_error_name(code), error});
  }
  if (code != IERR_USAGE) say(run.err, "%s- Internal Error: #%u\n", state.program_name.c_str(), code);
  if (run.err != nullptr) std::fflush(run.err);
  if (run.settings.wait_for_key) wait_for_keypress(run);
  end_run(run, {-1, code == IERR_USAGE ? RunEnd::Kind::usage : RunEnd::Kind::internal_error,
                internal_error_name(code), error});
}

void data_structure_error(Run& run) {
  const RunSettings& settings = run.settings;
  const RunFiles& files = run.files;
  const std::string& message = run.state.run_message;
  const std::string& inf = run.state.inf_file_name;
  if (settings.database_mode) {
    note_write(run, std::fprintf(files.error, "%08llu #############    ### ######## %u     ####   #\n",
                 static_cast<unsigned long long>(run.state.line_number), 0u) >= 0);
    note_write(run, std::fprintf(files.errors, "\n%s\n", message.c_str()) >= 0);
    note_write(run, std::fprintf(files.summary, "\n%s\n", message.c_str()) >= 0);
    check_report_writes(run);
    inf_set(run.inf_tally, "Flags", "DataStructureError", message, inf);
    inf_set(run.inf_tally, "Main", "ExitCode", "0", inf);
    check_inf_writes(run);
    end_run(run, {0, RunEnd::Kind::structure_stop, message});
  }
  const char* name = settings.data_file_name.c_str();
  const auto line = static_cast<unsigned long long>(run.state.line_number);
  note_write(run, std::fprintf(files.error, "\n%-16s Line %08llu: Data Structure Error %s\n", name, line, message.c_str()) >= 0);
  say(run.err, "\n%-16s Line %08llu: Data Structure Error, please see error file. \n", name, line);
  inf_set(run.inf_tally, "Flags", "DataStructureError", message, inf);
  if (settings.wait_for_key) wait_for_keypress(run);
  if (settings.allow_structure_errors) return;
  check_report_writes(run);
  check_inf_writes(run);
  end_run(run, {0, RunEnd::Kind::structure_stop, message});
}

void open_run_files(Run& run) {
  if (run.settings.database_mode) {
    open_database_files(run);
  } else {
    open_normal_files(run);
  }
}

void check_report_writes(Run& run) {
  // A report that could not be written whole (a full disk) must not pass for a
  // finished one: the run ends as if the file could not have been opened.
  // Its system error is that of its flush, or that of the write that failed
  // before it.
  int error = 0;
  const auto failed = [&run, &error](std::FILE* f) {
    if (f == nullptr) return false;
    if (std::fflush(f) != 0) {
      error = errno;
      return true;
    }
    error = run.state.report_error;
    return std::ferror(f) != 0;
  };
  const RunFiles& files = run.files;
  if (run.settings.database_mode) {
    // The error stream carries a line for every failure.
    for (std::FILE* f : {files.error, files.exported, files.summary, files.errors, files.warnings}) {
      if (failed(f)) internal_error(run, IERR_FINPUT, StopNote::in_inf, error);
    }
  } else if (failed(files.error)) {
    internal_error(run, IERR_FOUTPUT, StopNote::in_inf, error);
  }
}

void check_inf_writes(Run& run) {
  const InfTally& tally = run.inf_tally;
  if (tally.written == 0 || tally.lost == 0) return;
  if (tally.lost_for_memory) internal_error(run, IERR_MEMORY);
  if (!run.settings.database_mode) say(run.err, "Can't write: %s\n", run.state.inf_file_name.c_str());
  internal_error(run, run.settings.database_mode ? IERR_FINPUT : IERR_FOUTPUT, StopNote::in_inf, tally.error);
}

void close_run_files(Run& run) {
  check_report_writes(run);
  run.files = RunFiles{};
  OwnedFiles& owned = run.owned;
  for (File* f : {&owned.error, &owned.exported, &owned.summary, &owned.errors, &owned.warnings}) {
    // Closing writes what is left in the buffer; a failure there is a failed write too.
    if (*f && std::fclose(f->release()) != 0)
      internal_error(run, run.settings.database_mode ? IERR_FINPUT : IERR_FOUTPUT);
  }
  owned.data.reset();
  owned.rule_list.reset();
}

}  // namespace rv
