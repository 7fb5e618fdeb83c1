// The contract kit's rule handlers, one per field, bound through the field
// table. Each validates field `current_field` and returns the failing rule or 0.
#pragma once

#include <cstdint>

namespace contract {


// identity.cpp
std::uint32_t validate_recid();
std::uint32_t validate_instid();
std::uint32_t validate_campid();
std::uint32_t validate_staffid();
std::uint32_t validate_contid();

// terms.cpp
std::uint32_t validate_terms();
std::uint32_t validate_moemp();
std::uint32_t validate_acempfun();
std::uint32_t validate_confte();
std::uint32_t validate_tchwlh();
std::uint32_t validate_grade();
std::uint32_t validate_smph();
std::uint32_t validate_sobs();
std::uint32_t validate_pscag();
std::uint32_t validate_ssobs();

// salary.cpp
std::uint32_t validate_spoint();
std::uint32_t validate_salref();

// health_dates.cpp
std::uint32_t validate_nhscon();
std::uint32_t validate_nhscongr();
std::uint32_t validate_hspec();
std::uint32_t validate_heijoint();
std::uint32_t validate_startcon();
std::uint32_t validate_endcon();

// activities.cpp
std::uint32_t validate_act1();
std::uint32_t validate_ccentre1();
std::uint32_t validate_ccprop1();
std::uint32_t validate_act2();
std::uint32_t validate_ccentre2();
std::uint32_t validate_ccprop2();
std::uint32_t validate_act3();
std::uint32_t validate_ccentre3();
std::uint32_t validate_ccprop3();

// salary.cpp
std::uint32_t validate_gradid();
std::uint32_t validate_clinical();
std::uint32_t validate_prof();

}  // namespace contract
