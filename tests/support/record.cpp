/*
 * Feeds records to the validation handlers through the framework's shared global state. A test
 * binds a kit first, because the field table gives the order and widths in which a record is
 * written. It then adds list entries, loads a record, which writes and splits the current line,
 * and runs one field's handler. Each load replaces the line before it.
 */
#include "tests/support/record.hpp"

#include <cstring>

#include "framework/validation/reference.hpp"
#include "framework/validation/split.hpp"

namespace rvtest {

void bind(const rv::Kit& kit) {
  rv::bind_kit(kit);
  rv::reset_reference_data();
}

void set_line(std::string_view line, std::uint32_t format) {
  rv::settings.input_format = format;
  auto& buffer = rv::run.line_buffer;
  buffer.fill('\0');
  const std::size_t n = std::min(line.size(), rv::line_piece);
  std::memcpy(buffer.data(), line.data(), n);
  rv::run.line_length = static_cast<std::uint32_t>(n);
  if (format == rv::input_fixed) {
    // Fixed-length rows keep the layout's own positions.
    for (std::size_t i = 0; i < rv::tables.fields.size(); ++i) {
      rv::tables.fields[i].offset = rv::tables.kit->fields[i].offset;
    }
  }
  rv::split_current_line();
}

// The name jacs selects the subject list, which is kept in the reference data and not in a field.
void add_entries(std::string_view field, std::initializer_list<std::string_view> codes) {
  rv::FLD& list = field == "jacs" ? rv::reference.jacs_list : rv::tables.fields[rv::field_index(field)];
  for (std::string_view code : codes) rv::add_list_entry(list, code);
  rv::finish_list(list);
}

std::uint32_t run_handler(std::uint32_t index) {
  // Without a fresh state, a passing run could still show the previous run's rule level or
  // message.
  rv::handler = rv::HandlerState{};
  rv::handler.current_field = index;
  return rv::tables.fields[index].validate();
}

std::string Record::joined(char separator) const {
  std::string line;
  for (std::size_t i = 0; i < rv::tables.fields.size(); ++i) {
    if (i > 0) line += separator;
    auto it = values_.find(std::string(rv::tables.fields[i].name));
    // A field that the record lacks stays empty but keeps its separator, so later fields do not
    // shift.
    if (it != values_.end()) line += it->second;
  }
  return line;
}

std::string Record::csv() const { return joined(','); }
std::string Record::tab() const { return joined('\t'); }

std::string Record::fixed() const {
  std::string line;
  for (const rv::FLD& row : rv::tables.fields) {
    auto it = values_.find(std::string(row.name));
    std::string value = it == values_.end() ? std::string() : it->second;
    // This pads short values and cuts long ones, which keeps later fields in position.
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
