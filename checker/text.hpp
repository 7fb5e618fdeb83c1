// Texts in and out: whole files read as bytes, and the programs' Windows-1252
// texts made into UTF-8 for the console, JSON and HTML.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace check {

// The whole file, byte for byte, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);
bool write_file(const std::filesystem::path& path, std::string_view bytes);

// Windows-1252 to UTF-8; the five bytes the code page leaves undefined keep
// their own code points, as Windows converts them.
std::string utf8_from_1252(std::string_view text);

// A JSON string, quotes included, of a Windows-1252 text.
std::string json_string(std::string_view text_1252);
// Text for HTML element content and attribute values, of a Windows-1252 text.
std::string html_text(std::string_view text_1252);

// The text with trailing blanks removed.
std::string_view trim_right(std::string_view text);

std::string number_text(std::uint64_t n);

}  // namespace check
