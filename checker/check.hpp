// What the return checker knows about a return: its data files, what each run
// of a validator said about them, the hints from looking at the bytes and the
// notes from comparing the files of one return.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/validation/kit.hpp"

namespace check {

namespace fs = std::filesystem;

enum class Format { csv, tab, fixed };

// One of the three validators: its record code, kit and fixed-length record.
struct Program {
  std::string_view code;             // "47013", also the program's file name
  std::string_view label;            // the record, in the officer's words
  const rv::Kit& kit;
  std::uint32_t record_length;       // characters of a fixed-length record
};

// A plain hint about a data file, with what to do; `line` 0 when it names none.
struct Hint {
  std::string code;
  std::string text;
  std::uint32_t line = 0;
};

// One record that failed a rule, as the error report shows it.
struct Failure {
  std::uint32_t record = 0;
  std::string id;
  std::string value;
};

// One rule that failed in a run, with the kit's own field, level and text.
struct RuleFailures {
  std::uint32_t rule = 0;
  std::uint32_t field = 0;
  std::string_view name;             // field name
  std::uint32_t level = 0;
  std::uint32_t count = 0;
  std::string_view text;             // Windows-1252
  std::vector<Failure> first;        // the first few failures, in file order
};

// The identifiers of one record that the consistency notes compare, as
// views into the file's bytes.
struct RecordIds {
  std::uint32_t line = 0;
  std::string_view instid, staffid, contid;
};

// One data file of a return and everything found about it.
struct DataFile {
  fs::path path;
  std::string name;                  // as shown: the file name
  const Program* program = nullptr;
  Format format = Format::csv;
  std::vector<Hint> hints;
  std::string bytes;                 // the file, kept until its return's notes are made
  std::vector<RecordIds> ids;        // filled by the scan, dropped with the bytes

  // The run.
  fs::path run_dir;
  bool checked = false;              // the run ended and its files were read
  std::string problem;               // why it could not be checked
  int exit_status = -1;
  bool has_counts = false;           // the INF file holds the run's counts
  std::uint32_t records = 0, errors = 0, warnings = 0;
  std::string structure_error;       // Windows-1252, as the INF file has it
  std::vector<RuleFailures> rules;   // most frequent first
};

// A consistency note across the files of one return.
struct Note {
  std::string code;
  std::string text;
  std::string file;                  // the file it is about, when one
  std::vector<std::uint32_t> lines;  // the lines it is about, when any
};

struct Return {
  fs::path directory;
  std::string label;                 // as given on the command line
  fs::path refs;                     // where its reference files come from
  std::vector<DataFile> files;
  std::vector<std::string> other_files;  // not data files of the return
  std::vector<std::string> problems;     // why the return could not be checked
  std::vector<Note> notes;
};

// The checker's own verdict on a file, for the console and the reports.
enum class Status { passed, warnings, errors, structure_stop, not_checked };
Status status_of(const DataFile& file);
std::string_view status_text(Status status);
std::string_view format_name(Format format);
inline bool is_error_level(std::uint32_t level) { return level >= rv::error_threshold; }

}  // namespace check
