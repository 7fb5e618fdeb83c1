// Fuzz target: the record path of the person kit, in every input and report format.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.hpp"
#include "kits/person/person.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_records(person::kit(), "person", data, size);
  return 0;
}
