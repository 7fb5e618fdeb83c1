/*
 * Turns one command-line argument into a Return with the data files to check. A directory offers
 * its regular files as candidates, a file only itself. From the head of each candidate, identify
 * settles the program first and then the format, because format_of needs the program's record
 * length and field count. Files without a program are listed in `other_files`.
 */
#include "checker/discover.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "checker/hints.hpp"
#include "checker/programs.hpp"
#include "checker/records.hpp"

namespace check {

namespace {

// Enough of a file for its first two lines.
constexpr std::size_t head_size = 16384;

std::string read_head(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(head_size, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cut to what was really read: a short file gets no zero bytes at its end, and one that cannot
  // be opened gives an empty head.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// Returns the line that starts at `from` and moves `from` past its line feed. With "a\r\nb" the
// calls give "a" (from = 3), "b" (from = 4) and then empty lines.
std::string_view line_at(std::string_view text, std::size_t& from) {
  const std::size_t lf = text.find('\n', from);
  std::string_view line = text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
  from = lf == std::string_view::npos ? text.size() : lf + 1;
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

Format format_of(std::string_view line, std::string_view file_name, const Program& program) {
  Format named = Format::csv;
  // Without a record to look at, the file's extension decides, and failing that csv.
  if (line.empty()) return format_from_name(file_name, named) ? named : Format::csv;
  if (line.find('\t') != std::string_view::npos) return Format::tab;
  const auto commas = static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
  // Text in a fixed-length record may hold commas, so this must come before the comma test below.
  // With 10 fields, a line of exactly the record length and 8 commas or fewer is fixed; 9 commas
  // make it csv.
  if (line.size() == program.record_length && commas + 1 < program.kit.fields.size()) return Format::fixed;
  if (commas > 0 || line.find(';') != std::string_view::npos) return Format::csv;
  return Format::fixed;
}

bool is_program_output(std::string_view name) {
  for (std::string_view end : {".err", ".INF", ".inf", ".ctl"})
    if (name.ends_with(end)) return true;
  return false;
}

}  // namespace

bool identify(std::string_view head, std::string_view file_name, const Program*& program, Format& format) {
  std::size_t from = 0;
  std::string_view line = line_at(head, from);
  // The mark must go before the header test and the record code, which both look at the start of
  // the line.
  if (line.starts_with(utf8_bom)) line.remove_prefix(utf8_bom.size());
  bool header = false;
  // The program is not known yet, so the line is compared with the field names of every program.
  for (const Program& p : programs()) header = header || is_header_line(line, p);
  if (header) line = line_at(head, from);
  std::string_view code = line;
  // Only the copy loses its opening quote; format_of still gets the line as it stands.
  if (code.starts_with('"')) code.remove_prefix(1);
  program = program_for_code(code.substr(0, 5));
  if (program == nullptr) program = program_for_name(file_name);
  if (program == nullptr) return false;
  format = format_of(line, file_name, *program);
  return true;
}

bool is_reference_file(std::string_view name) {
  if (name == "jacscode.csv" || name == "postcode.csv") return true;
  for (const Program& p : programs()) {
    const rv::KitConstants& k = p.kit.constants;
    if (name == k.valid_entry_file || name == k.message_file || name == k.rule_list_file) return true;
    // The text source of a message file, as the examples ship it.
    if (name.starts_with(p.code) && name.substr(p.code.size()) == "msg.txt") return true;
  }
  return false;
}

Return discover(const fs::path& argument, const fs::path* refs) {
  Return ret;
  ret.label = argument.string();
  std::error_code ec;
  std::vector<fs::path> candidates;
  const fs::path absolute = fs::absolute(argument, ec);
  if (fs::is_directory(absolute, ec)) {
    ret.directory = absolute;
    for (const fs::directory_entry& entry : fs::directory_iterator(absolute, ec))
      if (entry.is_regular_file(ec)) candidates.push_back(entry.path());
    // Directory order is unspecified; sorting gives the same report on each run.
    std::sort(candidates.begin(), candidates.end());
    if (ec) ret.problems.push_back("cannot read the directory " + argument.string());
  } else if (fs::is_regular_file(absolute, ec)) {
    ret.directory = absolute.parent_path();
    candidates.push_back(absolute);
  } else {
    ret.directory = absolute;
    ret.problems.push_back("no such file or directory: " + argument.string());
    return ret;
  }
  ret.refs = refs ? fs::absolute(*refs, ec) : ret.directory;

  for (const fs::path& path : candidates) {
    const std::string name = path.filename().string();
    // Applies only among several candidates: a file named by itself on the command line is looked
    // at whatever it is called.
    if (candidates.size() > 1 && (is_reference_file(name) || is_program_output(name))) continue;
    DataFile file;
    if (!identify(read_head(path), name, file.program, file.format)) {
      ret.other_files.push_back(name);
      continue;
    }
    file.path = path;
    file.name = name;
    ret.files.push_back(std::move(file));
  }
  // Added only when no other problem already explains the missing files.
  if (ret.files.empty() && ret.problems.empty()) ret.problems.push_back("no data file found in " + argument.string());
  return ret;
}

}  // namespace check
