// Reference data: the kit's valid entries, the JACS code list, the postcode list
// and the short rule messages, loaded once before the first record.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/validation/kit.hpp"

namespace rv {

struct ShortMessage {
  std::uint32_t rule = 0;
  std::string_view text;  // at most 32 bytes, ends at its first zero byte
};

struct ReferenceData {
  FLD jacs_list;
  FLD postcode_list;
  std::vector<ShortMessage> messages;  // message-file index, in file order
};
inline ReferenceData reference;

// Loads, in order: the short messages (under -x), the postcode list (kits that
// read it), the JACS list and the kit's valid entries. Stops the run through
// internal_error on a missing file or exhausted memory.
void load_reference_data();

// Stores a copy of a text for the whole run.
std::string_view stralloc(std::string_view text);

// Adds a valid entry to a list holder, counting slots in steps of alloc_step.
void add_list_entry(FLD& list, std::string_view text);

// Cuts the list to its entries and, with `index`, indexes it for is_valid_entry.
void finish_list(FLD& list, bool index = true);

// Resets the loaded data (a fresh run in tests).
void reset_reference_data();

}  // namespace rv
