// Contract rules, to be written: until then these fields report no failure.
#include "kits/contract/handlers.hpp"

#include "framework/validation/tables.hpp"

namespace contract {

std::uint32_t validate_act1() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ccentre1() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ccprop1() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_act2() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ccentre2() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ccprop2() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_act3() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ccentre3() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ccprop3() {
  rv::begin_field();
  return 0;
}

}  // namespace contract
