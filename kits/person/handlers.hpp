// The person kit's rule handlers, one per field, bound through the field
// table. Each validates field `current_field` and returns the failing rule or 0.
#pragma once

#include <cstdint>

namespace person {

// identity.cpp
std::uint32_t validate_recid(rv::Run& run);
std::uint32_t validate_instid(rv::Run& run);
std::uint32_t validate_staffid(rv::Run& run);
std::uint32_t validate_birthdte(rv::Run& run);
std::uint32_t validate_gender(rv::Run& run);
std::uint32_t validate_nation(rv::Run& run);
std::uint32_t validate_ethnic(rv::Run& run);
std::uint32_t validate_natid1(rv::Run& run);
std::uint32_t validate_natid2(rv::Run& run);
std::uint32_t validate_disabled(rv::Run& run);
std::uint32_t validate_ablwelsh(rv::Run& run);
std::uint32_t validate_disable1(rv::Run& run);
std::uint32_t validate_disable2(rv::Run& run);

// employment.cpp
std::uint32_t validate_datefhei(rv::Run& run);
std::uint32_t validate_prevemp(rv::Run& run);
std::uint32_t validate_prevhei(rv::Run& run);
std::uint32_t validate_hqheld(rv::Run& run);
std::uint32_t validate_accdis1(rv::Run& run);
std::uint32_t validate_accdis2(rv::Run& run);
std::uint32_t validate_regbody(rv::Run& run);
std::uint32_t validate_dateleft(rv::Run& run);
std::uint32_t validate_ledest(rv::Run& run);
std::uint32_t validate_resact(rv::Run& run);
std::uint32_t validate_uoa(rv::Run& run);
std::uint32_t validate_totsal(rv::Run& run);

}  // namespace person
