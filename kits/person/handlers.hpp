// The person kit's rule handlers, one per field, bound through the field
// table. Each validates field `current_field` and returns the failing rule or 0.
#pragma once

#include <cstdint>

namespace person {

// identity.cpp
std::uint32_t validate_recid();
std::uint32_t validate_instid();
std::uint32_t validate_staffid();
std::uint32_t validate_birthdte();
std::uint32_t validate_gender();
std::uint32_t validate_nation();
std::uint32_t validate_ethnic();
std::uint32_t validate_natid1();
std::uint32_t validate_natid2();
std::uint32_t validate_disabled();
std::uint32_t validate_ablwelsh();
std::uint32_t validate_disable1();
std::uint32_t validate_disable2();

// employment.cpp
std::uint32_t validate_datefhei();
std::uint32_t validate_prevemp();
std::uint32_t validate_prevhei();
std::uint32_t validate_hqheld();
std::uint32_t validate_accdis1();
std::uint32_t validate_accdis2();
std::uint32_t validate_regbody();
std::uint32_t validate_dateleft();
std::uint32_t validate_ledest();
std::uint32_t validate_resact();
std::uint32_t validate_uoa();
std::uint32_t validate_totsal();

}  // namespace person
