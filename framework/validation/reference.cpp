/*
 * Fills the code lists and the short rule messages from files on disk. Lines of the CSV files go
 * through read_reference_lines, which cuts them in place and hands out views into one reused
 * buffer; add_list_entry copies the code through stralloc, and finish_list then trims the list and
 * may index it. The lists share the `load` counters, so each loader zeroes them before it reads.
 * Valid entries go into the rows of `tables`, so bind_kit must have run before
 * load_reference_data. A file that cannot be opened or read ends the run through internal_error.
 */
#include "framework/validation/reference.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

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

struct StringStore {
  std::vector<std::unique_ptr<char[]>> blocks;
  // Starting at a full block makes the first short text open one, with no separate test for an
  // empty store.
  std::size_t used = store_block_size;
};
StringStore store;
std::vector<char> message_texts;  // the short messages' bytes, 33 per message

// Counters of the list being loaded, reported when its file is read.
struct LoadCounters {
  unsigned long long entries = 0;
  // A reported figure, not measured memory: add_list_entry counts each text's length plus 4.
  unsigned long long bytes = 0;
  // Counts the steps by which entry_capacity grew, not what the vector itself did.
  unsigned long long reallocations = 0;
};
LoadCounters load;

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

// A step of 0 would leave entry_capacity at 0 for good, so it counts as 1.
std::uint32_t step() { return settings.alloc_step == 0 ? 1 : settings.alloc_step; }

void say(const char* text) {
  if (!settings.database_mode) std::fputs(text, stdout);
}

// Database mode silences the message only; the run stops either way. The precision in the format
// is needed because a view need not end in a NUL.
[[noreturn]] void cannot_open(std::string_view name) {
  if (!settings.database_mode) std::fprintf(stderr, "Can't open: %.*s\n", static_cast<int>(name.size()), name.data());
  internal_error(IERR_FINPUT);
}

// A reference file read only in part would leave its list short.
[[noreturn]] void cannot_read(std::string_view name) {
  if (!settings.database_mode) std::fprintf(stderr, "Can't read: %.*s\n", static_cast<int>(name.size()), name.data());
  internal_error(IERR_FINPUT);
}

// `format` must hold exactly one %u, as the byte count is narrowed to unsigned to match it.
[[noreturn]] void out_of_memory(const char* format, unsigned long long bytes) {
  if (!settings.database_mode) std::fprintf(stderr, format, static_cast<unsigned>(bytes));
  internal_error(IERR_MEMORY);
}

// Calls `take(name, code)` for every line of a reference file that has a code column.
template <typename Take>
void read_reference_lines(std::FILE* file, std::string_view name, Take take) {
  std::array<char, LineReader::room_for(line_piece)> line{};
  std::array<FLD, 3> columns = reference_columns();
  LineReader reader(file, line_piece);
  std::size_t previous = 0;
  for (std::int64_t n; (n = reader.read(line.data())) >= 0;) {
    const auto length = static_cast<std::uint32_t>(n);
    if (previous > length) std::memset(line.data() + length, 0, previous - length);
    previous = length;
    // Columns the splitter does not reach keep this offset, which is that of the line's NUL, and
    // so read as empty.
    for (FLD& c : columns) c.offset = length;
    const std::int32_t found = split_csv_line(line.data(), length, columns);
    // A line without a code column (a blank line, say) lists nothing.
    if (found >= 0 && found < 2) continue;
    const char* at = line.data();
    // Both views point into `line` and last only until the next read, so `take` must copy what it
    // keeps. A line with a misplaced quote (-1) gets here too, with the columns cut before the
    // fault.
    take(std::string_view(at + columns[0].offset), std::string_view(at + columns[1].offset));
  }
  // The reader returns -1 both at the end and on a failed read; only this test tells them apart.
  if (reader.failed()) cannot_read(name);
}

// Loads a list holder from a file in the current directory or the reference
// directory; `index` prepares it for lookups by the rules.
void load_list(FLD& holder, const char* file_name, const char* loading, const char* finished,
               bool stop_on_cleanup_failure, bool index) {
  File file = open_file(file_name, "rb");
  // The directory and the name are joined as they stand, so reference_dir must end in a separator,
  // as its default does.
  if (!file) file = open_file((settings.reference_dir + file_name).c_str(), "rb");
  if (!file) cannot_open(file_name);
  say(loading);
  load = LoadCounters{};
  read_reference_lines(file.get(), file_name, [&](std::string_view, std::string_view code) { add_list_entry(holder, code); });
  file.reset();
  try {
    finish_list(holder, index);
  } catch (const std::bad_alloc&) {
    if (!settings.database_mode)
      std::fprintf(stderr, "Failed reallocating %u bytes on Cleanup.\n",
                   static_cast<unsigned>(holder.entry_count * sizeof(char*)));
    // Without the flag the load goes on with the entries already stored.
    if (stop_on_cleanup_failure) internal_error(IERR_MEMORY);
  }
  // `finished` must take three %llu values in this order: entries, bytes, reallocations.
  if (!settings.database_mode) std::printf(finished, load.entries, load.bytes, load.reallocations);
}

void load_valid_entries() {
  const std::string name(kit_constants().valid_entry_file);
  File file = open_file(name.c_str(), "rb");
  if (!file) cannot_open(name);
  say("Loading Valid Entries\n");
  load = LoadCounters{};
  read_reference_lines(file.get(), name, [](std::string_view field, std::string_view code) {
    add_list_entry(tables.fields[field_index(field)], code);
  });
  file.reset();
  for (FLD& row : tables.fields) {
    // Fields without listed codes are left as they are, with no index built for them.
    if (row.entries.empty()) continue;
    try {
      finish_list(row);
    } catch (const std::bad_alloc&) {
      out_of_memory("Failed reallocating %u bytes on Cleanup.\n", row.entry_count * sizeof(char*));
    }
  }
  if (!settings.database_mode)
    std::printf("Finished Reading %llu Valid Entries.\nValid Entries need %llu bytes of memory. %llu Reallocations were made\n\n",
                load.entries, load.bytes, load.reallocations);
}

// Gives the same number on any host: bytes 0, 0, 1, 2 read as 258. Each byte is widened before its
// shift so that a high first byte cannot overflow an int.
std::uint32_t read_big_endian(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The message file: a count, the rule numbers, then 32 bytes of text per rule.
// A file shorter than its count promises yields the messages it holds; a text
// beyond its end reads as empty.
void load_message_index() {
  const std::string name(kit_constants().message_file);
  File file = open_file(name.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "Can't open: %s\n", name.c_str());
    internal_error(IERR_FINPUT);
  }
  unsigned char word[4];
  if (std::fread(word, 1, 4, file.get()) != 4) {
    if (std::ferror(file.get())) cannot_read(name);
    return;
  }
  const std::uint32_t n = read_big_endian(word);
  if (n == 0) return;
  if (!settings.database_mode) std::printf("Loading %u Error Strings...", n);
  // Grows with the numbers actually read, so a count far too large for the file does not cause a
  // huge allocation.
  std::vector<std::uint32_t> rules;
  try {
    while (rules.size() < n && std::fread(word, 1, 4, file.get()) == 4) rules.push_back(read_big_endian(word));
    // Sized once, before any view is taken, since a later reallocation would leave the messages'
    // views dangling. The zero fill gives even a full 32-byte text its NUL.
    message_texts.assign(rules.size() * (message_text_size + 1), '\0');
    reference.messages.resize(rules.size());
  } catch (const std::bad_alloc&) {
    internal_error(IERR_MEMORY);
  }
  // Follows the promised count, not the numbers read: with n = 3 the texts start at byte 16 and
  // the second lies at 48. The 64-bit arithmetic keeps a large count from wrapping.
  const std::uint64_t texts_start = 4 + 4 * std::uint64_t{n};
  for (std::size_t i = 0; i < rules.size(); ++i) {
    char* text = message_texts.data() + i * (message_text_size + 1);
    const std::uint64_t at = texts_start + message_text_size * std::uint64_t{i};
    std::size_t got = 0;
    if (seek_to(file.get(), at)) {
      got = std::fread(text, 1, message_text_size, file.get());
    }
    // `got` bounds the search for the NUL, so a text cut short by the file's end keeps the bytes
    // that were read.
    reference.messages[i] = ShortMessage{rules[i], std::string_view(text, strnlen(text, got))};
  }
  if (std::ferror(file.get())) cannot_read(name);
  if (!settings.database_mode) std::printf("Done reading %llu strings.\n\n", static_cast<unsigned long long>(rules.size()));
}

}  // namespace

// The copy is NUL-terminated beyond the returned view's size. Growth of the block list moves only
// the pointers, so views handed out earlier stay valid.
std::string_view stralloc(std::string_view text) {
  const std::size_t need = text.size() + 1;
  char* copy = nullptr;
  try {
    if (need > store_block_size) {
      store.blocks.push_back(std::make_unique<char[]>(need));
      copy = store.blocks.back().get();
    } else {
      // A text never straddles two blocks: with 65530 bytes used, a need of 10 opens a new block
      // and leaves the last 6 bytes idle.
      if (store.used + need > store_block_size) {
        store.blocks.push_back(std::make_unique<char[]>(store_block_size));
        store.used = 0;
      }
      copy = store.blocks.back().get() + store.used;
      store.used += need;
    }
  } catch (const std::bad_alloc&) {
    out_of_memory("stralloc Failed allocating %u bytes.\n", settings.alloc_step);
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  if (settings.debug_level >= 9) std::printf("stralloc: %s\n", copy);
  return {copy, text.size()};
}

void add_list_entry(FLD& list, std::string_view text) {
  // Noted before the capacity changes, because the failure message depends on whether this was the
  // list's first entry.
  const bool first = list.entry_capacity == 0;
  try {
    if (list.entry_capacity == 0) {
      list.entry_capacity = step();
    } else if (list.entry_count >= list.entry_capacity) {
      // The capacity is bookkeeping for the report; the vector manages its own room. With a step
      // of 128 the first entry sets 128, and the 129th raises it to 256 and counts one
      // reallocation.
      list.entry_capacity += step();
      ++load.reallocations;
    }
    ++load.entries;
    load.bytes += text.size() + 4;
    list.entries.push_back(stralloc(text));
    list.entry_count = static_cast<std::uint32_t>(list.entries.size());
  } catch (const std::bad_alloc&) {
    out_of_memory(first ? "Failed allocating %u bytes.\n" : "Failed reallocating %u bytes.\n",
                  std::size_t{list.entry_capacity} * sizeof(char*));
  }
}

void finish_list(FLD& list, bool build_index) {
  list.entries.shrink_to_fit();
  list.index = EntryIndex{};
  list.entry_capacity = list.entry_count;
  if (!build_index) return;
  // A table at most a sixteenth full finds nearly every code at its first slot.
  std::uint32_t bits = 1;
  while ((std::size_t{1} << bits) < 16 * list.entries.size()) ++bits;
  EntryIndex& index = list.index;
  index.shift = 64 - bits;
  index.short_codes.assign(std::size_t{1} << bits, EntryIndex::empty_slot);
  // The size is a power of two, so the last slot's number also serves as the mask that wraps a
  // probe back to slot 0.
  index.last_slot = index.short_codes.size() - 1;
  for (std::string_view code : list.entries) {
    if (code.size() <= EntryIndex::longest_short_code) {
      const std::uint64_t packed = packed_code(code);
      std::size_t at = index.slot(packed);
      // Walks on past slots taken by other codes. A repeated code stops at its own slot and is
      // stored once; the walk ends because most slots stay empty.
      while (index.short_codes[at] != EntryIndex::empty_slot && index.short_codes[at] != packed) {
        at = (at + 1) & index.last_slot;
      }
      index.short_codes[at] = packed;
    } else {
      index.long_codes.push_back(code);
    }
  }
  std::sort(index.long_codes.begin(), index.long_codes.end());
  index.short_bound = EntryIndex::longest_short_code + 1;
}

// Stored texts and the entries in the kit's field rows are not touched. The messages go before the
// bytes their views point into.
void reset_reference_data() {
  reference = ReferenceData{};
  reference.jacs_list = list_holder();
  reference.postcode_list = list_holder();
  message_texts.clear();
}

void load_reference_data() {
  reset_reference_data();
  if (settings.explain_errors) load_message_index();
  if (kit_constants().loads_postcodes) {
    // The postcode list gets no index, and a failed cleanup does not stop the run; the JACS list
    // below asks for both.
    load_list(reference.postcode_list, "postcode.csv", "Loading POSTCODEs\n",
              "Finished Reading %llu POSTCODEs.\nPOSTCODEs need %llu bytes of memory. %llu Reallocations were made\n\n",
              false, false);
  }
  load_list(reference.jacs_list, "jacscode.csv", "Loading JACSCODEs\n",
            "Finished Reading %llu JACSCODEs.\nJACSCODEs need %llu bytes of memory. %llu Reallocations were made\n\n",
            true, true);
  load_valid_entries();
}

}  // namespace rv
