// The INF file of run facts (and the control file, which has the same format):
// named sections of key=value lines. Every key written is one whole cycle of
// reading the file, changing one value and writing the file back, so the file
// holds every key written so far even when a run stops abruptly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct InfKey {
  std::string name;
  std::string value;
};

struct InfSection {
  std::string name;
  // In memory the keys stand in reverse file order: the last key read (or
  // created) comes first. They are kept here in file order and walked backwards.
  std::vector<InfKey> keys;
};

// The in-memory list while a call runs (empty between calls): sections in
// reverse file order, as above.
struct InfList {
  std::vector<InfSection> sections;
  bool writable = false;  // the file could be opened (or created) for writing
};

inline constexpr std::size_t inf_get_limit = 31;

// The temporary files beside an INF or control file begin with this (and go
// on with the file's name, see create_temp_beside).
inline constexpr std::string_view inf_temp_prefix = ".inf-";

// The outcome of every key written with inf_set since the start of the run. A
// file of which some keys were written and others lost is not the whole file.
struct InfTally {
  unsigned long long written = 0;
  unsigned long long lost = 0;
  bool lost_for_memory = false;  // a key was lost for want of memory
  int error = 0;                 // the system's error of the last key lost
};

// Fills the in-memory list from the file. A missing file reads as empty and is
// made by the first write; a file that cannot be opened, or not read to its
// end, reads as empty and is not written.
void inf_read(InfList& list, const std::string& file_name);
// Replaces the file's content by the in-memory list (a new file renamed over
// it); false when the file keeps what it held.
bool inf_write(const InfList& list, const std::string& file_name);
// Sets a key of the in-memory list, making its section and key where missing.
void inf_put(InfList& list, std::string_view section, std::string_view key, std::string_view value);
// Turns the in-memory list into what writing it and reading it back would
// give: the order of the sections, and of the keys in each, turned round. A
// caller that sets several keys at once calls it after each but the last, so
// that the file comes out as one inf_set call per key would leave it.
void inf_turn(InfList& list);
// The key's value in the in-memory list, cut to 31 characters; empty when missing.
std::string inf_find(InfList& list, std::string_view section, std::string_view key);
// Writes one key, counted in `tally`; does nothing for an empty file name or a
// file that cannot be written.
void inf_set(InfTally& tally, std::string_view section, std::string_view key, std::string_view value,
             const std::string& file_name);
// The key's value cut to 31 characters; empty when the section or key is missing.
std::string inf_get(std::string_view section, std::string_view key, const std::string& file_name);

}  // namespace rv
