// The parts of a path and the one-step replacement of a file, on the system
// the tests run on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

}  // namespace
