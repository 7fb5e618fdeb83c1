#include "kits/shared/staffid.hpp"

#include <bit>
#include <cstring>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/tables.hpp"

namespace kits {
namespace {

constexpr std::size_t staffid_length = 13;

// The bits of characters `first` to `last` (from 1) in a block's mask.
constexpr std::uint32_t places(unsigned first, unsigned last) {
  return ((2u << (last - 1)) - 1) & ~((1u << (first - 1)) - 1);
}

// Whether character 13 is the check digit of characters 1 to 12, all digits
// but for X in the first two places, which counts nothing: the sum of each
// digit times its weight, 1, 3, 7 and 9 by position modulo 4, and the check
// digit, make a multiple of 10. The weights repeat every four characters, so
// the three groups of four are added byte by byte first (at most 27 a byte,
// 58 with an X), then the four sums are weighted in one multiplication, each
// in a sixteen-bit lane of its own (the weighted sum, at most 700, comes out
// in the top lane). An X reads as the digit 40: weighted 1 or 3 in the first
// two places, it adds a multiple of 10 and so counts nothing.
bool check_character_holds(const char* c) {
  std::uint64_t first_eight;
  std::uint32_t last_four;
  std::memcpy(&first_eight, c, 8);
  std::memcpy(&last_four, c + 8, 4);
  constexpr std::uint32_t zeros = 0x30303030u;
  std::uint64_t lanes = static_cast<std::uint32_t>(first_eight) - zeros +
                        (static_cast<std::uint32_t>(first_eight >> 32) - zeros) + (last_four - zeros);
  // Bytes 0 and 2 stay in the lanes 0 and 1, bytes 1 and 3 go to the lanes 2
  // and 3; each lane's weight meets the top lane.
  lanes = (lanes & 0x00FF00FFu) | (lanes & 0xFF00FF00u) << 24;
  constexpr std::uint64_t weights = std::endian::native == std::endian::little
                                        ? (9 | std::uint64_t{3} << 16 | std::uint64_t{7} << 32 | std::uint64_t{1} << 48)
                                        : (1 | std::uint64_t{7} << 16 | std::uint64_t{3} << 32 | std::uint64_t{9} << 48);
  static_assert(('X' - '0') % 10 == 0);
  const auto sum = static_cast<unsigned>((lanes * weights) >> 48);
  return (sum + static_cast<unsigned>(c[12] - '0')) % 10 == 0;
}

}  // namespace

// The six tests in their order, each over the block's masks; a valid
// identifier goes through all of them, a faulty one stops at its first
// reported rule.
std::uint32_t validate_staffid(rv::Run& run, const StaffidRules& rules) {
  const std::string_view text = rv::field_value(run, run.handler.current_field);
  // Characters 1 to 16 as the line holds them from the field's start: the
  // text's own, then the end of the text and what follows it on the line (a
  // short identifier is tested on those, as it always has been), NUL beyond
  // the line. The line buffer's slack holds a block after any field's start.
  const char* const c = text.data();
  const rv::bytes::Block block(c);

  // Bit k-1 of a mask is character k.
  const std::uint32_t digits = block.in_range('0', '9');
  const std::uint32_t x = block.equal('X');
  const std::uint32_t zeros = block.equal('0');
  constexpr std::uint32_t all = places(1, staffid_length);
  const bool thirteen = text.size() == staffid_length;
  const bool alphanumeric =
      thirteen && ((digits & all) == all ||
                   ((digits | block.in_range('A', 'Z') | block.in_range('a', 'z')) & all) == all);
  if (!alphanumeric && rv::report(run, rules.alphanumeric)) return rules.alphanumeric;

  constexpr std::uint32_t first_two = places(1, 2);
  if ((digits & first_two) != first_two && (x & first_two) != first_two && rv::report(run, rules.first_two)) {
    return rules.first_two;
  }

  // 00nn is told by the masks alone, before the table is asked.
  const bool institution = ((zeros & places(3, 4)) == places(3, 4) && (digits & places(5, 6)) == places(5, 6)) ||
                           rv::in_institution_table(std::string_view(c + 2, 4));
  if (!institution && rv::report(run, rules.institution)) return rules.institution;

  if ((digits & places(7, 12)) != places(7, 12) && rv::report(run, rules.serial)) return rules.serial;

  // The check character is read to the text's width: a longer text is cut.
  const bool checkable = text.size() >= staffid_length && ((digits | (x & first_two)) & all) == all;
  if (!(checkable && check_character_holds(c)) && rv::report(run, rules.check)) {
    return rules.check;
  }

  if (thirteen && (zeros & all) == all && rv::report(run, rules.not_all_zeroes)) return rules.not_all_zeroes;
  return 0;
}

}  // namespace kits
