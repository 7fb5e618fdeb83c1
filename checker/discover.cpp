/*
 * Turns one argument into a Return: the path is settled, a folder's entries are sorted by kind,
 * the heads of the candidates are read, and identify gives each data file its program and format.
 * What goes wrong is put into the Return, as a problem or as an entry left out. The last functions
 * work the other way round: output_clash takes finished Returns and compares an output path with
 * the files they stand for, so discover must have run first.
 */
#include "checker/discover.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "checker/hints.hpp"
#include "checker/programs.hpp"
#include "checker/records.hpp"
#include "checker/system.hpp"

namespace check {

namespace {

// Enough of a file for its first two lines.
constexpr std::size_t head_size = 16384;

// How the checker's own reports start, so that one kept in a return is never
// taken for a data file.
constexpr std::string_view json_report_start = "{\"generator\":\"oske-check\"";
constexpr std::string_view html_report_mark = "<meta name=\"generator\" content=\"oske-check\">";

// A file the officer may not read is theirs to keep so; any other failure to
// read is a failure of the check.
bool refused_by_rights(int error) {
#ifdef _WIN32
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
#else
  return error == EACCES || error == EPERM;
#endif
}

// Reads up to head_size bytes. A shorter file gives a shorter head, and an empty one an empty
// head, both with true. The reason in why is set on failure alone.
bool read_head(const fs::path& path, std::string& head, std::string& why, int* error = nullptr) {
  InputFile in(path);
  if (error) *error = 0;
  if (!in.is_open()) {
    why = in.failure();
    if (error) *error = in.error();
    return false;
  }
  head.assign(head_size, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const std::int64_t n = in.read(head.data() + got, head.size() - got);
    if (n < 0) {
      why = in.failure();
      if (error) *error = in.error();
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  return true;
}

// Returns the line that starts at from and moves from past its LF. For "a\r\nb" the calls give "a"
// with from at 3, then "b" with from at 4; a further call gives an empty line.
std::string_view line_at(std::string_view text, std::size_t& from) {
  const std::size_t lf = text.find('\n', from);
  std::string_view line = text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
  from = lf == std::string_view::npos ? text.size() : lf + 1;
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// An empty record says nothing, so the name decides, with CSV when that fails too. Otherwise the
// order counts: a tab outweighs commas, and a line with no separator is taken as fixed-length.
Format format_of(std::string_view line, std::string_view file_name, const Program& program) {
  Format named = Format::csv;
  if (line.empty()) return format_from_name(file_name, named) ? named : Format::csv;
  if (line.find('\t') != std::string_view::npos) return Format::tab;
  const auto commas = static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
  // Commas alone do not make a line CSV. With 10 fields in the kit, a line of the exact record
  // length with 5 commas would give 6 fields, too few, and is fixed-length; with 9 commas it goes
  // on to the CSV test.
  if (line.size() == program.record_length && commas + 1 < program.kit.fields.size()) return Format::fixed;
  // A line split by semicolons counts as CSV, the format for which the semicolon hint is given.
  if (commas > 0 || line.find(';') != std::string_view::npos) return Format::csv;
  return Format::fixed;
}

bool is_program_output(std::string_view name) {
  for (std::string_view end : {".err", ".INF", ".inf", ".ctl"})
    if (name.ends_with(end)) return true;
  return false;
}

// The folder itself, spelled without "." and ".." and through its links, so
// that one folder given twice or as "." and ".." is known as one.
fs::path settled(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = absolute_of(path);
  // weakly_canonical follows the part of the path that exists and keeps the rest, so a file not
  // yet written can be settled too.
  const fs::path real = fs::weakly_canonical(absolute, ec);
  return long_form(ec || real.empty() ? absolute : real);
}

bool is_run_folder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / std::string(RunMarker::file_name), ec);
}

// The files of a return that the checker reads and must never write.
std::vector<fs::path> read_files(const Return& ret) {
  std::vector<fs::path> files;
  std::string why;
  // The listing takes in files that discover passed over and, for a single data file, its
  // neighbours in the parent folder. If it fails, the data files added next are still compared.
  list_folder(ret.directory, files, why);
  for (const DataFile& f : ret.files) files.push_back(f.path);
  return files;
}


}  // namespace

namespace {

// The first record of a file's head: a byte-order mark and a line of field
// names passed over.
std::string_view first_record(std::string_view head) {
  std::size_t from = 0;
  std::string_view line = line_at(head, from);
  if (line.starts_with(utf8_bom)) line.remove_prefix(utf8_bom.size());
  bool header = false;
  for (const Program& p : programs()) header = header || is_header_line(line, p);
  return header ? line_at(head, from) : line;
}

std::string first_instid(std::string_view head, const Program& program, Format format) {
  rv::LineFields cutter = field_cutter(program, format);
  const std::span<const std::string_view> fields = cutter.cut(first_record(head));
  const int at = field_index(program, "INSTID");
  return at >= 0 && static_cast<std::size_t>(at) < fields.size() ? std::string(fields[static_cast<std::size_t>(at)])
                                                                  : std::string();
}

}  // namespace

// The code in the record goes before the file's name, so a misnamed file still gets the program of
// its records. A quote in front is stepped over: "ABCDE",1 is looked up as ABCDE. On false,
// program is null and format is left as it was.
bool identify(std::string_view head, std::string_view file_name, const Program*& program, Format& format) {
  const std::string_view line = first_record(head);
  std::string_view code = line;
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

// The JSON start must be at the first byte. The HTML mark may stand further in, but must lie
// wholly within the first 1024 bytes.
bool is_checker_report(std::string_view head) {
  return head.starts_with(json_report_start) || head.substr(0, 1024).find(html_report_mark) != std::string_view::npos;
}

Return discover(std::string_view argument, const fs::path* refs) {
  Return ret;
  ret.label = std::string(argument);
  const fs::path given = path_from_utf8(argument);
  const fs::path place = settled(given);
  std::error_code ec;
  std::vector<fs::path> candidates;
  std::string why;
  const EntryKind kind = entry_kind(place, &why);
  if (kind == EntryKind::folder) {
    ret.directory = place;
    std::vector<fs::path> entries;
    if (!list_folder(place, entries, why)) ret.problems.push_back("cannot read the folder " + ret.label + ": " + why);
    for (const fs::path& path : entries) {
      const std::string name = name_text(path.filename());
      std::string entry_why;
      switch (entry_kind(path, &entry_why)) {
        case EntryKind::regular: candidates.push_back(path); break;
        case EntryKind::missing: break;  // gone since the folder was read
        case EntryKind::unknown: ret.problems.push_back("cannot read " + name + ": " + entry_why); break;
        case EntryKind::folder:
          ret.left_out.push_back({name, is_run_folder(path) ? "the checker's run files" : "a folder"});
          break;
        case EntryKind::broken_link: ret.left_out.push_back({name, "broken link"}); break;
        case EntryKind::looping_link: ret.left_out.push_back({name, "looping link"}); break;
        case EntryKind::special: ret.left_out.push_back({name, "not a regular file"}); break;
      }
    }
    // Sorted so that the result does not depend on the order of the listing. Entries left out by
    // the later loop are added behind these.
    std::sort(candidates.begin(), candidates.end());
    std::sort(ret.left_out.begin(), ret.left_out.end(),
              [](const LeftOut& a, const LeftOut& b) { return a.name < b.name; });
  } else if (kind == EntryKind::regular) {
    ret.single_file = true;
    ret.directory = place.parent_path();
    candidates.push_back(place);
  } else {
    ret.directory = place;
    ret.problems.push_back(kind == EntryKind::unknown ? "cannot read " + ret.label + ": " + why
                           : kind == EntryKind::missing || kind == EntryKind::broken_link
                               ? "no such file or folder: " + ret.label
                               : std::string(entry_kind_text(kind)) + ": " + ret.label);
    return ret;
  }
  ret.refs = refs ? settled(*refs) : ret.directory;

  for (const fs::path& path : candidates) {
    const std::string name = name_text(path.filename());
    // A file that stands alone, given by name or as the one regular file of its folder, is looked
    // at whatever it is called.
    if (candidates.size() > 1 && (is_reference_file(name) || is_program_output(name))) continue;
    std::string head;
    int error = 0;
    if (!read_head(path, head, why, &error)) {
      if (refused_by_rights(error)) ret.left_out.push_back({name, "cannot be read: " + why, true});
      else ret.problems.push_back("cannot read " + name + ": " + why);
      continue;
    }
    if (is_checker_report(head)) {
      ret.left_out.push_back({name, "the checker's own report"});
      continue;
    }
    DataFile file;
    if (!identify(head, name, file.program, file.format)) {
      ret.other_files.push_back(name);
      continue;
    }
    file.path = path;
    file.name = name;
    file.first_instid = first_instid(head, *file.program, file.format);
    ret.files.push_back(std::move(file));
  }
  // Said only when there is no other problem, as a file that could not be read might have been the
  // data file.
  if (ret.files.empty() && ret.problems.empty()) ret.problems.push_back("no data file found in " + ret.label);
  return ret;
}

// An undecided comparison counts as the same file. Comparing the settled paths as well catches two
// spellings of a file that does not exist yet, such as out.csv and ./out.csv.
bool same_file(const fs::path& a, const fs::path& b, std::string& why) {
  return same_entry(a, b, &why) != Same::no || settled(a) == settled(b);
}

std::string output_clash(const fs::path& target, const std::vector<Return>& returns) {
  std::string why;
  switch (entry_kind(target, &why)) {
    case EntryKind::missing:
    case EntryKind::broken_link: return {};
    case EntryKind::folder: return name_text(target) + " is a folder";
    case EntryKind::unknown: return "what it is cannot be told: " + why;
    default: break;
  }
  // A file that cannot be told from one the run reads is taken for it.
  std::string unknown;
  const auto clashes = [&](const fs::path& read) {
    unknown.clear();
    return same_entry(target, read, &unknown) != Same::no;
  };
  // The text passed in must begin with "it is ", which is cut off when the comparison was
  // undecided: "it is the reference file x" becomes "it cannot be told from the reference file x
  // (reason)".
  const auto told = [&](std::string what) {
    return unknown.empty() ? what : "it cannot be told from " + what.substr(std::string_view("it is ").size()) + " (" +
                                        unknown + ")";
  };
  for (const Return& ret : returns) {
    // The folder is listed anew here, so a file added since discover ran is compared too.
    for (const fs::path& read : read_files(ret)) {
      if (!clashes(read)) continue;
      // Comes before the exception for reports: a report found at read says nothing about a target
      // not known to be that file.
      if (!unknown.empty()) return told("it is " + name_text(read) + ", a file of the return " + ret.label);
      std::string head;
      // A report of an earlier run may be written again.
      if (read_head(read, head, why) && is_checker_report(head)) continue;
      for (const DataFile& f : ret.files)
        if (same_entry(f.path, read) == Same::yes) return "it is the data file " + name_text(f.path);
      return "it is " + name_text(read) + ", a file of the return " + ret.label;
    }
    for (const Program& p : programs()) {
      const rv::KitConstants& k = p.kit.constants;
      for (std::string_view ref : {k.valid_entry_file, k.message_file, k.rule_list_file, std::string_view("jacscode.csv"),
                                   std::string_view("postcode.csv")})
        if (clashes(ret.refs / std::string(ref)))
          return told("it is the reference file " + name_text(ret.refs / std::string(ref)));
    }
  }
  return {};
}

}  // namespace check
