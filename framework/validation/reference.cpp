#include "framework/validation/reference.hpp"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "framework/driver/console.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/access.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/split.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

constexpr std::size_t message_text_size = 32;
// Texts are kept in blocks of this size; a longer text gets a block of its own.
constexpr std::size_t store_block_size = std::size_t{1} << 16;

// The three columns of a reference line: list name, code, description.
std::array<FLD, 3> reference_columns() {
  std::array<FLD, 3> rows{};
  // The description is never handed on, but its column is needed: the splitter stops cutting once
  // it has found every column, so with two columns the code would keep the comma and all that
  // follows it.
  const std::array<std::string_view, 3> names{"Abbrev", "Code", "Desc"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].number = static_cast<std::uint32_t>(i + 1);
    rows[i].name = names[i];
    rows[i].kind = kind_column;
  }
  return rows;
}

FLD list_holder() {
  FLD row{};
  row.name = "Abbrev";
  return row;
}

std::uint32_t step(const Run& run) { return run.settings.alloc_step == 0 ? 1 : run.settings.alloc_step; }

void say_loading(Run& run, const char* text) {
  if (!run.settings.database_mode) say_text(run.out, text);
}

// Where the files of a load are looked for: in `folder` (the working
// directory when empty) and, for the shared lists, then in the run's
// reference directory.
struct LoadPlace {
  std::string folder;
  bool reference_dir_too = true;
  bool in_memory = false;                 // the only files there are `memory`
  std::span<const ReferenceFile> memory;
};

// A reference file being read: one on disk, or one its caller holds in memory.
class Input {
 public:
  Input() = default;
  explicit Input(File file) : file_(std::move(file)) {}
  explicit Input(std::string_view bytes) : bytes_(bytes), in_memory_(true) {}
  explicit operator bool() const { return file_ || in_memory_; }
  std::FILE* file() const { return file_.get(); }
  std::size_t read(void* into, std::size_t size) {
    if (file_) return std::fread(into, 1, size, file_.get());
    const std::size_t n = std::min(size, bytes_.size() - at_);
    if (n > 0) std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool failed() const { return file_ && std::ferror(file_.get()); }
  LineReader lines(std::size_t piece) {
    if (file_) return LineReader(file_.get(), piece);
    return LineReader(ByteSource{&Input::read_into, this}, piece);
  }
  void close() { *this = Input(); }

 private:
  static std::int64_t read_into(void* self, char* into, std::size_t size) {
    return static_cast<std::int64_t>(static_cast<Input*>(self)->read(into, size));
  }
  File file_;
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool in_memory_ = false;
};

Input open_in(const LoadPlace& place, std::string_view name) {
  if (!place.in_memory) return Input(open_file(path_in(place.folder, name).c_str(), "rb"));
  for (const ReferenceFile& f : place.memory)
    if (f.name == name) return Input(f.bytes);
  return Input();
}

// The stop of a part that failed, said as its load said it.
[[noreturn]] void stop_as_failed(Run& run, const PartLoad& part) {
  if (!run.settings.database_mode || part.said_in_database_mode) say_text(run.err, part.said);
  internal_error(run, part.code, StopNote::in_inf, part.error);
}

// A load that cannot go on: what it says, noted in its part for the runs
// that share the set, then the run's stop.
[[noreturn]] void fail(Run& run, PartLoad& part, std::uint32_t code, std::string said, bool said_in_database_mode) {
  part.error = code == IERR_MEMORY ? ENOMEM : errno;
  part.outcome = PartLoad::Outcome::failed;
  part.code = code;
  part.said = std::move(said);
  part.said_in_database_mode = said_in_database_mode;
  stop_as_failed(run, part);
}

std::string line_of(const char* what, std::string_view name) { return std::string(what) + std::string(name) + "\n"; }

[[noreturn]] void cannot_open(Run& run, PartLoad& part, std::string_view name, bool said_in_database_mode = false) {
  part.missing = true;
  fail(run, part, IERR_FINPUT, line_of("Can't open: ", name), said_in_database_mode);
}

// A reference file read only in part would leave its list short.
[[noreturn]] void cannot_read(Run& run, PartLoad& part, std::string_view name) {
  fail(run, part, IERR_FINPUT, line_of("Can't read: ", name), false);
}

std::string memory_text(const char* format, unsigned long long bytes) {
  char said[128];
  std::snprintf(said, sizeof said, format, static_cast<unsigned>(bytes));
  return said;
}

[[noreturn]] void out_of_memory(Run& run, PartLoad& part, const char* format, unsigned long long bytes) {
  fail(run, part, IERR_MEMORY, memory_text(format, bytes), false);
}

// Under -d9 every text stored is shown.
void show_stored(Run& run, std::string_view text) {
  if (run.settings.debug_level >= 9) say(run.out, "stralloc: %.*s\n", static_cast<int>(text.size()), text.data());
}

// Adds a valid entry to a list being loaded for `part`, counting slots in
// steps of the run's alloc_step.
void add_entry(Run& run, ReferenceSet& set, EntryList& list, PartLoad& part, std::string_view text) {
  const bool first = list.capacity == 0;
  std::string_view stored;
  try {
    stored = set.texts.keep(text);
  } catch (const std::bad_alloc&) {
    out_of_memory(run, part, "stralloc Failed allocating %u bytes.\n", run.settings.alloc_step);
  }
  show_stored(run, stored);
  try {
    if (list.capacity == 0) {
      list.capacity = step(run);
    } else if (list.entries.size() >= list.capacity) {
      list.capacity += step(run);
    }
    list.entries.push_back(stored);
  } catch (const std::bad_alloc&) {
    out_of_memory(run, part, first ? "Failed allocating %u bytes.\n" : "Failed reallocating %u bytes.\n",
                  std::size_t{list.capacity} * sizeof(char*));
  }
}

// Calls `take(name, code)` for every line of a reference file that has a code
// column; the name is the NUL-terminated text of the first column, measured
// only where it is wanted.
template <typename Take>
void read_reference_lines(Run& run, PartLoad& part, Input& file, std::string_view name, Take take) {
  std::array<char, LineReader::room_for(line_piece)> line{};
  std::array<FLD, 3> columns = reference_columns();
  LineReader reader = file.lines(line_piece);
  std::size_t previous = 0;
  for (std::int64_t n; (n = reader.read(line.data())) >= 0;) {
    const auto length = static_cast<std::uint32_t>(n);
    if (previous > length) std::memset(line.data() + length, 0, previous - length);
    previous = length;
    for (FLD& c : columns) c.offset = length;
    const std::int32_t found = split_csv_line(line.data(), length, columns);
    // A line without a code column (a blank line, say) lists nothing.
    if (found >= 0 && found < 2) continue;
    const char* at = line.data();
    take(at + columns[0].offset, std::string_view(at + columns[1].offset));
  }
  if (reader.failed()) cannot_read(run, part, name);
}

// The count lines of a list read, as its load prints them.
void say_finished(Run& run, const char* finished, unsigned long long entries, unsigned long long bytes,
                  unsigned long long reallocations) {
  if (!run.settings.database_mode) say(run.out, finished, entries, bytes, reallocations);
}

struct SharedList {
  const char* file_name;
  const char* loading;
  const char* finished;
  bool stop_on_cleanup_failure;
  bool index;
  // No rule consults the postcodes: they are counted as the load would keep
  // them (and shown under -d9), and not kept.
  bool kept;
};

constexpr SharedList postcode_file{
    "postcode.csv", "Loading POSTCODEs\n",
    "Finished Reading %llu POSTCODEs.\nPOSTCODEs need %llu bytes of memory. %llu Reallocations were made\n\n", false,
    false, false};
constexpr SharedList jacs_file{
    "jacscode.csv", "Loading JACSCODEs\n",
    "Finished Reading %llu JACSCODEs.\nJACSCODEs need %llu bytes of memory. %llu Reallocations were made\n\n", true,
    true, true};
constexpr const char* entries_loading = "Loading Valid Entries\n";
constexpr const char* entries_finished =
    "Finished Reading %llu Valid Entries.\nValid Entries need %llu bytes of memory. %llu Reallocations were made\n\n";

// Loads a shared list from its file in the load's folder or the reference
// directory; `index` prepares it for lookups by the rules.
void load_list(Run& run, ReferenceSet& set, EntryList& list, PartLoad& part, const SharedList& what,
               const LoadPlace& place) {
  Input file = open_in(place, what.file_name);
  if (!file && place.reference_dir_too)
    file = Input(open_file(path_in(place.folder, run.settings.reference_dir + what.file_name).c_str(), "rb"));
  if (!file) cannot_open(run, part, what.file_name);
  say_loading(run, what.loading);
  if (what.kept) {
    read_reference_lines(run, part, file, what.file_name,
                         [&](const char*, std::string_view code) { add_entry(run, set, list, part, code); });
  } else {
    read_reference_lines(run, part, file, what.file_name, [&](const char*, std::string_view code) {
      show_stored(run, code);
      ++list.counted;
      list.counted_bytes += code.size() + 4;
    });
  }
  file.close();
  try {
    finish_list(list, what.index);
  } catch (const std::bad_alloc&) {
    std::string said = memory_text("Failed reallocating %u bytes on Cleanup.\n", list.entries.size() * sizeof(char*));
    if (what.stop_on_cleanup_failure) fail(run, part, IERR_MEMORY, std::move(said), false);
    if (!run.settings.database_mode) say_text(run.err, said);
  }
  say_finished(run, what.finished, list.size(), list.bytes(), list.reallocations(step(run)));
  part.outcome = PartLoad::Outcome::loaded;
}

// The counts of the kit's valid entries, over all its lists.
struct EntryCounts {
  unsigned long long entries = 0, bytes = 0, reallocations = 0;
};
EntryCounts entry_counts(const KitReference& kit, std::uint32_t step) {
  EntryCounts c;
  for (const EntryList& list : kit.lists) {
    c.entries += list.size();
    c.bytes += list.bytes();
    c.reallocations += list.reallocations(step);
  }
  return c;
}

void load_valid_entries(Run& run, ReferenceSet& set, KitReference& kit, const LoadPlace& place) {
  const std::string_view name = kit_constants(run).valid_entry_file;
  Input file = open_in(place, name);
  if (!file) cannot_open(run, kit.entries_load, name);
  say_loading(run, entries_loading);
  read_reference_lines(run, kit.entries_load, file, name, [&](const char* field, std::string_view code) {
    add_entry(run, set, kit.lists[field_index(run.tables, field)], kit.entries_load, code);
  });
  file.close();
  for (EntryList& list : kit.lists) {
    if (list.entries.empty()) continue;
    try {
      finish_list(list);
    } catch (const std::bad_alloc&) {
      out_of_memory(run, kit.entries_load, "Failed reallocating %u bytes on Cleanup.\n",
                    list.entries.size() * sizeof(char*));
    }
  }
  const EntryCounts c = entry_counts(kit, step(run));
  say_finished(run, entries_finished, c.entries, c.bytes, c.reallocations);
  kit.entries_load.outcome = PartLoad::Outcome::loaded;
}

// Gives the same number on any host: bytes 0, 0, 1, 2 read as 258. Each byte is widened before its
// shift so that a high first byte cannot overflow an int.
std::uint32_t read_big_endian(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void say_loading_messages(Run& run, std::uint32_t promised) {
  if (!run.settings.database_mode) say(run.out, "Loading %u Error Strings...", promised);
}
void say_messages_read(Run& run, std::size_t read) {
  if (!run.settings.database_mode)
    say(run.out, "Done reading %llu strings.\n\n", static_cast<unsigned long long>(read));
}

// The message file: a count, the rule numbers, then 32 bytes of text per rule.
// A file shorter than its count promises yields the messages it holds; a text
// beyond its end reads as empty.
void load_message_index(Run& run, KitReference& kit, const LoadPlace& place) {
  const std::string_view name = kit_constants(run).message_file;
  PartLoad& part = kit.messages_load;
  Input file = open_in(place, name);
  // Said whatever the mode.
  if (!file) cannot_open(run, part, name, true);
  unsigned char word[4];
  part.outcome = PartLoad::Outcome::loaded;
  if (file.read(word, 4) != 4) {
    if (file.failed()) cannot_read(run, part, name);
    return;
  }
  const std::uint32_t n = read_big_endian(word);
  kit.messages_promised = n;
  if (n == 0) return;
  say_loading_messages(run, n);
  std::vector<std::uint32_t> rules;
  try {
    while (rules.size() < n && file.read(word, 4) == 4) rules.push_back(read_big_endian(word));
    kit.message_texts.assign(rules.size() * (message_text_size + 1), '\0');
    kit.messages.resize(rules.size());
  } catch (const std::bad_alloc&) {
    fail(run, part, IERR_MEMORY, {}, false);
  }
  // The texts follow the rule numbers: where fewer numbers than the count
  // were read the file has ended, and every text reads as empty.
  for (std::size_t i = 0; i < rules.size(); ++i) {
    char* text = kit.message_texts.data() + i * (message_text_size + 1);
    const std::size_t got = rules.size() == n ? file.read(text, message_text_size) : 0;
    kit.messages[i] = ShortMessage{rules[i], std::string_view(text, strnlen(text, got))};
  }
  if (file.failed()) cannot_read(run, part, name);
  say_messages_read(run, rules.size());
}

// The run's rows view the kit's lists; the run reads the set.
void attach(Run& run, const ReferenceSet& set, const KitReference& kit) {
  run.reference = &set;
  run.kit_reference = &kit;
  for (std::size_t i = 0; i < run.tables.fields.size(); ++i) view_into(kit.lists[i], run.tables.fields[i]);
}

// A part the run needs that the set does not hold: the run stops as its own
// load of it would have.
[[noreturn]] void stop_without(Run& run, const PartLoad* part, std::string_view name, bool said_in_database_mode) {
  if (part != nullptr && part->outcome == PartLoad::Outcome::failed) stop_as_failed(run, *part);
  if (!run.settings.database_mode || said_in_database_mode) say_text(run.err, line_of("Can't open: ", name));
  internal_error(run, IERR_FINPUT, StopNote::in_inf, ENOENT);
}

void replay_list(Run& run, const EntryList& list, const PartLoad& part, const SharedList& what) {
  if (part.outcome != PartLoad::Outcome::loaded) stop_without(run, &part, what.file_name, false);
  say_loading(run, what.loading);
  // (A list counted and not kept has no texts to show again.)
  for (std::string_view text : list.entries) show_stored(run, text);
  say_finished(run, what.finished, list.size(), list.bytes(), list.reallocations(step(run)));
}

}  // namespace

std::string_view TextStore::keep(std::string_view text) {
  const std::size_t need = text.size() + 1;
  char* copy = nullptr;
  if (need > store_block_size) {
    blocks_.push_back(std::make_unique<char[]>(need));
    copy = blocks_.back().get();
  } else {
    if (blocks_.empty() || used_ + need > store_block_size) {
      blocks_.push_back(std::make_unique<char[]>(store_block_size));
      used_ = 0;
    }
    copy = blocks_.back().get() + used_;
    used_ += need;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return {copy, text.size()};
}

unsigned long long EntryList::bytes() const {
  unsigned long long total = counted_bytes;
  for (std::string_view e : entries) total += e.size() + 4;
  return total;
}

unsigned long long EntryList::reallocations(std::uint32_t step) const {
  // The first entry takes the first step of slots; each step after it is one.
  return size() == 0 ? 0 : (size() - 1) / std::max<std::uint32_t>(step, 1);
}

void view_into(const EntryList& list, FLD& row) {
  row.entries = list.entries;
  row.entry_count = static_cast<std::uint32_t>(list.entries.size());
  row.entry_capacity = list.capacity;
  row.index = list.index;
}

ReferenceSet::ReferenceSet() : jacs_list(list_holder()), postcode_list(list_holder()) {}

void ReferenceSet::view_lists() {
  view_into(jacs, jacs_list);
  view_into(postcodes, postcode_list);
}

void attach_reference(Run& run, ReferenceSet& set) {
  set.view_lists();
  attach(run, set, set.kit(kit_constants(run).kit_code));
}

KitReference& ReferenceSet::kit(std::string_view kit_code) {
  for (auto& k : kits)
    if (k->kit_code == kit_code) return *k;
  kits.push_back(std::make_unique<KitReference>());
  kits.back()->kit_code = kit_code;
  return *kits.back();
}

const KitReference* ReferenceSet::find_kit(std::string_view kit_code) const {
  for (const auto& k : kits)
    if (k->kit_code == kit_code) return k.get();
  return nullptr;
}

void add_list_entry(Run& run, ReferenceSet& set, EntryList& list, std::string_view text) {
  PartLoad outside_a_load;
  add_entry(run, set, list, outside_a_load, text);
}

void finish_list(EntryList& list, bool build_index) {
  list.entries.shrink_to_fit();
  list.index = EntryIndex{};
  list.short_codes.clear();
  list.long_codes.clear();
  list.capacity = static_cast<std::uint32_t>(list.entries.size());
  if (!build_index) return;
  // A table at most a sixteenth full finds nearly every code at its first slot.
  std::uint32_t bits = 1;
  while ((std::size_t{1} << bits) < 16 * list.entries.size()) ++bits;
  EntryIndex& index = list.index;
  index.shift = 64 - bits;
  list.short_codes.assign(std::size_t{1} << bits, EntryIndex::empty_slot);
  index.short_codes = list.short_codes.data();
  index.last_slot = list.short_codes.size() - 1;
  for (std::string_view code : list.entries) {
    if (code.size() <= EntryIndex::longest_short_code) {
      const std::uint64_t packed = packed_code(code);
      std::size_t at = index.slot(packed);
      while (list.short_codes[at] != EntryIndex::empty_slot && list.short_codes[at] != packed) {
        at = (at + 1) & index.last_slot;
      }
      list.short_codes[at] = packed;
    } else {
      list.long_codes.push_back(code);
    }
  }
  std::sort(list.long_codes.begin(), list.long_codes.end());
  index.long_codes = list.long_codes;
  index.short_bound = EntryIndex::longest_short_code + 1;
}

void load_reference_data(Run& run) {
  run.own_reference = std::make_unique<ReferenceSet>();
  ReferenceSet& set = *run.own_reference;
  KitReference& kit = set.kit(kit_constants(run).kit_code);
  const LoadPlace here{run.place.folder, true, false, {}};
  if (run.settings.explain_errors) load_message_index(run, kit, here);
  if (kit_constants(run).loads_postcodes) load_list(run, set, set.postcodes, set.postcodes_load, postcode_file, here);
  load_list(run, set, set.jacs, set.jacs_load, jacs_file, here);
  set.view_lists();
  load_valid_entries(run, set, kit, here);
  attach(run, set, kit);
}

void use_reference(Run& run, const ReferenceSet& set) {
  const KitConstants& k = kit_constants(run);
  const KitReference* kit = set.find_kit(k.kit_code);
  const auto loaded = [](const PartLoad& part) { return part.outcome == PartLoad::Outcome::loaded; };
  if (run.settings.explain_errors) {
    if (kit == nullptr || !loaded(kit->messages_load))
      stop_without(run, kit ? &kit->messages_load : nullptr, k.message_file, true);
    if (kit->messages_promised != 0) {
      say_loading_messages(run, kit->messages_promised);
      say_messages_read(run, kit->messages.size());
    }
  }
  if (k.loads_postcodes) replay_list(run, set.postcodes, set.postcodes_load, postcode_file);
  replay_list(run, set.jacs, set.jacs_load, jacs_file);
  if (kit == nullptr || !loaded(kit->entries_load))
    stop_without(run, kit ? &kit->entries_load : nullptr, k.valid_entry_file, false);
  say_loading(run, entries_loading);
  for (const EntryList& list : kit->lists)
    for (std::string_view text : list.entries) show_stored(run, text);
  const EntryCounts c = entry_counts(*kit, step(run));
  say_finished(run, entries_finished, c.entries, c.bytes, c.reallocations);
  attach(run, set, *kit);
}

namespace {

std::unique_ptr<ReferenceSet> load_shared(const LoadPlace& place, std::span<const Kit* const> kits) {
  auto set = std::make_unique<ReferenceSet>();
  bool postcodes_wanted = false;
  for (const Kit* kit : kits) postcodes_wanted = postcodes_wanted || kit->constants.loads_postcodes;
  // Each part is loaded by a run of its own that says nothing: a part that
  // fails is noted in the set and leaves the others.
  const auto part = [&](const Kit& kit, PartLoad& state, auto load) {
    try {
      auto run = std::make_unique<Run>();
      bind_kit(*run, kit);
      run->out = run->err = nullptr;
      load(*run);
    } catch (const RunStopped&) {
      // The load noted its failure in its part.
    } catch (const std::bad_alloc&) {
      // Memory the load asked for outside its lists: its reader, its run.
      state.outcome = PartLoad::Outcome::failed;
      state.code = IERR_MEMORY;
      state.error = ENOMEM;
    }
  };
  if (!kits.empty()) {
    if (postcodes_wanted)
      part(*kits[0], set->postcodes_load,
           [&](Run& run) { load_list(run, *set, set->postcodes, set->postcodes_load, postcode_file, place); });
    part(*kits[0], set->jacs_load,
         [&](Run& run) { load_list(run, *set, set->jacs, set->jacs_load, jacs_file, place); });
  }
  set->view_lists();
  for (const Kit* kit : kits) {
    KitReference& own = set->kit(kit->constants.kit_code);
    part(*kit, own.messages_load, [&](Run& run) { load_message_index(run, own, place); });
    // A message file that is not there is needed only under -x.
    if (own.messages_load.missing && own.messages_load.error == ENOENT) own.messages_load = PartLoad{};
    part(*kit, own.entries_load, [&](Run& run) { load_valid_entries(run, *set, own, place); });
  }
  return set;
}

}  // namespace

std::unique_ptr<ReferenceSet> load_shared_reference(const std::string& folder, std::span<const Kit* const> kits) {
  return load_shared(LoadPlace{folder, false, false, {}}, kits);
}

std::unique_ptr<ReferenceSet> load_shared_reference(std::span<const ReferenceFile> files,
                                                    std::span<const Kit* const> kits) {
  return load_shared(LoadPlace{{}, false, true, files}, kits);
}

}  // namespace rv
