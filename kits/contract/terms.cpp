// Contract rules, to be written: until then these fields report no failure.
#include "kits/contract/handlers.hpp"

#include "framework/validation/tables.hpp"

namespace contract {

std::uint32_t validate_terms() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_moemp() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_acempfun() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_confte() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_tchwlh() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_grade() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_smph() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_sobs() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_pscag() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ssobs() {
  rv::begin_field();
  return 0;
}

}  // namespace contract
