// What the return checker knows about a return: its data files, what each run
// of a validator said about them, the hints from looking at the bytes and the
// notes from comparing the files of one return. Texts are UTF-8 unless they
// are of type Cp1252 (record values and the programs' own texts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "checker/text.hpp"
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
  Cp1252 id;
  Cp1252 value;
};

// One rule that failed in a run, with the kit's own field, level and text.
struct RuleFailures {
  std::uint32_t rule = 0;
  std::uint32_t field = 0;
  std::string_view name;             // field name
  std::uint32_t level = 0;
  std::uint32_t count = 0;
  Cp1252 text;
  std::vector<Failure> first;        // the first few failures, in file order
  std::string cause;                 // the hint whose fault every failure follows from, when one
};

// A record with many failures, for the page's view of the worst records.
struct RecordFailures {
  struct Field {
    std::string_view name;           // the field's name, from the kit
    std::uint32_t rule = 0, level = 0;
    Cp1252 value;
  };
  std::uint32_t record = 0;
  Cp1252 key;                        // the record's identifier as its error report gives it
  Cp1252 staffid, contid;            // as the record holds them, where it has them and they were kept
  std::uint32_t count = 0;           // its failures
  std::vector<Field> fields;         // the first few, in report order
};

// The identifiers of a file's records that the notes compare: INSTID,
// STAFFID and CONTID as far as its kit has them. Kept compactly, one small
// row a record and the texts side by side, so that a big file costs little.
class RecordIds {
 public:
  // An identifier is kept to this many bytes; a longer one is no identifier
  // of the return anyway, and is compared by its start.
  static constexpr std::size_t widest = 32;
  // Distinct INSTIDs told apart; any further one counts as one of "others".
  static constexpr std::size_t institutions_kept = 1000;
  static constexpr std::uint16_t other_institution = 0xFFFF;

  void add(std::uint32_t line, std::string_view instid, std::string_view staffid, std::string_view contid);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t line(std::size_t i) const { return row(i).line; }
  std::uint16_t institution(std::size_t i) const { return row(i).institution; }
  std::string_view institution_text(std::uint16_t index) const;
  // The row of a line, or size() when no record of that line is kept.
  std::size_t row_of_line(std::uint32_t line) const;
  std::string_view staffid(std::size_t i) const { return {text_at(row(i)), row(i).staffid_size}; }
  std::string_view contid(std::size_t i) const {
    return {text_at(row(i)) + row(i).staffid_size, row(i).contid_size};
  }
  void clear();

 private:
  struct Row {
    std::uint32_t line;
    std::uint32_t at;                // where its texts start: chunk and place in it
    std::uint16_t institution;       // index into institutions_
    std::uint8_t staffid_size, contid_size;
  };
  // Rows and texts are kept in chunks (each grown as a vector grows, up to
  // its size), so that a million records grow without copying all they hold,
  // and without twice their room at once.
  static constexpr std::size_t rows_per_chunk = std::size_t{1} << 16;
  static constexpr unsigned text_chunk_bits = 20;
  static constexpr std::size_t text_chunk = std::size_t{1} << text_chunk_bits;
  const Row& row(std::size_t i) const { return row_chunks_[i / rows_per_chunk][i % rows_per_chunk]; }
  const char* text_at(const Row& r) const {
    return text_chunks_[r.at >> text_chunk_bits].data() + (r.at & (text_chunk - 1));
  }
  std::vector<std::vector<Row>> row_chunks_;
  std::vector<std::string> text_chunks_;
  std::size_t size_ = 0;
  std::vector<std::string> institutions_;
};

// One data file of a return and everything found about it.
struct DataFile {
  fs::path path;
  std::string name;                  // the file name, UTF-8
  const Program* program = nullptr;
  Format format = Format::csv;
  std::vector<Hint> hints;
  RecordIds ids;                     // filled by the look, dropped with its return's notes
  std::string first_instid;          // the INSTID of its first record, Windows-1252
  std::string not_read;              // why the checker's own look did not read it to its end
  bool look_failed = false;          // ... because reading it failed
  bool looked = false;               // the look read it to its end
  std::uint64_t lines_with_text = 0; // lines that are not empty, as the look saw them

  // The run.
  fs::path run_dir;
  bool checked = false;              // the run ended and its files were read
  std::string problem;               // why it could not be checked
  int exit_status = -1;
  bool has_counts = false;           // the INF file holds the run's counts
  std::uint32_t records = 0, errors = 0, warnings = 0;
  Cp1252 structure_error;            // as the INF file has it
  std::vector<RuleFailures> rules;   // most frequent first
  std::vector<RecordFailures> worst_records;  // most failures first
  fs::path failure_rows;             // its failures as rows of the spreadsheet, when one is asked for
  std::string failure_rows_problem;  // why they could not be kept
};

// A consistency note across the files of one return.
struct Note {
  std::string code;
  std::string text;
  std::string file;                  // the file it is about, when one
  std::vector<std::uint32_t> lines;  // the lines it is about, when any
  std::uint64_t count = 1;           // the findings it stands for (a summing note, more)
};

// What the checker says of a return as a whole, worst last.
enum class Verdict { ready, ready_with_warnings, not_ready, not_checked };
std::string_view verdict_text(Verdict verdict);

// One reason for a return's verdict, in the order to mend them.
struct Reason {
  std::string code;
  std::string text;
  Verdict verdict = Verdict::not_ready;
  std::string file;                  // the file it is about, when one
  std::uint64_t count = 0;           // what it counts, when it counts
};

// One kind of change a repair made to a file, or one it could not make.
struct Change {
  std::string code;                  // the hint it answers
  std::string text;
  std::uint64_t count = 0;
};

// What --fix did with one data file.
struct FileRepair {
  std::string file;                  // the original's name
  std::string copy;                  // the copy's name, the agency's; empty when none was written
  fs::path copy_path;
  std::vector<Change> made;
  std::vector<Change> left;          // what cannot be repaired: said, and left as it is
  std::string not_repaired;          // why no copy was written although one was wanted
  bool failed = false;               // ... because the copy could not be written
};

// An entry of a return's folder that is not checked, and why.
struct LeftOut {
  std::string name;
  std::string reason;
  bool unreadable = false;           // a file that may be a data file, but cannot be read
};

struct Return {
  fs::path directory;
  std::string label;                 // as given on the command line
  bool single_file = false;          // given as one data file rather than a folder
  std::string country_switch;        // -g1 to -g4, or empty when no country is known
  fs::path refs;                     // where its reference files come from
  bool example_lists = false;        // ... and they are the example lists, not the year's
  std::vector<DataFile> files;
  std::vector<std::string> other_files;  // readable files that are no data files of the return
  std::vector<LeftOut> left_out;         // entries that cannot be or are not read
  std::vector<std::string> problems;     // why the return could not be checked
  std::vector<Note> notes;
  Verdict verdict = Verdict::ready;
  std::vector<Reason> reasons;

  // With --fix: what was done with each data file, and where the return of
  // the repaired copies is among the returns. That return's verdict is what
  // this one would get with the copies; it counts for no exit status.
  fs::path repairs_folder;
  std::vector<FileRepair> repairs;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t with_repairs = none;
  bool of_repaired_copies = false;
};

// The checker's own verdict on a file, for the console and the reports.
enum class Status { passed, warnings, errors, structure_stop, not_checked };
Status status_of(const DataFile& file);
std::string_view status_text(Status status);
std::string_view format_name(Format format);
inline bool is_error_level(std::uint32_t level) { return level >= rv::error_threshold; }

// A path from UTF-8 text, such as an argument or a name shown.
fs::path path_from_utf8(std::string_view text);

// An absolute path in the form that reaches a file at any depth: on Windows
// with the \\?\ prefix that lifts the old limit of 260 characters (name_text
// shows it without); elsewhere the path as it is.
fs::path long_form(const fs::path& absolute);

// The path made absolute against the current folder, at any length.
fs::path absolute_of(const fs::path& path);

}  // namespace check
