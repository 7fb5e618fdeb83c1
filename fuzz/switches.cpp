// Fuzz target: the command line. The input is cut at line feeds into arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/driver/stops.hpp"
#include "framework/driver/switches.hpp"
#include "framework/validation/tables.hpp"
#include "fuzz/harness.hpp"
#include "kits/contract/contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::bind_quietly(contract::kit());
  std::vector<std::string> args{"47014"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(current);
      current.clear();
    } else if (data[i] != '\0') {
      // NUL bytes are dropped, since an argument ends at its first NUL.
      current += static_cast<char>(data[i]);
    }
  }
  // The piece after the last line feed counts even when empty, so empty input gives two arguments,
  // "47014" and "".
  args.push_back(current);
  std::vector<char*> argv;
  // Pointers are taken only once args is complete: a later push_back could move the strings and
  // leave them dangling.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  rv::Run& run = fuzz::the_run();
  run.state.program_name = "47014";
  try {
    // The count leaves out the closing null pointer.
    rv::parse_switches(run, static_cast<int>(args.size()), argv.data());
  } catch (const rv::RunStopped&) {
  }
  return 0;
}
