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
__attribute__((format(printf, 1, 2)))
#endif
void set_message(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  run.run_message = text;
}

std::time_t now() { return std::time(nullptr); }


void print_banner() {
  const KitConstants& k = kit_constants();
  std::fputs("OSKE Record Validation Program\n", stderr);
  std::fprintf(stderr, "%s.\n", run.program_name.c_str());
  std::fprintf(stderr, "Validation Rules Version %.*s\n", static_cast<int>(k.rules_version.size()),
               k.rules_version.data());
  std::fprintf(stderr, "Date written: %.*s\n", static_cast<int>(k.date_written.size()), k.date_written.data());
  set_message("Sizeof FLD:%u\n", static_cast<unsigned>(sizeof(FLD)));
  if (settings.debug_level >= 1) std::printf("%s\n", run.run_message.c_str());
}

void force_database_settings() {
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
void check_characters(const LineScan& scan) {
  if (scan.plain) {
    run.checksum ^= scan.checksum;
    return;
  }
  const char* line = run.line_buffer.data();
  const bool tabs_allowed = settings.input_format == input_tab;
  for (std::uint32_t i = 0; i < run.line_length; ++i) {
    const char c = line[i];
    const auto code = static_cast<unsigned char>(c);
    if ((code < 32 || code > 140) && !(tabs_allowed && c == '\t')) {
      // A NUL cannot stand in the message text; it is shown as \0.
      const char shown[3] = {code == 0 ? '\\' : c, code == 0 ? '0' : '\0', '\0'};
      set_message("\nIllegal character (%s) in Data File, Line %llu at position %d.\nProcessing terminated due to illegal character.\n",
                  shown, static_cast<unsigned long long>(run.line_number), static_cast<int>(i + 1));
      data_structure_error();
    }
    if (!is_blank(c)) run.checksum ^= static_cast<std::uint8_t>(code);
  }
}

bool own_record_code() { return run.first_field_text.size() >= 3 && run.first_field_text[2] == '0'; }

// The structure checks that need the line split into fields.
void check_structure(const LineScan& scan) {
  const auto line = static_cast<unsigned long long>(run.line_number);
  if (run.line_length == 0) {
    set_message("Zero length line(ln= %08llu) in Data File.", line);
    data_structure_error();
    split_current_line(scan);
    run.first_field_text = field_text(0);
    return;
  }
  split_current_line(scan);
  run.first_field_text = field_text(0);
  // A line of all its fields (nearly every one) has no structure fault: a
  // misplaced quote counts as fewer.
  if (run.field_total >= static_cast<std::int32_t>(field_count())) [[likely]] return;
  const bool short_line = own_record_code();
  switch (settings.input_format) {
    case input_tab: break;
    case input_fixed:
      if (short_line) {
        set_message("Only %d full field(s) in Line %08llu\n", run.field_total, line);
        data_structure_error();
      }
      break;
    default:
      if (run.field_total == -1) {
        set_message("Illegal character (\") in Data File\n");
        data_structure_error();
      }
      if (short_line) {
        set_message("Only %d fields in Line %08llu\n", run.field_total, line);
        data_structure_error();
      }
      break;
  }
}

void validate_record() {
  if (settings.database_mode && settings.batch_number != 0) {
    std::fprintf(files.exported, "%07llu%06llu", static_cast<unsigned long long>(settings.batch_number),
                 static_cast<unsigned long long>(run.line_number));
  }
  if (!settings.skip_validation || settings.database_mode) dispatch_record();
}

void show_progress(std::uint64_t errors_before) {
  if (settings.quiet) return;
  if ((run.line_number - 1) % progress_row == 0) {
    std::printf("\n%08llu: ", static_cast<unsigned long long>(run.line_number - 1));
  }
  std::fputc(counters.error_count == errors_before ? '.' : 'X', stdout);
}

}  // namespace

void process_line(std::size_t got) {
  char* buffer = run.line_buffer.data();
  const std::uint64_t errors_before = counters.error_count;
  std::size_t length = got;
  // A line that ends in a line feed ends before every line feed and carriage
  // return at its end; the character before the line feed is nearly always
  // above both.
  const auto line_end = [buffer](std::size_t at) { return buffer[at] == '\n' || buffer[at] == '\r'; };
  if (length > 0 && buffer[length - 1] == '\n') {
    buffer[--length] = '\0';
    if (length > 0 && static_cast<unsigned char>(buffer[length - 1]) <= '\r') {
      while (length > 0 && line_end(length - 1)) buffer[--length] = '\0';
    }
  }
  run.line_length = static_cast<std::uint32_t>(length);
  const LineScan scan = scan_current_line();
  check_characters(scan);
  check_structure(scan);
  if (run.line_number == 1) run.institution_id.assign(field_text(1));
  validate_record();
  show_progress(errors_before);
  ++run.line_number;
  if (settings.database_mode) {
    std::fputc('\n', files.exported);
  } else if (settings.max_errors != 0 && counters.error_count > settings.max_errors) {
    std::fputs("\nThe maximum number of errors has been exceeded.\nProcessing will be terminated.\n", stdout);
  }
}

// A data file that cannot be read to its end is no finished run, and a line cut
// by the failed read is no record.
[[noreturn]] void stop_unreadable_data() {
  if (!settings.database_mode) std::fprintf(stderr, "Can't read: %s\n", settings.data_file_name.c_str());
  internal_error(IERR_FINPUT);
}

void record_loop() {
  static_assert(std::tuple_size_v<decltype(run.line_buffer)> >= LineReader::room_for(line_piece));
  char* buffer = run.line_buffer.data();
  LineReader reader(files.data, line_piece);
  std::size_t used = 0;  // bytes of the buffer the previous line touched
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
    process_line(got);
  }
  if (reader.failed()) stop_unreadable_data();
}

namespace {

// The run to its end, which it reaches only by end_run.
[[noreturn]] void run_validation(const Kit& kit, int argc, char** argv) {
  bind_kit(kit);
  reset_reference_data();
  run.start_time = now();
  run.program_name = argc > 0 ? argv[0] : "";
  parse_switches(argc, argv);
  if (settings.database_mode) {
    force_database_settings();
  } else {
    print_banner();
  }
  open_run_files();
  // A run killed while it replaced its INF file left the new file beside it.
  remove_stale_temps(run.inf_file_name, inf_temp_prefix);
  // Every run starts a fresh INF file; one that cannot be deleted is emptied.
  if (std::remove(run.inf_file_name.c_str()) != 0 && errno != ENOENT) {
    File stale = open_file(run.inf_file_name.c_str(), "w");
  }
  load_reference_data();
  write_report_header();
  const KitConstants& k = kit_constants();
  if (!settings.database_mode) {
    char version[16];
    std::snprintf(version, sizeof version, "%s.%s", framework_major, framework_minor);
    inf_set("Main", "Version", version, run.inf_file_name);
  }
  inf_set("Main", "RulesVersion", k.rules_version, run.inf_file_name);
  inf_set("Main", "DateWritten", k.date_written, run.inf_file_name);
  run.line_number = 1;
  run.line_buffer.fill('\0');

  record_loop();

  --run.line_number;
  if (settings.database_mode) write_rule_tallies();
  close_run_files();
  run.end_time = now();
  write_run_summary(argc, argv);
  if (settings.wait_for_key) wait_for_keypress();
  end_run({counters.error_count == 0 ? 1 : 0, RunEnd::Kind::finished, {}});
}

}  // namespace

RunEnd run_kit(const Kit& kit, int argc, char** argv) {
  try {
    // Memory the run cannot do without ends it as memory for the reference
    // data does.
    try {
      run_validation(kit, argc, argv);
    } catch (const std::bad_alloc&) {
      internal_error(IERR_MEMORY);
    }
  } catch (RunStopped& stopped) {
    return std::move(stopped.end);
  }
}

int run_program(const Kit& kit, int argc, char** argv) { return run_kit(kit, argc, argv).exit_code; }

}  // namespace rv
