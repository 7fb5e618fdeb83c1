// Where the separating commas of a comma-separated line are (those outside
// double quotes), found 64 bytes at a time, and whether a closing quote is
// misplaced: what a line with quotes is cut from. Where the processor has
// wider instructions (AVX2 on x86-64) they are taken; every build keeps the
// portable way, and both give the same answer for every line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rv {

// The bytes looked at at once; the bytes read past the line's end (up to one
// chunk less one) must be readable and NUL.
inline constexpr std::size_t line_chunk = 64;

inline constexpr std::uint32_t no_place = ~std::uint32_t{0};

struct CommaPlaces {
  // The commas outside double quotes, counted up to the `most` asked for:
  // the places of the first `separators` are written.
  std::uint32_t separators = 0;
  // The place of the first closing double quote followed by neither a comma
  // nor the line's end, or no_place.
  std::uint32_t misplaced_quote = no_place;
};

// Room for the places written: up to a chunk's worth past the `most` asked for.
inline constexpr std::size_t separator_room(std::size_t most) { return most + line_chunk; }

// `length` bytes at `line`; `places` has room for separator_room(most).
using CommaFinder = CommaPlaces (*)(const char* line, std::uint32_t length, std::uint32_t most, std::uint32_t* places);

// The portable finder, and the wide one where this build and this processor
// have it (else null).
CommaPlaces find_commas_portably(const char* line, std::uint32_t length, std::uint32_t most, std::uint32_t* places);
CommaFinder wide_comma_finder();

// The finder a run takes: the wide one where there is one, else the portable.
CommaFinder comma_finder();

}  // namespace rv
