// The kit definition tables: what a kit (one record type) gives the framework.
//
// A kit is data: a constexpr field table (one FieldDef row per field, in record
// order, naming the field's rule handler), a rule catalogue (one RULEDEF row per
// rule, grouped by field in the kit's tally order) and a few constants. A program
// binds exactly one kit (see tables.hpp); the framework never names a field or a
// rule of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rv {

struct Run;

// A rule handler validates field `current_field` of the run's current record
// and returns the number of the rule it reports as failed, or 0.
using RuleHandler = std::uint32_t (*)(Run& run);
// Applicability test used by database output: called with 0, a result of 0 means
// the field does not apply to the record.
using ApplyTest = std::int32_t (*)(std::int32_t);

// How database output renders a field.
enum FieldKind : std::int32_t {
  kind_text = 1,    // plain text
  kind_column = 2,  // a column of a reference file line
  kind_date = 3,    // a date, exported as dd/mm/yyyy
};

// The applicability test of every field of the three kits.
constexpr std::int32_t applies_always(std::int32_t value) { return value == 0 ? 1 : 0; }

// The constant part of one field-table row. A kit's row names what varies per
// field: `{"CONFTE", 5, validate_confte}`, and a rare extra by name
// (`.kind = kind_date`); laid_out() numbers the rows and places them.
struct FieldDef {
  std::string_view name;             // short upper-case name, at most 15 characters
  std::uint32_t length = 0;          // width in the fixed-length layout
  RuleHandler validate = nullptr;    // the field's rule handler
  FieldKind kind = kind_text;        // export rendering
  std::int32_t export_flag = 1;      // 0: exported as '#' under -g5
  ApplyTest applies = applies_always;// the field's applicability test
  std::uint32_t number = 0;          // field number in the record, from 1 (laid_out)
  std::uint32_t offset = 0;          // position in the fixed-length layout (laid_out)
};

// At most this many fields in a record (every kit has fewer): each field's
// run-time row, text and readings have a place of their own, found from the
// field's index alone, and one bit in each mask of the line's readings.
inline constexpr std::size_t max_fields = 64;

// The rows numbered from 1 in record order, each placed where the one before
// it ends in the fixed-length layout.
template <std::size_t N>
constexpr std::array<FieldDef, N> laid_out(std::array<FieldDef, N> rows) {
  static_assert(N <= max_fields);
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < N; ++i) {
    rows[i].number = static_cast<std::uint32_t>(i + 1);
    rows[i].offset = offset;
    offset += rows[i].length;
  }
  return rows;
}

// A lookup index over a list's valid entries, a view of the table and texts
// that the list's EntryList (reference.hpp) holds. A code of up to 7 bytes
// (nearly every code) is packed with its length into one number and kept in
// an open-addressing table; longer ones are kept as sorted texts. Load order
// and duplicates stay in the list itself.
struct EntryIndex {
  static constexpr std::uint64_t empty_slot = ~std::uint64_t{0};  // no packed code has it
  static constexpr std::size_t longest_short_code = 7;
  // Texts shorter than this are looked up in the table: longest_short_code + 1
  // once the index is built, 0 before (every text is then looked for among
  // the list's entries).
  std::size_t short_bound = 0;
  std::uint32_t shift = 63;                 // 64 minus the table's bits
  std::size_t last_slot = 0;                // the table's size minus one
  const std::uint64_t* short_codes = nullptr;    // the table, empty_slot where free
  std::span<const std::string_view> long_codes;  // sorted longer codes
  bool built() const { return short_bound != 0; }
  std::size_t slot(std::uint64_t packed) const {
    return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ull) >> shift);
  }
  bool has_short_code(std::uint64_t packed) const {
    const std::size_t last = last_slot;
    for (std::size_t at = slot(packed);; at = (at + 1) & last) {
      const std::uint64_t code = short_codes[at];
      if (code == packed) [[likely]] return true;
      if (code == empty_slot) return false;
    }
  }
};

// One row of the run-time field table: the kit's row plus what the run fills in.
// The same row type holds the JACS and postcode lists and the reference columns.
struct FLD : FieldDef {
  // `offset` (inherited) is rewritten by the general splitters of separated
  // input; the faster cuts leave it, as a field's place on the line is that
  // of its text.
  // The valid entries, a view of the list that the reference set holds.
  std::uint32_t entry_count = 0;              // valid entries loaded
  std::uint32_t entry_capacity = 0;           // slots counted in steps of alloc_step
  std::span<const std::string_view> entries;  // valid-entry texts, in file order
  EntryIndex index;                           // for is_valid_entry
  bool selected = false;             // named by -i
};

// One row of the rule catalogue.
struct RULEDEF {
  std::uint32_t field = 0;     // number (from 1) of the field whose handler returns it
  std::uint32_t rule = 0;      // rule number, unique within the kit
  std::uint32_t level = 99;    // 99 error, 9 warning; overwritten by the dispatch
  std::uint64_t count = 0;     // failures counted during the run
  std::string_view message;    // full English text of the rule (Windows-1252)
};

inline constexpr std::uint32_t level_error = 99;
inline constexpr std::uint32_t level_warning = 9;
// A level of this or more makes a failure an error.
inline constexpr std::uint32_t error_threshold = 10;

struct KitConstants {
  std::string_view kit_code;          // record code, stem of the kit's file names
  std::uint32_t record_type = 0;      // last two digits of kit_code
  std::uint32_t key_field = 0;        // field number whose text identifies the record
  std::uint32_t contract_id_field = 0;// field shown in the contract-id column, 0 for none
  std::string_view rules_version;
  std::string_view date_written;
  std::string_view valid_entry_file;
  std::string_view error_file_name;
  std::string_view message_file;
  std::string_view rule_list_file;
  bool loads_postcodes = true;        // whether postcode.csv is read at start
};

// Everything a program binds: the kit's constants, its two tables, the pass
// of a record through the field table's handlers (rv::validate_fields of the
// table, dispatch.hpp), the fixed-length cut of a plain line made from the
// table (rv::cut_fixed_line, fixed_cut.hpp; without one every line is cut the
// general way) and, for a kit whose handlers share facts of a record, their
// reading into the run's kept facts (rv::kept_facts, tables.hpp).
struct Kit {
  KitConstants constants;
  std::span<const FieldDef> fields;
  std::span<const RULEDEF> rules;
  void (*validate_fields)(Run& run) = nullptr;
  bool (*cut_fixed_line)(Run& run, std::uint32_t length) = nullptr;
  void (*read_record_facts)(Run& run) = nullptr;
};

// The fields follow each other without gaps in the fixed-length layout and
// make a record of `record_length` characters.
constexpr bool fixed_layout_is(std::span<const FieldDef> fields, std::uint32_t record_length) {
  std::uint32_t end = 0;
  for (const FieldDef& f : fields) {
    if (f.offset != end) return false;
    end += f.length;
  }
  return end == record_length;
}

}  // namespace rv
