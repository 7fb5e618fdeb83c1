// Fuzz target: the loaders of the valid entries, the JACS and postcode lists
// and the message file. The input is cut at its first two bytes 0xFF into the
// three files' contents; its first byte sets the list growth step.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/driver/stops.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"
#include "fuzz/harness.hpp"
#include "kits/contract/contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::bind_quietly(contract::kit());
  rv::Run& run = fuzz::the_run();
  run.settings.alloc_step = data[0] % 8;
  run.settings.explain_errors = true;
  const std::uint8_t* parts[3] = {data + 1, data + size, data + size};
  std::size_t found = 0;
  for (std::size_t i = 1; i < size && found < 2; ++i) {
    if (data[i] == 0xFF) parts[++found] = data + i + 1;
  }
  const auto length = [&](int k) {
    const std::uint8_t* end = k < 2 && parts[k + 1] != data + size ? parts[k + 1] - 1 : data + size;
    return static_cast<std::size_t>(end > parts[k] ? end - parts[k] : 0);
  };
  fuzz::write_file("47014va.csv", parts[0], length(0));
  fuzz::write_file("jacscode.csv", parts[1], length(1));
  fuzz::write_file("postcode.csv", parts[1], length(1));
  fuzz::write_file("47014.bin", parts[2], length(2));
  try {
    rv::load_reference_data(run);
  } catch (const rv::RunStopped&) {
  }
  return 0;
}
