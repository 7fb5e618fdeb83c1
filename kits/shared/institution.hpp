// The institution identifier check that the three records share: INSTID is
// one of the field's valid entries, the institutions of the current return.
#pragma once

#include <cstdint>

#include "framework/validation/access.hpp"

namespace kits {

// The handler body for the INSTID field `field`, failing `rule`.
inline std::uint32_t validate_instid(rv::Run& run, std::uint32_t field, std::uint32_t rule) {
  if (!rv::is_valid_code(run, field) && rv::report(run, rule)) return rule;
  return 0;
}

}  // namespace kits
