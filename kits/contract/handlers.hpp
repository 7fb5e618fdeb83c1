// The contract kit's rule handlers, one per field, bound through the field
// table. Each validates field `current_field` and returns the failing rule or 0.
#pragma once

#include <cstdint>

namespace contract {


// identity.cpp
std::uint32_t validate_recid(rv::Run& run);
std::uint32_t validate_instid(rv::Run& run);
std::uint32_t validate_campid(rv::Run& run);
std::uint32_t validate_staffid(rv::Run& run);
std::uint32_t validate_contid(rv::Run& run);

// terms.cpp
std::uint32_t validate_terms(rv::Run& run);
std::uint32_t validate_moemp(rv::Run& run);
std::uint32_t validate_acempfun(rv::Run& run);
std::uint32_t validate_confte(rv::Run& run);
std::uint32_t validate_tchwlh(rv::Run& run);
std::uint32_t validate_grade(rv::Run& run);
std::uint32_t validate_smph(rv::Run& run);
std::uint32_t validate_sobs(rv::Run& run);
std::uint32_t validate_pscag(rv::Run& run);
std::uint32_t validate_ssobs(rv::Run& run);

// salary.cpp
std::uint32_t validate_spoint(rv::Run& run);
std::uint32_t validate_salref(rv::Run& run);

// health_dates.cpp
std::uint32_t validate_nhscon(rv::Run& run);
// Reads the record's kept facts (terms 3, any 2A), so read_record_facts must have run for the
// current line first.
std::uint32_t validate_nhscongr(rv::Run& run);
std::uint32_t validate_hspec(rv::Run& run);
std::uint32_t validate_heijoint(rv::Run& run);
// RECID decides the open-ended date: 47914 requires 99991231 (rule 627), 47014 forbids it (628).
std::uint32_t validate_startcon(rv::Run& run);
// An end equal to the start passes 631; the order is not tested on terms 3 or when either date is
// 99991231.
std::uint32_t validate_endcon(rv::Run& run);

// activities.cpp
std::uint32_t validate_act1(rv::Run& run);
std::uint32_t validate_ccentre1(rv::Run& run);
// Judges the sum of all three proportions, so 050.0, 049.6 and XXXXX make 996 tenths, under 997,
// and fail 633 here.
std::uint32_t validate_ccprop1(rv::Run& run);
std::uint32_t validate_act2(rv::Run& run);
// XX must pair with XX: ACT2 XX with a centre given fails 634, ACT2 given with centre XX fails
// 635.
std::uint32_t validate_ccentre2(rv::Run& run);
std::uint32_t validate_ccprop2(rv::Run& run);
std::uint32_t validate_act3(rv::Run& run);
std::uint32_t validate_ccentre3(rv::Run& run);
std::uint32_t validate_ccprop3(rv::Run& run);

// salary.cpp
std::uint32_t validate_gradid(rv::Run& run);
std::uint32_t validate_clinical(rv::Run& run);
std::uint32_t validate_prof(rv::Run& run);

}  // namespace contract
