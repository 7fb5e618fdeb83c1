// Fuzz target: the record path of the grade kit, in every input and report format.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.hpp"
#include "kits/grade/grade.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_records(grade::kit(), "grade", data, size);
  return 0;
}
