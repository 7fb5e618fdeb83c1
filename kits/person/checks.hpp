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


}  // namespace person
