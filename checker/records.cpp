#include "checker/records.hpp"

#include <algorithm>
#include <cctype>

namespace check {

namespace {

void split_csv(std::string_view line, std::size_t count, std::size_t most, std::vector<std::string_view>& fields) {
  if (line.find('"') == std::string_view::npos) {
    // Most lines quote nothing: cut them at each comma, the last field taking the rest.
    for (std::size_t start = 0;;) {
      const std::size_t comma = fields.size() + 1 == count ? std::string_view::npos : line.find(',', start);
      fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos || fields.size() == most) return;
      start = comma + 1;
    }
  }
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    const bool end = at == line.size();
    if (!end && line[at] == '"') {
      quoted = !quoted;
      continue;
    }
    if (end || (!quoted && line[at] == ',' && fields.size() + 1 < count)) {
      std::string_view field = line.substr(start, at - start);
      if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
      fields.push_back(field);
      if (fields.size() == most) return;
      start = at + 1;
    }
  }
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

void split_fields(std::string_view line, Format format, const Program& program,
                  std::vector<std::string_view>& fields, std::size_t most) {
  fields.clear();
  const std::size_t count = program.kit.fields.size();
  most = std::min(most, count);
  if (most == 0) return;
  switch (format) {
    case Format::csv:
      split_csv(line, count, most, fields);
      break;
    case Format::tab:
      for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos || fields.size() == most) break;
        start = tab + 1;
      }
      break;
    case Format::fixed:
      for (const rv::FieldDef& f : program.kit.fields) {
        if (f.offset >= line.size() || fields.size() == most) break;
        std::string_view field = line.substr(f.offset, f.length);
        while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back()))) field.remove_suffix(1);
        fields.push_back(field);
      }
      break;
  }
}

bool ends_in_extra_comma(std::string_view line, std::size_t field_count) {
  if (line.empty() || line.back() != ',') return false;
  if (line.find('"') == std::string_view::npos)
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) == field_count;
  std::size_t separators = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) ++separators;
  }
  return !quoted && separators == field_count;
}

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
