// Characters as the programs take them: the bytes a line may hold, Windows-1252
// and its plain stand-ins, and the shapes of a few values a spreadsheet
// spoils. Shared by the hints, which say what to type, and the repairs,
// which type it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace check {

// The lowest and highest byte a line may hold; a tab only in tab-separated input.
inline constexpr unsigned char lowest_byte = 32;
inline constexpr unsigned char highest_byte = 140;

// The code point of a Windows-1252 byte; the five it leaves undefined keep their own.
char32_t cp1252_code_point(unsigned char byte);

// The Windows-1252 byte of a character, when the code page holds it.
bool cp1252_byte(char32_t c, unsigned char& byte);

// Whether Windows-1252 holds the character as a byte that a line may hold.
bool legal_in_cp1252(char32_t c);

// Whether Windows-1252 holds the character at all.
bool in_cp1252(char32_t c);

// Plain letters or signs to type for a character that no line may hold (é: e,
// ß: ss, the no-break space: a blank); empty when there is no such stand-in.
std::string_view plain_for(char32_t c);

// Characters that show as nothing or as a blank.
bool invisible(char32_t c);

void append_utf8(std::string& out, char32_t c);

// A character by its code point, "U+00A0", and a byte by its value, "0x1B":
// for those that show as nothing.
std::string code_point_text(char32_t c);
std::string byte_text(unsigned char byte);

// The code point of the well-formed UTF-8 character that `c` holds whole.
char32_t decode_utf8(std::string_view c);

bool all_digits(std::string_view text);

// A code a spreadsheet took for a number and wrote in scientific notation
// (8.10011E+12): its digits are lost.
bool is_scientific(std::string_view value);

}  // namespace check
