// The INF file of run facts: key order, updates in place, reading back, and
// files that cannot be written.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/driver/inf.hpp"
#include "framework/validation/line_reader.hpp"
#include "tests/framework/scratch_dir.hpp"

namespace {

using rvtest::read_text;
using rvtest::write_file;

// Checks how inf_set rewrites a file of sections and keys, and how inf_get and inf_read read it
// back. Every successful inf_set writes the whole file again with its sections and keys in reverse
// order, and a new section or key goes to the front. The expected texts therefore depend on how
// many calls were made and in what order. The tests work in a scratch directory, whose listing
// also shows whether a rewrite left a temporary file behind.
class Inf : public ::testing::Test {
 protected:
  rvtest::ScratchDir dir;
  // Members are initialized in the order of their declaration, so dir must stay above inf, which
  // is built from it.
  const std::string inf = dir.file("47014.INF");
  rv::InfTally tally;

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    // The iterator gives names in no fixed order; comparing the result with a list of two or more
    // would need sorting.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(Inf, KeysOfANormalRunInTheOrderTheyAreWritten) {
  // The Args keys show how the order arises: Arg000; then Arg001, Arg000; then Arg002, Arg000,
  // Arg001; then nArgs, Arg001, Arg000, Arg002. Moving, adding or removing a call changes the
  // expected text below, in other sections too.
  const std::pair<const char*, std::pair<const char*, const char*>> keys[] = {
      {"Main", {"Version", "2.27"}},
      {"Main", {"RulesVersion", "1.5"}},
      {"Main", {"DateWritten", "2009-08-25 11:05:03"}},
      {"Main", {"NumberOfRecords", "120"}},
      {"Main", {"NumberOfErrors", "3"}},
      {"Main", {"NumberOfWarnings", "0"}},
      {"Main", {"Checksum", "77"}},
      {"Time", {"SecondsElapsed", "2"}},
      {"Time", {"SecondsPerRecord", "60"}},
      {"Args", {"Arg000", "47014"}},
      {"Args", {"Arg001", "data.csv"}},
      {"Args", {"Arg002", "-q"}},
      {"Args", {"nArgs", "3"}},
  };
  for (const auto& [section, kv] : keys) rv::inf_set(tally, section, kv.first, kv.second, inf);
  EXPECT_EQ(read_text(inf),
            "[Main]\n"
            "Checksum=77\n"
            "NumberOfErrors=3\n"
            "DateWritten=2009-08-25 11:05:03\n"
            "Version=2.27\n"
            "RulesVersion=1.5\n"
            "NumberOfRecords=120\n"
            "NumberOfWarnings=0\n"
            "\n"
            "[Time]\n"
            "SecondsPerRecord=60\n"
            "SecondsElapsed=2\n"
            "\n"
            "[Args]\n"
            "nArgs=3\n"
            "Arg001=data.csv\n"
            "Arg000=47014\n"
            "Arg002=-q\n"
            "\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"47014.INF"});  // no temporary file left
}

TEST_F(Inf, TwoNewKeysInAnEmptyFile) {
  rv::inf_set(tally, "Main", "First", "1", inf);
  rv::inf_set(tally, "Main", "Second", "2", inf);
  EXPECT_EQ(read_text(inf), "[Main]\nSecond=2\nFirst=1\n\n");
}

TEST_F(Inf, ExistingKeyChangesInPlace) {
  write_file(inf, "[Main]\nA=1\nB=a long value\n\n[Time]\nC=2\n\n");
  rv::inf_set(tally, "Main", "B", "x", inf);
  // An existing key is not moved to the front as a new one is; it only takes part in the reversal,
  // which the second call below turns back.
  EXPECT_EQ(read_text(inf), "[Time]\nC=2\n\n[Main]\nB=x\nA=1\n\n");
  // Names are matched without regard to case and keep the case of the file.
  rv::inf_set(tally, "main", "b", "y", inf);
  EXPECT_EQ(read_text(inf), "[Main]\nA=1\nB=y\n\n[Time]\nC=2\n\n");
}

TEST_F(Inf, LowerCaseSectionTakesTheKey) {
  write_file(inf, "[args]\nArg000=47014\n\n");
  rv::inf_set(tally, "Args", "nArgs", "1", inf);
  EXPECT_EQ(read_text(inf), "[args]\nnArgs=1\nArg000=47014\n\n");
}

TEST_F(Inf, CommentsAndStrayLinesAreDropped) {
  // The rewrite keeps only sections and their keys: the comments, the key before any section, the
  // line without an equals sign, the carriage returns and the text after "[Data]" all go. A value
  // starts after the first equals sign, so "a=b" stays whole.
  write_file(inf,
             "; control file\nStray=before any section\n[Institution]\r\n# note\nName=Old\r\n"
             "no equals sign\n[Data] trailing\nFile=a=b\n");
  rv::inf_set(tally, "Institution", "Name", "New", inf);
  EXPECT_EQ(read_text(inf), "[Data]\nFile=a=b\n\n[Institution]\nName=New\n\n");
}

TEST_F(Inf, ValueIsOneLine) {
  rv::inf_set(tally, "Flags", "DataStructureError", "Only 3 fields in Line 00000002\n", inf);
  // The line feed becomes a blank, hence the one before the line's end; written as it is, it would
  // end the entry early.
  EXPECT_EQ(read_text(inf), "[Flags]\nDataStructureError=Only 3 fields in Line 00000002 \n\n");
}

TEST_F(Inf, LongValueSurvivesRewriting) {
  const std::string long_value(3000, 'v');
  rv::inf_set(tally, "Args", "Arg001", long_value, inf);
  // This second call has to read Arg001 back and write it again, so it shows that the limit of 31
  // characters belongs to inf_get and not to rewriting.
  rv::inf_set(tally, "Args", "nArgs", "2", inf);
  EXPECT_EQ(read_text(inf), "[Args]\nnArgs=2\nArg001=" + long_value + "\n\n");
  EXPECT_EQ(rv::inf_get("Args", "Arg001", inf), std::string(31, 'v'));
}

TEST_F(Inf, GetCutsTo31CharactersAndMissingKeysAreEmpty) {
  const std::string forty = "0123456789012345678901234567890123456789";
  write_file(inf, "[Main]\nLong=" + forty + "\nShort=ok\n\n[S]\nk=1\n\n[S]\nk=2\n\n");
  EXPECT_EQ(rv::inf_get("Main", "Long", inf), forty.substr(0, 31));
  EXPECT_EQ(rv::inf_get("MAIN", "short", inf), "ok");
  EXPECT_EQ(rv::inf_get("Main", "Absent", inf), "");
  EXPECT_EQ(rv::inf_get("Nowhere", "Long", inf), "");
  EXPECT_EQ(rv::inf_get("S", "k", inf), "2");  // the last of two sections of one name
  // Nothing is held between calls: a list the caller reads finds what inf_get finds.
  rv::InfList list;
  rv::inf_read(list, inf);
  EXPECT_EQ(rv::inf_find(list, "S", "k"), "2");
}

TEST_F(Inf, EmptyNameWritesNothing) {
  // A stop before the INF name is fixed: nothing may appear in the working directory.
  const auto previous = std::filesystem::current_path();
  // A file created by mistake under a relative name would land in the working directory, so that
  // is made the empty scratch directory, where entries() would show it.
  std::filesystem::current_path(dir.path());
  rv::inf_set(tally, "Flags", "InternalError", "IERR_SWITCH", "");
  EXPECT_EQ(rv::inf_get("Flags", "InternalError", ""), "");
  // A failed EXPECT_EQ does not end the test, so this line is still reached and later tests get
  // their directory back.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(entries().empty());
}

TEST_F(Inf, DirectoryIsNotWritten) {
  const std::string sub = dir.file("sub");
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  rv::inf_set(tally, "Main", "Checksum", "1", sub);
  EXPECT_EQ(rv::inf_get("Main", "Checksum", sub), "");
  EXPECT_TRUE(std::filesystem::is_directory(sub));
  EXPECT_EQ(entries(), std::vector<std::string>{"sub"});
}

#ifndef _WIN32
// POSIX file modes.
TEST_F(Inf, RewriteKeepsTheFileMode) {
  write_file(inf, "[Main]\nA=1\n\n");
  // 0640 is not what a new file gets under the usual umask of 022 (0644), so a rewrite into a new
  // file that did not carry the mode over would be noticed.
  ASSERT_EQ(chmod(inf.c_str(), 0640), 0);
  rv::inf_set(tally, "Main", "B", "2", inf);
  struct stat st {};
  ASSERT_EQ(stat(inf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"47014.INF"});
}
#endif

// EXPECT_EXIT runs its block in a child process, so giving up root there does not affect the tests
// that follow. The group is changed first, because after setuid the process may no longer do it.
// The child exits with 0 only if the file is unchanged and inf_get returns an empty text for it,
// although A has a value there.
TEST_F(Inf, ReadOnlyFileIsLeftUnchanged) {
  const std::string content = "[Main]\nA=1\n\n";
  write_file(inf, content);
  namespace fs = std::filesystem;
  fs::permissions(inf, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifdef _WIN32
  // The superuser running an emulator writes a read-only file all the same.
  if (rv::File probe = rv::open_file(inf.c_str(), "r+b")) GTEST_SKIP() << "read-only files are writable here";
#else
  // When root runs the test, the child's ordinary user must still be able to enter this directory
  // to reach the file.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
#endif
  // The superuser may write any file; the check runs as an ordinary user then.
  EXPECT_EXIT(
      {
#ifndef _WIN32
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
#endif
        rv::inf_set(tally, "Main", "A", "2", inf);
        rv::inf_set(tally, "Main", "B", "3", inf);
        const bool unchanged = read_text(inf) == content && rv::inf_get("Main", "A", inf).empty();
        _exit(unchanged ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The parent looks again, since the child reports only an exit code and does not check for
  // leftover files.
  EXPECT_EQ(read_text(inf), content);
  EXPECT_EQ(entries(), std::vector<std::string>{"47014.INF"});
}

}  // namespace
