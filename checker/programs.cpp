/*
 * Holds one table of the three programs and finds a row by record code or file name, and a field's
 * index within a row. The lookups return pointers into that static table, so callers never free
 * them and may keep them for the whole run; no match is nullptr, or -1 for a field.
 */
#include "checker/programs.hpp"

#include "checker/characters.hpp"

#include <array>
#include <cctype>

#include "kits/contract/contract.hpp"
#include "kits/grade/grade.hpp"
#include "kits/person/person.hpp"

namespace check {

namespace {

// The end of the last field, which is the record's length only while the kit lists its fields by
// rising offset. The list must not be empty.
std::uint32_t record_length(const rv::Kit& kit) {
  const rv::FieldDef& last = kit.fields.back();
  return last.offset + last.length;
}

const std::array<Program, 3>& table() {
  // Only the kits' constant tables are read; no kit is bound to a run here.
  static const std::array<Program, 3> rows{{
      {"47013", "staff person", person::kit(), record_length(person::kit())},
      {"47014", "contract", contract::kit(), record_length(contract::kit())},
      {"47015", "grade structure", grade::kit(), record_length(grade::kit())},
  }};
  return rows;
}

const Program* by_last_two(std::string_view two) {
  for (const Program& p : table())
    if (p.code.substr(3) == two) return &p;
  return nullptr;
}

}  // namespace

std::span<const Program> programs() { return table(); }

const Program* program_for_code(std::string_view code) {
  // The third digit is left free: 47914 passes and is looked up by its 14.
  if (code.size() != 5 || !all_digits(code) || code.substr(0, 2) != "47") return nullptr;
  return by_last_two(code.substr(3));
}

const Program* program_for_name(std::string_view file_name) {
  for (const Program& p : table())
    if (file_name.find(p.code) != std::string_view::npos) return &p;
  // The agency's own naming: <INSTID>_<record type>.csv, e.g. 1001_014.csv.
  for (std::size_t at = file_name.find('_'); at != std::string_view::npos; at = file_name.find('_', at + 1)) {
    // For 1001_014.csv the rest is 014.csv, looked up by 14. Later underscores are tried too, so a
    // prefix may hold some.
    const std::string_view rest = file_name.substr(at + 1);
    if (rest.size() >= 4 && rest[0] == '0' && all_digits(rest.substr(0, 3)) && rest[3] == '.')
      if (const Program* p = by_last_two(rest.substr(1, 2))) return p;
  }
  return nullptr;
}

int field_index(const Program& program, std::string_view name) {
  for (std::size_t i = 0; i < program.kit.fields.size(); ++i)
    if (program.kit.fields[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace check
