// A control or INF file whose rewrite is cut short by the death of the writer
// holds either its old or its new content, never a truncated one.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/driver/inf.hpp"
#include "tests/framework/scratch_dir.hpp"

namespace {

// The keys every version of the file holds, with values long enough that a
// write takes many system calls.
void write_version(const std::string& file, char fill) {
  const std::string value(3000, fill);
  rv::InfTally tally;
  for (const char* key : {"Name", "Email", "Telephone", "Fax"}) rv::inf_set(tally, "Contact", key, value, file);
}

TEST(InfInterrupted, AKilledWriterLeavesAWholeFile) {
  rvtest::ScratchDir dir;
  const std::string file = dir.file("1001_014.ctl");
  write_version(file, 'a');
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) write_version(file, static_cast<char>('b' + i % 20));
    }
    usleep(static_cast<useconds_t>(200 + 700 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Every key is there, whole, whichever version the file holds.
    for (const char* key : {"Name", "Email", "Telephone", "Fax"}) {
      rv::InfList list;
      rv::inf_read(list, file);
      bool found = false;
      for (const rv::InfSection& s : list.sections) {
        for (const rv::InfKey& k : s.keys) {
          if (k.name == key) {
            found = true;
            EXPECT_EQ(k.value.size(), 3000u) << key << " in round " << round;
          }
        }
      }
      EXPECT_TRUE(found) << key << " in round " << round;
    }
  }
}

}  // namespace
