// Plain hints from looking at a data file's bytes before it is run: the usual
// faults of a file saved from a spreadsheet, each with what to do, so that
// doing just that makes the hint go away. A hint never changes the file; the
// file is run as it is.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/check.hpp"
#include "checker/records.hpp"
#include "framework/validation/tables.hpp"

namespace check {

// The format that a file's name promises (.csv, .tab, .asc), if any.
bool format_from_name(std::string_view file_name, Format& format);

// The name the agency expects for a file of these records:
// <INSTID of the first record>_<record type>.csv, or .asc for tab-separated
// and fixed-length records; every character of the INSTID other than an
// ASCII letter or digit becomes "_", as the programs make it. Empty when the
// INSTID is.
std::string agency_file_name(std::string_view instid, const Program& program, Format format);

// Whether the first bytes of a file are those of a workbook, document,
// archive, image or UTF-16 text rather than of a text file the programs
// can read; `hint` (code "not-text") then says what it is and what to do.
bool not_text_hint(std::string_view head, Hint& hint);

// The checker's own look at one data file, a line at a time, so that a file
// of any size costs the same memory: the hints and, with `ids`, each
// record's INSTID, STAFFID and CONTID (as far as its kit has them) for the
// notes.
class FileLook {
 public:
  FileLook(std::string_view file_name, const Program& program, Format format, RecordIds* ids);
  ~FileLook();
  FileLook(const FileLook&) = delete;
  FileLook& operator=(const FileLook&) = delete;

  // A line of the look's own read.
  void look(const Line& line);
  // A line of a run's read, before the run checks it, and then its fields
  // as the run cut them (unless the line stopped the run).
  void look_line(const Line& line);
  void look_record(std::span<const std::string_view> fields);
  // The identifiers are no longer wanted (the return has too many records).
  void drop_ids();
  std::vector<Hint> hints() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The look at a file taken in its run's own read, fed by the run's `line`
// and `record` hooks (with this as their context). It holds while every line
// the run reads is a whole line of the file: a line longer than the run's
// pieces is looked at only in a read of the look's own.
struct RunLook {
  explicit RunLook(FileLook& file_look) : look(file_look) {}
  FileLook& look;
  bool whole = true;
  std::uint64_t lines_with_text = 0;
  static void line(void* self, const rv::DataLine& line);
  static void record(void* self, std::span<const std::string_view> fields);
};

// The hints of a file held in memory.
std::vector<Hint> file_hints(std::string_view bytes, std::string_view file_name, const Program& program,
                             Format format, RecordIds* ids = nullptr);

}  // namespace check
