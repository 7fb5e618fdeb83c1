// Fuzz target: the record path of the contract kit, in every input and report format.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.hpp"
#include "kits/contract/contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_records(contract::kit(), "contract", data, size);
  return 0;
}
