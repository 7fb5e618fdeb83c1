// The activity sets that several contract rules turn on.
#pragma once

#include <array>
#include <string_view>

#include "framework/validation/access.hpp"
#include "kits/contract/contract.hpp"

namespace contract {

inline constexpr std::array<Field, 3> activities{ACT1, ACT2, ACT3};

// At least one activity of the contract is 2A.
inline bool is_2a() {
  for (Field f : activities) {
    if (rv::field_value(f) == "2A") return true;
  }
  return false;
}

// Every activity is one of the 13 non-2A codes. Tested ACT1, ACT2, ACT3 in turn,
// each against the set in its order; the test stops at the first activity that
// matches no member.
inline bool all_non_2a() {
  static constexpr std::array<std::string_view, 13> non_2a{"1",  "2B", "3A", "3B", "3C", "4A", "4B",
                                                           "5",  "6",  "7",  "8",  "9",  "XX"};
  for (Field f : activities) {
    const std::string_view code = rv::field_value(f);
    bool member = false;
    for (std::string_view c : non_2a) {
      if (code == c) {
        member = true;
        break;
      }
    }
    if (!member) return false;
  }
  return true;
}

}  // namespace contract
