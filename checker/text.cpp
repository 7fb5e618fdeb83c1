/*
 * Turns text of either encoding into UTF-8 and escapes it for the place it is shown in.
 * utf8_length alone decides what a multi-byte character is; for_each_character walks a text with
 * it and hands each piece to one of three callbacks, and the JSON, HTML and console forms differ
 * in those callbacks. Windows-1252 text goes through utf8_from first and then takes the same path.
 * Nothing is kept between calls.
 */
#include "checker/text.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "checker/characters.hpp"

namespace check {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// ASCII is stepped over here because utf8_length returns 0 for it just as for a bad byte. The
// first bad byte settles the answer, and empty text passes.
bool well_formed(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Calls `plain(byte)` for each ASCII byte, `character(view)` for each
// well-formed multi-byte character and `stray(byte)` for each other byte.
template <class Plain, class Character, class Stray>
void for_each_character(std::string_view text, Plain&& plain, Character&& character, Stray&& stray) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      plain(text[at]);
      ++at;
    } else if (const std::size_t length = utf8_length(text, at)) {
      character(text.substr(at, length));
      at += length;
    } else {
      // Only one byte is passed over, so that a good character right after a broken one is still
      // found: E2 82 41 gives two stray bytes and then a plain A.
      stray(byte);
      ++at;
    }
  }
}

// U+0080 to U+009F, which a terminal reads as controls (U+009B starts a sequence).
bool is_c1_control(std::string_view character) {
  return character.size() == 2 && character[0] == '\xC2' && static_cast<unsigned char>(character[1]) < 0xA0;
}

void append_hex(std::string& out, const char* format, unsigned value) {
  char escaped[12];
  std::snprintf(escaped, sizeof escaped, format, value);
  out += escaped;
}

}  // namespace

// `at` has to lie inside the text, since its byte is read before any check. An ASCII byte gives 0
// too, so callers test for it first.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // C0 and C1 could only start overlong forms of ASCII, and F5 upwards only code points past
  // U+10FFFF, so they count as no lead byte, like a continuation byte.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4                                  ? 4
                                                                                             : 0;
  // A character cut off by the end of the text is refused here, which also keeps the reads below
  // inside the text.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  // No overlong three- or four-byte forms, no surrogates, nothing past U+10FFFF.
  const auto second = static_cast<unsigned char>(text[at + 1]);
  // The second byte settles these cases: E0 9F BF would be U+07FF, which fits in two bytes, ED A0
  // 80 the surrogate U+D800, and F4 90 80 80 would be U+110000.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

namespace {

// Text of ASCII alone, as most record values are: the same in every encoding.
bool plain_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string utf8_from(const Cp1252& text) {
  if (plain_ascii(text.bytes)) return text.bytes;
  std::string out;
  out.reserve(text.bytes.size());
  for (char c : text.bytes) append_utf8(out, cp1252_code_point(static_cast<unsigned char>(c)));
  return out;
}

std::string name_text(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  std::string text(u8.begin(), u8.end());
#ifdef _WIN32
  // The prefix that lifts the length limit is no part of the name an officer knows.
  if (text.starts_with("\\\\?\\UNC\\")) return "\\\\" + text.substr(8);
  // Comes after the UNC test, because that longer prefix begins with this one.
  // \\?\UNC\server\share turns into \\server\share, and \\?\C:\data into C:\data.
  if (text.starts_with("\\\\?\\")) return text.substr(4);
#endif
  return text;
}

// The choice falls once for the whole text: a single bad byte makes all of it Windows-1252. The
// bytes 63 61 66 E9 end in a cut-off character as UTF-8, so E9 is read as é and comes out as C3
// A9.
std::string utf8_from_program(std::string_view bytes) {
  return well_formed(bytes) ? std::string(bytes) : utf8_from(Cp1252(bytes));
}

void append_valid_utf8(std::string& out, std::string_view text) {
  if (plain_ascii(text)) {
    out += text;
    return;
  }
  for_each_character(
      text, [&](char c) { out += c; }, [&](std::string_view character) { out += character; },
      [&](unsigned char) { out += replacement; });
}

std::string json_string(std::string_view utf8) {
  std::string out = "\"";
  for_each_character(
      utf8,
      [&](char c) {
        switch (c) {
          case '"': out += "\\\""; break;
          case '\\': out += "\\\\"; break;
          case '\n': out += "\\n"; break;
          case '\r': out += "\\r"; break;
          case '\t': out += "\\t"; break;
          default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) append_hex(out, "\\u%04x", static_cast<unsigned char>(c));
            else out += c;
        }
      },
      [&](std::string_view character) { out += character; }, [&](unsigned char) { out += replacement; });
  out += '"';
  return out;
}

std::string json_string(const Cp1252& text) { return json_string(utf8_from(text)); }

// Each character is looked at once, so the & of an entity written here is not escaped again. With
// both kinds of quote replaced, the result fits an attribute in either.
std::string html_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for_each_character(
      utf8,
      [&](char c) {
        switch (c) {
          case '&': out += "&amp;"; break;
          case '<': out += "&lt;"; break;
          case '>': out += "&gt;"; break;
          case '"': out += "&quot;"; break;
          case '\'': out += "&#39;"; break;
          default:
            // Control bytes cannot stand in an HTML page; they show as a replacement mark.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F) out += replacement;
            else out += c;
        }
      },
      [&](std::string_view character) { out += is_c1_control(character) ? replacement : character; },
      [&](unsigned char) { out += replacement; });
  return out;
}

std::string html_text(const Cp1252& text) { return html_text(utf8_from(text)); }

std::string console_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for_each_character(
      utf8,
      [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) append_hex(out, "\\x%02x", byte);
        else out += c;
      },
      [&](std::string_view character) {
        if (is_c1_control(character)) append_hex(out, "\\u%04x", static_cast<unsigned char>(character[1]));
        else out += character;
      },
      [&](unsigned char byte) { append_hex(out, "\\x%02x", byte); });
  return out;
}

// The result is a view into the caller's bytes and must not outlive them; text of blanks alone
// gives an empty view.
std::string_view trim_right(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

std::string number_text(std::uint64_t n) { return std::to_string(n); }

// Bytes outside A to Z stay as they are whatever the locale, so multi-byte characters and the
// length are kept.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace check
