// Contract rules, to be written: until then these fields report no failure.
#include "kits/contract/handlers.hpp"

#include "framework/validation/tables.hpp"

namespace contract {

std::uint32_t validate_spoint() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_salref() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_gradid() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_clinical() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_prof() {
  rv::begin_field();
  return 0;
}

}  // namespace contract
