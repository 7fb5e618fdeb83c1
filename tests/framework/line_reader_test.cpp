// Reading data and reference files in line pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/validation/line_reader.hpp"
#include "framework/validation/tables.hpp"
#include "tests/framework/scratch_dir.hpp"

namespace {

// Every piece of the file, as the record loop receives them.
std::vector<std::string> pieces(const std::string& content, std::size_t piece = rv::line_piece) {
  rvtest::ScratchDir dir;
  const std::string name = dir.file("data.csv");
  rvtest::write_file(name, content);
  rv::File file = rv::open_file(name.c_str(), "rb");
  EXPECT_TRUE(file);
  std::vector<std::string> out;
  if (!file) return out;
  rv::LineReader reader(file.get(), piece);
  std::vector<char> buffer(rv::LineReader::room_for(piece), 'z');
  for (std::int64_t n; (n = reader.read(buffer.data())) >= 0;) {
    EXPECT_EQ(buffer[static_cast<std::size_t>(n)], '\0');
    out.emplace_back(buffer.data(), static_cast<std::size_t>(n));
  }
  return out;
}

TEST(LineReader, LinesKeepTheirEndsAndLongLinesArriveInPieces) {
  const std::string long_line(5000, 'x');
  const std::string nul_line("a\0b\r\n", 5);
  const std::vector<std::string> expected{
      "abc\n", std::string(4094, 'x'), std::string(906, 'x') + "\n", nul_line, "\n", "last"};
  EXPECT_EQ(pieces("abc\n" + long_line + "\n" + nul_line + "\nlast"), expected);
  EXPECT_TRUE(pieces("").empty());
}

TEST(LineReader, ALineOfExactlyOnePieceKeepsItsLineEnd) {
  const std::string full(4094, 'x');
  const std::string one_short(4093, 'y');
  const std::vector<std::string> expected{full + "\n", "next\n", one_short + "\r\n", full + "\r\n", "z"};
  EXPECT_EQ(pieces(full + "\nnext\n" + one_short + "\r\n" + full + "\r\nz"), expected);
  // A character after the full piece starts the next piece, as before.
  const std::vector<std::string> longer{full, "xx\n"};
  EXPECT_EQ(pieces(full + "xx\n"), longer);
}

TEST(LineReader, LinesAcrossTheReadBuffer) {
  // Far more than one read of the file; every line must come back whole.
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %05d,%s\n", i, i % 7 == 0 ? "longer text" : "x");
    content += line;
    expected.emplace_back(line);
  }
  EXPECT_EQ(pieces(content), expected);
  // A last line without a line end, where the buffer holds older lines past
  // the bytes read.
  content += "no line end";
  expected.emplace_back("no line end");
  EXPECT_EQ(pieces(content), expected);
  // A piece limit that divides no line evenly.
  const std::vector<std::string> small = pieces("abcdefg\nhi\n", 3);
  EXPECT_EQ(small, (std::vector<std::string>{"abc", "def", "g\n", "hi\n"}));
}

TEST(LineReader, DirectoryIsNoFile) {
  rvtest::ScratchDir dir;
  EXPECT_FALSE(rv::open_file(dir.path().string().c_str(), "r"));
  EXPECT_FALSE(rv::open_file(dir.file("absent.csv").c_str(), "r"));
}

}  // namespace
