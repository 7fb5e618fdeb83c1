/*
 * Reads and writes whole files as bytes and turns Windows-1252 text into UTF-8, plain or escaped
 * for JSON or HTML. The three converters go byte by byte: code_point maps a byte to its code point
 * and append_utf8 encodes that. The JSON and HTML forms first pick out the characters that need
 * escaping.
 */
#include "checker/text.hpp"

#include <array>
#include <cstdio>
#include <fstream>

namespace check {

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // An empty file skips the read and comes back as an empty string, not as nothing.
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(bytes.data(), size);
    // Cuts the buffer to what was really read, in case that is less than the size found before.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

namespace {

// Code points of the bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> high_controls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes, which covers code points up to 0xFFFF, the range of the table. 0x20AC
// becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Only 0x80 to 0x9F need the table; other bytes equal their code points. The parameter is unsigned
// because a plain char may be negative there.
std::uint32_t code_point(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return high_controls[byte - 0x80];
  return byte;
}

}  // namespace

std::string utf8_from_1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) append_utf8(out, code_point(static_cast<unsigned char>(c)));
  return out;
}

std::string json_string(std::string_view text_1252) {
  std::string out = "\"";
  for (char c : text_1252) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          append_utf8(out, code_point(byte));
        }
    }
  }
  out += '"';
  return out;
}

// Both kinds of quotes are escaped, so the result fits an attribute value in either. A carriage
// return counts as a control byte here, unlike newline and tab.
std::string html_text(std::string_view text_1252) {
  std::string out;
  out.reserve(text_1252.size());
  for (char c : text_1252) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control bytes cannot stand in an HTML page; they show as a replacement mark.
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F)
          out += "\xEF\xBF\xBD";
        else
          append_utf8(out, code_point(byte));
    }
  }
  return out;
}

// The result points into the caller's text and is valid only as long as that is. Text of nothing
// but blanks gives an empty view.
std::string_view trim_right(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

std::string number_text(std::uint64_t n) { return std::to_string(n); }

}  // namespace check
