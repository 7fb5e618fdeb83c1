// The parts of a path, the one-step replacement of a file, the file a link
// leads to and the locked output file, on the system the tests run on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/driver/file_system.hpp"
#include "tests/framework/scratch_dir.hpp"

namespace {

// Checks how paths split into directory and file name, and how a temp file takes the place of its
// target. Each row of the path table holds the results for both separator rules, and the platform
// of the build picks the pair compared. The replacement test keeps the order a writer needs:
// create beside the target, write, close, then replace.
struct PathCase {
  const char* path;
  const char* base;       // on POSIX systems
  const char* directory;  // on POSIX systems
  const char* windows_base;
  const char* windows_directory;
};

TEST(FileSystem, PathsSplitAtTheSystemsSeparators) {
  // A directory keeps its trailing separator and is "." when the path has none. For
  // "C:\\returns/2009\\1001_014.csv" POSIX splits after the only slash, while Windows splits after
  // the last backslash and also after a drive's colon.
  const PathCase cases[] = {
      {"1001_014.csv", "1001_014.csv", ".", "1001_014.csv", "."},
      {"data/1001_014.csv", "1001_014.csv", "data/", "1001_014.csv", "data/"},
      {"/a/b/47014.INF", "47014.INF", "/a/b/", "47014.INF", "/a/b/"},
      {"data\\1001_014.csv", "data\\1001_014.csv", ".", "1001_014.csv", "data\\"},
      {"C:\\returns/2009\\1001_014.csv", "2009\\1001_014.csv", "C:\\returns/", "1001_014.csv", "C:\\returns/2009\\"},
      {"C:1001_014.csv", "C:1001_014.csv", ".", "1001_014.csv", "C:"},
      {"dir/", "", "dir/", "", "dir/"},
  };
  for (const PathCase& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(rv::base_name(c.path), c.windows_base) << c.path;
    EXPECT_EQ(rv::directory_of(c.path), c.windows_directory) << c.path;
#else
    EXPECT_EQ(rv::base_name(c.path), c.base) << c.path;
    EXPECT_EQ(rv::directory_of(c.path), c.directory) << c.path;
#endif
  }
}

TEST(FileSystem, ATempFileReplacesAnExistingFileWhole) {
  rvtest::ScratchDir dir;
  const std::string target = dir.file("1001_014.ctl");
  rvtest::write_file(target, "old\n");
  rv::TempFile temp = rv::create_temp_beside(target, ".inf-");
  ASSERT_TRUE(temp.file);
  EXPECT_EQ(rv::directory_of(temp.name), rv::directory_of(target));
  std::fputs("new\n", temp.file.get());
  // Closing flushes the buffered text, so a failed write shows here, before the target is touched;
  // release() keeps the handle from closing the stream again.
  ASSERT_EQ(std::fclose(temp.file.release()), 0);
  EXPECT_EQ(rvtest::read_text(target), "old\n");
  ASSERT_TRUE(rv::replace_file(temp.name, target));
  EXPECT_EQ(rvtest::read_text(target), "new\n");
  EXPECT_FALSE(std::filesystem::exists(temp.name));
  // Two temp files beside one target never share a name.
  rv::TempFile a = rv::create_temp_beside(target, ".inf-");
  // The first temp file still exists at this point, so the second call has to settle on another
  // name.
  rv::TempFile b = rv::create_temp_beside(target, ".inf-");
  ASSERT_TRUE(a.file && b.file);
  EXPECT_NE(a.name, b.name);
  // Both are closed before removal because Windows by default refuses to delete an open file.
  a.file.reset();
  b.file.reset();
  EXPECT_TRUE(rv::remove_file(a.name));
  EXPECT_TRUE(rv::remove_file(b.name));
  EXPECT_TRUE(rv::remove_file(a.name)) << "a file already gone counts as removed";
}

TEST(FileSystem, NoTempFileInADirectoryThatIsNotThere) {
  rvtest::ScratchDir dir;
  rv::TempFile temp = rv::create_temp_beside(dir.file("missing/47014.INF"), ".inf-");
  EXPECT_FALSE(temp.file);
}

// The output a run writes as a text file, as the system ends its lines.
#ifdef _WIN32
constexpr const char* text_line = "first\r\n";
#else
constexpr const char* text_line = "first\n";
#endif

TEST(FileSystem, AnOutputFileIsEmptiedOnlyByTheOpenThatLocksIt) {
  rvtest::ScratchDir dir;
  const std::string name = dir.file("47014.err");
  rvtest::write_file(name, "an earlier run's report\n");
  rv::LockedOutput first = rv::open_locked_output(name);
  ASSERT_EQ(first.outcome, rv::OutputOpen::opened);
  ASSERT_TRUE(first.file && first.lock.held());
  EXPECT_EQ(rvtest::read_file(name), "");
  std::fputs("first\n", first.file.get());
  std::fflush(first.file.get());
  // Another open finds the file held, and leaves it alone.
  rv::LockedOutput second = rv::open_locked_output(name);
  EXPECT_EQ(second.outcome, rv::OutputOpen::locked);
  EXPECT_FALSE(second.file || second.lock.held());
  EXPECT_EQ(rvtest::read_file(name), text_line);
  // The lock outlives the stream: the run writes its INF and control files
  // after its output files are closed.
  ASSERT_EQ(std::fclose(first.file.release()), 0);
  EXPECT_EQ(rv::open_locked_output(name).outcome, rv::OutputOpen::locked);
  EXPECT_EQ(rvtest::read_file(name), text_line);
  first.lock = rv::OutputLock();
  rv::LockedOutput next = rv::open_locked_output(name);
  EXPECT_EQ(next.outcome, rv::OutputOpen::opened);
  EXPECT_EQ(rvtest::read_file(name), "");
}

TEST(FileSystem, AnOutputFileThatCannotBeOpenedSaysWhy) {
  rvtest::ScratchDir dir;
  errno = 0;
  rv::LockedOutput out = rv::open_locked_output(dir.file("missing/47014.err"));
  EXPECT_EQ(out.outcome, rv::OutputOpen::failed);
  EXPECT_FALSE(out.file || out.lock.held());
  EXPECT_EQ(errno, ENOENT);
}

#ifndef _WIN32
TEST(FileSystem, ALinkLeadsToTheFileItNamesThroughEveryLink) {
  namespace fs = std::filesystem;
  rvtest::ScratchDir dir;
  fs::create_directories(dir.path() / "returns/2009");
  fs::create_directories(dir.path() / "shared");
  rvtest::write_file(dir.file("shared/1001_014.ctl"), "[Control]\n");
  rvtest::write_file(dir.file("plain.ctl"), "[Control]\n");
  struct Link {
    const char* name;
    const char* target;
  };
  // Relative targets are read from the link's own directory, not the current one.
  const Link links[] = {
      {"returns/2009/1001_014.ctl", "../latest.ctl"},
      {"returns/latest.ctl", "../shared/1001_014.ctl"},
      {"absolute.ctl", nullptr},  // to the file's absolute path
      {"returns/dangling.ctl", "../shared/new/1002_014.ctl"},
      {"loop-a.ctl", "loop-b.ctl"},
      {"loop-b.ctl", "loop-a.ctl"},
  };
  for (const Link& l : links) {
    fs::create_symlink(l.target ? fs::path(l.target) : dir.path() / "shared/1001_014.ctl", dir.path() / l.name);
  }
  struct Case {
    const char* name;
    const char* file;  // the file reached, from the scratch directory; null: none
  };
  const Case cases[] = {
      {"plain.ctl", "plain.ctl"},
      {"returns/2009/1001_014.ctl", "shared/1001_014.ctl"},
      {"absolute.ctl", "shared/1001_014.ctl"},
      {"returns/dangling.ctl", "shared/new/1002_014.ctl"},
      {"loop-a.ctl", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> linked = rv::linked_file(dir.file(c.name));
    if (!c.file) {
      EXPECT_FALSE(linked) << c.name;
      continue;
    }
    ASSERT_TRUE(linked) << c.name;
    EXPECT_FALSE(fs::is_symlink(*linked)) << c.name << " -> " << *linked;
    EXPECT_EQ(fs::weakly_canonical(*linked), fs::weakly_canonical(dir.path() / c.file)) << c.name << " -> " << *linked;
  }
  EXPECT_EQ(rv::linked_file("plain.ctl"), "plain.ctl") << "a name that is no link stays as it is";
}
#endif

}  // namespace
