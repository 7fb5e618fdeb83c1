// The grade kit: its tables and the indexes of its fields.
#pragma once

#include <cstdint>

#include "framework/validation/kit.hpp"

namespace grade {

const rv::Kit& kit();

// Index of each field in the field table (field number minus one).
enum Field : std::uint32_t {
  RECID = 0,
  INSTID = 1,
  INSTGRAD = 2,
  GRADNAM = 3,
  MINSPINE = 4,
  CONSPINE = 5,
  MAXSPINE = 6,
  MINSAL = 7,
  CONSAL = 8,
  MAXSAL = 9,
};

}  // namespace grade
