#include "checker/characters.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace check {

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the five it leaves
// undefined keep their own.
constexpr std::array<char16_t, 32> cp1252_high{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What to type for a character that no line may hold: plain letters for the
// letters of western European names, plain signs for a spreadsheet's
// typographic ones.
struct Plain {
  // Both ends belong to the range; a single character has the two equal.
  char32_t first, last;
  std::string_view with;
};
constexpr Plain plain_letters[] = {
    {0x00A0, 0x00A0, " "},  {0x00C0, 0x00C5, "A"},  {0x00C6, 0x00C6, "AE"}, {0x00C7, 0x00C7, "C"},
    {0x00C8, 0x00CB, "E"},  {0x00CC, 0x00CF, "I"},  {0x00D0, 0x00D0, "D"},  {0x00D1, 0x00D1, "N"},
    {0x00D2, 0x00D6, "O"},  {0x00D8, 0x00D8, "O"},  {0x00D9, 0x00DC, "U"},  {0x00DD, 0x00DD, "Y"},
    {0x00DE, 0x00DE, "TH"}, {0x00DF, 0x00DF, "ss"}, {0x00E0, 0x00E5, "a"},  {0x00E6, 0x00E6, "ae"},
    {0x00E7, 0x00E7, "c"},  {0x00E8, 0x00EB, "e"},  {0x00EC, 0x00EF, "i"},  {0x00F0, 0x00F0, "d"},
    {0x00F1, 0x00F1, "n"},  {0x00F2, 0x00F6, "o"},  {0x00F8, 0x00F8, "o"},  {0x00F9, 0x00FC, "u"},
    {0x00FD, 0x00FD, "y"},  {0x00FE, 0x00FE, "th"}, {0x00FF, 0x00FF, "y"},  {0x0106, 0x0106, "C"},
    {0x0107, 0x0107, "c"},  {0x010C, 0x010C, "C"},  {0x010D, 0x010D, "c"},  {0x0118, 0x0118, "E"},
    {0x0119, 0x0119, "e"},  {0x011A, 0x011A, "E"},  {0x011B, 0x011B, "e"},  {0x0141, 0x0141, "L"},
    {0x0142, 0x0142, "l"},  {0x0143, 0x0143, "N"},  {0x0144, 0x0144, "n"},  {0x0150, 0x0150, "O"},
    {0x0151, 0x0151, "o"},  {0x0152, 0x0152, "OE"}, {0x0153, 0x0153, "oe"}, {0x0158, 0x0158, "R"},
    {0x0159, 0x0159, "r"},  {0x015A, 0x015A, "S"},  {0x015B, 0x015B, "s"},  {0x0160, 0x0160, "S"},
    {0x0161, 0x0161, "s"},  {0x0170, 0x0170, "U"},  {0x0171, 0x0171, "u"},  {0x0178, 0x0178, "Y"},
    {0x0179, 0x0179, "Z"},  {0x017A, 0x017A, "z"},  {0x017B, 0x017B, "Z"},  {0x017C, 0x017C, "z"},
    {0x017D, 0x017D, "Z"},  {0x017E, 0x017E, "z"},  {0x2013, 0x2014, "-"},  {0x2018, 0x2019, "'"},
    {0x2026, 0x2026, "..."},
};

}  // namespace

char32_t cp1252_code_point(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : byte;
}

bool legal_in_cp1252(char32_t c) {
  if (c < 0x80) return true;
  // Stops at highest_byte, 140 or 0x8C, so U+0152 at 0x8C passes while U+017D at 0x8E does not.
  // Raising that limit above 0x9F would index past the table.
  for (unsigned char b = 0x80; b <= highest_byte; ++b)
    if (cp1252_high[b - 0x80] == c) return true;
  return false;
}

bool in_cp1252(char32_t c) {
  if (c < 0x100) return c < 0x80 || c >= 0xA0 || legal_in_cp1252(c);
  return std::find(cp1252_high.begin(), cp1252_high.end(), static_cast<char16_t>(c)) != cp1252_high.end();
}

std::string_view plain_for(char32_t c) {
  for (const Plain& p : plain_letters)
    if (c >= p.first && c <= p.last) return p.with;
  return {};
}

// The size of the code point decides the length, one to four bytes, with six bits in each byte
// after the first. U+00E9 becomes 0xC3 0xA9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t decode_utf8(std::string_view c) {
  // Goes through unsigned char, since a plain char may be signed and would spread its sign bit
  // over the code point.
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(c[i])); };
  // The length alone picks the form, so the view must hold exactly one character and not be empty.
  // 0xE2 0x82 0xAC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
  switch (c.size()) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
  return b(0);
}

std::string code_point_text(char32_t c) {
  char text[16];
  // Pads to four digits but does not cut: U+1F600 keeps all five.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

std::string byte_text(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
  return text;
}

bool cp1252_byte(char32_t c, unsigned char& byte) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
    byte = static_cast<unsigned char>(c);
    return true;
  }
  const auto at = std::find(cp1252_high.begin(), cp1252_high.end(), static_cast<char16_t>(c));
  // The search compared only the low 16 bits, so a larger code point such as U+120AC would pass
  // for U+20AC without this test. On failure the caller's byte stays unchanged.
  if (c > 0xFFFF || at == cp1252_high.end()) return false;
  // The position in the table is the offset from 0x80: U+2022 stands at 21, which gives 0x95.
  byte = static_cast<unsigned char>(0x80 + (at - cp1252_high.begin()));
  return true;
}

// The ordinary blank 0x20 is not counted, but the no-break space, the soft hyphen and the byte
// order mark are.
bool invisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0xFEFF;
}

bool all_digits(std::string_view text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // An empty text has no digits and is refused, though the loop finds no fault in it.
  return !text.empty();
}

bool is_scientific(std::string_view v) {
  // 8.10011E+12: a digit, optional decimals, E+ and an exponent.
  std::size_t at = 0;
  if (at >= v.size() || !std::isdigit(static_cast<unsigned char>(v[at++]))) return false;
  // A comma is taken as well, for spreadsheets set to a language with decimal commas.
  if (at < v.size() && (v[at] == '.' || v[at] == ',')) {
    ++at;
    while (at < v.size() && std::isdigit(static_cast<unsigned char>(v[at]))) ++at;
  }
  // The length is tested first, so that both characters can be read. Only a plus sign passes:
  // "1E-5" is refused.
  if (at + 2 > v.size() || (v[at] != 'E' && v[at] != 'e') || v[at + 1] != '+') return false;
  at += 2;
  // Refuses a text that ends at the sign, such as "8.1E+".
  if (at == v.size()) return false;
  for (; at < v.size(); ++at)
    if (!std::isdigit(static_cast<unsigned char>(v[at]))) return false;
  return true;
}

}  // namespace check
