// Finding comma places with AVX2: 32 bytes an instruction, a chunk's places
// written eight at a time, the bytes inside quotes found by a carry-less
// multiply. Only this file is compiled for those instructions, and it is
// chosen only where the processor has them. Windows builds keep the portable
// finder: their compilers do not keep 32-byte values aligned on the stack.
#include "framework/validation/comma_places.hpp"

#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)

#include <immintrin.h>

#include <bit>
#include <cstdint>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,popcnt,pclmul"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,popcnt,pclmul")
#endif

#include "framework/validation/comma_places_impl.hpp"

namespace rv {
namespace {

struct WideChunks {
  // 32 bytes as two loads of 16: the line reader has just stored the line
  // 16 bytes at a time, and a load across two stores would wait for both.
  static __m256i load(const char* p) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), 1);
  }
  static std::uint64_t marks(const char* p, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(p), v)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(p + 32), v)));
    return low | (std::uint64_t{high} << 32);
  }
  static std::uint64_t commas(const char* p) { return marks(p, ','); }
  static std::uint64_t quotes(const char* p) { return marks(p, '"'); }
  static std::uint64_t inside_quotes(std::uint64_t quotes) {
    const __m128i all = _mm_set1_epi8(-1);
    return static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(_mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(quotes)), all, 0)));
  }
  // Eight places at a time, whatever the count: a place past the last bit is
  // written and not counted.
  static std::uint32_t place(std::uint64_t commas, std::uint32_t base, std::uint32_t* places, std::uint32_t found) {
    const auto count = static_cast<std::uint32_t>(_mm_popcnt_u64(commas));
    std::uint32_t* out = places + found;
    for (std::uint32_t written = 0; written < count; written += 8, out += 8) {
      for (int k = 0; k < 8; ++k) {
        out[k] = base + static_cast<std::uint32_t>(_tzcnt_u64(commas));
        commas = _blsr_u64(commas);
      }
    }
    return found + count;
  }
};

CommaPlaces find_commas_widely(const char* line, std::uint32_t length, std::uint32_t most, std::uint32_t* places) {
  return find_commas_with<WideChunks>(line, length, most, places);
}

}  // namespace
}  // namespace rv

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace rv {

CommaFinder wide_comma_finder() {
  __builtin_cpu_init();
  const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                   __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
  return has ? &find_commas_widely : nullptr;
}

}  // namespace rv

#else

namespace rv {

CommaFinder wide_comma_finder() { return nullptr; }

}  // namespace rv

#endif
