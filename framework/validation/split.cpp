#include "framework/validation/split.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/chars.hpp"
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

// A comma-separated line without quotes and without NUL bytes (nearly every
// line): the same cut as split_csv_line, with each field's text found on the
// way (the rows' offsets are left alone: a text's place is its view's). False,
// with nothing changed, for any other line.
template <bool short_line>
bool split_plain_csv_line(char* line, std::uint32_t length, std::size_t fields) {
  std::string_view* const values = tables.values.data();
  std::string_view* out = values;
  std::string_view* const last = values + fields - 1;  // the field that takes the rest of the line
  const char* start = line;
  for (std::size_t i = 0; i < length; i += bytes::Block::size) {
    const std::size_t n = std::min<std::size_t>(length - i, bytes::Block::size);
    const bytes::Block block = n == bytes::Block::size ? bytes::Block(line + i) : bytes::Block(line + i, n);
    const std::uint32_t in_line = bytes::first_bytes(n);
    if ((block.equal('"') | block.equal('\0')) & in_line) {
      // Puts back the commas cut so far, for the comma splitter to start afresh.
      // (Each field found ends where the next one starts, the last at `start`.)
      for (const std::string_view* v = values + 1; v < out; ++v) line[v->data() - line - 1] = ',';
      if (out > values) line[start - line - 1] = ',';
      return false;
    }
    char* const base = line + i;
    for (std::uint32_t commas = block.equal(',') & in_line; commas != 0; commas &= commas - 1) {
      // A comma after the last field's start belongs to its text.
      if (out == last) break;
      char* const end = base + static_cast<std::uint32_t>(std::countr_zero(commas));
      const auto size = static_cast<std::size_t>(end - start);
      *out++ = std::string_view(start, short_line ? size : std::min(size, max_separated_text));
      *end = '\0';
      start = end + 1;
    }
  }
  const auto rest = static_cast<std::size_t>(line + length - start);
  *out++ = std::string_view(start, std::min(rest, max_separated_text));
  run.field_total = static_cast<std::int32_t>(out - values);
  for (; out <= last; ++out) *out = std::string_view(line + length, 0);
  return true;
}

// A fixed-length line without NUL bytes of its own (nearly every line): the
// same cut as count_full_fields, with each field's text found on the way (up
// to its trailing blanks; a field the line cuts short up to the line's end).
// False, with nothing changed, for any other line.
bool split_plain_fixed_line(char* line, std::uint32_t length, std::span<FLD> rows) {
  if (std::memchr(line, '\0', length) != nullptr) return false;
  std::string_view* const values = tables.values.data();
  std::int32_t full = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint32_t start = rows[i].offset;
    const std::uint32_t end = start + rows[i].length;
    if (end > length) {
      values[i] = std::string_view(line + start, start < length ? length - start : 0);
      continue;
    }
    // Eight spaces at a time (names and codes are padded with them), then blank by blank.
    std::uint32_t p = end;
    while (p - start >= 8 && bytes::load(line + p - 8) == bytes::ones * ' ') {
      p -= 8;
      std::memset(line + p, 0, 8);
    }
    for (; p > start && is_blank(line[p - 1]); --p) line[p - 1] = '\0';
    values[i] = std::string_view(line + start, p - start);
    if (full == static_cast<std::int32_t>(i)) ++full;
  }
  run.field_total = full;
  return true;
}

}  // namespace

void split_current_line() {
  char* line = run.line_buffer.data();
  const std::uint32_t length = run.line_length;
  std::span<FLD> rows(tables.fields);
  begin_line();
  if (settings.input_format == input_fixed) {
    if (split_plain_fixed_line(line, length, rows)) return;
    run.field_total = count_full_fields(line, length, rows);
    index_field_values();
    return;
  }
  if (settings.input_format == input_csv && !rows.empty()) {
    const bool plain = length <= max_separated_text ? split_plain_csv_line<true>(line, length, rows.size())
                                                    : split_plain_csv_line<false>(line, length, rows.size());
    if (plain) return;
  }
  // A field that the line does not contain reads as empty: it points at the
  // line's end until the splitter finds it.
  for (FLD& row : rows) row.offset = length;
  if (settings.input_format == input_tab) {
    split_tab_line(line, length, rows);
  } else {
    run.field_total = split_csv_line(line, length, rows);
  }
  index_field_values();
}

}  // namespace rv
