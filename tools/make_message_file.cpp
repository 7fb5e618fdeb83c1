// Builds a binary message file from its text source.
//
// Source: one message per line, "<rule number>,<text>"; blank lines and lines
// that begin with '#' are skipped. A text is at most 32 bytes.
// Output: the count n, the n rule numbers (unsigned 32-bit, big-endian), then
// the n texts in 32-byte slots, each padded with zero bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t text_size = 32;

void put_big_endian(std::ofstream& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.write(bytes, 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_message_file <source.txt> <output.bin>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_message_file: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::uint32_t> rules;
  std::vector<std::string> texts;
  std::string line;
  for (unsigned number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto comma = line.find(',');
    char* end = nullptr;
    const unsigned long rule = std::strtoul(line.c_str(), &end, 10);
    if (comma == std::string::npos || end != line.c_str() + comma) {
      std::cerr << argv[1] << ":" << number << ": expected <rule number>,<text>\n";
      return 1;
    }
    std::string text = line.substr(comma + 1);
    if (text.size() > text_size) {
      std::cerr << argv[1] << ":" << number << ": text longer than " << text_size << " bytes\n";
      return 1;
    }
    rules.push_back(static_cast<std::uint32_t>(rule));
    texts.push_back(std::move(text));
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "make_message_file: cannot write " << argv[2] << "\n";
    return 1;
  }
  put_big_endian(out, static_cast<std::uint32_t>(rules.size()));
  for (std::uint32_t r : rules) put_big_endian(out, r);
  for (const std::string& t : texts) {
    std::string slot = t;
    slot.resize(text_size, '\0');
    out.write(slot.data(), static_cast<std::streamsize>(slot.size()));
  }
  return out ? 0 : 1;
}
