// The three ways the checker says what it found: the console table, a JSON
// document for tools, and one self-contained HTML page for people.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "checker/check.hpp"

namespace check {

// Rules shown per file on the console.
inline constexpr std::size_t console_rules = 5;

void write_console(std::FILE* out, const std::vector<Return>& returns);
// One line of the checker's own, its names and values escaped for the terminal.
void write_console_line(std::FILE* out, std::string_view utf8);
// Why the console did not take every line written to it; empty when it did.
std::string console_failure(std::FILE* out);
std::string json_report(const std::vector<Return>& returns);
std::string html_report(const std::vector<Return>& returns);

}  // namespace check
