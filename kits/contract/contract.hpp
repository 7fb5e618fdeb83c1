// The contract kit: its tables and the indexes of its fields.
#pragma once

#include <cstdint>

#include "framework/validation/kit.hpp"

namespace contract {

const rv::Kit& kit();

// Index of each field in the field table (field number minus one).
enum Field : std::uint32_t {
  RECID = 0,
  INSTID = 1,
  CAMPID = 2,
  STAFFID = 3,
  CONTID = 4,
  TERMS = 5,
  MOEMP = 6,
  ACEMPFUN = 7,
  CONFTE = 8,
  TCHWLH = 9,
  GRADE = 10,
  SMPH = 11,
  SOBS = 12,
  PSCAG = 13,
  SSOBS = 14,
  SPOINT = 15,
  SALREF = 16,
  NHSCON = 17,
  NHSCONGR = 18,
  HSPEC = 19,
  HEIJOINT = 20,
  STARTCON = 21,
  ENDCON = 22,
  ACT1 = 23,
  CCENTRE1 = 24,
  CCPROP1 = 25,
  ACT2 = 26,
  CCENTRE2 = 27,
  CCPROP2 = 28,
  ACT3 = 29,
  CCENTRE3 = 30,
  CCPROP3 = 31,
  GRADID = 32,
  CLINICAL = 33,
  PROF = 34,
};

}  // namespace contract
