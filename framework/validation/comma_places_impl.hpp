// Finding comma places (comma_places.hpp) over chunks of 64 bytes, for a
// chunk reader of one instruction set. Included by the portable finder and
// by the wide one, each compiled for its own instructions: everything here
// has internal linkage, so that neither's code can stand in for the other's.
#pragma once

#include <bit>
#include <cstdint>

#include "framework/validation/comma_places.hpp"

namespace rv {
namespace {

// `Chunks` marks a chunk's commas and quotes (`commas(p)`, `quotes(p)`: bit k
// for byte k), the bytes inside double quotes (`inside_quotes`: bit k set
// where an odd number of quotes are at or before k) and writes the places of
// a mask's bits (`place`). The bytes after the line's end are NUL, and so
// mark nothing.
template <class Chunks>
CommaPlaces find_commas_with(const char* line, std::uint32_t length, std::uint32_t most, std::uint32_t* places) {
  std::uint64_t carried = 0;  // all ones where the chunk before ended inside quotes
  bool closed_last = false;   // the chunk before ended in a closing quote
  CommaPlaces found;
  for (std::uint32_t base = 0; base < length; base += line_chunk) {
    const char* const p = line + base;
    std::uint64_t commas = Chunks::commas(p);
    const std::uint64_t quotes = Chunks::quotes(p);
    const std::uint64_t inside = Chunks::inside_quotes(quotes) ^ carried;
    carried = std::uint64_t{0} - (inside >> 63);
    commas &= ~inside;
    const std::uint64_t closing = quotes & ~inside;
    // A closing quote must be followed by a separating comma or end the line
    // (one in a chunk's last byte is looked at with the next chunk).
    const std::uint32_t left = length - base;
    const std::uint64_t line_end = left <= 64 ? std::uint64_t{1} << (left - 1) : 0;
    const std::uint64_t followed = (commas >> 1) | line_end | (std::uint64_t{1} << 63);
    if (found.misplaced_quote == no_place) {
      if (closed_last && (commas & 1) == 0) {
        found.misplaced_quote = base - 1;
      } else if (const std::uint64_t bad = closing & ~followed; bad != 0) {
        found.misplaced_quote = base + static_cast<std::uint32_t>(std::countr_zero(bad));
      }
    }
    closed_last = (closing >> 63) != 0;
    if (commas != 0 && found.separators < most) found.separators = Chunks::place(commas, base, places, found.separators);
  }
  if (found.separators > most) found.separators = most;
  return found;
}

}  // namespace
}  // namespace rv
