// Fuzz target: reading and rewriting an INF or control file of any content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/driver/inf.hpp"
#include "fuzz/harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepare_process();
  const std::string name = "fuzz.inf";
  fuzz::write_file(name, data, size);
  rv::InfTally tally;
  rv::inf_set(tally, "Main", "NumberOfRecords", "12", name);
  rv::inf_set(tally, "contact", "Name", "a\nb=c", name);
  // Every value read is one line of at most 31 characters.
  for (const char* key : {"Name", "Fax", "NumberOfRecords"}) {
    const std::string value = rv::inf_get("Contact", key, name);
    if (value.size() > rv::inf_get_limit || value.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
