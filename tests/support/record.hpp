// Helpers for unit tests: bind a kit, put a record on the line as the record
// loop does, give fields valid entries, and run a field's handler.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/validation/kit.hpp"
#include "framework/validation/tables.hpp"

namespace rvtest {

// The run that unit tests work on, one for the test process.
rv::Run& run();

// Binds the kit with default settings and empty reference data.
void bind(const rv::Kit& kit);

// Puts the line into the line buffer and splits it by `format`, as the record
// loop does (missing fields of separated input read as empty).
void set_line(std::string_view line, std::uint32_t format = rv::input_csv);

// Gives the field (by name) these valid entries, or the JACS list when the name
// is "jacs".
void add_entries(std::string_view field, std::initializer_list<std::string_view> codes);

// Runs the handler of the field with this index on the current line.
std::uint32_t run_handler(std::uint32_t index);

// A record of the bound kit as field values by name, written out in any of the
// three input formats. Fields not given are empty.
class Record {
 public:
  Record() = default;
  Record(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}
  Record& set(const std::string& field, std::string value) {
    values_[field] = std::move(value);
    return *this;
  }
  std::string csv() const;    // comma-separated, no quoting
  std::string tab() const;    // tab-separated
  std::string fixed() const;  // each value padded with blanks to its width
  // Puts the record on the line in the given format.
  void load(std::uint32_t format = rv::input_csv) const;

 private:
  std::string joined(char separator) const;
  std::map<std::string, std::string> values_;
};

}  // namespace rvtest
