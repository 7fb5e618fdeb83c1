// The fixed-length cut of a line of printable ASCII (nearly every line), made
// from a kit's constant field table, so that every field's place and width is
// known when the kit is compiled. It is the cut count_full_fields makes, with
// each field's text found on the way: a field reads as its whole width, and
// one whose last character is a blank is trimmed of its padding, which turns
// NUL. A line shorter than the record goes the general way.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "framework/validation/bytes.hpp"
#include "framework/validation/tables.hpp"

namespace rv {

// The end of the text of the field from `start` to `end` in a plain line,
// whose blanks are spaces: its trailing spaces become NUL, sixteen bytes at
// a time back from the field's end.
template <std::uint32_t start, std::uint32_t end>
std::uint32_t trim_padding(char* line) {
  using bytes::Block;
  constexpr auto block = static_cast<std::uint32_t>(Block::size);
  if constexpr (end >= start + block) {
    // A block wholly within the field.
    char* const at = line + end - block;
    if (const std::uint32_t text = ~Block(at).equal(' ') & 0xFFFFu; text != 0) {
      const auto kept = static_cast<std::uint32_t>(std::bit_width(text));
      Block::first(at, kept).store(at);
      return end - block + kept;
    }
    Block().store(at);
    return trim_padding<start, end - block>(line);
  } else if constexpr (end <= start) {
    return start;
  } else if constexpr (end >= block) {
    // The block that ends where the field's rest does, and holds bytes before
    // the field, which are kept.
    constexpr std::uint32_t from = end - block;
    constexpr std::uint32_t field_bytes = ~bytes::first_bytes(start - from) & 0xFFFFu;
    const std::uint32_t text = ~Block(line + from).equal(' ') & field_bytes;
    const auto kept = text != 0 ? static_cast<std::uint32_t>(std::bit_width(text)) : start - from;
    Block::first(line + from, kept).store(line + from);
    return from + kept;
  } else {
    // A field within the line's first block.
    std::uint32_t p = end;
    for (; p > start && line[p - 1] == ' '; --p) line[p - 1] = '\0';
    return p;
  }
}

// The text of a field of `width` characters from `offset`.
template <std::uint32_t offset, std::uint32_t width>
std::string_view fixed_field_text(char* line) {
  if constexpr (width == 0) {
    return {line + offset, 0};
  } else {
    if (line[offset + width - 1] == ' ') return {line + offset, trim_padding<offset, offset + width>(line) - offset};
    return {line + offset, width};
  }
}

template <const auto& fields, std::size_t... I>
void cut_each_fixed_field(Run& run, std::index_sequence<I...>) {
  char* const line = run.state.line_buffer.data();
  std::string_view* const values = run.tables.values.data();
  ((values[I] = fixed_field_text<fields[I].offset, fields[I].length>(line)), ...);
}

// Cuts the current line, `length` characters of printable ASCII, into the
// kit's fields; false, and nothing cut, for a line shorter than the record.
template <const auto& fields>
bool cut_fixed_line(Run& run, std::uint32_t length) {
  constexpr std::uint32_t record_length = fields.empty() ? 0 : fields.back().offset + fields.back().length;
  if (length < record_length) [[unlikely]] return false;
  cut_each_fixed_field<fields>(run, std::make_index_sequence<fields.size()>{});
  run.state.field_total = static_cast<std::int32_t>(fields.size());
  return true;
}

}  // namespace rv
