// The grade kit's rule handlers, one per field, bound through the field
// table. Each validates field `current_field` and returns the failing rule or 0.
#pragma once

#include <cstdint>

namespace grade {

// rules.cpp
std::uint32_t validate_recid(rv::Run& run);
std::uint32_t validate_instid(rv::Run& run);
std::uint32_t validate_instgrad(rv::Run& run);
std::uint32_t validate_gradnam(rv::Run& run);
std::uint32_t validate_minspine(rv::Run& run);
std::uint32_t validate_conspine(rv::Run& run);
std::uint32_t validate_maxspine(rv::Run& run);
std::uint32_t validate_minsal(rv::Run& run);
std::uint32_t validate_consal(rv::Run& run);
std::uint32_t validate_maxsal(rv::Run& run);

}  // namespace grade
