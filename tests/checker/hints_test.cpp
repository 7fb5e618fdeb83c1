// The checker's hints: the bytes behind each one, the texts that say what to
// do, and that doing it makes the hint go away.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker/hints.hpp"
#include "checker/programs.hpp"
#include "tests/checker/fixture.hpp"
#include "checker/records.hpp"
#include "framework/driver/run.hpp"
#include "framework/validation/reference.hpp"

namespace {

using namespace check;
using check::testing::contract_line;
using check::testing::program;

// The name the agency expects for contract records of institution 0001.
constexpr const char* csv_name = "0001_014.csv";

// Gives the first hint with the code, or null when there is none. The pointer leads into the
// caller's vector, so it is valid only while that vector lives unchanged.
const Hint* find_hint(const std::vector<Hint>& hints, std::string_view code) {
  const auto found = std::find_if(hints.begin(), hints.end(), [&](const Hint& h) { return h.code == code; });
  return found == hints.end() ? nullptr : &*found;
}

// Joins the codes with blanks in the order of the hints, so that one string comparison checks
// which hints came, how many and in what order. It also serves as the text of failure messages.
std::string codes(const std::vector<Hint>& hints) {
  std::string text;
  for (const Hint& h : hints) text += (text.empty() ? "" : " ") + h.code;
  return text;
}

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Each case names one code to look for and does not rule out others: every file called r.csv whose
// first record has an INSTID also draws the file-name hint. That is why the hint is looked up by
// its code and not by its place.
TEST(Hints, EachFaultGivesItsCodeAndFirstLine) {
  struct Case {
    std::string bytes, name;
    Format format;
    std::string code;
    // The first line with the fault, counted from 1, or 0 when the hint is about the file as a
    // whole, as file-name is.
    std::uint32_t line;
  };
  const std::string good = contract_line() + "\n";
  const std::string with_lf = contract_line() + "\n";
  // The cases for utf8 and bytes differ only in whether the high bytes form a UTF-8 character: C3
  // A9 does, a lone 9F does not. A line of nothing but CRLF counts as empty, just as one of LF
  // alone.
  const Case cases[] = {
      {"\xEF\xBB\xBF" + good, "r.csv", Format::csv, "bom", 1},
      {good + contract_line("0001", "0810011234567", "C\xC3\xA9") + "\n", "r.csv", Format::csv, "utf8", 2},
      {good + good + contract_line("0001", "0810011234567", "C\x9F") + "\n", "r.csv", Format::csv, "bytes", 3},
      {good + "47014,0001\tA\n", "r.csv", Format::csv, "bytes", 2},
      {"47014;0001;A;0810011234567\n", "r.csv", Format::csv, "semicolon", 1},
      {"47014\t0001\tA\n", "r.csv", Format::tab, "wrong-format", 1},
      {"RECID,INSTID,CAMPID,STAFFID\n" + good, "r.csv", Format::csv, "header", 1},
      {good + "\n" + good + "\n", "r.csv", Format::csv, "empty-lines", 2},
      {good + "\r\n", "r.csv", Format::csv, "empty-lines", 2},
      {contract_line() + "\r\n" + contract_line() + "\r\n" + with_lf, "r.csv", Format::csv, "line-ends", 3},
      {good + contract_line("0001", "8.10011E+12") + "\n", "r.csv", Format::csv, "scientific", 2},
      {contract_line("1") + "\n", "r.csv", Format::csv, "leading-zeros", 1},
      {good + contract_line("0001", "810011234567") + "\n", "r.csv", Format::csv, "leading-zeros", 2},
      {good + good + contract_line() + ",\n", "r.csv", Format::csv, "trailing-comma", 3},
      {good, "r.csv", Format::csv, "file-name", 0},
  };
  for (const Case& c : cases) {
    const std::vector<Hint> hints = file_hints(c.bytes, c.name, program("47014"), c.format);
    const Hint* hint = find_hint(hints, c.code);
    // Stops the test here because the hint is dereferenced next.
    ASSERT_NE(hint, nullptr) << c.code << " not given for: " << c.bytes;
    EXPECT_EQ(hint->line, c.line) << c.code;
    EXPECT_FALSE(hint->text.empty());
  }
}

TEST(Hints, AGoodFileInAnyFormatGivesNone) {
  // A fixed-width contract record: the code, INSTID 0001 straight after it, and filler up to 138
  // characters.
  const std::string fixed = "470140001" + std::string(129, 'X');
  // What must not be blamed: CRLF throughout with no line end after the last record, a
  // tab-separated record with only a few fields, and an empty file. The empty file gets no
  // file-name hint although it is called r.csv, since no record gives an INSTID to build a name
  // from.
  const struct {
    std::string bytes;
    Format format;
    std::string name;
  } cases[] = {
      {contract_line() + "\n" + contract_line() + "\n", Format::csv, csv_name},
      {contract_line() + "\r\n" + contract_line(), Format::csv, csv_name},
      {"47014\t0001\tA\t0810011234567\n", Format::tab, "0001_014.asc"},
      {fixed + "\n" + fixed + "\n", Format::fixed, "0001_014.asc"},
      {"", Format::csv, "r.csv"},
  };
  for (const auto& c : cases) {
    const std::vector<Hint> hints = file_hints(c.bytes, c.name, program("47014"), c.format);
    EXPECT_TRUE(hints.empty()) << c.bytes << " gave " << codes(hints);
  }
}

TEST(Hints, BytesAreCountedAtTheProgramsPositions) {
  // The programs count positions from 1, the byte-order mark included.
  const std::vector<Hint> hints =
      file_hints("\xEF\xBB\xBF" "47014,\x7F" "1\n", "r.csv", program("47014"), Format::csv);
  ASSERT_EQ(find_hint(hints, "bytes"), nullptr) << "0x7F is a byte a line may hold";
  // Six characters stand before 0x8C, so it is at position 7 and 0xFF at position 8. The hint
  // names 0xFF and counts one byte, which shows that 0x8C, 140, is still allowed.
  const std::vector<Hint> others = file_hints("47014,\x8C\xFF\n", "r.csv", program("47014"), Format::csv);
  ASSERT_EQ(codes(others), "bytes file-name");
  EXPECT_NE(others[0].text.find("0xFF at position 8"), std::string::npos) << others[0].text;
  EXPECT_NE(others[0].text.find("(1 such byte"), std::string::npos) << others[0].text;
  // Lines are looked at eight bytes at a time; a byte anywhere in a block counts.
  for (std::size_t at : {0u, 7u, 8u, 13u, 15u, 16u, 22u}) {
    std::string line(23, 'A');
    line[at] = '\x1F';
    const std::vector<Hint> found = file_hints(line + "\n", "r.csv", program("47014"), Format::csv);
    // The line has no separators and so no INSTID, which is why no file-name hint joins this one
    // despite the name r.csv.
    ASSERT_EQ(found.size(), 1u) << at;
    // Places count from 0 and positions from 1. The comma closes the number, so that position 1 is
    // not found in position 14.
    EXPECT_NE(found[0].text.find("0x1F at position " + std::to_string(at + 1) + ","), std::string::npos)
        << found[0].text;
  }
}

// What each hint tells to do, in its own words: the steps a person follows.
TEST(Hints, EachTextSaysWhatToDo) {
  struct Case {
    std::string bytes, name;
    Format format;
    std::string code;
    // Parts the hint's text must hold, and parts that would be wrong advice for this case.
    std::vector<std::string> says, never;
  };
  const std::string good = contract_line() + "\n";
  const Case cases[] = {
      // Up to three characters, each with its first line, and the letters to put for them.
      {good + contract_line("0001", "0810011234567", "C\xC3\xA9") + "\n" + good + good +
           contract_line("0001", "0810011234567", "\xC3\xAE\xC3\x9F") + "\n" + contract_line("0001", "0810011234567", "\xC3\xA9") + "\n",
       csv_name, Format::csv, "utf8",
       {"4 UTF-8 characters, the first on line 2 at position 29: \xC3\xA9 (line 2), \xC3\xAE (line 5) and \xC3\x9F (line 5).",
        "Replace \xC3\xA9 with e, \xC3\xAE with i and \xC3\x9F with ss.",
        "not enough: \xC3\xA9, \xC3\xAE and \xC3\x9F are above 140 there too"},
       {"Save the file in Windows-1252", "others"}},
      // A fourth kind is not named; a character with no plain letter, nor a Windows-1252 byte, is said to be so.
      {contract_line("0001", "0810011234567", "\xC3\xA9\xC3\xA8\xE2\x9C\x93\xC3\xA0") + "\n", csv_name, Format::csv, "utf8",
       {"\xC3\xA9 (line 1), \xC3\xA8 (line 1), \xE2\x9C\x93 (line 1) and others.",
        "Replace \xC3\xA9 with e, \xC3\xA8 with e and \xE2\x9C\x93 with plain letters; put plain letters for the others too.",
        "\xE2\x9C\x93 is not in it at all"},
       {}},
      // Signs that Windows-1252 holds below 141 are not blamed on the code page; the invisible ones are named.
      {contract_line("0001", "0810011234567", "\xC5\x92\xE2\x82\xAC") + "\n", csv_name, Format::csv, "utf8",
       {"\xC5\x92 (line 1) and \xE2\x82\xAC (line 1).", "Replace \xC5\x92 with OE and \xE2\x82\xAC with plain letters."},
       {"not enough"}},
      {contract_line("0001", "0810011234567", "A\xE2\x80\x8B\xC2\xA0") + "\n", csv_name, Format::csv, "utf8",
       {"U+200B (line 1) and the no-break space U+00A0 (line 1).",
        "Replace the no-break space U+00A0 with a blank; remove U+200B."},
       {}},
      // Bytes: a Windows-1252 letter is replaced by its plain letter, a control byte removed.
      {good + contract_line("0001", "0810011234567", "C\xE9") + "\n" + contract_line("0001", "0810011234567", "C\x01") + "\n",
       csv_name, Format::csv, "bytes",
       {"Line 2 holds the byte 0xE9 at position 29", "(2 such bytes in all)",
        "Replace \xC3\xA9 (0xE9, line 2) with e; remove the byte 0x01 (line 3)."},
       {}},
      {good + "47014,0001\tA\n", csv_name, Format::csv, "bytes", {"Remove the tab (line 2)."}, {}},
      {"\xEF\xBB\xBF" + good, csv_name, Format::csv, "bom", {"not as \"CSV UTF-8\"", "remove the three bytes EF BB BF"}, {}},
      {"RECID,INSTID,CAMPID,STAFFID\n" + good, csv_name, Format::csv, "header", {"Delete line 1."}, {}},
      {good + "\n" + good + "\n\n", csv_name, Format::csv, "empty-lines", {"Lines 2, 4, 5 are empty", "Delete them all"}, {}},
      {"47014;0001;A\n", csv_name, Format::csv, "semicolon", {"replace each semicolon between fields with a comma"}, {}},
      // The zeros to put back, to each field's width, with an example.
      {contract_line("1") + "\n" + contract_line("0001", "810011234567") + "\n", csv_name, Format::csv, "leading-zeros",
       {"INSTID on line 1 reads 1, fewer than its 4 digits (1 such value); STAFFID on line 2 reads 810011234567",
        "Format the INSTID and STAFFID columns as text", "to 4 digits for INSTID and 13 digits for STAFFID (1 becomes 0001)"},
       {}},
      {contract_line("0001", "8.10011E+12") + "\n" + contract_line("0001", "8.10011E+12", "1E+5") + "\n", csv_name,
       Format::csv, "scientific", {"(3 such values, on lines 1, 2)", "Format the STAFFID and CONTID columns as text"}, {}},
      {good + contract_line() + ",\n" + contract_line() + ",\n", csv_name, Format::csv, "trailing-comma",
       {"Remove the comma at the end of each line (2 lines, the first line 2)."}, {}},
      {good + contract_line() + ",\n", csv_name, Format::csv, "trailing-comma", {"Remove the comma at the end of line 2."}, {}},
      // The agency's name in both hints about a file's name: .asc for tab-separated records too.
      {"47014\t0001\tA\n", "r.csv", Format::tab, "wrong-format",
       {"named as comma-separated but its lines are tab-separated", "Name the file 0001_014.asc,"}, {".tab"}},
      {"47014\t\tA\n", "r.csv", Format::tab, "wrong-format", {"a name that ends in .asc"}, {".tab"}},
      {good, "47014data.csv", Format::csv, "file-name", {"Name the file 0001_014.csv, the name the agency expects for these records: the first record's INSTID "
        "(0001), the record type 014 and .csv for comma-separated ones."}, {}},
      {good, "0002_013.csv", Format::csv, "file-name",
       {"gives the institution 0002, not 0001", "gives the record type 013, but these are contract records"}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<Hint> hints = file_hints(c.bytes, c.name, program("47014"), c.format);
    const Hint* hint = find_hint(hints, c.code);
    ASSERT_NE(hint, nullptr) << c.code << " not given for: " << c.bytes;
    // Each part is searched for by itself, so the wording between the parts is free to change, but
    // the advice and the numbers in them are not.
    for (const std::string& part : c.says) EXPECT_TRUE(has(hint->text, part)) << c.code << ": " << hint->text << "\nlacks: " << part;
    for (const std::string& part : c.never) EXPECT_FALSE(has(hint->text, part)) << c.code << ": " << hint->text;
  }
}

// The name the programs' note asks for: the first record's INSTID, every
// character but an ASCII letter or digit made "_", and the record type.
TEST(Hints, TheFileNameIsTheOneTheProgramsAskFor) {
  // INSTID is the four characters after the code, here "A/1 " with a blank at its end. The blank
  // is dropped, not made "_", so the name starts A_1 and not A_1_.
  const std::string fixed = "47015A/1 " + std::string(100, 'X');
  struct Case {
    std::string bytes, name;
    std::string_view code;
    Format format;
    std::string expected;  // empty: no file-name hint
  };
  // The INSTID is taken from the first record, past a header or empty line, and loses its quotes.
  // It is cut to four characters, so 000123 gives 0001, and a number is filled with zeros, so 7
  // gives 0007; A/1 is no number and is not filled. The comparison heeds case: 0001_014.CSV is
  // still told to become 0001_014.csv.
  const Case cases[] = {
      {contract_line() + "\n" + contract_line("0002") + "\n", "47014data.csv", "47014", Format::csv, "0001_014.csv"},
      {contract_line("A/1") + "\n", "x.csv", "47014", Format::csv, "A_1_014.csv"},
      {contract_line("\xE9t") + "\n", "x.csv", "47014", Format::csv, "_t_014.csv"},
      {contract_line("\"0003\"") + "\n", "x.csv", "47014", Format::csv, "0003_014.csv"},
      {contract_line("000123") + "\n", "x.csv", "47014", Format::csv, "0001_014.csv"},
      {contract_line("7") + "\n", "x.csv", "47014", Format::csv, "0007_014.csv"},
      {"RECID,INSTID,STAFFID\n" + contract_line("0009") + "\n", "x.csv", "47014", Format::csv, "0009_014.csv"},
      {"\n" + contract_line("0009") + "\n", "x.csv", "47014", Format::csv, "0009_014.csv"},
      {"47014;0004;A\n", "x.csv", "47014", Format::csv, "0004_014.csv"},
      {"47013\t0005\tS\n", "x.tab", "47013", Format::tab, "0005_013.asc"},
      {fixed + "\n", "x.asc", "47015", Format::fixed, "A_1_015.asc"},
      // The right name, in any case but its own, and names that differ from the records.
      {contract_line() + "\n", "0001_014.csv", "47014", Format::csv, ""},
      {contract_line() + "\n", "0001_014.CSV", "47014", Format::csv, "0001_014.csv"},
      {contract_line() + "\n", "0001_013.csv", "47014", Format::csv, "0001_014.csv"},
      {contract_line() + "\n", "0002_014.csv", "47014", Format::csv, "0001_014.csv"},
      {contract_line() + "\n", "0001_014.asc", "47014", Format::csv, "0001_014.csv"},
      // No INSTID, no name.
      {contract_line("") + "\n", "x.csv", "47014", Format::csv, ""},
      {"47014\n", "x.csv", "47014", Format::csv, ""},
  };
  for (const Case& c : cases) {
    const std::vector<Hint> hints = file_hints(c.bytes, c.name, program(c.code), c.format);
    const Hint* hint = find_hint(hints, "file-name");
    // Without an INSTID no name can be built, and a name that is right already needs no hint; both
    // must give no hint at all.
    if (c.expected.empty()) {
      EXPECT_EQ(hint, nullptr) << c.bytes << ": " << (hint ? hint->text : "");
      continue;
    }
    ASSERT_NE(hint, nullptr) << c.bytes << " in " << c.name;
    // The words before the name and the comma after it pin both of its ends, so a longer name that
    // merely contains the expected one does not pass.
    EXPECT_TRUE(has(hint->text, "Name the file " + c.expected + ", ")) << c.bytes << ": " << hint->text;
  }
  // Called directly, an empty INSTID gives an empty name, not one that starts with "_".
  EXPECT_EQ(agency_file_name("", program("47013"), Format::csv), "");
  // Fixed-width records get .asc, as tab-separated ones do, and 47015 gives the type 015.
  EXPECT_EQ(agency_file_name("1001", program("47015"), Format::fixed), "1001_015.asc");
}

// Only a record with exactly one empty field more than its kit has ends in a
// stray comma; the record is then looked at without it.
TEST(Hints, ATrailingCommaIsOneEmptyFieldTooMany) {
  // All 35 fields, the last of them a single 0; the cases below vary its end.
  const std::string line = contract_line();
  // The first 12 characters are 47014,0001,A, so substr(12) begins at the comma after them and the
  // quoted fields can take their place. Of the cases that give no hint, ",," makes 37 fields, the
  // quoted "x," makes a 36th field that is not empty, and 47014,0001,A, has only four.
  const struct {
    std::string bytes;
    bool trailing;
  } cases[] = {
      {line + ",\n", true},
      {line + ",\r\n", true},
      {"\"47014\",\"0001\",\"A\"" + line.substr(12) + ",\n", true},
      {line.substr(0, line.size() - 1) + "\n", false},  // the last field empty: 35 fields
      {line + ",,\n", false},
      {line + ",\"x,\"\n", false},
      {"47014,0001,A,\n", false},
  };
  for (const auto& c : cases) {
    const std::vector<Hint> hints = file_hints(c.bytes, csv_name, program("47014"), Format::csv);
    // The codes that did come are printed, since another hint in place of this one is the
    // likeliest way to fail.
    EXPECT_EQ(find_hint(hints, "trailing-comma") != nullptr, c.trailing) << c.bytes << " gave " << codes(hints);
  }
  // Nothing else is blamed on the comma, and the last field is read without it.
  EXPECT_EQ(codes(file_hints(line + ",\n" + line + ",\n", csv_name, program("47014"), Format::csv)), "trailing-comma");
  // Takes off the last 0 and puts 8.1E+12 and a stray comma there. The value is then still field
  // 35, so it must be reported beside the comma.
  const std::string scientific_last = line.substr(0, line.size() - 1) + "8.1E+12,\n";
  EXPECT_EQ(codes(file_hints(scientific_last, csv_name, program("47014"), Format::csv)), "trailing-comma scientific");
}

// The first bytes of a workbook, document, archive, image or UTF-16 text.
TEST(Hints, AFileThatIsNoTextSaysWhatItIs) {
  // A zip's local file header: signature, 22 bytes, the name's length, no extra field, the name.
  const auto zip_entry = [](std::string_view name, std::string_view data = "") {
    // The sizes among the 22 zero bytes stay zero even where data follows. The entries after the
    // first one therefore have to be found without them.
    std::string entry = "PK\x03\x04" + std::string(22, '\0');
    // Only the low byte of the length is set, so a name given here must be shorter than 256 bytes.
    entry += static_cast<char>(name.size());
    // The high byte of the name's length and the two bytes of the extra field's length.
    entry += std::string(3, '\0');
    return entry + std::string(name) + std::string(data);
  };
  // Office files are zips too and are told apart by the names of their entries: xl/ means Excel
  // and word/ means Word, while a signature alone is just a zip archive. The UTF-16 texts need
  // their lengths because they hold NULs, and their literals are split so that a digit does not
  // join the escape before it. PK without the two bytes after it, GIF8 without its version and a
  // UTF-8 byte-order mark all remain text.
  const struct {
    std::string head;
    std::string says;  // empty: a text file
  } cases[] = {
      {zip_entry("[Content_Types].xml", "<Types/>") + zip_entry("_rels/.rels") + zip_entry("xl/workbook.xml"),
       "This is an Excel workbook, not a text file. Open it in Excel and save it as CSV (comma delimited) (*.csv)"},
      {zip_entry("[Content_Types].xml") + zip_entry("word/document.xml"), "This is a Word document, not a text file."},
      {zip_entry("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), "This is an OpenDocument file"},
      {zip_entry("data/47014data.csv"), "This is a zip archive, not a text file. Unpack it"},
      {"PK\x03\x04", "This is a zip archive"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(8, '\0'), "an older Excel workbook (.xls) or other Office file"},
      {"%PDF-1.7\n", "This is a PDF document"},
      {"\x89PNG\r\n\x1A\n", "This is a PNG image"},
      {"\xFF\xD8\xFF\xE0", "This is a JPEG image"},
      {"GIF89a", "This is a GIF image"},
      {"GIF87a", "This is a GIF image"},
      {"\x1F\x8B\x08", "This is a gzip-compressed file"},
      {std::string("\xFF\xFE" "4\0" "7\0", 6), "This is UTF-16 text (\"Unicode text\"). Save it again as CSV (comma delimited), not as Unicode text"},
      {std::string("\xFE\xFF\0" "4", 4), "UTF-16 text"},
      {contract_line() + "\n", ""},
      {"\xEF\xBB\xBF" + contract_line(), ""},
      {"PK,0001\n", ""},
      {"GIF8", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    Hint hint;
    const bool not_text = not_text_hint(c.head, hint);
    // The return value says whether the file is no text; the hint is looked at only when it is
    // true.
    EXPECT_EQ(not_text, !c.says.empty()) << c.head;
    if (!not_text) continue;
    EXPECT_EQ(hint.code, "not-text");
    // The fault lies in the whole file, so no line is named.
    EXPECT_EQ(hint.line, 0u);
    EXPECT_TRUE(has(hint.text, c.says)) << hint.text;
    EXPECT_TRUE(has(hint.text, "out of the return's folder") || has(hint.text, "keep only the saved file") ||
                has(hint.text, "take the zip archive out") || has(hint.text, "take the compressed file out"))
        << "the file itself would stay in the return: " << hint.text;
  }
}

// The look keeps no more than a few of each fault, however many the file holds.
TEST(Hints, ManyFaultsGiveOneHintOfEachKind) {
  // Each round writes a record with every fault at once and an empty line: a short INSTID, a
  // STAFFID in scientific notation, a UTF-8 letter and a stray comma. That makes 4000 lines, of
  // which 2000 are empty.
  std::string bytes;
  for (int i = 0; i < 2000; ++i)
    bytes += contract_line("1", "8.1E+12", "C\xC3\xA9" + std::to_string(i % 7)) + ",\n\n";
  const std::vector<Hint> hints = file_hints(bytes, csv_name, program("47014"), Format::csv);
  // No file-name hint is expected: INSTID 1 is filled to 0001, which is what csv_name says.
  EXPECT_EQ(codes(hints), "utf8 empty-lines trailing-comma scientific leading-zeros");
  // The length must not grow with the number of faults, so a bound on the text shows that the list
  // in it is cut.
  for (const Hint& h : hints) EXPECT_LT(h.text.size(), 600u) << h.code << ": " << h.text;
  // Ten of the 2000 empty lines are listed, which leaves 1990.
  EXPECT_TRUE(has(find_hint(hints, "empty-lines")->text, "and 1990 more"));
}

}  // namespace

namespace {

// The hints and identifiers of a file as the look takes them in a run's own
// read (or nothing, when the run could not see the file whole).
struct InRun {
  // True only when the run finished and its hooks saw the file whole. While it is false, hints
  // stays empty and ids may be filled in part.
  bool whole = false;
  std::vector<Hint> hints;
  RecordIds ids;
};

// Serves a run its data from memory. The context is a string_view of what is left, and each call
// takes its bytes off the front, so the view itself holds the place between calls. Once it is
// empty the call returns 0, the end of the data.
std::int64_t read_bytes(void* context, char* into, std::size_t size) {
  std::string_view& left = *static_cast<std::string_view*>(context);
  const std::size_t n = std::min(size, left.size());
  std::copy_n(left.data(), n, into);
  left.remove_prefix(n);
  return static_cast<std::int64_t>(n);
}

// Runs the contract kit over bytes in memory with a FileLook hooked in, so that the hints and
// identifiers come from the run's own reading. Lines and records reach the look through RunLook,
// and the run's outcome then decides whether the hints may be used. The program is always 47014,
// so only contract records fit.
InRun look_in_run(const std::string& bytes, const std::string& name, Format format) {
  const Program& p = program("47014");
  // Loaded at the first call and shared by all later ones. It holds the reference for the 47014
  // kit only, so another program would need its own kit in the list.
  static const std::unique_ptr<rv::ReferenceSet> set = [] {
    const rv::ReferenceFile files[] = {{"47014va.csv", ""}, {"jacscode.csv", ""}, {"postcode.csv", ""}};
    const rv::Kit* kits[] = {&program("47014").kit};
    return rv::load_shared_reference(files, kits);
  }();
  // The look is given result.ids to fill and the hooks reach the look through in_run, so all three
  // are declared before the run and outlive it.
  InRun result;
  FileLook look(name, p, format, &result.ids);
  RunLook in_run(look);
  // The view points into bytes and is used up by the run, so it is made anew for each call.
  std::string_view left = bytes;
  const rv::ByteSource source{&read_bytes, &left};
  auto run = std::make_unique<rv::Run>();
  // The run gets no streams and may write no files; its data comes from the source set below.
  run->out = run->err = nullptr;
  run->in = nullptr;
  run->place.writes_files = false;
  run->place.data = &source;
  // The hooks are plain functions and find their RunLook through this pointer, so it must be set
  // before the run starts.
  run->hooks.context = &in_run;
  run->hooks.line = &RunLook::line;
  run->hooks.record = &RunLook::record;
  std::vector<std::string> args{"47014", name, "-q", "-w0", "-e0"};
  // Tab-separated and fixed-width data need a switch; comma-separated data goes without one.
  if (format == Format::tab) args.emplace_back("-tt");
  if (format == Format::fixed) args.emplace_back("-tf");
  // The pointers lead into the strings of args, so every switch must be added before this point: a
  // later growth of args could leave them dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // Ends the list with a null as main's argv does; the count passed on is that of args and leaves
  // it out.
  argv.push_back(nullptr);
  const rv::RunEnd end = rv::run_kit(*run, p.kit, static_cast<int>(args.size()), argv.data(), set.get());
  // Either part alone is not enough: a run can finish without its hooks having seen every line
  // whole, and a run that stopped early has not read the rest.
  result.whole = end.kind == rv::RunEnd::Kind::finished && in_run.whole;
  if (result.whole) result.hints = look.hints();
  return result;
}

// Takes each file twice, once with file_hints and once inside a run, and demands the same codes,
// texts, lines and identifiers. A change to how either way splits lines or fields shows up here as
// a difference between the two.
TEST(Hints, ARunsOwnReadGivesTheHintsOfTheLooksOwnRead) {
  const std::string good = contract_line() + "\n";
  const std::string fixed = "470140001" + std::string(129, 'X');
  // The first four fields of the sample record take 26 characters, so substr(26) begins at the
  // comma before C0001. The comma in "C,1" is inside quotes and must not split the field in either
  // reading.
  const std::string quoted = "\"47014\",\"0001\",\"A\",\"0810011234567\",\"C,1\"" + contract_line().substr(26);
  const struct {
    std::string bytes, name;
    Format format;
  } cases[] = {
      {good + good, csv_name, Format::csv},
      {good + good, "r.csv", Format::csv},
      {"RECID,INSTID,CAMPID,STAFFID\n" + good, csv_name, Format::csv},
      {contract_line() + "\r\n" + contract_line() + "\r\n" + good, csv_name, Format::csv},
      {good + contract_line("0001", "8.10011E+12") + "\n", csv_name, Format::csv},
      {contract_line("1") + "\n" + contract_line("0001", "810011234567") + "\n", csv_name, Format::csv},
      {good + contract_line() + ",\n" + contract_line().substr(0, contract_line().size() - 1) + "1E+5,\n", csv_name,
       Format::csv},
      {quoted + "\n" + quoted, csv_name, Format::csv},
      // A short line whose first field is no record code of its own stops no run.
      {good + "9" + contract_line().substr(0, 40) + "\n", csv_name, Format::csv},
      {"47014\t0001\tA\t0810011234567\n47014\t1\tA\t81001\n", "0001_014.asc", Format::tab},
      {"47014\t0001\tA\n", "r.csv", Format::tab},
      {fixed + "\n" + fixed + "\n" + "X" + fixed.substr(0, 20) + "\n", "0001_014.asc", Format::fixed},
      {"", csv_name, Format::csv},
  };
  for (const auto& c : cases) {
    // Adds the case's bytes to every failure reported further down in this round.
    SCOPED_TRACE(c.bytes);
    RecordIds own_ids;
    const std::vector<Hint> own = file_hints(c.bytes, c.name, program("47014"), c.format, &own_ids);
    const InRun in_run = look_in_run(c.bytes, c.name, c.format);
    // Nothing below means anything after a partial read, so the whole test ends here, later cases
    // included.
    ASSERT_TRUE(in_run.whole) << "the run did not read the file whole";
    // Equal codes also mean equally many hints, so the loop below can use one index for both
    // lists.
    ASSERT_EQ(codes(in_run.hints), codes(own));
    for (std::size_t i = 0; i < own.size(); ++i) {
      EXPECT_EQ(in_run.hints[i].text, own[i].text);
      EXPECT_EQ(in_run.hints[i].line, own[i].line);
    }
    // The sizes must agree before records are compared index by index.
    ASSERT_EQ(in_run.ids.size(), own_ids.size());
    for (std::size_t i = 0; i < own_ids.size(); ++i) {
      EXPECT_EQ(in_run.ids.line(i), own_ids.line(i));
      // Compared as text and not by number, so the two stores need not number their institutions
      // alike.
      EXPECT_EQ(in_run.ids.institution_text(in_run.ids.institution(i)), own_ids.institution_text(own_ids.institution(i)));
      EXPECT_EQ(in_run.ids.staffid(i), own_ids.staffid(i));
      EXPECT_EQ(in_run.ids.contid(i), own_ids.contid(i));
    }
  }
  // A line longer than the run's pieces is left to the look's own read.
  EXPECT_FALSE(look_in_run(contract_line() + std::string(5000, 'X') + "\n" + good, csv_name, Format::csv).whole);
}

}  // namespace
