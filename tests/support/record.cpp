/*
 * Turns test records into text and passes them to the validators through one run shared by the
 * whole process, so state carries over between tests. Binding a kit comes first, because adding
 * entries dereferences the reference set created there. Loading a record then fills and splits the
 * line on which a single handler runs.
 */
#include "tests/support/record.hpp"

#include <cstring>
#include <memory>

#include "framework/validation/reference.hpp"
#include "framework/validation/split.hpp"

namespace rvtest {

rv::Run& run() {
  static const auto the_run = std::make_unique<rv::Run>();
  return *the_run;
}

void bind(const rv::Kit& kit) {
  rv::Run& r = run();
  rv::bind_kit(r, kit);
  // A new set replaces the old one, so entries added before a rebind are gone.
  r.own_reference = std::make_unique<rv::ReferenceSet>();
  rv::attach_reference(r, *r.own_reference);
}

void set_line(std::string_view line, std::uint32_t format) {
  rv::Run& r = run();
  r.settings.input_format = format;
  auto& buffer = r.state.line_buffer;
  // Clears what a longer earlier line would leave behind the new one.
  buffer.fill('\0');
  // Text beyond rv::line_piece is cut off silently.
  const std::size_t n = std::min(line.size(), rv::line_piece);
  std::memcpy(buffer.data(), line.data(), n);
  r.state.line_length = static_cast<std::uint32_t>(n);
  if (format == rv::input_fixed) {
    // Fixed-length rows keep the layout's own positions.
    for (std::size_t i = 0; i < r.tables.fields.size(); ++i) r.tables.fields[i].offset = r.tables.kit->fields[i].offset;
  }
  rv::split_current_line(r);
}

void add_entries(std::string_view field, std::initializer_list<std::string_view> codes) {
  rv::Run& r = run();
  rv::ReferenceSet& set = *r.own_reference;
  rv::EntryList& list =
      field == "jacs" ? set.jacs : set.kit(rv::kit_constants(r).kit_code).lists[rv::field_index(r.tables, field)];
  for (std::string_view code : codes) rv::add_list_entry(r, set, list, code);
  rv::finish_list(list);
  rv::attach_reference(r, set);
}

std::uint32_t run_handler(std::uint32_t index) {
  rv::Run& r = run();
  // Starts from fresh handler state, so nothing from an earlier call affects the result.
  r.handler = rv::HandlerState{};
  r.handler.current_field = index;
  return r.tables.fields[index].validate(r);
}

std::string Record::joined(char separator) const {
  const rv::FieldRows& fields = run().tables.fields;
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += separator;
    // A field without a value still gets its separator: values for the first and third of three
    // fields give "1,,3".
    auto it = values_.find(std::string(fields[i].name));
    if (it != values_.end()) line += it->second;
  }
  return line;
}

std::string Record::csv() const { return joined(','); }
std::string Record::tab() const { return joined('\t'); }

std::string Record::fixed() const {
  std::string line;
  for (const rv::FLD& row : run().tables.fields) {
    auto it = values_.find(std::string(row.name));
    std::string value = it == values_.end() ? std::string() : it->second;
    // Cuts as well as pads: at width 5, "123" gains two blanks and "1234567" becomes "12345".
    value.resize(row.length, ' ');
    line += value;
  }
  return line;
}

void Record::load(std::uint32_t format) const {
  switch (format) {
    case rv::input_tab: set_line(tab(), format); break;
    case rv::input_fixed: set_line(fixed(), format); break;
    default: set_line(csv(), format); break;
  }
}

}  // namespace rvtest
