// Rules to be written: until then these fields report no failure.
#include "kits/grade/handlers.hpp"

#include "framework/validation/tables.hpp"

namespace grade {

std::uint32_t validate_recid() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_instid() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_instgrad() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_gradnam() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_minspine() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_conspine() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_maxspine() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_minsal() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_consal() {
  rv::begin_field();
  return 0;
}

std::uint32_t validate_maxsal() {
  rv::begin_field();
  return 0;
}

}  // namespace grade
