// A scratch directory for tests that read and write real files; removed with
// everything in it when the test ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "framework/driver/stops.hpp"

namespace rvtest {

class ScratchDir {
 public:
  // A new directory of a name no other has.
  ScratchDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = base / ("rv-fw-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
    }
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A stream on a new file of its own, open for writing and reading back, as
// tmpfile gives one (which some systems make where a test may not write); the
// file goes with its directory.
class TempStream {
 public:
  TempStream() : file_(std::fopen(dir_.file("stream").c_str(), "w+b")) {}
  ~TempStream() {
    if (file_) std::fclose(file_);
  }
  TempStream(const TempStream&) = delete;
  TempStream& operator=(const TempStream&) = delete;
  std::FILE* get() const { return file_; }

 private:
  ScratchDir dir_;
  std::FILE* file_;
};

inline void write_file(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A text file the programs wrote, with its lines ended by LF: Windows text
// files end them with CR LF.
inline std::string read_text(const std::string& name) {
  std::string text = read_file(name);
#ifdef _WIN32
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  }
  text = lines;
#endif
  return text;
}

// The exit status of a run stopped by an internal error in normal mode (-1).
#ifdef _WIN32
inline constexpr int internal_error_status = -1;
#else
inline constexpr int internal_error_status = 255;
#endif

// Runs a piece of a run as the program's main would: a stop of the run ends
// the process with the run's exit code, for a death test to see.
template <class Piece>
void as_program(Piece&& piece) {
  try {
    piece();
  } catch (const rv::RunStopped& stopped) {
    std::exit(stopped.end.exit_code);
  }
}

}  // namespace rvtest
