#include "framework/validation/split.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <bit>
#include <cstring>
#include <type_traits>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/comma_places.hpp"
#include "framework/validation/tables.hpp"

namespace rv {

std::int32_t split_csv_line(char* line, std::uint32_t length, std::span<FLD> rows) {
  if (rows.empty()) return 0;
  const std::uint32_t wanted = static_cast<std::uint32_t>(rows.size());
  std::uint32_t found = 1;
  bool in_quotes = false;
  rows[0].offset = 0;
  std::uint32_t i = 0;
  if (length > 0 && line[0] == '"') {
    line[0] = '\0';
    rows[0].offset = 1;
    in_quotes = true;
    i = 1;
  }
  for (; i < length && found < wanted; ++i) {
    i = static_cast<std::uint32_t>(bytes::find_either(line, i, length, ',', '"'));
    if (i == length) break;
    const char c = line[i];
    if (c == '"') {
      in_quotes = !in_quotes;
      if (!in_quotes) {
        const char next = i + 1 < length ? line[i + 1] : '\0';
        if (next != '\0' && next != ',' && next != '\n' && next != '\r') return -1;
      }
    } else if (c == ',' && !in_quotes) {
      if (i > 0 && line[i - 1] == '"') line[i - 1] = '\0';
      line[i] = '\0';
      std::uint32_t start = i + 1;
      if (start < length && line[start] == '"') {
        line[start] = '\0';
        in_quotes = true;
        ++start;
        i = start - 1;  // the loop steps past the opening quote
      }
      rows[found].offset = start;
      ++found;
    }
  }
  // The closing quote of the last field found.
  if (length > 0 && line[length - 1] == '"') line[length - 1] = '\0';
  return static_cast<std::int32_t>(found);
}

std::int32_t split_tab_line(char* line, std::uint32_t length, std::span<FLD> rows) {
  if (rows.empty()) return 0;
  std::uint32_t found = 1;
  rows[0].offset = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    if (line[i] != '\t') continue;
    line[i] = '\0';
    if (found < rows.size()) rows[found++].offset = i + 1;
  }
  return static_cast<std::int32_t>(found);
}

std::int32_t count_full_fields(char* line, std::uint32_t length, std::span<FLD> rows) {
  std::int32_t full = 0;
  for (const FLD& row : rows) {
    const std::uint64_t end = std::uint64_t{row.offset} + row.length;
    if (end > length) break;
    for (std::uint32_t p = row.offset + row.length; p > row.offset && is_blank(line[p - 1]); --p) {
      line[p - 1] = '\0';
    }
    ++full;
  }
  return full;
}

namespace {

using bytes::Block;

// One pass over the line's blocks for the character check and the checksum;
// `quoted` tells whether a plain line holds a double quote. Each block also
// goes to `also(block, base, quote_met)` (base: where it starts in the line;
// quote_met: a double quote is in it or before it), with the bytes after the
// line's end, which are NUL.
template <std::uint32_t format, typename Also>
LineScan check_line(char* line, std::uint32_t length, bool& quoted, Also also) {
  std::uint32_t odd = 0, quotes = 0;
  Block odd_marks, sum;
  // The marks of a tab are cleared by its mask; elsewhere the whole blocks'
  // marks are joined and looked at once.
  const auto unprintable = [](const Block& block) {
    std::uint32_t marks = block.not_printable_ascii();
    if constexpr (format == input_tab) marks &= ~block.equal('\t');
    return marks;
  };
  const auto look = [&](const Block& block, char* base) {
    if constexpr (format == input_csv) quotes |= block.equal('"');
    // Blanks have no part in the checksum; the NULs after a short block change nothing.
    if constexpr (format == input_tab) {
      sum ^= block.without(' ').without('\t');
    } else {
      sum ^= block.without(' ');
    }
    also(block, base, quotes != 0);
  };
  char* p = line;
  char* const blocks_end = line + (length - length % Block::size);
  for (; p != blocks_end; p += Block::size) {
    const Block block(p);
    if constexpr (format == input_tab) {
      odd |= unprintable(block);
    } else {
      odd_marks |= block.not_printable_marks();
    }
    look(block, p);
  }
  if (const std::size_t n = length % Block::size; n > 0) {
    // The line buffer's slack lets the last block be read whole, and it holds
    // NULs after the line.
    const Block block(p);
    odd |= unprintable(block) & bytes::first_bytes(n);
    look(block, p);
  }
  odd |= odd_marks.high_bits();
  if (odd != 0) return {};
  quoted = quotes != 0;
  return {true, sum.folded_byte(), false};
}

// Puts back the commas cut before `out`, for the comma splitter to start
// afresh. (Each field found ends where the next one starts, the last at
// `start`.)
void undo_comma_cut(const Run& run, char* line, const std::string_view* out, const char* start) {
  const std::string_view* const values = run.tables.values.data();
  for (const std::string_view* v = values + 1; v < out; ++v) line[v->data() - line - 1] = ',';
  if (out > values) line[start - line - 1] = ',';
}

static_assert(line_buffer_slack + 1 >= line_chunk, "the comma finder reads a chunk from the line's last byte");

// The finder of the commas of a quoted line, chosen once for the processor.
const CommaFinder find_commas = comma_finder();

// A plain line with double quotes, no longer than a separated text may be,
// cut as split_csv_line cuts it, NULs and all, from the places of the commas
// outside quotes: each field found ends at
// its comma, the last one takes the rest of the line, and those the line
// does not contain read as empty; the commas are made NUL, as are the quotes
// that open a field or close one before its comma, and one that ends the
// line. False, and the line as it was, where a quote is misplaced before the
// last field starts (the comma splitter stops there and says so).
bool cut_quoted_line(Run& run, char* line, std::uint32_t length, std::size_t fields) {
  std::array<std::uint32_t, separator_room(max_fields)> places;
  const auto most = static_cast<std::uint32_t>(fields - 1);
  const CommaPlaces c = find_commas(line, length, most, places.data());
  // Where the last field starts: the comma splitter looks at no quote after it.
  const std::uint32_t last_start = c.separators < most ? no_place : most == 0 ? 0 : places[most - 1] + 1;
  if (c.misplaced_quote < last_start) return false;
  std::string_view* const values = run.tables.values.data();
  char* const line_end = line + length;
  char* start = line;
  std::size_t i = 0;
  for (; i < c.separators; ++i) {
    char* const end = line + places[i];
    *end = '\0';
    char* from = start;
    char* to = end;
    if (*from == '"') *from++ = '\0';
    if (to > from && to[-1] == '"') *--to = '\0';
    values[i] = std::string_view(from, static_cast<std::size_t>(to - from));
    start = end + 1;  // at most the line's end
  }
  if (start < line_end && *start == '"') *start++ = '\0';
  char* to = line_end;
  if (length > 0 && line_end[-1] == '"') {
    line_end[-1] = '\0';
    if (to > start) --to;
  }
  values[i++] = std::string_view(start, static_cast<std::size_t>(std::max(to, start) - start));
  run.state.field_total = static_cast<std::int32_t>(i);
  for (; i < fields; ++i) values[i] = std::string_view(line_end, 0);
  return true;
}

// A comma-separated line, checked and cut in one pass: each field found has
// its text in `values` (the rows' offsets are left alone: a text's place is its
// view's). The cut holds only for a plain line without double quotes, the same
// cut as split_csv_line's; for any other it is undone. `short_line`: no field
// can be longer than a separated text may be.
template <bool short_line>
LineScan scan_csv_line(Run& run, char* line, std::uint32_t length, std::size_t fields) {
  std::string_view* const values = run.tables.values.data();
  std::string_view* out = values;
  std::string_view* const last = values + fields - 1;  // the field that takes the rest of the line
  char* start = line;                                 // of the field whose end is looked for
  bool quoted = false;
  LineScan scan = check_line<input_csv>(line, length, quoted, [&](const Block& block, char* base, bool quote_met) {
    if (quote_met) return;  // a line with quotes is cut from its comma places
    for (std::uint32_t commas = block.equal(','); commas != 0; commas &= commas - 1) {
      if (out == last) return;  // a comma after the last field's start belongs to its text
      char* const end = base + std::countr_zero(commas);
      const auto size = static_cast<std::size_t>(end - start);
      *out++ = std::string_view(start, short_line ? size : std::min(size, max_separated_text));
      *end = '\0';
      start = end + 1;
    }
  });
  scan.cut = scan.plain && !quoted;
  if (!scan.cut) {
    undo_comma_cut(run, line, out, start);
    // A short plain line whose quotes are those of a spreadsheet is cut in a
    // pass of its own; any other goes to the general splitter.
    if (short_line && scan.plain) scan.cut = cut_quoted_line(run, line, length, fields);
    return scan;
  }
  // The last field found takes the rest of the line; those the line does not
  // contain read as empty.
  char* const end = line + length;
  *out++ = std::string_view(start, std::min(static_cast<std::size_t>(end - start), max_separated_text));
  run.state.field_total = static_cast<std::int32_t>(out - values);
  for (; out <= last; ++out) *out = std::string_view(end, 0);
  return scan;
}

}  // namespace

LineScan scan_current_line(Run& run) {
  char* line = run.state.line_buffer.data();
  const std::uint32_t length = run.state.line_length;
  std::span<FLD> rows(run.tables.fields.data(), run.tables.fields.size());
  bool quoted = false;
  const auto nothing = [](const Block&, char*, bool) {};
  switch (run.settings.input_format) {
    case input_csv:
      if (rows.empty()) return check_line<input_csv>(line, length, quoted, nothing);
      return length <= max_separated_text ? scan_csv_line<true>(run, line, length, rows.size())
                                          : scan_csv_line<false>(run, line, length, rows.size());
    case input_tab: return check_line<input_tab>(line, length, quoted, nothing);
    default: {
      LineScan scan = check_line<input_fixed>(line, length, quoted, nothing);
      scan.cut = scan.plain && run.tables.cut_fixed_line != nullptr && run.tables.cut_fixed_line(run, length);
      return scan;
    }
  }
}

void split_uncut_line(Run& run) {
  char* line = run.state.line_buffer.data();
  const std::uint32_t length = run.state.line_length;
  std::span<FLD> rows(run.tables.fields.data(), run.tables.fields.size());
  if (run.settings.input_format == input_fixed) {
    run.state.field_total = count_full_fields(line, length, rows);
    index_field_values(run);
    return;
  }
  // A field that the line does not contain reads as empty: it points at the
  // line's end until the splitter finds it.
  for (FLD& row : rows) row.offset = length;
  if (run.settings.input_format == input_tab) {
    split_tab_line(line, length, rows);
  } else {
    run.state.field_total = split_csv_line(line, length, rows);
  }
  index_field_values(run);
}

LineFields::LineFields(const Kit& kit, std::uint32_t input_format) : format_(input_format) {
  for (const FieldDef& f : kit.fields) {
    FLD row{};
    static_cast<FieldDef&>(row) = f;
    rows_.push_back(row);
  }
  values_.resize(rows_.size());
}

std::span<const std::string_view> LineFields::cut(std::string_view line, std::size_t most) {
  const std::size_t count = std::min(most, rows_.size());
  if (count == 0) return {};
  // The text and a NUL after it, as in the line buffer.
  copy_.assign(line);
  copy_.push_back('\0');
  char* text = copy_.data();
  const auto length = static_cast<std::uint32_t>(line.size());
  const auto text_from = [&](std::size_t offset, std::size_t limit) {
    if (offset >= line.size()) return std::string_view(text + line.size(), 0);
    return std::string_view(text + offset, bytes::text_length(text + offset, std::min(limit, line.size() - offset)));
  };
  std::size_t found = 0;
  if (format_ == input_fixed) {
    count_full_fields(text, length, rows_);
    while (found < count && rows_[found].offset < length) ++found;
    for (std::size_t i = 0; i < found; ++i) values_[i] = text_from(rows_[i].offset, rows_[i].length);
    return {values_.data(), found};
  }
  // One field more than wanted is cut, so that the last one wanted ends at
  // its separator rather than taking the rest of the line.
  const std::span<FLD> rows(rows_.data(), std::min(count + 1, rows_.size()));
  for (FLD& row : rows) row.offset = length;
  const std::int32_t total = format_ == input_tab ? split_tab_line(text, length, rows) : split_csv_line(text, length, rows);
  // A misplaced quote leaves the fields as far as they were cut.
  if (total < 0) {
    found = 0;
    while (found < rows.size() && rows[found].offset < length) ++found;
  } else {
    found = static_cast<std::size_t>(total);
  }
  found = std::min(found, count);
  for (std::size_t i = 0; i < found; ++i) values_[i] = text_from(rows[i].offset, max_separated_text);
  return {values_.data(), found};
}

}  // namespace rv
