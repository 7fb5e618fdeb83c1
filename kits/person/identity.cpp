// Rules to be written: until then these fields report no failure.
#include "kits/person/handlers.hpp"

#include "framework/validation/tables.hpp"

namespace person {

std::uint32_t validate_recid() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_instid() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_staffid() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_birthdte() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_gender() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_nation() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ethnic() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_natid1() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_natid2() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_disabled() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_ablwelsh() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_disable1() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_disable2() {
  rv::begin_field();
  return 0;
}

}  // namespace person
