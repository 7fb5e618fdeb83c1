// Cutting a line into fields in place. Each general splitter records where
// every field starts in its row's `offset`; every cut turns separators,
// enclosing quotes and (for fixed-length lines) trailing blanks into NUL bytes,
// and split_current_line leaves each field's text in the run's `tables.values`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/validation/kit.hpp"
#include "framework/validation/tables.hpp"

namespace rv {

// Comma-separated line: the number of fields found (1 up to rows.size()), or -1
// when a closing double quote is followed by something other than a comma or
// the end of the line.
std::int32_t split_csv_line(char* line, std::uint32_t length, std::span<FLD> rows);

// Tab-separated line: the number of fields found (1 up to rows.size()).
std::int32_t split_tab_line(char* line, std::uint32_t length, std::span<FLD> rows);

// Fixed-length line: the number of leading fields that lie wholly within it.
std::int32_t count_full_fields(char* line, std::uint32_t length, std::span<FLD> rows);

// What a look at the current line, sixteen bytes at a time, finds. Nearly
// every line is printable ASCII: its character check is then passed and its
// checksum known, and it is cut at once (a comma-separated one only without
// double quotes), exactly as split_csv_line or count_full_fields cut it.
struct LineScan {
  bool plain = false;         // printable ASCII only (and tabs, in tab-separated input)
  std::uint8_t checksum = 0;  // of a plain line: the exclusive-or of its characters but blanks
  bool cut = false;           // the line is cut and every field's text found
};
LineScan scan_current_line(Run& run);

// Splits the current line of the run by the run's input format, stores the
// result in `field_total` and lets every field the line does not contain read
// as empty (its row then points at the end of the line).
void split_uncut_line(Run& run);

// Begins the current line's fields: split by its scan, or else by the general
// splitters.
inline void split_current_line(Run& run, const LineScan& scan) {
  begin_line(run);
  if (!scan.cut) split_uncut_line(run);
  read_record_facts(run);
}
inline void split_current_line(Run& run) { split_current_line(run, scan_current_line(run)); }

// Cuts lines of text outside a run into a kit's fields exactly as its runs cut
// them (the general splitters, on a copy of the line, since a cut writes into
// it), for a caller that looks at the data itself.
class LineFields {
 public:
  LineFields(const Kit& kit, std::uint32_t input_format);
  // The fields the line holds, at most `most` (a comma-separated line is cut
  // only as far as it takes): a fixed-length line's those that start within
  // it. The texts stay valid until the next cut.
  std::span<const std::string_view> cut(std::string_view line, std::size_t most = max_fields);
  // Where a field's text of the last cut starts on its line.
  std::size_t place(std::string_view value) const { return static_cast<std::size_t>(value.data() - copy_.data()); }

 private:
  std::uint32_t format_;
  std::vector<FLD> rows_;
  std::vector<std::string_view> values_;
  std::string copy_;
};

}  // namespace rv
