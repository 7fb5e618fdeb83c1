// Fuzz target: the date forms, the canonical text and day counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/validation/dates.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rv::Date d;
  if (rv::parse_date(text, &d)) {
    const rv::DateText canonical(d);
    // A valid date reads back as itself, and lies on the same day as itself.
    rv::Date again;
    if (!rv::parse_date(canonical, &again) || again.day != d.day || again.month != d.month || again.year != d.year) {
      std::abort();
    }
    if (rv::days_between(canonical, canonical) != 0) std::abort();
  }
  const std::size_t half = size / 2;
  (void)rv::days_between(text.substr(0, half), text.substr(half));
  return 0;
}
