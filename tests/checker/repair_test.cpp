// Repairs of mechanical damage: each one undoes exactly its damage, the
// copy then gives no hint of it, and what cannot be repaired is said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/hints.hpp"
#include "checker/repair.hpp"
#include "tests/checker/fixture.hpp"

namespace {

using namespace check;
using check::testing::contract_line;
using check::testing::program;

// The codes of changes or hints, in order, a blank between.
template <class Items>
std::string codes(const Items& items) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += ' ';
    text += item.code;
  }
  return text;
}

const std::string good = contract_line();
const std::string good2 = contract_line("0001", "0810011234568", "C0002");

std::string semicolons(std::string line) {
  for (char& c : line)
    if (c == ',') c = ';';
  return line;
}

std::string header() {
  std::string names;
  for (const rv::FieldDef& f : program("47014").kit.fields) {
    if (!names.empty()) names += ',';
    names += f.name;
  }
  return names;
}

struct Case {
  const char* what;
  std::string damaged;
  std::string repaired;
  const char* made;
  const char* left;
};

TEST(Repair, EachMechanicalDamageIsUndoneAndNoHintOfItStays) {
  const std::string csv_name = "0001_014.csv";
  const std::vector<Case> cases = {
      {"nothing to do", good + "\n" + good2 + "\n", good + "\n" + good2 + "\n", "", ""},
      {"byte-order mark", "\xEF\xBB\xBF" + good + "\n", good + "\n", "bom", ""},
      {"semicolons", semicolons(good) + "\n" + semicolons(good2) + "\n", good + "\n" + good2 + "\n", "semicolon", ""},
      {"header row", header() + "\n" + good + "\n", good + "\n", "header", ""},
      {"empty lines", good + "\n\n" + good2 + "\n\n\n", good + "\n" + good2 + "\n", "empty-lines", ""},
      {"line ends made those of line 1", good + "\r\n" + good2 + "\n", good + "\r\n" + good2 + "\r\n", "line-ends", ""},
      {"comma after the last field", good + ",\n" + good2 + ",\n", good + "\n" + good2 + "\n", "trailing-comma", ""},
      {"leading zeros", contract_line("1", "810011234567") + "\n", good + "\n", "leading-zeros leading-zeros", ""},
      {"leading zeros in quotes", contract_line("\"1\"") + "\n", contract_line("\"0001\"") + "\n", "leading-zeros", ""},
      {"all at once", "\xEF\xBB\xBF" + semicolons(header()) + "\r\n" + semicolons(contract_line("1")) + ";\r\n\r\n",
       good + "\r\n", "bom semicolon header empty-lines trailing-comma leading-zeros", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MendedFile mended = mend_bytes(c.damaged, program("47014"), Format::csv, "contracts.csv");
    EXPECT_EQ(mended.bytes, c.repaired);
    EXPECT_EQ(codes(mended.repair.made), c.made);
    EXPECT_EQ(codes(mended.repair.left), c.left);
    EXPECT_EQ(mended.repair.copy, csv_name);
    EXPECT_EQ(codes(file_hints(mended.bytes, csv_name, program("47014"), Format::csv)), "");
  }
}

TEST(Repair, CharactersBecomeWindows1252OrPlainLetters) {
  // A grade name field holds free text: the contract record's last field is a code, so the
  // characters are put into the grade structure record, whose text field takes anything.
  const struct {
    const char* what;
    std::string in;
    Format format;
    std::string out;
    const char* made;
    const char* left;
  } cases[] = {
      // €, Š and Œ are bytes up to 140 in Windows-1252 and stay; é and ß are not.
      {"UTF-8", "M\xC3\xBCller \xE2\x82\xAC\xC5\xA0\xC5\x92 Stra\xC3\x9F" "e caf\xC3\xA9", Format::csv,
       "Muller \x80\x8A\x8C Strasse cafe", "utf8 utf8", ""},
      {"a character with no plain letters", "tick \xE2\x9C\x93", Format::csv, "tick ?", "", "utf8"},
      {"invisible characters", "no\xE2\x80\x8Bspace\xC2\xA0here", Format::csv, "nospace here", "utf8 utf8", ""},
      {"Windows-1252 bytes above 140", "caf\xE9 \x80", Format::csv, "cafe \x80", "bytes", ""},
      {"control bytes", "a\x01" "b", Format::csv, "ab", "bytes", ""},
      // A fixed-length line keeps its widths: ß has no one-letter stand-in.
      {"fixed-length", "caf\xC3\xA9 Stra\xC3\x9F" "e", Format::fixed, "cafe Stra?e", "utf8", "utf8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MendedFile mended = mend_bytes(c.in + "\n", program("47015"), c.format, "grades.csv");
    EXPECT_EQ(mended.bytes, c.out + "\n");
    EXPECT_EQ(codes(mended.repair.made), c.made);
    EXPECT_EQ(codes(mended.repair.left), c.left);
  }
}

TEST(Repair, WhatCannotBeRepairedIsSaidAndLeft) {
  // A code in scientific notation has lost its digits.
  const std::string lost = contract_line("0001", "8.10011E+12");
  MendedFile mended = mend_bytes(lost + "\n", program("47014"), Format::csv, "0001_014.csv");
  EXPECT_EQ(mended.bytes, lost + "\n");
  EXPECT_EQ(codes(mended.repair.left), "scientific");
  EXPECT_NE(mended.repair.left.front().text.find("export the column as text from the source system"),
            std::string::npos);
  // Semicolons are not made commas where a field holds a comma.
  const std::string with_comma = semicolons(good) + "\n" + semicolons(good2).replace(0, 5, "\"47,14\"") + "\n";
  mended = mend_bytes(with_comma, program("47014"), Format::csv, "0001_014.csv");
  EXPECT_EQ(mended.bytes, with_comma);
  EXPECT_EQ(codes(mended.repair.left), "semicolon");
}

TEST(Repair, TabSeparatedCopiesAreNamedAscAndLoseTheirTrailingTab) {
  std::string tabbed = contract_line("1");
  for (char& c : tabbed)
    if (c == ',') c = '\t';
  const MendedFile mended = mend_bytes(tabbed + "\t\n", program("47014"), Format::tab, "contracts.tab");
  std::string expected = good;
  for (char& c : expected)
    if (c == ',') c = '\t';
  EXPECT_EQ(mended.bytes, expected + "\n");
  EXPECT_EQ(codes(mended.repair.made), "trailing-comma leading-zeros");
  EXPECT_EQ(mended.repair.copy, "0001_014.asc");
}

}  // namespace
