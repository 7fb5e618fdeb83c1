// Reference data: the kit's valid entries, the JACS code list, the postcode list
// and the short rule messages. A run loads its own before the first record, or
// reads a set loaded once that many runs share; either way the set is read-only
// while records are validated.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/validation/kit.hpp"

namespace rv {

struct ShortMessage {
  std::uint32_t rule = 0;
  std::string_view text;  // at most 32 bytes, ends at its first zero byte
};

// Texts kept for the set's lifetime, in blocks.
class TextStore {
 public:
  // A copy of the text, NUL-terminated; throws std::bad_alloc.
  std::string_view keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
};

// A list of valid entries as loaded: its texts in file order, and the table
// and sorted texts of its index. The run-time rows view it (view_into).
struct EntryList {
  std::vector<std::string_view> entries;
  std::uint32_t capacity = 0;  // slots counted in steps of alloc_step
  std::vector<std::uint64_t> short_codes;
  std::vector<std::string_view> long_codes;
  EntryIndex index;  // over the two above, once the list is finished
  // A list that no rule consults is counted as if it were kept, and not kept.
  std::uint64_t counted = 0, counted_bytes = 0;
  // The entries, kept or counted.
  std::uint64_t size() const { return entries.size() + counted; }
  // The bytes of memory the entries are counted as needing: each text and four.
  unsigned long long bytes() const;
  // The reallocations made while it grew in steps of `step` slots.
  unsigned long long reallocations(std::uint32_t step) const;
};

// The list's entries and index as a run-time row holds them.
void view_into(const EntryList& list, FLD& row);

// How loading a part of the reference data ended, for a set that runs
// share: a run that needs a part that failed stops as its own load would.
struct PartLoad {
  enum class Outcome { not_loaded, loaded, failed };
  Outcome outcome = Outcome::not_loaded;
  std::uint32_t code = 0;  // the internal error of a failed part
  std::string said;        // what the failed load wrote on the error stream
  bool said_in_database_mode = false;
  bool missing = false;  // the file could not be opened
  int error = 0;         // the system's error of the failed load
};

// What one kit reads of its own: its valid entries field by field, and its
// short messages.
struct KitReference {
  std::string_view kit_code;
  std::array<EntryList, max_fields> lists;
  PartLoad entries_load;
  std::vector<ShortMessage> messages;  // message-file index, in file order
  std::vector<char> message_texts;     // their bytes, 33 per message
  std::uint32_t messages_promised = 0;  // the count at the head of the message file
  PartLoad messages_load;
};

struct ReferenceSet {
  ReferenceSet();
  ReferenceSet(const ReferenceSet&) = delete;
  ReferenceSet& operator=(const ReferenceSet&) = delete;

  TextStore texts;
  EntryList jacs, postcodes;
  // The two shared lists as the rules ask them, views of the lists above.
  FLD jacs_list, postcode_list;
  PartLoad jacs_load, postcodes_load;
  std::vector<std::unique_ptr<KitReference>> kits;

  // The kit's part, made empty where it has none yet.
  KitReference& kit(std::string_view kit_code);
  // Makes jacs_list and postcode_list view the lists as they now stand.
  void view_lists();
  const KitReference* find_kit(std::string_view kit_code) const;
};

struct Run;

// Loads, in order: the short messages (under -x), the postcode list (kits that
// read it), the JACS list and the kit's valid entries, into a set of the run's
// own, which the run then reads. Stops the run through internal_error on a
// missing file or exhausted memory.
void load_reference_data(Run& run);

// The run reads a set loaded beforehand (load_shared_reference): it says what
// its own load would have said and stops where its own load would have
// stopped, on the parts it needs.
void use_reference(Run& run, const ReferenceSet& set);

// A set for runs of the given kits, loaded from `folder` (the files of the
// kits, jacscode.csv and postcode.csv as the programs read them from their
// working directory). A file that cannot be loaded leaves its part failed:
// the runs that need it stop as the program would.
std::unique_ptr<ReferenceSet> load_shared_reference(const std::string& folder, std::span<const Kit* const> kits);

// A reference file its caller holds in memory.
struct ReferenceFile {
  std::string_view name;  // as the programs name it: "jacscode.csv"
  std::string_view bytes;
};
// The same, from files in memory; the set holds copies of their entries, not
// the files.
std::unique_ptr<ReferenceSet> load_shared_reference(std::span<const ReferenceFile> files,
                                                    std::span<const Kit* const> kits);

// The run reads the set as it stands, its rows viewing the lists of the
// run's kit (made empty where the set has none), and says nothing.
void attach_reference(Run& run, ReferenceSet& set);

// Adds a valid entry to a list, counting slots in steps of the run's alloc_step.
void add_list_entry(Run& run, ReferenceSet& set, EntryList& list, std::string_view text);

// Cuts the list to its entries and, with `index`, indexes it for is_valid_entry.
void finish_list(EntryList& list, bool index = true);

}  // namespace rv
