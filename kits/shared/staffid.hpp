// The staff identifier checks that the contract and the staff person records
// share; the kits differ only in their rule numbers (and one message, which is
// the kit's own catalogue text).
#pragma once

#include <cstdint>

#include "framework/validation/tables.hpp"

namespace kits {

// The rule numbers of the six STAFFID tests, in testing order.
struct StaffidRules {
  std::uint32_t alphanumeric;   // exactly 13 letters or digits
  std::uint32_t first_two;      // characters 1 and 2 numeric or XX
  std::uint32_t institution;    // characters 3 to 6 an institution plus 1000, or 00nn
  std::uint32_t serial;         // characters 7 to 12 numeric
  std::uint32_t check;          // character 13 the check character
  std::uint32_t not_all_zeroes; // not thirteen zeros
};

// The handler body for the STAFFID field `current_field`.
std::uint32_t validate_staffid(rv::Run& run, const StaffidRules& rules);

}  // namespace kits
