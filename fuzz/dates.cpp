// Fuzz target: the date forms, the canonical text and day counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"

namespace {

// The date forms as patterns: a text is in a date form when it matches one.
bool matches_a_date_form(std::string_view text) {
  static constexpr const char* forms[] = {"nn?/nn?/nnnn", "n?/n?/nnnn", "n?/nn?/nnnn", "nn?/n?/nnnn", "nn?-nn?-nnnn",
                                          "n?-n?-nnnn",   "n?-nn?-nnnn", "nn?-n?-nnnn", "nnnnnnnn"};
  for (const char* form : forms) {
    if (rv::matches_pattern(form, text)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rv::Date d;
  // A text the forms reject is never a date; one they accept is a date exactly
  // when its day, month and year are.
  rv::Date marker{-7, -7, -7};
  const bool valid = rv::parse_date(text, &marker);
  if (matches_a_date_form(text) ? marker.year == -7 : (valid || marker.year != -7)) std::abort();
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
