// The grade kit's rule handlers, one per field, bound through the field
// table. Each validates field `current_field` and returns the failing rule or 0.
#pragma once

#include <cstdint>

namespace grade {

// rules.cpp
std::uint32_t validate_recid();
std::uint32_t validate_instid();
std::uint32_t validate_instgrad();
std::uint32_t validate_gradnam();
std::uint32_t validate_minspine();
std::uint32_t validate_conspine();
std::uint32_t validate_maxspine();
std::uint32_t validate_minsal();
std::uint32_t validate_consal();
std::uint32_t validate_maxsal();

}  // namespace grade
