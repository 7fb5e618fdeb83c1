// A run as a value: everything one run over one data file reads and changes
// (the run settings, the run state, the counters, the bound kit's run-time
// tables, the rule-handler interface, its files and its reference data), in
// one Run that the run driver, the framework and the handlers are handed.
// Many runs may go on at once, each in a Run of its own.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/driver/file_system.hpp"
#include "framework/driver/inf.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/kit.hpp"
#include "framework/validation/reference.hpp"

namespace rv {

enum InputFormat : std::uint32_t { input_csv = 1, input_tab = 2, input_fixed = 3 };
enum OutputFormat : std::uint32_t { output_report = 0, output_csv = 1, output_tab = 2, output_fixed = 3 };

inline constexpr std::size_t max_ignored_rules = 64;
inline constexpr std::size_t max_name_length = 255;       // -o and -p texts
inline constexpr std::size_t max_data_file_name = 254;

// One value per switch, with its default.
struct RunSettings {
  std::uint32_t alloc_step = 128;
  bool wait_for_key = false;
  bool update_control_file = false;
  std::uint32_t debug_level = 0;
  std::uint32_t max_errors = 1000;
  std::uint32_t max_warnings = 1000;
  bool database_mode = false;
  std::uint32_t batch_number = 0;
  bool is_england = false;
  bool is_scotland = false;
  bool is_wales = false;
  bool is_northern_ireland = false;
  bool export_flagged_only = false;
  bool wide_data = false;
  std::vector<std::uint32_t> ignored_rules;
  bool invert_selection = false;
  bool fields_selected = false;  // some field was named by -i
  std::string export_file_name;
  std::string reference_dir = "../";
  bool quiet = false;
  bool raw_output = false;
  std::uint32_t input_format = input_csv;
  std::uint32_t output_format = output_report;
  bool verbose = false;
  std::uint32_t warning_level = 10;
  bool explain_errors = false;
  bool allow_structure_errors = false;
  bool skip_validation = false;
  std::string data_file_name;
  std::string error_file_name;  // the kit's, or with -g6 its variant
};

// A line longer than this arrives in pieces of this many characters.
inline constexpr std::size_t line_piece = 4094;
// A field of separated input reads as at most this many characters.
inline constexpr std::size_t max_separated_text = 1023;
// A piece, the line end that may follow it, and the terminating NUL.
inline constexpr std::size_t line_buffer_size = line_piece + 3;
// Room after the line buffer's last byte, always NUL, so that a field text
// anywhere in the line can be read a word or a block at a time, and a line
// 64 bytes at a time.
inline constexpr std::size_t line_buffer_slack = 64;

struct RunState {
  std::string program_name;
  std::time_t start_time = 0;
  std::time_t end_time = 0;
  std::array<char, line_buffer_size + line_buffer_slack> line_buffer{};
  std::uint32_t line_length = 0;
  std::uint64_t line_number = 0;
  std::uint8_t checksum = 0;
  std::int32_t field_total = 0;
  std::string_view first_field_text;  // RECID of the current line, at most its width
  std::string institution_id;
  std::string inf_file_name;    // empty until the run's files are opened
  std::string run_message;
  // The system's error of the first write to a report that failed, for the
  // stop that follows when the reports are checked.
  int report_error = 0;
};

struct Counters {
  std::uint64_t error_count = 0;
  std::uint64_t warning_count = 0;
  bool warnings_notice_written = false;
};

// The rule-handler interface.
struct HandlerState {
  std::uint32_t current_field = 0;   // index of the FLD row being validated
  std::uint32_t rule_level = 0;      // level of the rule reported, 0 for none
  std::string_view rule_message;     // text of the rule reported
};

// Which readings of the current line are kept: one bit per field for each
// kind of reading. Cleared for every line.
struct LineReadings {
  std::uint64_t wholes = 0;
  std::uint64_t decimals = 0;
  std::uint64_t dates = 0;
};

// The bit of a field in a LineReadings mask.
constexpr std::uint64_t reading_bit(std::uint32_t index) { return std::uint64_t{1} << index; }

// The run-time rows of the bound kit's fields, in storage of a fixed place.
class FieldRows {
 public:
  std::size_t size() const { return size_; }
  FLD* data() { return rows_.data(); }
  FLD* begin() { return rows_.data(); }
  FLD* end() { return rows_.data() + size_; }
  const FLD* data() const { return rows_.data(); }
  const FLD* begin() const { return rows_.data(); }
  const FLD* end() const { return rows_.data() + size_; }
  FLD& operator[](std::size_t index) { return rows_[index]; }
  const FLD& operator[](std::size_t index) const { return rows_[index]; }
  operator std::span<FLD>() { return {rows_.data(), size_}; }
  // The rows of a kit's field table, each as a fresh run-time row.
  void assign(std::span<const FieldDef> defs);

 private:
  std::array<FLD, max_fields> rows_{};
  std::size_t size_ = 0;
};

// The bound kit and its run-time tables.
struct KitTables {
  const Kit* kit = nullptr;
  void (*read_record_facts)(Run& run) = nullptr;                     // the bound kit's, where it has one
  bool (*cut_fixed_line)(Run& run, std::uint32_t length) = nullptr;  // the same
  FieldRows fields;
  std::vector<RULEDEF> rules;
  std::array<std::int16_t, 1000> rule_row{};  // rule number -> catalogue row, -1 none
  // Each field's text on the current line, found once when the line is split.
  std::array<std::string_view, max_fields> values{};
  // Each field's readings, made at the first question of the line and kept
  // for the line's other handlers.
  std::array<DateReading, max_fields> dates{};
  struct Numbers {
    std::int32_t whole = 0;   // as field_long gives it
    double decimal = 0.0;     // as field_double gives it
  };
  std::array<Numbers, max_fields> numbers{};
  LineReadings kept;
};

// The run's open files; null where the mode does not open them.
struct RunFiles {
  std::FILE* data = nullptr;
  std::FILE* error = nullptr;      // error file, or the error stream in database mode
  std::FILE* exported = nullptr;   // database mode: export file
  std::FILE* rule_list = nullptr;  // database mode: long messages
  std::FILE* summary = nullptr;    // database mode: ".SUMMARY"
  std::FILE* errors = nullptr;     // database mode: ".ERRORS"
  std::FILE* warnings = nullptr;   // database mode: ".WARNINGS"
};

// The files the run opened, kept open until the end of the run, and the locks
// on its output files, held after the files are closed: the INF and control
// files are written last.
struct OwnedFiles {
  File data, error, exported, rule_list, summary, errors, warnings;
  struct Locks {
    OutputLock error, exported, summary, errors, warnings;
  } locks;
};

// Room for the texts that the messages of a failure are put together in.
struct MessageRoom {
  std::array<char, 64> not_found{};    // the short text of a rule without one
  std::array<char, 1100> long_text{};  // a rule's long text, or its stand-in
};

// What the handlers of a kit share about the current record beyond single
// fields (the contract's activities, the grade's spine points and salaries):
// the kit's read_record_facts reads them here once the line is split, before
// any handler, whichever fields the run validates; the handlers take them as
// they are (kept_facts).
struct KeptFacts {
  static constexpr std::size_t room = 128;
  alignas(std::max_align_t) std::array<std::byte, room> bytes{};
};

// A failure as the run counts it, for a caller that takes each one as it is
// found (the library's callers).
struct Finding {
  std::uint64_t line = 0;          // the record number
  std::uint32_t field_number = 0;  // from 1
  std::string_view field_name;
  std::uint32_t rule = 0;
  std::uint32_t level = 0;  // error_threshold or more: an error
  std::string_view value;   // the field's text as the line holds it
  std::string_view key;     // the record's identifier as its error line shows it
  std::string_view shown;   // the value as its error line shows it
  std::span<const std::string_view> record;  // every field's text on the record's line
};

// A line of the data file as the run has read it, before any check of it.
struct DataLine {
  std::uint64_t number = 0;  // the record number
  std::string_view text;     // without its line end
  bool lf = false;           // it ended in a line feed alone
  bool crlf = false;         // ... in carriage returns and a line feed
};

// What a caller of the library is told while the run goes on; null where it
// wants nothing.
struct RunHooks {
  void* context = nullptr;
  void (*finding)(void* context, const Finding& finding) = nullptr;
  // The bytes and lines of the data file read so far: every so often, and at
  // the end of the file.
  void (*progress)(void* context, std::uint64_t bytes, std::uint64_t lines) = nullptr;
  // For a caller that looks at the data itself in the run's own read: each
  // line as it is read, and then, unless the line stopped the run, every
  // field's text on it once the record is validated.
  void (*line)(void* context, const DataLine& line) = nullptr;
  void (*record)(void* context, std::span<const std::string_view> fields) = nullptr;
};

// Where a run's files are: the folder that stands for a program's working
// directory, the one every file it names is taken from, and whether it writes
// files of its own at all (a caller may want the findings alone).
struct RunPlace {
  std::string folder;  // empty: the working directory
  bool writes_files = true;
  const ByteSource* data = nullptr;  // the data file's bytes, where not read from its file
};

// One run: the values above, its console streams and the reference data it
// reads (its own, loaded at its start, or a set that other runs share).
struct Run {
  RunSettings settings;
  RunState state;
  Counters counters;
  HandlerState handler;
  KitTables tables;
  KeptFacts facts;
  RunFiles files;
  OwnedFiles owned;
  InfTally inf_tally;
  MessageRoom messages;
  const ReferenceSet* reference = nullptr;
  const KitReference* kit_reference = nullptr;  // the bound kit's part of it
  std::unique_ptr<ReferenceSet> own_reference;  // the set the run loaded itself
  // The console: the programs' standard streams; null says nothing (and
  // waits for no key).
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  std::FILE* in = stdin;
  RunPlace place;
  RunHooks hooks;
};

// Notes a write to one of the run's reports that failed (`written` false).
inline void note_write(Run& run, bool written) {
  if (!written && run.state.report_error == 0) run.state.report_error = errno;
}

// Binds a kit: copies its tables into the run-time tables and resets every
// run-time member, the settings, the run state and the counters.
void bind_kit(Run& run, const Kit& kit);

// A new line: no reading of the last one is kept.
inline void begin_line(Run& run) { run.tables.kept = LineReadings{}; }

// The kit's facts of the current record. A kit's facts are a plain aggregate
// of numbers and flags, written whole by its read_record_facts before any
// handler reads them.
template <typename Facts>
inline Facts& kept_facts(Run& run) {
  static_assert(sizeof(Facts) <= KeptFacts::room && alignof(Facts) <= alignof(std::max_align_t));
  static_assert(std::is_trivially_copyable_v<Facts> && std::is_trivially_destructible_v<Facts>);
  return *std::launder(reinterpret_cast<Facts*>(run.facts.bytes.data()));
}
inline void read_record_facts(Run& run) {
  if (run.tables.read_record_facts != nullptr) run.tables.read_record_facts(run);
}

// Reads field `index`'s date into its kept reading, in whatever form it is
// written; date_reading (access.hpp) asks it where the text is no eight digits.
void read_date_field(Run& run, std::uint32_t index);

inline const KitConstants& kit_constants(const Run& run) { return run.tables.kit->constants; }
inline std::uint32_t field_count(const Run& run) { return static_cast<std::uint32_t>(run.tables.fields.size()); }
inline FLD& current_row(Run& run) { return run.tables.fields[run.handler.current_field]; }

// Catalogue row of a rule, or nullptr when the kit has none.
RULEDEF* find_rule(Run& run, std::uint32_t rule);

// Index of the first field row whose name equals `name` exactly; 0 when none does.
std::uint32_t field_index(const KitTables& tables, std::string_view name);

// 1 when -j named the rule.
bool rule_ignored(const RunSettings& settings, std::uint32_t rule);

// A handler's report of a failing rule: unless -j ignores the rule, sets
// `rule_message` and `rule_level` from the catalogue and returns true; the
// handler then returns the rule number. Returns false for an ignored rule, and
// the handler goes on with its next test.
bool report(Run& run, std::uint32_t rule);

}  // namespace rv
