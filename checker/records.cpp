/*
 * Answers questions about one data line at a time: how it is cut into fields, whether it ends in a
 * comma too many, and whether it is a row of field names. Each answer rests on the arguments
 * alone; no state is kept between lines.
 */
#include "checker/records.hpp"

#include <algorithm>
#include <cctype>

namespace check {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

rv::LineFields field_cutter(const Program& program, Format format) {
  switch (format) {
    case Format::tab: return rv::LineFields(program.kit, rv::input_tab);
    case Format::fixed: return rv::LineFields(program.kit, rv::input_fixed);
    case Format::csv: break;
  }
  return rv::LineFields(program.kit, rv::input_csv);
}

// With 3 fields a full line has 2 commas, so "a,b,c," with 3 is caught, while "a,b," merely has an
// empty last field.
bool ends_in_extra_comma(std::string_view line, std::size_t field_count) {
  if (line.empty() || line.back() != ',') return false;
  if (line.find('"') == std::string_view::npos)
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) == field_count;
  std::size_t separators = 0;
  // A doubled quote flips this twice and changes nothing; a quote still open at the end puts the
  // last comma inside a field.
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) ++separators;
  }
  return !quoted && separators == field_count;
}

// The format is not passed in, so commas, semicolons and tabs all separate. Two pieces must be
// field names, since one could be a record's value by chance.
bool is_header_line(std::string_view line, const Program& program) {
  if (line.starts_with(utf8_bom)) line.remove_prefix(utf8_bom.size());
  std::size_t names = 0, pieces = 0;
  std::size_t start = 0;
  while (start <= line.size() && pieces < 64) {
    const std::size_t end = line.find_first_of(",;\t", start);
    std::string_view piece = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    while (!piece.empty() && (piece.front() == '"' || piece.front() == ' ')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == '"' || piece.back() == ' ')) piece.remove_suffix(1);
    ++pieces;
    for (const rv::FieldDef& f : program.kit.fields)
      if (same_name(piece, f.name)) {
        ++names;
        break;
      }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names >= 2;
}

}  // namespace check
