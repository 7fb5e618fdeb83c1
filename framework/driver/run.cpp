#include "framework/driver/run.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "framework/driver/console.hpp"
#include "framework/driver/file_system.hpp"
#include "framework/driver/inf.hpp"
#include "framework/driver/report.hpp"
#include "framework/driver/stops.hpp"
#include "framework/driver/summary.hpp"
#include "framework/driver/switches.hpp"
#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/split.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

constexpr const char* framework_major = "2";
constexpr const char* framework_minor = "27";
constexpr unsigned progress_row = 50;

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void set_message(Run& run, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  run.state.run_message = text;
}

std::time_t now() { return std::time(nullptr); }

void print_banner(Run& run) {
  const KitConstants& k = kit_constants(run);
  say_text(run.err, "OSKE Record Validation Program\n");
  say(run.err, "%s.\n", run.state.program_name.c_str());
  say(run.err, "Validation Rules Version %.*s\n", static_cast<int>(k.rules_version.size()), k.rules_version.data());
  say(run.err, "Date written: %.*s\n", static_cast<int>(k.date_written.size()), k.date_written.data());
  set_message(run, "Sizeof FLD:%u\n", static_cast<unsigned>(sizeof(FLD)));
  if (run.settings.debug_level >= 1) say(run.out, "%s\n", run.state.run_message.c_str());
}

void force_database_settings(RunSettings& settings) {
  settings.verbose = false;
  settings.raw_output = true;
  settings.explain_errors = true;
  settings.update_control_file = false;
  settings.wait_for_key = false;
  settings.skip_validation = false;
  settings.debug_level = 0;
  settings.quiet = true;
  settings.allow_structure_errors = false;
  settings.output_format = output_fixed;
}

// Reports every illegal character of the line and folds the line into the
// checksum. A plain line (nearly every one) was checked and summed by its scan.
void check_characters(Run& run, const LineScan& scan) {
  RunState& state = run.state;
  if (scan.plain) {
    state.checksum ^= scan.checksum;
    return;
  }
  const char* line = state.line_buffer.data();
  const bool tabs_allowed = run.settings.input_format == input_tab;
  for (std::uint32_t i = 0; i < state.line_length; ++i) {
    const char c = line[i];
    const auto code = static_cast<unsigned char>(c);
    if ((code < 32 || code > 140) && !(tabs_allowed && c == '\t')) {
      // A NUL cannot stand in the message text; it is shown as \0.
      const char shown[3] = {code == 0 ? '\\' : c, code == 0 ? '0' : '\0', '\0'};
      set_message(run,
                  "\nIllegal character (%s) in Data File, Line %llu at position %d.\nProcessing terminated due to "
                  "illegal character.\n",
                  shown, static_cast<unsigned long long>(state.line_number), static_cast<int>(i + 1));
      data_structure_error(run);
    }
    if (!is_blank(c)) state.checksum ^= static_cast<std::uint8_t>(code);
  }
}

bool own_record_code(const RunState& state) {
  return state.first_field_text.size() >= 3 && state.first_field_text[2] == '0';
}

// The structure checks that need the line split into fields.
void check_structure(Run& run, const LineScan& scan) {
  RunState& state = run.state;
  const auto line = static_cast<unsigned long long>(state.line_number);
  if (state.line_length == 0) {
    set_message(run, "Zero length line(ln= %08llu) in Data File.", line);
    data_structure_error(run);
    split_current_line(run, scan);
    state.first_field_text = field_text(run, 0);
    return;
  }
  split_current_line(run, scan);
  state.first_field_text = field_text(run, 0);
  // A line of all its fields (nearly every one) has no structure fault: a
  // misplaced quote counts as fewer.
  if (state.field_total >= static_cast<std::int32_t>(field_count(run))) [[likely]]
    return;
  const bool short_line = own_record_code(state);
  switch (run.settings.input_format) {
    case input_tab: break;
    case input_fixed:
      if (short_line) {
        set_message(run, "Only %d full field(s) in Line %08llu\n", state.field_total, line);
        data_structure_error(run);
      }
      break;
    default:
      if (state.field_total == -1) {
        set_message(run, "Illegal character (\") in Data File\n");
        data_structure_error(run);
      }
      if (short_line) {
        set_message(run, "Only %d fields in Line %08llu\n", state.field_total, line);
        data_structure_error(run);
      }
      break;
  }
}

void validate_record(Run& run) {
  const RunSettings& settings = run.settings;
  if (settings.database_mode && settings.batch_number != 0) {
    note_write(run, std::fprintf(run.files.exported, "%07llu%06llu", static_cast<unsigned long long>(settings.batch_number),
                 static_cast<unsigned long long>(run.state.line_number)) >= 0);
  }
  if (!settings.skip_validation || settings.database_mode) dispatch_record(run);
}

void show_progress(Run& run, std::uint64_t errors_before) {
  if (run.settings.quiet) return;
  const std::uint64_t line = run.state.line_number;
  if ((line - 1) % progress_row == 0) say(run.out, "\n%08llu: ", static_cast<unsigned long long>(line - 1));
  say_char(run.out, run.counters.error_count == errors_before ? '.' : 'X');
}

}  // namespace

void process_line(Run& run, std::size_t got) {
  RunState& state = run.state;
  const RunSettings& settings = run.settings;
  char* buffer = state.line_buffer.data();
  const std::uint64_t errors_before = run.counters.error_count;
  std::size_t length = got;
  // A line that ends in a line feed ends before every line feed and carriage
  // return at its end; the character before the line feed is nearly always
  // above both.
  const auto line_end = [buffer](std::size_t at) { return buffer[at] == '\n' || buffer[at] == '\r'; };
  const bool ended = length > 0 && buffer[length - 1] == '\n';
  if (ended) {
    buffer[--length] = '\0';
    if (length > 0 && static_cast<unsigned char>(buffer[length - 1]) <= '\r') {
      while (length > 0 && line_end(length - 1)) buffer[--length] = '\0';
    }
  }
  state.line_length = static_cast<std::uint32_t>(length);
  if (run.hooks.line != nullptr) [[unlikely]] {
    const bool crlf = ended && length + 1 < got;
    run.hooks.line(run.hooks.context, {state.line_number, {buffer, length}, ended && !crlf, crlf});
  }
  const LineScan scan = scan_current_line(run);
  check_characters(run, scan);
  check_structure(run, scan);
  if (state.line_number == 1) state.institution_id.assign(field_text(run, 1));
  validate_record(run);
  if (run.hooks.record != nullptr) [[unlikely]] {
    run.hooks.record(run.hooks.context, {run.tables.values.data(), field_count(run)});
  }
  show_progress(run, errors_before);
  ++state.line_number;
  if (settings.database_mode) {
    note_write(run, std::fputc('\n', run.files.exported) != EOF);
  } else if (settings.max_errors != 0 && run.counters.error_count > settings.max_errors) {
    say_text(run.out, "\nThe maximum number of errors has been exceeded.\nProcessing will be terminated.\n");
  }
}

// What a caller that follows the run is told of the data read: at every
// refill of the reader (every 64 KiB or so), and at the end.
void tell_progress(void* context, std::uint64_t bytes) {
  const Run& run = *static_cast<const Run*>(context);
  run.hooks.progress(run.hooks.context, bytes, run.state.line_number - 1);
}

// A data file that cannot be read to its end is no finished run, and a line cut
// by the failed read is no record.
[[noreturn]] void stop_unreadable_data(Run& run) {
  if (!run.settings.database_mode) say(run.err, "Can't read: %s\n", run.settings.data_file_name.c_str());
  internal_error(run, IERR_FINPUT);
}

void record_loop(Run& run) {
  static_assert(std::tuple_size_v<decltype(RunState::line_buffer)> >= LineReader::room_for(line_piece));
  const RunSettings& settings = run.settings;
  const Counters& counters = run.counters;
  char* buffer = run.state.line_buffer.data();
  LineReader reader =
      run.place.data != nullptr ? LineReader(*run.place.data, line_piece) : LineReader(run.files.data, line_piece);
  std::size_t used = 0;  // bytes of the buffer the previous line touched
  if (run.hooks.progress != nullptr) reader.on_refill({&tell_progress, &run});
  for (std::int64_t n; (n = reader.read(buffer)) >= 0;) {
    // Clearing what the previous line left beyond this one, and the rest of
    // the block the reader copied past its end, is clearing the buffer. Lines
    // differ little in length: one block of NULs (which the buffer's slack
    // holds) nearly always does it.
    const auto got = static_cast<std::size_t>(n);
    bytes::Block().store(buffer + got);
    if (used > got + bytes::Block::size) [[unlikely]] {
      std::memset(buffer + got + bytes::Block::size, 0, used - got - bytes::Block::size);
    }
    used = got + 1;
    if (settings.max_errors != 0 && counters.error_count >= settings.max_errors) break;
    process_line(run, got);
  }
  if (reader.failed()) stop_unreadable_data(run);
  if (run.hooks.progress != nullptr) tell_progress(&run, reader.bytes_read());
}

namespace {

// The run to its end, which it reaches only by end_run.
[[noreturn]] void run_validation(Run& run, const Kit& kit, int argc, char** argv, const ReferenceSet* shared) {
  bind_kit(run, kit);
  // A stop says what made a call fail: nothing before the run does.
  errno = 0;
  RunState& state = run.state;
  const RunSettings& settings = run.settings;
  state.start_time = now();
  state.program_name = argc > 0 ? argv[0] : "";
  parse_switches(run, argc, argv);
  if (settings.database_mode) {
    force_database_settings(run.settings);
  } else {
    print_banner(run);
  }
  open_run_files(run);
  if (!state.inf_file_name.empty()) {
    // A run killed while it replaced its INF file left the new file beside it.
    remove_stale_temps(state.inf_file_name, inf_temp_prefix);
    // Every run starts a fresh INF file; one that cannot be deleted is emptied.
    if (!remove_file(state.inf_file_name)) {
      File stale = open_file(state.inf_file_name.c_str(), "w");
    }
  }
  if (shared != nullptr) {
    use_reference(run, *shared);
  } else {
    load_reference_data(run);
  }
  write_report_header(run);
  const KitConstants& k = kit_constants(run);
  if (!settings.database_mode) {
    char version[16];
    std::snprintf(version, sizeof version, "%s.%s", framework_major, framework_minor);
    inf_set(run.inf_tally, "Main", "Version", version, state.inf_file_name);
  }
  inf_set(run.inf_tally, "Main", "RulesVersion", k.rules_version, state.inf_file_name);
  inf_set(run.inf_tally, "Main", "DateWritten", k.date_written, state.inf_file_name);
  state.line_number = 1;
  state.line_buffer.fill('\0');

  record_loop(run);

  --state.line_number;
  if (settings.database_mode) write_rule_tallies(run);
  close_run_files(run);
  state.end_time = now();
  write_run_summary(run, argc, argv);
  if (settings.wait_for_key) wait_for_keypress(run);
  end_run(run, {run.counters.error_count == 0 ? 1 : 0, RunEnd::Kind::finished, {}});
}

}  // namespace

namespace {

// The run's part from its start to its stop, as a value.
RunEnd run_to_its_end(Run& run, const Kit& kit, int argc, char** argv, const ReferenceSet* shared) {
  try {
    // Memory the run cannot do without ends it as memory for the reference
    // data does.
    try {
      run_validation(run, kit, argc, argv, shared);
    } catch (const std::bad_alloc&) {
      internal_error(run, IERR_MEMORY);
    }
  } catch (RunStopped& stopped) {
    return std::move(stopped.end);
  }
}

// The reports that a structure stop leaves open are closed as a finished
// run's are, each close checked: one that cannot be closed whole is no
// report. A run stopped by an internal error has failed already; its files
// are closed as they are.
RunEnd closed(Run& run, RunEnd end) {
  if (end.kind != RunEnd::Kind::structure_stop) return end;
  try {
    close_run_files(run);
  } catch (RunStopped& stopped) {
    return std::move(stopped.end);
  }
  return end;
}

}  // namespace

RunEnd run_kit(Run& run, const Kit& kit, int argc, char** argv, const ReferenceSet* shared) {
  return closed(run, run_to_its_end(run, kit, argc, argv, shared));
}

int run_program(const Kit& kit, int argc, char** argv) {
  try {
    // A run is larger than a thread's stack should hold.
    const auto run = std::make_unique<Run>();
    return run_kit(*run, kit, argc, argv).exit_code;
  } catch (const std::bad_alloc&) {
    // No run yet, so no switches read: the stop of a normal run with no name.
    std::fprintf(stderr, "- Internal Error: #%u\n", unsigned{IERR_MEMORY});
    return -1;
  }
}

}  // namespace rv
