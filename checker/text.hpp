// Two kinds of text, never mixed. Record values and the programs' texts are
// Windows-1252 bytes (Cp1252); file and folder names and the checker's own
// words are UTF-8 (plain strings). The two meet only through the conversions
// here, and each way out (console, JSON, page) escapes what it cannot show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace check {

// Text as a record or a program's file holds it: one byte a character,
// Windows-1252.
struct Cp1252 {
  std::string bytes;
  Cp1252() = default;
  explicit Cp1252(std::string_view text) : bytes(text) {}
  bool empty() const { return bytes.empty(); }
  friend bool operator==(const Cp1252&, const Cp1252&) = default;
};

// Windows-1252 to UTF-8; the five bytes the code page leaves undefined keep
// their own code points, as Windows converts them.
std::string utf8_from(const Cp1252& text);

// A file or folder name in the system's own encoding, as UTF-8: on Windows
// from UTF-16, elsewhere the name's bytes as they are.
std::string name_text(const std::filesystem::path& path);

// What a program printed: its own messages are plain ASCII, but a line may
// hold a file name (the system's text) or a record value (Windows-1252).
// Text that is well-formed UTF-8 is taken as it is, any other as
// Windows-1252.
std::string utf8_from_program(std::string_view bytes);

// The length of the well-formed UTF-8 character at `at`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t at);

// Appends the text, with U+FFFD for each byte that is no UTF-8 (a name on a
// system that allows any bytes), so that the output is UTF-8 throughout.
void append_valid_utf8(std::string& out, std::string_view text);

// A JSON string, quotes included. Bytes that are no UTF-8 become U+FFFD.
std::string json_string(std::string_view utf8);
std::string json_string(const Cp1252& text);
// Text for HTML element content and attribute values.
std::string html_text(std::string_view utf8);
std::string html_text(const Cp1252& text);
// Text for a terminal: control bytes and sequences shown escaped (\x1b, \n,
// \u009b), bytes that are no UTF-8 as \xNN, so that no value or name can
// move the cursor, clear the screen or forge a line.
std::string console_text(std::string_view utf8);

// The text with trailing blanks removed.
std::string_view trim_right(std::string_view text);

std::string number_text(std::uint64_t n);

// The text with ASCII letters made lower case, as names are compared where
// case does not count (INF keys, Windows file names).
std::string lower_ascii(std::string_view text);

// "1 error", "3 errors".
std::string counted(std::uint64_t n, const char* one, const char* many);

}  // namespace check
