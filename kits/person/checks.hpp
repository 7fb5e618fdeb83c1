// Tests that several staff person handlers share.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "kits/person/person.hpp"

namespace person {

using rv::is_code;
using rv::is_one_of;
using rv::is_valid_code;

// What a handler returns from its last test once it fails: the rule, or 0
// where report() lets it pass. Out of line, so that a field that passes needs
// no call frame. A handler of one code comparison is taken into the record
// pass whole and reports in place.
[[gnu::noinline]] inline std::uint32_t reported(rv::Run& run, std::uint32_t rule) {
  return rv::report(run, rule) ? rule : 0;
}

}  // namespace person
