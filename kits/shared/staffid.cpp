#include "kits/shared/staffid.hpp"

#include <cstring>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/bytes.hpp"
#include "framework/validation/tables.hpp"

namespace kits {
namespace {

constexpr std::size_t staffid_length = 13;

// The weights of the identifier's digits towards its check character, by
// position modulo 4, and the check digit that the weighted sum calls for.
constexpr unsigned weights[4] = {1, 3, 7, 9};
constexpr unsigned check_digit(unsigned weighted_sum) {
  const unsigned r = weighted_sum % 10;
  return r == 0 ? 0 : 10 - r;
}

// The bits of characters `first` to `last` (from 1) in a block's mask.
constexpr std::uint32_t places(unsigned first, unsigned last) {
  return ((2u << (last - 1)) - 1) & ~((1u << (first - 1)) - 1);
}

}  // namespace

std::uint32_t validate_staffid(const StaffidRules& rules) {
  const std::string_view text = rv::field_value(rv::handler.current_field);
  // Characters 1 to 16 as the line holds them from the field's start: the
  // text's own, then the end of the text and what follows it on the line (a
  // short identifier is tested on those, as it always has been), NUL beyond
  // the line buffer.
  const auto& line = rv::run.line_buffer;
  const std::size_t room =
      rv::in_line_buffer(text.data(), 0) ? static_cast<std::size_t>(line.data() + line.size() - text.data()) : 0;
  char c[rv::bytes::Block::size] = {};
  if (room >= sizeof c) {
    std::memcpy(c, text.data(), sizeof c);
  } else if (room > 0) {
    std::memcpy(c, text.data(), room);
  }
  const rv::bytes::Block block(c);

  // Every test over the thirteen characters at once; bit k-1 is character k.
  const std::uint32_t digits = block.in_range('0', '9');
  const std::uint32_t letters = block.in_range('A', 'Z') | block.in_range('a', 'z');
  const std::uint32_t x = block.equal('X');
  const std::uint32_t all = places(1, staffid_length);
  const bool alphanumeric = text.size() == staffid_length && ((digits | letters) & all) == all;
  const bool first_two = (digits & places(1, 2)) == places(1, 2) || (x & places(1, 2)) == places(1, 2);
  const bool institution = rv::in_institution_table(std::string_view(c + 2, 4)) ||
                           (c[2] == '0' && c[3] == '0' && (digits & places(5, 6)) == places(5, 6));
  const bool serial = (digits & places(7, 12)) == places(7, 12);
  // The check character: digits throughout, but for X in the first two places,
  // which count nothing; the text is read to its width.
  bool check = text.size() >= staffid_length && ((digits | (x & places(1, 2))) & all) == all;
  if (check) {
    unsigned sum = 0;
    for (std::size_t k = 0; k + 1 < staffid_length; ++k) {
      if (c[k] != 'X') sum += static_cast<unsigned>(c[k] - '0') * weights[k % 4];
    }
    check = c[staffid_length - 1] == static_cast<char>('0' + check_digit(sum));
  }

  if (!alphanumeric && rv::report(rules.alphanumeric)) return rules.alphanumeric;
  if (!first_two && rv::report(rules.first_two)) return rules.first_two;
  if (!institution && rv::report(rules.institution)) return rules.institution;
  if (!serial && rv::report(rules.serial)) return rules.serial;
  if (!check && rv::report(rules.check)) return rules.check;
  if (rv::is_code(text, "0000000000000") && rv::report(rules.not_all_zeroes)) return rules.not_all_zeroes;
  return 0;
}

}  // namespace kits
