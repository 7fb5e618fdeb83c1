// Loading the reference lists and the short rule messages from real files in a
// scratch working directory (with a parent directory for the default "../").
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/validation/access.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "tests/framework/scratch_dir.hpp"
#include "tests/support/record.hpp"

namespace {

using ::testing::ExitedWithCode;
using rvtest::write_file;

// The bytes figure comes to the length of each text plus 4: AB1 and CD2 give 7 each, so 14; A100
// gives 8 and 47014 gives 9.
const char* const postcodes_read =
    "Loading POSTCODEs\nFinished Reading 2 POSTCODEs.\nPOSTCODEs need 14 bytes of memory. 0 Reallocations were made\n\n";
const char* const jacs_read =
    "Loading JACSCODEs\nFinished Reading 1 JACSCODEs.\nJACSCODEs need 8 bytes of memory. 0 Reallocations were made\n\n";
const char* const entries_read =
    "Loading Valid Entries\nFinished Reading 1 Valid Entries.\nValid Entries need 9 bytes of memory. 0 Reallocations "
    "were made\n\n";

// A message file: the count, the rule numbers, then 32 bytes per text.
std::string big_endian(std::uint32_t v) {
  // The high byte goes first whatever the host's byte order: 464 is 0x000001D0 and becomes 00 00
  // 01 D0.
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// The text may have at most 32 characters; a longer one would wrap the unsigned subtraction into a
// huge count. "RECID must be valid" has 19, so 13 NULs follow.
std::string padded(const std::string& text) { return text + std::string(32 - text.size(), '\0'); }

using Texts = std::vector<std::string_view>;
// A span has no equality operator, so the views are copied into a vector to compare. The
// characters stay where the list holds them.
Texts texts_of(std::span<const std::string_view> entries) { return {entries.begin(), entries.end()}; }

// Each test works in the directory "run" inside its own scratch directory, so files written to
// "../" also land in the scratch directory and go with it.
class Reference : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(contract::kit());
    run.state.program_name = "47014";
    std::filesystem::create_directory(parent.path() / "run");
    // Saved before the change below, since the working directory belongs to the whole process and
    // later tests need the old one back.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(parent.path() / "run");
  }
  // Runs before the members are destroyed, so the process has left the scratch directory by the
  // time ScratchDir removes it; some systems refuse to remove a current directory.
  void TearDown() override { std::filesystem::current_path(previous); }

  // The three files of the contract kit, in the working directory.
  static void usual_files() {
    write_file("postcode.csv", "PC,AB1,first\nPC,CD2,second\n");
    write_file("jacscode.csv", "J,A100,subject\n");
    write_file("47014va.csv", "RECID,47014,contract\n");
  }
  // Returns just what this load printed to stdout. When a load stops the run, the capture is never
  // closed, so such loads belong in a death test's child process.
  std::string load() {
    ::testing::internal::CaptureStdout();
    rv::load_reference_data(run);
    return ::testing::internal::GetCapturedStdout();
  }
  bool jacs(const char* code) const { return rv::is_valid_entry(rv::jacs_list(run), code); }

  rv::Run& run = rvtest::run();
  rvtest::ScratchDir parent;
  std::filesystem::path previous;
};

TEST_F(Reference, ListsAndConsoleLines) {
  usual_files();
  EXPECT_EQ(load(), std::string(postcodes_read) + jacs_read + entries_read);
  // No rule consults the postcodes: they are counted as the console says, and not kept.
  EXPECT_EQ(run.reference->postcodes.size(), 2u);
  EXPECT_EQ(run.reference->postcodes.bytes(), 14u);
  // The two counted postcodes leave no entries behind, so the count and the list size differ on
  // purpose.
  EXPECT_TRUE(run.reference->postcode_list.entries.empty());
  EXPECT_TRUE(jacs("A100"));
  EXPECT_TRUE(rv::is_valid_entry(run.tables.fields[contract::RECID], "47014"));
}

TEST_F(Reference, SharedListsAreLookedForBesideTheProgramThenInTheReferenceDirectory) {
  usual_files();
  write_file("../jacscode.csv", "J,PARENT,subject\n");
  load();
  EXPECT_TRUE(jacs("A100"));  // the working directory comes first

  // With the nearer file gone, the same load falls back to the one in the parent directory.
  std::filesystem::remove("jacscode.csv");
  load();
  EXPECT_TRUE(jacs("PARENT"));

  std::filesystem::create_directory("../ref");
  write_file("../ref/jacscode.csv", "J,GIVEN,subject\n");
  run.settings.reference_dir = (parent.path() / "ref/").string();
  load();
  EXPECT_TRUE(jacs("GIVEN"));
  // PARENT is still on disk in "../" and was in the list a moment ago: a given directory is used
  // in place of the default, and a reload replaces the old entries.
  EXPECT_FALSE(jacs("PARENT"));

  // The directory is a plain prefix of the file name.
  write_file("../refjacscode.csv", "J,JOINED,subject\n");
  // Without a closing slash the name becomes "../refjacscode.csv". The file with GIVEN still lies
  // in "../ref/", so only a plain join can find JOINED.
  run.settings.reference_dir = "../ref";
  load();
  EXPECT_TRUE(jacs("JOINED"));
}

TEST_F(Reference, MissingFilesStopTheRun) {
  usual_files();
  // The file moves to a name no lookup uses; under its own name in "../" it could still be found.
  std::filesystem::rename("postcode.csv", "../elsewhere.csv");
  EXPECT_EXIT(rvtest::as_program([&] { load(); }), ExitedWithCode(rvtest::internal_error_status), "^Can't open: postcode\\.csv\n47014- Internal Error: #4\n$");
  // The death test ran the load in a child process, so this run can go on with another setting. In
  // database mode the same missing file ends with status 4.
  run.settings.database_mode = true;
  EXPECT_EXIT(rvtest::as_program([&] { load(); }), ExitedWithCode(4), "^00000000 #############    ### ######## 4      ####   #\n$");
  run.settings.database_mode = false;

  // The valid entries are read from the working directory only.
  usual_files();
  // In "../" a shared list would be found; the valid entries are not.
  std::filesystem::rename("47014va.csv", "../47014va.csv");
  EXPECT_EXIT(rvtest::as_program([&] { load(); }), ExitedWithCode(rvtest::internal_error_status), "^Can't open: 47014va\\.csv\n47014- Internal Error: #4\n$");

  // The message file matters only under -x.
  usual_files();
  // All three lists are back in place, so the message file is the only one that can stop this
  // load.
  run.settings.explain_errors = true;
  EXPECT_EXIT(rvtest::as_program([&] { load(); }), ExitedWithCode(rvtest::internal_error_status), "^Can't open: 47014\\.bin\n47014- Internal Error: #4\n$");
}

TEST_F(Reference, ListGrowsInStepsAndIsCutToItsEntries) {
  usual_files();
  std::string lines;
  // The codes run from C1000 to C1299, five characters each: 300 times 9 gives the 2700 bytes
  // expected below.
  for (int i = 0; i < 300; ++i) lines += "TERMS,C" + std::to_string(1000 + i) + ",code\n";
  write_file("47014va.csv", lines);
  const std::string out = load();
  EXPECT_NE(out.find("Finished Reading 300 Valid Entries.\nValid Entries need 2700 bytes of memory. 2 Reallocations "
                     "were made\n\n"),
            std::string::npos)
      << out;
  const rv::FLD& terms = run.tables.fields[contract::TERMS];
  EXPECT_EQ(terms.entry_count, 300u);
  // Capacity equal to the count shows that the spare slots of the last growth step were given
  // back.
  EXPECT_EQ(terms.entry_capacity, 300u);
  EXPECT_EQ(terms.entries.front(), "C1000");
  EXPECT_EQ(terms.entries.back(), "C1299");
  EXPECT_TRUE(rv::is_valid_entry(terms, "C1150"));

  // -a0 grows a list one slot at a time.
  rvtest::bind(contract::kit());
  // The first entry needs no reallocation and the other two need one each, hence 2. The bytes are
  // 3 times (1 + 4), so 15.
  run.settings.alloc_step = 0;
  write_file("47014va.csv", "TERMS,1,a\nTERMS,2,b\nTERMS,3,c\n");
  EXPECT_NE(load().find("Finished Reading 3 Valid Entries.\nValid Entries need 15 bytes of memory. 2 Reallocations"),
            std::string::npos);
}

TEST_F(Reference, ValidEntryLines) {
  usual_files();
  write_file("47014va.csv",
             "TERMS,1,one\n"
             "terms,2,lower case name\n"
             "NOSUCH,3,unknown name\n"
             "\n"
             "TERMS\n"
             "TERMS,\"4,5\",quoted code, and a description with commas\n");
  load();
  const rv::FLD& recid = run.tables.fields[contract::RECID];
  const rv::FLD& terms = run.tables.fields[contract::TERMS];
  // Field names match by exact case, and a name that matches none falls to RECID, as "terms" and
  // "NOSUCH" do here. The blank line and the line without a code add nothing.
  EXPECT_EQ(texts_of(recid.entries), (Texts{"2", "3"}));
  EXPECT_EQ(texts_of(terms.entries), (Texts{"1", "4,5"}));
}

TEST_F(Reference, StringStoreTrace) {
  usual_files();
  run.settings.debug_level = 9;
  EXPECT_NE(load().find("Loading JACSCODEs\nstralloc: A100\nFinished Reading 1 JACSCODEs."), std::string::npos);
}

TEST_F(Reference, ShortMessages) {
  usual_files();
  const std::string full(32, 'F');  // a text of the whole 32 bytes has no terminator
  // All rule numbers come before the first text, so the file has 4 + 2 * 4 + 2 * 32 = 76 bytes,
  // and the position of a number decides which text is its own.
  write_file("47014.bin", big_endian(2) + big_endian(464) + big_endian(465) + padded("RECID must be valid") + full);
  run.settings.explain_errors = true;
  EXPECT_EQ(load(), std::string("Loading 2 Error Strings...Done reading 2 strings.\n\n") + postcodes_read + jacs_read +
                        entries_read);
  EXPECT_EQ(rv::short_message(run, 464), "RECID must be valid");
  EXPECT_EQ(rv::short_message(run, 465), full);
  // An unknown number is shown as eight hex digits, 466 being 0x1d2, and the 21 characters are
  // filled up with blanks to the 32 of a text.
  EXPECT_EQ(rv::short_message(run, 466), "No error for 000001d2           ");
}

TEST_F(Reference, EmptyMessageFile) {
  usual_files();
  write_file("47014.bin", big_endian(0));
  run.settings.explain_errors = true;
  // A count of zero prints no lines about error strings at all.
  EXPECT_EQ(load(), std::string(postcodes_read) + jacs_read + entries_read);
  EXPECT_EQ(rv::short_message(run, 464), "No error for 000001d0           ");
}

TEST_F(Reference, TruncatedMessageFileKeepsWhatItHolds) {
  usual_files();
  run.settings.explain_errors = true;
  // The second text is missing.
  write_file("47014.bin", big_endian(2) + big_endian(464) + big_endian(465) + padded("RECID must be valid"));
  load();
  EXPECT_EQ(rv::short_message(run, 464), "RECID must be valid");
  // The number 465 was read although its text was not, so it gives an empty text and not the "No
  // error for" line.
  EXPECT_EQ(rv::short_message(run, 465), "");

  // A count far beyond the file: no attempt to hold what is not there.
  write_file("47014.bin", big_endian(0xFFFFFFFFu) + big_endian(464));
  const std::string out = load();
  // Searching backwards from position 0 tests only the start of the output. The first figure is
  // the count the file claims, the second the one rule number it really holds.
  EXPECT_EQ(out.rfind("Loading 4294967295 Error Strings...Done reading 1 strings.\n\n", 0), 0u) << out;
  // The text that the previous load gave for 464 is gone as well.
  EXPECT_EQ(rv::short_message(run, 464), "");
}

}  // namespace
