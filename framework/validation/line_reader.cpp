#include "framework/validation/line_reader.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#ifdef _WIN32
#include <string>

#include "framework/driver/file_system.hpp"
#else
#include <sys/stat.h>
#endif

namespace rv {

File open_file(const char* name, const char* mode) {
#ifdef _WIN32
  // A long-form name is UTF-8, for the wide open.
  if (long_form(name)) {
    const std::wstring wide = wide_name(name);
    if (wide.empty()) return File();
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return File(_wfopen(wide.c_str(), wide_mode.c_str()));
  }
#endif
  File f(std::fopen(name, mode));
#ifndef _WIN32
  // A directory opens for reading on POSIX systems; it is no file to read.
  // (Windows opens no directory as a file.)
  if (f) {
    struct stat st {};
    if (fstat(fileno(f.get()), &st) == 0 && S_ISDIR(st.st_mode)) f.reset();
  }
#endif
  return f;
}

bool seek_to(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return offset <= static_cast<std::uint64_t>(INT64_MAX) && _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
         fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

LineReader::LineReader(std::FILE* file, std::size_t piece)
    : file_(file), piece_(piece), buffer_(buffer_room + bytes::Block::size) {}

LineReader::LineReader(ByteSource source, std::size_t piece)
    : source_(source), piece_(piece), buffer_(buffer_room + bytes::Block::size) {}

bool LineReader::refill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_room) return true;
  if (refill_.tell != nullptr) refill_.tell(refill_.context, bytes_read_);
  const std::size_t wanted = buffer_room - end_;
  std::size_t got = 0;
  if (file_ != nullptr) {
    got = std::fread(buffer_.data() + end_, 1, wanted, file_);
    // A short read is the end of the file or a failure; only the stream can tell.
    if (got < wanted && std::ferror(file_)) failed_ = true;
  } else {
    const std::int64_t n = source_.read(source_.context, buffer_.data() + end_, wanted);
    if (n < 0) failed_ = true;
    got = n > 0 ? std::min(static_cast<std::size_t>(n), wanted) : 0;
  }
  end_ += got;
  bytes_read_ += got;
  return got > 0;
}

std::size_t LineReader::available(std::size_t wanted) {
  if (end_ - begin_ < wanted) refill();
  return end_ - begin_;
}

std::int64_t LineReader::read_piece(char* out) {
  std::size_t n = 0;
  while (true) {
    if (begin_ == end_ && !refill()) break;
    const std::size_t avail = end_ - begin_;
    const std::size_t want = piece_ - n;
    const std::size_t scan = avail < want ? avail : want;
    const char* from = buffer_.data() + begin_;
    const void* lf = std::memchr(from, '\n', scan);
    const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1 : scan;
    std::memcpy(out + n, from, take);
    n += take;
    begin_ += take;
    if (lf) break;
    if (n == piece_) {
      // A line feed, or a carriage return and line feed, right after a full
      // piece ends its line rather than making an empty line of its own.
      const std::size_t left = available(2);
      const char* next = buffer_.data() + begin_;
      if (left >= 1 && next[0] == '\n') {
        out[n++] = '\n';
        begin_ += 1;
      } else if (left >= 2 && next[0] == '\r' && next[1] == '\n' && out[n - 1] != '\r') {
        out[n++] = '\r';
        out[n++] = '\n';
        begin_ += 2;
      }
      break;
    }
  }
  // A piece cut by a failed read is no line.
  if (n == 0 || failed_) return -1;
  out[n] = '\0';
  return static_cast<std::int64_t>(n);
}

}  // namespace rv
