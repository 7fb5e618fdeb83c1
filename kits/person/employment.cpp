// Rules to be written: until then these fields report no failure.
#include "kits/person/handlers.hpp"

#include "framework/validation/tables.hpp"

namespace person {

std::uint32_t validate_datefhei() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_prevemp() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_prevhei() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_hqheld() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_accdis1() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_accdis2() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_regbody() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_dateleft() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ledest() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_resact() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_uoa() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_totsal() {
  rv::begin_field();
  return 0;
}

}  // namespace person
