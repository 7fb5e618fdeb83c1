// Failures of the system that once left a run in a wrong state, each made to
// happen at the call that showed it (the fault injector, linked in, fails it).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/driver/inf.hpp"
#include "framework/driver/run.hpp"
#include "kits/contract/contract.hpp"
#include "tests/framework/scratch_dir.hpp"

extern "C" void rv_fault_fail(const char* family, unsigned long nth, int error, const char* match);
extern "C" bool rv_fault_done();

namespace {

using rvtest::read_file;
using rvtest::write_file;

std::vector<std::string> temp_files(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".inf-", 0) == 0) names.push_back(name);
  }
  return names;
}

// One key written into an existing file while one call fails: the file is
// either as it was, with the key counted lost, or whole and new.
TEST(FailedKeyWrite, LeavesTheFileOldOrNew) {
  struct Case {
    const char* what;
    const char* family;
    unsigned long nth;
    int error;
    bool written;
  };
  const Case cases[] = {
      // A file that is there, though its first open says it is not, keeps its keys.
      {"first open: no such file", "open", 1, ENOENT, true},
      {"first open: no descriptor left", "open", 1, EMFILE, false},
      {"reading the file", "read", 1, EIO, false},
      // A full disk or no descriptor: no rewrite in place, which could cut the file.
      {"making the new file: full disk", "open", 2, ENOSPC, false},
      {"making the new file: no descriptor left", "open", 2, EMFILE, false},
      // A directory that takes no new file: the file itself is rewritten.
      {"making the new file: directory not writable", "open", 2, EACCES, true},
      {"opening the new file as a stream", "open", 3, EMFILE, false},
      {"writing the new file", "write", 1, ENOSPC, false},
      {"writing a key of the new file", "write", 5, EIO, false},
      {"flushing the new file", "write", 8, EIO, false},
      {"closing the file read", "close", 1, EIO, true},
      {"closing the new file", "close", 2, ENOSPC, false},
      {"putting the new file in place", "replace", 1, EXDEV, false},
      {"memory for the lines", "memory", 1, ENOMEM, false},
  };
  const std::string old_content = "[Main]\nA=1\n\n[Contact]\nName=A. Officer\n\n";
  const std::string new_content = "[Contact]\nName=A. Officer\n\n[Main]\nB=2\nA=1\n\n";
  for (const Case& c : cases) {
    rvtest::ScratchDir dir;
    const std::string file = dir.file("1001_014.ctl");
    write_file(file, old_content);
    rv::InfTally tally;
    rv_fault_fail(c.family, c.nth, c.error, nullptr);
    rv::inf_set(tally, "Main", "B", "2", file);
    EXPECT_TRUE(rv_fault_done()) << c.what << ": the call was not made";
    rv_fault_fail("open", 0, 0, nullptr);
    EXPECT_EQ(read_file(file), c.written ? new_content : old_content) << c.what;
    EXPECT_EQ(tally.written, c.written ? 1u : 0u) << c.what;
    EXPECT_EQ(tally.lost, c.written ? 0u : 1u) << c.what;
    EXPECT_TRUE(temp_files(dir.path()).empty()) << c.what;
  }
}

// A whole run of the contract program in a scratch directory holding the
// example reference set, with one call failing.
class FailedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path examples = std::filesystem::path(RV_SOURCE_DIR) / "examples/contract";
    for (const char* name : {"47014va.csv", "47014rl.csv", "jacscode.csv", "postcode.csv", "47014data.csv"})
      std::filesystem::copy_file(examples / name, dir.path() / name);
    std::filesystem::copy_file(std::filesystem::path(RV_BINARY_DIR) / "examples/contract/47014.bin",
                               dir.path() / "47014.bin");
  }

  // Runs the program with the arguments, the chosen call failing; never returns.
  [[noreturn]] void run(std::vector<std::string> args, const char* family, unsigned long nth, int error,
                        const char* match) {
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    args.insert(args.begin(), "47014");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    rv_fault_fail(family, nth, error, match);
    std::exit(rv::run_program(contract::kit(), static_cast<int>(args.size()), argv.data()));
  }

  rvtest::ScratchDir dir;
};

TEST_F(FailedRun, UnreadableInputIsNamedAndNoFinishedRun) {
  struct Case {
    std::vector<std::string> args;
    const char* file;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"47014data.csv"}, "47014data.csv", 255, "Can't read: 47014data.csv\n47014- Internal Error: #4"},
      {{"47014data.csv"}, "jacscode.csv", 255, "Can't read: jacscode.csv\n47014- Internal Error: #4"},
      {{"47014data.csv"}, "47014va.csv", 255, "Can't read: 47014va.csv\n47014- Internal Error: #4"},
      {{"47014data.csv", "-x"}, "47014.bin", 255, "Can't read: 47014.bin\n47014- Internal Error: #4"},
      {{"47014data.csv", "-f7", "-oexport.txt"}, "47014data.csv", 4, "#############    ### ######## 4"},
      {{"47014data.csv", "-f7", "-oexport.txt"}, "47014rl.csv", 4, "Can't read: 47014rl.csv\n.*######## 4"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(run(c.args, "read", 1, EIO, c.file), ::testing::ExitedWithCode(c.status), c.message) << c.file;
  }
}

TEST_F(FailedRun, DatabaseModeFailureLineThatCannotBeWrittenStopsTheRun) {
  EXPECT_EXIT(run({"47014data.csv", "-f7", "-oexport.txt"}, "write", 1, ENOSPC, "<stderr>"),
              ::testing::ExitedWithCode(4), "");
  EXPECT_NE(read_file(dir.file("00000007.INF")).find("InternalError=IERR_FINPUT"), std::string::npos);
}

TEST_F(FailedRun, MemoryOutsideTheReferenceDataEndsAsNoMemory) {
  // The first allocation of the run, before any list is loaded.
  EXPECT_EXIT(run({"47014data.csv"}, "memory", 1, ENOMEM, nullptr), ::testing::ExitedWithCode(255),
              "Internal Error: #6");
}

TEST_F(FailedRun, AnInfFileMissingAKeyIsNoFinishedRun) {
  // Calls on 47014.INF: the deletion at start, then one replacement per key;
  // the third is RulesVersion's.
  EXPECT_EXIT(run({"47014data.csv"}, "replace", 3, EACCES, "47014.INF"), ::testing::ExitedWithCode(255),
              "Can't write: 47014.INF\n47014- Internal Error: #5");
  const std::string inf = read_file(dir.file("47014.INF"));
  EXPECT_EQ(inf.find("RulesVersion="), std::string::npos);
  EXPECT_NE(inf.find("nArgs=2"), std::string::npos);
}

TEST_F(FailedRun, AControlFileNotUpdatedIsSaidSoAndNeverListed) {
  const std::string control = dir.file("0001_014.ctl");
  const std::string old_content = "[Contact]\nName=A. Officer\n\n[Control]\nTransaction=Amend\n\n";
  struct Case {
    const char* family;
    unsigned long nth;
    int error;
  };
  for (const Case c : {Case{"open", 1, EMFILE}, Case{"read", 1, EIO}, Case{"write", 3, ENOSPC},
                       Case{"close", 2, EIO}, Case{"replace", 1, EXDEV}}) {
    write_file(control, old_content);
    EXPECT_EXIT(run({"47014data.csv", "-c"}, c.family, c.nth, c.error, "0001_014.ctl"), ::testing::ExitedWithCode(255),
                "Can't update: 0001_014.ctl\n47014- Internal Error: #5")
        << c.family;
    EXPECT_EQ(read_file(control), old_content) << c.family;
    EXPECT_TRUE(temp_files(dir.path()).empty()) << c.family;
  }
}

TEST_F(FailedRun, TemporaryFilesOfAKilledRunGoWithTheNext) {
  for (const char* name : {".inf-47014.INF-a1b2c3", ".inf-0001_014.ctl-Zz9900"}) write_file(dir.file(name), "[Main]\n");
  write_file(dir.file(".inf-other.INF-a1b2c3"), "not ours\n");
  EXPECT_EXIT(run({"47014data.csv", "-c", "-q"}, "open", 0, 0, nullptr), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(temp_files(dir.path()), std::vector<std::string>{".inf-other.INF-a1b2c3"});
}

}  // namespace
