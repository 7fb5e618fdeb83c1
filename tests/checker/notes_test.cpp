// The notes across the files of a return: which records are found together,
// the order the notes come in and where each says its records are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "checker/notes.hpp"
#include "tests/checker/fixture.hpp"

namespace {

using namespace check;
using check::testing::program;

// A file of the return whose records, from line 1, have these STAFFIDs and
// CONTIDs, all of one institution.
DataFile file_of(std::string name, std::string_view code, const std::vector<std::pair<std::string, std::string>>& ids) {
  // The ids are handed over one by one below, so two files with the same pairs differ only in name
  // and program.
  DataFile file;
  file.name = std::move(name);
  // Only the address is kept, so program() has to return a reference to something that outlives
  // the file.
  file.program = &program(code);
  std::uint32_t line = 0;
  for (const auto& [staffid, contid] : ids) file.ids.add(++line, "0001", staffid, contid);
  return file;
}

struct Expected {
  std::string code;
  std::string file;  // empty when the note's records are in more than one file
  std::vector<std::uint32_t> lines;
  std::string text;  // a part of the note's text
};

// Each case would come out differently under a likely shortcut. Z comes before A because it is met
// first, where sorting would turn them round. AB with C and A with BC both join to ABC but must
// stay two groups. The long STAFFIDs share their first twelve characters, and the one with a blank
// at its end is not a duplicate of the one without.
TEST(Notes, GroupsComeInTheOrderFirstMetEachWithItsRecordsInFileOrder) {
  const struct Case {
    std::string name;
    std::vector<DataFile> files;
    std::vector<Expected> notes;
  } cases[] = {
      {"persons over two files",
       {file_of("p1.csv", "47013", {{"Z", ""}, {"A", ""}, {"Z", ""}}),
        file_of("p2.csv", "47013", {{"A", ""}, {"Q", ""}, {"Z", ""}})},
       {{"duplicate-person", "", {}, "STAFFID Z is on 3 staff person records (p1.csv lines 1, 3; p2.csv line 3)"},
        {"duplicate-person", "", {}, "STAFFID A is on 2 staff person records (p1.csv line 2; p2.csv line 1)"}}},
      {"a STAFFID and CONTID that run into each other",
       {file_of("p.csv", "47013", {{"AB", ""}, {"A", ""}}),
        file_of("c.csv", "47014", {{"AB", "C"}, {"A", "BC"}, {"AB", "C"}, {"A", "B"}, {"AB", ""}})},
       {{"duplicate-contract", "c.csv", {1, 3}, "STAFFID AB with CONTID C is on 2 contract records"}}},
      {"contracts without a person, by STAFFID",
       {file_of("p.csv", "47013", {{"B", ""}}),
        file_of("c.csv", "47014", {{"Y", "1"}, {"B", "1"}, {"X", "1"}, {"Y", "2"}, {"X", "2"}})},
       {{"contract-without-person", "c.csv", {1, 4}, "STAFFID Y has a contract (c.csv lines 1, 4)"},
        {"contract-without-person", "c.csv", {3, 5}, "STAFFID X has a contract (c.csv lines 3, 5)"}}},
      {"a person in the second staff person file",
       {file_of("p1.csv", "47013", {{"B", ""}}), file_of("p2.csv", "47013", {{"X", ""}}),
        file_of("c.csv", "47014", {{"Y", "1"}, {"B", "1"}, {"X", "1"}})},
       {{"contract-without-person", "c.csv", {1}, "STAFFID Y has a contract (c.csv line 1)"}}},
      {"STAFFIDs longer than a word, alike but for one byte",
       {file_of("p.csv", "47013",
                {{"0810011234567", ""}, {"0810011234568", ""}, {"0810011234567", ""}, {"0810011234568 ", ""}})},
       {{"duplicate-person", "p.csv", {1, 3}, "STAFFID 0810011234567 is on 2"}}},
  };
  for (const Case& c : cases) {
    Return ret;
    ret.files = c.files;
    const std::vector<Note> notes = consistency_notes(ret);
    // The size is asserted, not just expected, because the loop indexes both lists by the same i.
    ASSERT_EQ(notes.size(), c.notes.size()) << c.name;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].code, c.notes[i].code) << c.name;
      EXPECT_EQ(notes[i].file, c.notes[i].file) << c.name;
      EXPECT_EQ(notes[i].lines, c.notes[i].lines) << c.name;
      EXPECT_NE(notes[i].text.find(c.notes[i].text), std::string::npos) << c.name << ": " << notes[i].text;
    }
  }
}

// Many groups, met in no order of their STAFFIDs, each record's second met
// in reverse: only the first met make notes, and the others are counted.
TEST(Notes, OnlyTheGroupsFirstMetMakeNotesAndTheOthersAreCounted) {
  // Has to be larger than notes_per_code, or no group would be left over for the last note to
  // count.
  constexpr std::uint32_t groups = 1000;
  std::vector<std::string> staffids;
  // The product modulo 1000 scatters the leading numbers: 0-0, 919-1, 838-2. Notes sorted by
  // STAFFID would thus not match the order met. The i at the end keeps the ids distinct.
  for (std::uint32_t i = 0; i < groups; ++i)
    staffids.push_back(std::to_string(i * 7919 % groups) + "-" + std::to_string(i));
  std::vector<std::pair<std::string, std::string>> twice, contracts;
  for (std::uint32_t i = 0; i < 2 * groups; ++i) {
    const std::string& id = staffids[i < groups ? i : 2 * groups - 1 - i];
    twice.emplace_back(id, "C");
    // A new CONTID for each record keeps these from being duplicate contracts, so that only the
    // missing person is noted.
    contracts.emplace_back(id, std::to_string(i));
  }

  const struct Case {
    std::string code;
    std::vector<DataFile> files;
  } cases[] = {
      {"duplicate-person", {file_of("p.csv", "47013", twice)}},
      {"duplicate-contract", {file_of("c.csv", "47014", twice)}},
      {"contract-without-person",
       {file_of("p.csv", "47013", {{"someone else", ""}}), file_of("c.csv", "47014", contracts)}},
  };
  for (const Case& c : cases) {
    Return ret;
    ret.files = c.files;
    const std::vector<Note> notes = consistency_notes(ret);
    // One more than the limit, for the note that sums up the rest. The exact size also shows that
    // no other code adds notes: contracts alone, with no staff person file, are not reported as
    // lacking a person.
    ASSERT_EQ(notes.size(), notes_per_code + 1) << c.code;
    for (std::uint32_t i = 0; i < notes_per_code; ++i) {
      EXPECT_EQ(notes[i].code, c.code);
      EXPECT_EQ(notes[i].lines, (std::vector<std::uint32_t>{i + 1, 2 * groups - i})) << c.code;
      // rfind from position 0 tests that the text starts this way, and the blank after the id
      // keeps a longer id from passing.
      EXPECT_EQ(notes[i].text.rfind("STAFFID " + staffids[i] + " ", 0), 0u) << c.code << ": " << notes[i].text;
    }
    EXPECT_EQ(notes.back().code, c.code);
    EXPECT_EQ(notes.back().count, groups - notes_per_code) << c.code;
    EXPECT_EQ(notes.back().text.rfind("And " + std::to_string(groups - notes_per_code) + " more ", 0), 0u)
        << notes.back().text;
  }
}

}  // namespace
