// Contract rules, to be written: until then these fields report no failure.
#include "kits/contract/handlers.hpp"

#include "framework/validation/tables.hpp"

namespace contract {

std::uint32_t validate_nhscon() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_nhscongr() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_hspec() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_heijoint() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_startcon() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_endcon() {
  rv::begin_field();
  return 0;
}

}  // namespace contract
