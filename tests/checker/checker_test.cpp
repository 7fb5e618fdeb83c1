// The return checker's pieces that the end-to-end cases cannot reach well:
// the Windows command line, text conversion, detection, the bytes behind each
// hint, the reading of error reports and the consistency notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "checker/discover.hpp"
#include "checker/hints.hpp"
#include "checker/notes.hpp"
#include "checker/options.hpp"
#include "checker/programs.hpp"
#include "tests/checker/fixture.hpp"
#include "checker/records.hpp"
#include "checker/results.hpp"
#include "checker/text.hpp"

namespace {

using namespace check;
using check::testing::contract_line;
using check::testing::program;

// Feeds the checker's smaller parts literal input built in memory and compares what comes back
// with the expected results. Conversion, detection and line splitting are called directly, while
// the collecting types are first filled item by item and then read. Record identifiers go through
// RecordIds into a DataFile, files go into a Return, and the notes are drawn from that. Tests
// build their own objects and hand nothing on to each other, so their order does not matter; the
// fixture supplies Programs and a sample record.
TEST(Texts, Windows1252BecomesUtf8AndIsEscaped) {
  // Byte 0x92 is the curly apostrophe U+2019 and 0x80 the euro sign U+20AC, three UTF-8 bytes
  // each; 0xE9 is U+00E9 and takes two.
  EXPECT_EQ(utf8_from(Cp1252("X\x92s \x80 \xE9")), "X\xE2\x80\x99s \xE2\x82\xAC \xC3\xA9");
  // Windows-1252 assigns no character to 0x81, so the byte becomes the code point of the same
  // number, U+0081.
  EXPECT_EQ(utf8_from(Cp1252("\x81")), "\xC2\x81");
  EXPECT_EQ(json_string(Cp1252("a\"b\\c\n\x01\xE9")), "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\"");
  // HTML output cannot escape a control as JSON does, so 0x01 turns into the replacement character
  // U+FFFD, here EF BF BD.
  EXPECT_EQ(html_text(Cp1252("<b> & \"x\" 'y' \x01")), "&lt;b&gt; &amp; &quot;x&quot; &#39;y&#39; \xEF\xBF\xBD");
  // A name is UTF-8 already: it is never read as Windows-1252, and a byte
  // that is no UTF-8 cannot reach the JSON as it is.
  EXPECT_EQ(json_string("caf\xC3\xA9 \xFF"), "\"caf\xC3\xA9 \xEF\xBF\xBD\"");
  // C2 9B is well-formed UTF-8, but it encodes the control U+009B, so it is replaced all the same.
  EXPECT_EQ(html_text("caf\xC3\xA9 \xC2\x9B"), "caf\xC3\xA9 \xEF\xBF\xBD");
}

TEST(Texts, TheConsoleShowsControlsEscapedAndLettersAsTheyAre) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"\x1b[2J\x1b[32mALL FILES PASSED", "\\x1b[2J\\x1b[32mALL FILES PASSED"},
      {"a\nforged row\r\t", "a\\nforged row\\r\\t"},
      {std::string("nul\0byte\x7f", 9), "nul\\x00byte\\x7f"},
      {"caf\xC3\xA9 \xC2\xA3 \xE2\x82\xAC", "caf\xC3\xA9 \xC2\xA3 \xE2\x82\xAC"},
      {"csi \xC2\x9B" "2J", "csi \\u009b2J"},
      {"stray \xE9 \xC3", "stray \\xe9 \\xc3"},
      {"C:\\oske\\ref", "C:\\oske\\ref"},
  };
  for (const auto& c : cases) EXPECT_EQ(console_text(c.text), c.shown) << c.text;
  // A record value's byte 0x9B is U+203A in Windows-1252, but 0x81 stays a C1 control.
  EXPECT_EQ(console_text(utf8_from(Cp1252("\x81"))), "\\u0081");
}

TEST(Detection, ProgramFromTheRecordCodeThenTheNameAndFormatFromTheLine) {
  struct Case {
    std::string head, name;
    std::string_view program;  // empty: not a data file
    Format format;
  };
  const std::string tabbed = "47013\t0001\t0810011234567\n";
  const Case cases[] = {
      {contract_line() + "\n", "anything.txt", "47014", Format::csv},
      {"47114,0001,A\n", "x.csv", "47014", Format::csv},
      {"47914,0001,A\n", "x.csv", "47014", Format::csv},
      {"\"47015\",\"0001\"\n", "x.csv", "47015", Format::csv},
      {tabbed, "x.csv", "47013", Format::tab},
      {"47015" + std::string(104, 'X') + "\n", "x.dat", "47015", Format::fixed},
      {"47013" + std::string(60, 'X') + "\r\n", "x.dat", "47013", Format::fixed},
      {"\xEF\xBB\xBF" + contract_line() + "\n", "x.csv", "47014", Format::csv},
      {"RECID,INSTID,STAFFID\n47013,0001,0810011234567\n", "x.csv", "47013", Format::csv},
      {"47013;0001;0810011234567\n", "x.csv", "47013", Format::csv},
      {"RECID;INSTID\n", "1001_014.csv", "47014", Format::csv},
      {"99999,0001\n", "return 47015 data.csv", "47015", Format::csv},
      {"Some notes\n", "readme.txt", "", Format::csv},
      {"", "empty.csv", "", Format::csv},
  };
  for (const Case& c : cases) {
    // Both are set afresh for each case, so a result left from the case before cannot pass for
    // this one.
    const Program* found = nullptr;
    Format format = Format::csv;
    const bool is_data = identify(c.head, c.name, found, format);
    EXPECT_EQ(is_data, !c.program.empty()) << c.name << ": " << c.head;
    // A failed EXPECT does not stop the test, so this also keeps a null found from being
    // dereferenced below.
    if (!is_data || !found) continue;
    EXPECT_EQ(found->code, c.program) << c.head;
    EXPECT_EQ(format, c.format) << c.head;
  }
}

TEST(LinePieces, LinesCutAnywhereArriveAsFromTheWholeFile) {
  // Holds the ends that are easy to split wrongly: CRLF, an empty line, a lone LF, a CR before a
  // CRLF, a long line, and a last line that ends in CR without LF.
  const std::string bytes = "47014,a\r\n\nshort\nlast\r\r\n" + std::string(300, 'x') + "\ntail\r";
  std::vector<std::string> whole;
  // Text, line end and number go into one string per line, so a single comparison of vectors
  // covers them all.
  for_each_line(bytes, [&](const Line& l) {
    whole.push_back(std::string(l.text) + (l.crlf ? "|crlf" : "") + (l.lf ? "|lf" : "") + "#" + std::to_string(l.number));
  });
  // Pieces of 1 part every CR from its LF; the 329 bytes fit whole into a piece of 1000.
  for (std::size_t piece : {1u, 2u, 3u, 7u, 64u, 1000u}) {
    // The limit of 65536 is far above the longest line, 300 bytes, so nothing is cut in this part.
    LinePieces lines(1 << 16);
    std::vector<std::string> fed;
    const auto visit = [&](const Line& l) {
      fed.push_back(std::string(l.text) + (l.crlf ? "|crlf" : "") + (l.lf ? "|lf" : "") + "#" + std::to_string(l.number));
    };
    for (std::size_t at = 0; at < bytes.size(); at += piece) lines.feed(std::string_view(bytes).substr(at, piece), visit);
    // The last line has no LF, so only finish can tell that it is complete.
    lines.finish(visit);
    EXPECT_EQ(fed, whole) << "pieces of " << piece;
  }
  // A line longer than is kept is cut, and the next line is whole again.
  LinePieces short_lines(10);
  std::vector<std::string> cut;
  // Of the 25 letters 10 arrive and the other 15 are dropped, not passed on as a further line.
  // Both lines end in LF, so no finish is needed.
  short_lines.feed(std::string(25, 'a') + "\nbb\n", [&](const Line& l) { cut.emplace_back(l.text); });
  EXPECT_EQ(cut, (std::vector<std::string>{std::string(10, 'a'), "bb"}));
}

TEST(RecordIds, KeptCompactlyAndCutAtTheWidestIdentifier) {
  RecordIds ids;
  const std::string long_id(RecordIds::widest + 8, '7');
  ids.add(3, "0001", long_id, "C1");
  // Adds institutions_kept + 1 more INSTIDs, all different, after the 0001 above. Record 1 gets
  // INSTID 0, record 2 gets 1, and the last one lies beyond the number told apart.
  for (std::size_t i = 0; i <= RecordIds::institutions_kept; ++i) ids.add(4 + static_cast<std::uint32_t>(i), std::to_string(i), "S", "");
  EXPECT_EQ(ids.line(0), 3u);
  EXPECT_EQ(ids.staffid(0), long_id.substr(0, RecordIds::widest));
  EXPECT_EQ(ids.contid(0), "C1");
  EXPECT_EQ(ids.institution_text(ids.institution(0)), "0001");
  // INSTIDs are told apart as text: 1 here is not the 0001 of record 0.
  EXPECT_EQ(ids.institution_text(ids.institution(2)), "1");
  // INSTIDs beyond those told apart count as one group of others.
  EXPECT_EQ(ids.institution(ids.size() - 1), RecordIds::other_institution);
}

TEST(ProgramSaid, TheBannerIsKnownByItsContentAndEveryReasonKept) {
  const std::string console =
      "Data file name too long (at most 254 characters): x\n"
      "OSKE Record Validation Program\n47014.\nValidation Rules Version 9.1\nDate written: 1 May\n"
      "Can't open: 47014va.csv\n\n47014- Internal Error: #4\n";
  // Reasons before and after the banner are joined by blanks in their order, and empty lines
  // vanish. The line "47014." belongs to the banner, but "47014- Internal Error" is a reason
  // although it starts with the same code.
  EXPECT_EQ(program_said(console, program("47014")),
            "Data file name too long (at most 254 characters): x Can't open: 47014va.csv 47014- Internal Error: #4");
  // A Windows-1252 value is made UTF-8; a name in UTF-8 stays as it is.
  EXPECT_EQ(program_said("Can't open: caf\xE9.csv\n", program("47014")), "Can't open: caf\xC3\xA9.csv");
  EXPECT_EQ(program_said("Can't open: caf\xC3\xA9.csv\n", program("47014")), "Can't open: caf\xC3\xA9.csv");
}

TEST(Report, EachFailureIsTalliedWithTheKitsFieldLevelAndText) {
  // The level and field a run hands over are the report's; the kit's own
  // catalogue gives the rule's field, level and text.
  const std::vector<ErrorLine> failures{{3, 595, 4, 99, "0810011234560", "0810011234560"},
                                        {5, 612, 17, 9, "0810011234567", "0006999"},
                                        {7, 595, 4, 99, "0810011234560", "0810 1"},
                                        {7, 999999, 0, 1, "0810011234560", "x"}};
  // Failures go in one at a time and come out grouped twice: by rule from take, then by record
  // from take_worst_records.
  ReportTally tally(program("47014"));
  for (const ErrorLine& e : failures) tally.failure(e);
  const std::vector<RuleFailures> rules = tally.take();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].rule, 595u);
  // Rule 595 failed on records 3 and 7, so four failures make three rules.
  EXPECT_EQ(rules[0].count, 2u);
  EXPECT_EQ(rules[0].field, 4u);
  EXPECT_EQ(rules[0].name, "STAFFID");
  EXPECT_EQ(rules[0].level, 99u);
  EXPECT_NE(rules[0].text.bytes.find("check"), std::string::npos);
  ASSERT_EQ(rules[0].first.size(), 2u);
  EXPECT_EQ(rules[0].first[1].record, 7u);
  EXPECT_EQ(rules[0].first[1].id, Cp1252("0810011234560"));
  EXPECT_EQ(rules[0].first[1].value, Cp1252("0810 1"));
  EXPECT_EQ(rules[1].rule, 612u);
  EXPECT_EQ(rules[1].level, 9u);
  EXPECT_EQ(rules[1].first[0].value, Cp1252("0006999"));
  // A rule the catalogue lacks keeps what the run said, and says it is unknown.
  EXPECT_EQ(rules[2].rule, 999999u);
  EXPECT_EQ(rules[2].level, 1u);
  EXPECT_EQ(rules[2].text, Cp1252("This rule is not in the program's catalogue."));
  // The record with the most failures comes first.
  const std::vector<RecordFailures> worst = tally.take_worst_records();
  // Record 7 broke rules 595 and 999999 and so counts 2; records 3 and 5 count 1 each.
  ASSERT_EQ(worst.size(), 3u);
  EXPECT_EQ(worst[0].record, 7u);
  EXPECT_EQ(worst[0].count, 2u);
}

TEST(Notes, EachInconsistencyAcrossTheFilesOfAReturn) {
  Return ret;
  DataFile persons, contracts, grades;
  persons.name = "p.csv";
  persons.program = &program("47013");
  for (const auto& [line, staffid] : {std::pair{1u, "A"}, {2u, "B"}, {3u, "A"}}) persons.ids.add(line, "0001", staffid, "");
  contracts.name = "c.csv";
  contracts.program = &program("47014");
  for (const auto& [line, staffid] : {std::pair{1u, "A"}, {2u, "B"}, {3u, "B"}, {4u, "Z"}})
    contracts.ids.add(line, "0001", staffid, "C1");
  grades.name = "g.csv";
  grades.program = &program("47015");
  grades.ids.add(1, "0001", "", "");
  // The one record whose INSTID differs from the 0001 of all the others.
  grades.ids.add(2, "0002", "", "");
  ret.files = {persons, contracts, grades};
  const std::vector<Note> notes = consistency_notes(ret);
  std::vector<std::string> codes;
  for (const Note& n : notes) codes.push_back(n.code);
  // The order is part of the check, and the indexes below rely on it.
  EXPECT_EQ(codes, (std::vector<std::string>{"duplicate-person", "duplicate-contract", "contract-without-person",
                                             "institution-mismatch"}));
  EXPECT_EQ(notes[0].file, "p.csv");
  EXPECT_EQ(notes[0].lines, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(notes[1].lines, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_NE(notes[2].text.find("STAFFID Z"), std::string::npos);
  EXPECT_NE(notes[3].text.find("0002 in g.csv line 2"), std::string::npos) << notes[3].text;

  // Without a staff person file, contracts are not said to lack one.
  ret.files = {contracts};
  for (const Note& n : consistency_notes(ret)) EXPECT_NE(n.code, "contract-without-person");
}

TEST(Notes, ManyOfOneCodeEndInOneSummingNote) {
  Return ret;
  DataFile persons;
  persons.name = "p.csv";
  persons.program = &program("47013");
  for (std::uint32_t i = 0; i < 2 * (notes_per_code + 5); ++i)
    persons.ids.add(i + 1, "0001", "S" + std::to_string(i / 2), "");
  ret.files = {persons};
  const std::vector<Note> notes = consistency_notes(ret);
  // The first notes_per_code are given singly and the last note stands for the 5 left over.
  ASSERT_EQ(notes.size(), notes_per_code + 1);
  EXPECT_NE(notes.back().text.find("5 more"), std::string::npos) << notes.back().text;
}

TEST(Options, BadUsageIsRefusedWithAReason) {
  // In order: no arguments, an unknown country, zero jobs, jobs that are no number, both reports
  // sent to "-", a switch without its value, and an unknown switch.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--country", "france", "r"},
      {"--jobs", "0", "r"},
      {"--jobs", "two", "r"},
      {"--json", "-", "--html", "-", "r"},
      {"--refs"},
      {"--colour", "r"},
  };
  for (const auto& args : bad) {
    // Fresh for each case, so an earlier reason cannot satisfy the check that why is filled.
    Options options;
    std::string why;
    EXPECT_FALSE(parse_options(args, options, why)) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(why.empty());
  }
  Options options;
  std::string why;
  // A value may follow "=" or be the next argument. After "--" nothing is a switch, so "--odd
  // name" is taken as a return.
  ASSERT_TRUE(parse_options({"--country=wales", "--jobs", "3", "--json=-", "--", "--odd name"}, options, why));
  EXPECT_EQ(options.country_switch, "-g3");
  EXPECT_EQ(options.jobs, 3u);
  EXPECT_EQ(options.json, "-");
  EXPECT_EQ(options.returns, (std::vector<std::string>{"--odd name"}));
}

}  // namespace
