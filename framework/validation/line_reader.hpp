// Reading a text file in line pieces, as the data and reference files are read:
// a piece ends after a line feed or after `line_piece` characters, whichever
// comes first, so an over-long line arrives as several pieces. NUL bytes are
// kept and counted like any other character.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/validation/bytes.hpp"

namespace rv {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file as fopen does; null when it cannot be opened.
File open_file(const char* name, const char* mode);

// Moves to a byte offset from the start of the file, with 64-bit offsets
// everywhere; false when the file cannot be positioned there.
bool seek_to(std::FILE* file, std::uint64_t offset);

// Where a reader's bytes come from when they come from no stream: a caller's
// read function.
struct ByteSource {
  // Up to `size` bytes into `into`: how many, 0 at the end, -1 on a failure.
  std::int64_t (*read)(void* context, char* into, std::size_t size) = nullptr;
  void* context = nullptr;
};

class LineReader {
 public:
  explicit LineReader(std::FILE* file, std::size_t piece);
  explicit LineReader(ByteSource source, std::size_t piece);
  // The room a piece needs where it is read to: the piece, its line end and
  // NUL, and the rest of the block in which its line end is found.
  static constexpr std::size_t room_for(std::size_t piece) { return piece + 3 + bytes::Block::size; }
  // Reads the next piece into `out` (which needs room_for(piece) bytes) and
  // NUL-terminates it; what follows the NUL is undefined. A line end that
  // directly follows a full piece belongs to it, so that a line of exactly
  // `piece` characters is one line. Returns the number of bytes read, or -1
  // at the end.
  // A whole line among the bytes already read (nearly every one) is copied
  // here a block at a time while its end is looked for: a short line costs
  // no call.
  std::int64_t read(char* out) {
    const std::size_t avail = end_ - begin_;
    const std::size_t limit = avail < piece_ ? avail : piece_;
    const char* from = buffer_.data() + begin_;
    if (!failed_) [[likely]] {
      for (std::size_t at = 0; at < limit; at += bytes::Block::size) {
        const bytes::Block block(from + at);
        block.store(out + at);
        if (const std::uint32_t ends = block.equal('\n'); ends != 0) {
          const std::size_t take = at + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
          if (take > limit) break;  // beyond the piece, or beyond the bytes read
          begin_ += take;
          out[take] = '\0';
          return static_cast<std::int64_t>(take);
        }
      }
    }
    return read_piece(out);
  }
  // True once a read of the file failed (not merely met its end); read then
  // gives no more pieces.
  bool failed() const { return failed_; }
  // The bytes read from the file so far, and a call that is told them before
  // each read of more (a caller that shows progress).
  std::uint64_t bytes_read() const { return bytes_read_; }
  struct Refill {
    void (*tell)(void* context, std::uint64_t bytes_read) = nullptr;
    void* context = nullptr;
  };
  void on_refill(Refill refill) { refill_ = refill; }

 private:
  // The general read of a piece, from the bytes read and the file.
  std::int64_t read_piece(char* out);
  bool refill();
  // Bytes ready to be taken, after reading more when fewer than `wanted` are.
  std::size_t available(std::size_t wanted);
  // The bytes read from the file at most at once; the buffer holds a block
  // more, which a block read at its last byte reads.
  static constexpr std::size_t buffer_room = std::size_t{1} << 16;
  std::FILE* file_ = nullptr;
  ByteSource source_;
  std::size_t piece_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
  std::uint64_t bytes_read_ = 0;
  Refill refill_;
};

}  // namespace rv
