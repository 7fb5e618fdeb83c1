// The contract's numbers as the rules compare them. A proportion written
// nnn.n, the usual form, is read by its tenths; every other text takes the
// general conversion, so that each gives the same value as that conversion
// for every text.
#pragma once

#include <cstdint>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"

namespace contract {

// The field's decimal value, as field_double gives it. Of nnn.n that is the
// nearest double to its tenths divided by ten.
inline double decimal_value(rv::Run& run, Field field) {
  const std::int32_t tenths = rv::tenths_number(rv::field_value(run, field));
  return tenths >= 0 ? tenths / 10.0 : rv::field_double(run, field);
}

// The date field's whole-number value, as field_long gives it, compared
// unsigned: a blank or non-numeric date reads as 0.
inline std::uint32_t date_number(rv::Run& run, Field date) {
  return static_cast<std::uint32_t>(rv::field_long(run, date));
}

}  // namespace contract
