#include "framework/validation/comma_places.hpp"

#include <bit>
#include <cstdint>

#include "framework/validation/bytes.hpp"
#include "framework/validation/comma_places_impl.hpp"

namespace rv {
namespace {

using bytes::Block;

// Four blocks of sixteen bytes, as the instructions every build has (SSE2 on
// x86-64) look at them.
struct PortableChunks {
  static std::uint64_t marks(const char* p, char c) {
    std::uint64_t bits = 0;
    for (unsigned k = 0; k < 4; ++k) bits |= std::uint64_t{Block(p + k * Block::size).equal(c)} << (k * Block::size);
    return bits;
  }
  static std::uint64_t commas(const char* p) { return marks(p, ','); }
  static std::uint64_t quotes(const char* p) { return marks(p, '"'); }
  static std::uint64_t inside_quotes(std::uint64_t quotes) {
    quotes ^= quotes << 1;
    quotes ^= quotes << 2;
    quotes ^= quotes << 4;
    quotes ^= quotes << 8;
    quotes ^= quotes << 16;
    quotes ^= quotes << 32;
    return quotes;
  }
  // Without a population count in the baseline instructions, one place a bit.
  static std::uint32_t place(std::uint64_t commas, std::uint32_t base, std::uint32_t* places, std::uint32_t found) {
    for (; commas != 0; commas &= commas - 1) places[found++] = base + static_cast<std::uint32_t>(std::countr_zero(commas));
    return found;
  }
};

}  // namespace

CommaPlaces find_commas_portably(const char* line, std::uint32_t length, std::uint32_t most, std::uint32_t* places) {
  return find_commas_with<PortableChunks>(line, length, most, places);
}

CommaFinder comma_finder() {
  static const CommaFinder chosen = [] {
    const CommaFinder wide = wide_comma_finder();
    return wide != nullptr ? wide : &find_commas_portably;
  }();
  return chosen;
}

}  // namespace rv
