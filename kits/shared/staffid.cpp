#include "kits/shared/staffid.hpp"

#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"

namespace kits {
namespace {

using rv::field_part;

bool digit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }
bool is(std::string_view c, char want) { return c.size() == 1 && c[0] == want; }

// Nearly every identifier is thirteen digits, or XX and eleven digits, that
// pass every test; that is settled here in one pass. Any other text takes the
// tests one by one.
bool passes_in_one_pass(std::string_view text) {
  if (text.size() != 13) return false;
  const auto digit = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0'); };
  unsigned sum = 0;
  unsigned digits_or = 0;  // zero while every digit is a zero
  // The two X count nothing towards the check character.
  if (text[0] != 'X' || text[1] != 'X') {
    if (digit(0) > 9 || digit(1) > 9) return false;
    sum = digit(0) * rv::staffid_weights[0] + digit(1) * rv::staffid_weights[1];
    digits_or = digit(0) | digit(1);
  } else {
    digits_or = 1;
  }
  for (std::size_t i = 2; i < 12; ++i) {
    if (digit(i) > 9) return false;
    sum += digit(i) * rv::staffid_weights[i % 4];
    digits_or |= digit(i);
  }
  if (digit(12) != rv::staffid_check_digit(sum) || (digits_or | digit(12)) == 0) return false;
  return rv::in_institution_table(text.substr(2, 4)) || (text[2] == '0' && text[3] == '0');
}

}  // namespace

std::uint32_t validate_staffid(const StaffidRules& rules) {
  rv::begin_field();
  const std::uint32_t self = rv::handler.current_field;
  const std::string_view text = rv::field_value(self);
  if (passes_in_one_pass(text)) return 0;
  // Character k of the identifier, as the line holds it: within the field's
  // text that is the text's own character; beyond it the line says what follows.
  const auto at = [self, text](std::uint32_t k) {
    return k - 1 < text.size() ? text.substr(k - 1, 1) : field_part(self, k - 1, 1);
  };

  if (!rv::matches_pattern("AAAAAAAAAAAAA", text) && rv::report(rules.alphanumeric)) return rules.alphanumeric;

  const bool two_digits = digit(at(1)) && digit(at(2));
  const bool two_x = is(at(1), 'X') && is(at(2), 'X');
  if (!two_digits && !two_x && rv::report(rules.first_two)) return rules.first_two;

  const bool in_table = rv::in_institution_table(text.size() >= 6 ? text.substr(2, 4) : field_part(self, 2, 4));
  const bool zero_prefixed = is(at(3), '0') && is(at(4), '0') && digit(at(5)) && digit(at(6));
  if (!in_table && !zero_prefixed && rv::report(rules.institution)) return rules.institution;

  bool serial = true;
  for (std::uint32_t k = 7; k <= 12; ++k) serial = serial && digit(at(k));
  if (!serial && rv::report(rules.serial)) return rules.serial;

  if (!rv::staffid_check_ok() && rv::report(rules.check)) return rules.check;

  if (text == "0000000000000" && rv::report(rules.not_all_zeroes)) return rules.not_all_zeroes;
  return 0;
}

}  // namespace kits
