// Fuzz target: the faster cuts of a comma-separated line (in the same pass as
// the line check, and of a line with spreadsheet quotes from the places of
// its separating commas) against the comma splitter on a copy of the line:
// the same field count, the same bytes made NUL and the same texts at the
// same places; and the wide comma finder, where the processor has one,
// against the portable one. The first byte chooses the kit (its number of
// fields); the rest is the line, up to its first line feed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/validation/access.hpp"
#include "framework/validation/comma_places.hpp"
#include "framework/validation/split.hpp"
#include "framework/validation/tables.hpp"
#include "fuzz/harness.hpp"
#include "kits/contract/contract.hpp"
#include "kits/grade/grade.hpp"
#include "kits/person/person.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const rv::Kit* const kits[] = {&contract::kit(), &person::kit(), &grade::kit()};
  std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
  line = line.substr(0, std::min(line.find('\n'), rv::line_piece));
  fuzz::prepare_process();
  fuzz::bind_quietly(*kits[data[0] % 3]);
  rv::Run& run = fuzz::the_run();
  run.settings.input_format = rv::input_csv;
  run.state.line_buffer.fill('\0');
  std::memcpy(run.state.line_buffer.data(), line.data(), line.size());
  run.state.line_length = static_cast<std::uint32_t>(line.size());
  run.state.field_total = 0;

  std::array<char, rv::line_buffer_size> copy{};
  std::memcpy(copy.data(), line.data(), line.size());
  std::vector<rv::FLD> rows(run.tables.fields.begin(), run.tables.fields.end());
  for (rv::FLD& r : rows) r.offset = static_cast<std::uint32_t>(line.size());
  const std::int32_t found = rv::split_csv_line(copy.data(), static_cast<std::uint32_t>(line.size()), rows);

  if (const rv::CommaFinder wide = rv::wide_comma_finder(); wide != nullptr) {
    const auto most = static_cast<std::uint32_t>(data[1 % size] % 64);
    std::array<std::uint32_t, rv::separator_room(64)> wide_places{}, portable_places{};
    const auto length = static_cast<std::uint32_t>(line.size());
    const rv::CommaPlaces w = wide(run.state.line_buffer.data(), length, most, wide_places.data());
    const rv::CommaPlaces p = rv::find_commas_portably(run.state.line_buffer.data(), length, most, portable_places.data());
    if (w.separators != p.separators || w.misplaced_quote != p.misplaced_quote) std::abort();
    if (!std::equal(wide_places.begin(), wide_places.begin() + w.separators, portable_places.begin())) std::abort();
  }

  rv::split_current_line(run);
  if (run.state.field_total != found) std::abort();
  if (std::memcmp(run.state.line_buffer.data(), copy.data(), copy.size()) != 0) std::abort();
  if (found < 0) return 0;  // a misplaced quote: cut only up to it
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    const std::string_view value = rv::field_value(run, i);
    const std::string expected = static_cast<std::int32_t>(i) < found
                                     ? std::string(copy.data() + rows[i].offset).substr(0, rv::max_separated_text)
                                     : std::string();
    if (value != expected) std::abort();
    if (value.data() - run.state.line_buffer.data() != static_cast<std::ptrdiff_t>(rows[i].offset)) std::abort();
  }
  return 0;
}
