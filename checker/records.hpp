// Data lines as the validators see them, and the fields of a line, for the
// checker's own look at a file (hints and consistency notes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/check.hpp"
#include "checker/system.hpp"
#include "framework/validation/split.hpp"

namespace check {

// One line: the text without its line end, and how it ended.
struct Line {
  std::string_view text;
  std::uint32_t number = 0;       // from 1
  bool crlf = false;              // ended in CR LF
  bool lf = false;                // ended in LF alone
  bool cut = false;               // longer than the reader keeps: only its start is here
};

// Calls `visit(const Line&)` for every line. Carriage returns before the line
// feed belong to the line end, as the programs read it.
template <class Visit>
void for_each_line(std::string_view bytes, Visit&& visit) {
  Line line;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::size_t text_end = end;
    if (lf != std::string_view::npos)
      while (text_end > start && (bytes[text_end - 1] == '\r' || bytes[text_end - 1] == '\n')) --text_end;
    line.text = bytes.substr(start, text_end - start);
    ++line.number;
    line.lf = lf != std::string_view::npos && text_end == end;
    line.crlf = lf != std::string_view::npos && text_end < end;
    visit(line);
    start = end + 1;
  }
}

// Cuts bytes that arrive in pieces into the lines for_each_line gives, so
// that a file is looked at without being held whole. A line is kept to
// `longest` bytes; what follows in the same line is passed over.
class LinePieces {
 public:
  explicit LinePieces(std::size_t longest) : longest_(longest) {}

  template <class Visit>
  void feed(std::string_view piece, Visit&& visit) {
    while (!piece.empty()) {
      const std::size_t lf = piece.find('\n');
      const std::string_view part = piece.substr(0, lf);
      if (lf != std::string_view::npos && held_.empty() && !cut_) {
        // The usual case: the whole line lies in this piece.
        cut_ = part.size() > longest_;
        emit(part.substr(0, longest_), true, visit);
      } else {
        keep(part);
        if (lf == std::string_view::npos) return;
        emit(held_, true, visit);
      }
      piece.remove_prefix(lf + 1);
    }
  }

  // The last line, when the file does not end in a line feed.
  template <class Visit>
  void finish(Visit&& visit) {
    if (!held_.empty() || cut_) emit(held_, false, visit);
  }

 private:
  void keep(std::string_view part) {
    const std::size_t room = longest_ - std::min(longest_, held_.size());
    if (part.size() > room) cut_ = true;
    held_.append(part.substr(0, room));
  }

  template <class Visit>
  void emit(std::string_view text, bool ended, Visit&& visit) {
    Line line;
    line.number = ++number_;
    std::size_t end = text.size();
    if (ended)
      while (end > 0 && text[end - 1] == '\r') --end;
    line.text = text.substr(0, end);
    line.lf = ended && end == text.size();
    line.crlf = ended && end < text.size();
    line.cut = cut_;
    visit(line);
    held_.clear();
    cut_ = false;
  }

  std::size_t longest_;
  std::string held_;
  bool cut_ = false;
  std::uint32_t number_ = 0;
};

inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";


// Calls `visit(const Line&)` for every line of a file, read a piece at a
// time, each line kept to `longest` bytes; `head`, when given, gets the
// file's first bytes (up to 4 KiB). Reading ends early once `stop`, when
// given, says so. False with `why` when the file cannot be opened or read to
// its end.
template <class Visit>
bool for_each_file_line(const fs::path& path, std::size_t longest, Visit&& visit, std::string& why,
                        std::string* head = nullptr, bool (*stop)() = nullptr) {
  InputFile in(path);
  if (!in.is_open()) {
    why = in.failure().empty() ? std::string("not there") : in.failure();
    return false;
  }
  LinePieces lines(longest);
  std::vector<char> piece(std::size_t{1} << 20);
  std::int64_t got = 0;
  while (!(stop && stop()) && (got = in.read(piece.data(), piece.size())) > 0) {
    const std::string_view bytes(piece.data(), static_cast<std::size_t>(got));
    if (head && head->empty()) *head = bytes.substr(0, 4096);
    lines.feed(bytes, visit);
  }
  if (got < 0) {
    why = in.failure();
    return false;
  }
  lines.finish(visit);
  return true;
}

// Cuts lines into the program's fields exactly as its runs cut them: at
// commas outside double quotes (enclosing quotes removed), at tabs, or at the
// fixed-length positions (with trailing blanks removed).
rv::LineFields field_cutter(const Program& program, Format format);

// A comma-separated line that ends in one empty field more than its kit has:
// the comma after the last field, as some exports write it. The programs read
// that comma as part of the last field.
bool ends_in_extra_comma(std::string_view line, std::size_t field_count);

// Whether the line is a row of field names rather than a record.
bool is_header_line(std::string_view line, const Program& program);

}  // namespace check
