// The person kit: its tables and the indexes of its fields.
#pragma once

#include <cstdint>

#include "framework/validation/kit.hpp"

namespace person {

const rv::Kit& kit();

// Index of each field in the field table (field number minus one).
enum Field : std::uint32_t {
  RECID = 0,
  INSTID = 1,
  STAFFID = 2,
  BIRTHDTE = 3,
  GENDER = 4,
  NATION = 5,
  ETHNIC = 6,
  NATID1 = 7,
  NATID2 = 8,
  DISABLED = 9,
  DATEFHEI = 10,
  PREVEMP = 11,
  PREVHEI = 12,
  HQHELD = 13,
  ACCDIS1 = 14,
  ACCDIS2 = 15,
  REGBODY = 16,
  ABLWELSH = 17,
  DATELEFT = 18,
  LEDEST = 19,
  RESACT = 20,
  UOA = 21,
  TOTSAL = 22,
  DISABLE1 = 23,
  DISABLE2 = 24,
};

}  // namespace person
