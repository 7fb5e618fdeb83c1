#include "checker/repair.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "checker/characters.hpp"
#include "checker/discover.hpp"
#include "checker/hints.hpp"
#include "checker/programs.hpp"
#include "checker/records.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

// A copy is handed to its file in pieces of about this size.
constexpr std::size_t write_piece = std::size_t{1} << 20;

// The codes a spreadsheet takes for numbers and drops the leading zeros of:
// fields of one fixed width that hold digits only.
constexpr std::array<std::string_view, 2> zero_padded_fields{"INSTID", "STAFFID"};

// What one read of the whole file finds, for the repairs that depend on more
// than the line at hand.
struct Survey {
  bool not_text = false;
  std::uint32_t too_long_line = 0;   // the first line longer than a record can be
  bool valid_utf8 = true;            // every byte above 127 is part of a well-formed UTF-8 character
  bool high_bytes = false;           // some byte above 127
  bool comma = false;                // some line holds a comma
  bool first_semicolons = false;     // the first line holds semicolons and no comma
  bool first_crlf = false;           // the first line ends in CR LF
  std::vector<std::pair<std::uint32_t, std::string>> head;  // the first lines with text, for the copy's name
  std::uint64_t bytes = 0;

  void look(const Line& line) {
    if (line.number == 1) {
      first_crlf = line.crlf;
      first_semicolons = line.text.find(',') == std::string_view::npos && line.text.find(';') != std::string_view::npos;
    }
    if (line.cut && too_long_line == 0) too_long_line = line.number;
    if (!comma && line.text.find(',') != std::string_view::npos) comma = true;
    for (std::size_t at = 0; at < line.text.size(); ++at) {
      if (static_cast<unsigned char>(line.text[at]) < 0x80) continue;
      high_bytes = true;
      const std::size_t length = utf8_length(line.text, at);
      if (length == 0) valid_utf8 = false;
      else at += length - 1;
    }
    // The first record is one of the first three lines with text, after a
    // byte-order mark alone and a row of field names.
    if (!line.text.empty() && head.size() < 3) head.emplace_back(line.number, std::string(line.text));
  }
};

// The first few kinds of one change, shown as examples ("é by e").
struct Examples {
  static constexpr std::size_t kept = 3;
  std::vector<std::string> items;
  bool more = false;
  void note(std::string item) {
    if (std::find(items.begin(), items.end(), item) != items.end()) return;
    if (items.size() < kept) items.push_back(std::move(item));
    else more = true;
  }
  std::string text() const {
    std::string t;
    for (const std::string& i : items) t += (t.empty() ? "" : ", ") + i;
    return t + (more ? ", ..." : "");
  }
};

// A count and the first line it was met on.
struct Tally {
  std::uint64_t count = 0;
  std::uint32_t line = 0;
  void note(std::uint32_t at) {
    if (count++ == 0) line = at;
  }
};

// Mends one line after another, as the survey of the whole file decided.
class Mender {
 public:
  Mender(const Program& program, Format format, const Survey& survey)
      : program_(program), format_(format), from_utf8_(survey.valid_utf8 && survey.high_bytes),
        semicolons_(format == Format::csv && survey.first_semicolons && !survey.comma),
        semicolons_kept_(format == Format::csv && survey.first_semicolons && survey.comma),
        line_end_(survey.first_crlf ? "\r\n" : "\n"), first_crlf_(survey.first_crlf),
        instid_(field_index(program, "INSTID")), zeros_(program.kit.fields.size()),
        cutter_(field_cutter(program, format)) {
    if (format != Format::fixed)
      for (std::string_view name : zero_padded_fields)
        if (const int i = field_index(program, name); i >= 0) padded_.push_back(static_cast<std::size_t>(i));
  }

  // The line mended, with its line end, appended to `out`; nothing when the line goes.
  void mend(const Line& line, std::string& out) {
    std::string_view text = line.text;
    if (line.number == 1 && text.starts_with(utf8_bom)) {
      text.remove_prefix(utf8_bom.size());
      bom_ = true;
    }
    text_.clear();
    take_characters(text, line.number);
    if (semicolons_ && text_.find(';') != std::string::npos && make_commas()) ++semicolon_lines_;
    if (text_.empty()) {
      ++empty_lines_;
      return;
    }
    if (records_ == 0 && !header_ && is_header_line(text_, program_)) {
      header_ = true;
      header_line_ = line.number;
      return;
    }
    drop_extra_separator(line.number);
    put_back_zeros(line.number);
    note_scientific(line.number);
    if (records_++ == 0) first_instid_ = instid_of(text_);
    out += text_;
    if (line.lf || line.crlf) {
      out += line_end_;
      if (line.crlf != first_crlf_) ++line_ends_;
    }
  }

  // The INSTID of the first record, as the copy is named after it.
  const std::string& first_instid() const { return first_instid_; }
  std::vector<Change> made() const;
  std::vector<Change> left() const;

 private:
  void put_character(char32_t c, std::uint32_t line) {
    unsigned char byte = 0;
    if (c != 0xA0 && invisible(c)) {
      removed_.note(line);
      removed_kinds_.note(c < 0x20 || c == 0x7F ? byte_text(static_cast<unsigned char>(c)) : code_point_text(c));
      return;
    }
    if (legal_in_cp1252(c) && cp1252_byte(c, byte)) {
      text_ += static_cast<char>(byte);
      kept_.note(line);
      return;
    }
    const std::string_view plain = plain_for(c);
    // A fixed-length line keeps its widths: one character for one.
    if (!plain.empty() && (format_ != Format::fixed || plain.size() == 1)) {
      text_ += plain;
      plain_.note(line);
      plain_kinds_.note(shown(c) + " by " + (plain == " " ? std::string("a blank") : std::string(plain)));
      return;
    }
    text_ += '?';
    unknown_.note(line);
    unknown_kinds_.note(shown(c));
  }

  void take_characters(std::string_view text, std::uint32_t line) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto b = static_cast<unsigned char>(text[at]);
      if ((b >= lowest_byte && b < 0x80) || (b == '\t' && format_ == Format::tab)) {
        text_ += static_cast<char>(b);
        continue;
      }
      if (b < 0x80) {
        put_character(b, line);
      } else if (from_utf8_) {
        const std::size_t length = utf8_length(text, at);
        put_character(decode_utf8(text.substr(at, length)), line);
        at += length - 1;
      } else if (b <= highest_byte) {
        text_ += static_cast<char>(b);
      } else {
        put_character(cp1252_code_point(b), line);
      }
    }
  }

  // Semicolons outside quotes made commas; whether any was.
  bool make_commas() {
    bool quoted = false, changed = false;
    for (char& c : text_) {
      if (c == '"') quoted = !quoted;
      else if (c == ';' && !quoted) {
        c = ',';
        changed = true;
      }
    }
    return changed;
  }

  void drop_extra_separator(std::uint32_t line) {
    const std::size_t fields = program_.kit.fields.size();
    const bool extra =
        format_ == Format::csv
            ? ends_in_extra_comma(text_, fields)
            : format_ == Format::tab && !text_.empty() && text_.back() == '\t' &&
                  static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\t')) == fields;
    if (!extra) return;
    text_.pop_back();
    trailing_.note(line);
  }

  // Where each field of a separated line lies, its quotes included.
  void put_back_zeros(std::uint32_t line) {
    if (padded_.empty()) return;
    // Each field as the programs cut it, found at its place on the line.
    const std::span<const std::string_view> fields = cutter_.cut(text_);
    std::vector<std::pair<std::size_t, std::size_t>> short_codes;  // where, and the zeros they lack
    for (std::size_t index : padded_) {
      if (index >= fields.size()) continue;
      const std::string_view value = fields[index];
      const std::size_t width = program_.kit.fields[index].length;
      if (!all_digits(value) || value.size() >= width) continue;
      short_codes.emplace_back(cutter_.place(value), width - value.size());
      zeros_[index].note(line);
    }
    // From the end of the line, so that each place still holds.
    std::sort(short_codes.begin(), short_codes.end());
    for (auto at = short_codes.rbegin(); at != short_codes.rend(); ++at) text_.insert(at->first, at->second, '0');
  }

  void note_scientific(std::uint32_t line) {
    const std::span<const std::string_view> fields = cutter_.cut(text_);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!is_scientific(fields[i])) continue;
      if (scientific_.count == 0) {
        scientific_value_ = fields[i];
        scientific_field_ = program_.kit.fields[i].name;
      }
      scientific_.note(line);
    }
  }

  std::string instid_of(std::string_view record) {
    if (instid_ < 0) return {};
    const std::span<const std::string_view> fields = cutter_.cut(record);
    const auto index = static_cast<std::size_t>(instid_);
    return index < fields.size() ? std::string(fields[index].substr(0, program_.kit.fields[index].length))
                                  : std::string();
  }

  static std::string shown(char32_t c) {
    if (invisible(c)) return code_point_text(c);
    std::string text;
    append_utf8(text, c);
    return text;
  }

  const Program& program_;
  Format format_;
  bool from_utf8_, semicolons_, semicolons_kept_;
  std::string_view line_end_;
  bool first_crlf_;
  int instid_;
  std::vector<std::size_t> padded_;
  std::vector<Tally> zeros_;
  std::string text_;
  rv::LineFields cutter_;

  bool bom_ = false, header_ = false;
  std::uint32_t header_line_ = 0;
  std::uint64_t records_ = 0, empty_lines_ = 0, semicolon_lines_ = 0, line_ends_ = 0;
  Tally kept_, plain_, removed_, unknown_, trailing_, scientific_;
  Examples plain_kinds_, removed_kinds_, unknown_kinds_;
  std::string scientific_value_;
  std::string_view scientific_field_;
  std::string first_instid_;
};

std::vector<Change> Mender::made() const {
  std::vector<Change> made;
  auto add = [&](std::string_view code, std::string text, std::uint64_t count) {
    made.push_back({std::string(code), std::move(text), count});
  };
  if (bom_) add("bom", "byte-order mark removed", 1);
  if (kept_.count)
    add("utf8",
        counted(kept_.count, "UTF-8 character", "UTF-8 characters") + " written as the Windows-1252 byte" +
            (kept_.count == 1 ? "" : "s") + " that a line may hold",
        kept_.count);
  if (plain_.count)
    add(from_utf8_ ? "utf8" : "bytes",
        counted(plain_.count, "character", "characters") + " replaced by plain letters (" + plain_kinds_.text() +
            "), the first on line " + std::to_string(plain_.line),
        plain_.count);
  if (removed_.count)
    add(from_utf8_ ? "utf8" : "bytes",
        counted(removed_.count, "invisible character", "invisible characters") + " removed (" + removed_kinds_.text() +
            "), the first on line " + std::to_string(removed_.line),
        removed_.count);
  if (semicolon_lines_)
    add("semicolon", "semicolons between fields made commas on " + counted(semicolon_lines_, "line", "lines"),
        semicolon_lines_);
  if (header_) add("header", "the row of field names (line " + std::to_string(header_line_) + ") removed", 1);
  if (empty_lines_) add("empty-lines", counted(empty_lines_, "empty line", "empty lines") + " removed", empty_lines_);
  if (line_ends_)
    add("line-ends",
        counted(line_ends_, "line end", "line ends") + " made " + (first_crlf_ ? "CR LF" : "LF") +
            ", as line 1 ends",
        line_ends_);
  if (trailing_.count)
    add("trailing-comma",
        std::string(format_ == Format::tab ? "the tab" : "the comma") + " after the last field removed from " +
            counted(trailing_.count, "line", "lines"),
        trailing_.count);
  for (std::size_t i = 0; i < zeros_.size(); ++i) {
    if (zeros_[i].count == 0) continue;
    const rv::FieldDef& f = program_.kit.fields[i];
    add("leading-zeros",
        "leading zeros put back on " + std::to_string(zeros_[i].count) + " " + std::string(f.name) +
            (zeros_[i].count == 1 ? " value" : " values") + ", to its " + std::to_string(f.length) +
            " digits, the first on line " + std::to_string(zeros_[i].line),
        zeros_[i].count);
  }
  return made;
}

std::vector<Change> Mender::left() const {
  std::vector<Change> left;
  if (unknown_.count)
    left.push_back({"utf8",
                    counted(unknown_.count, "character", "characters") + " with no plain letters (" +
                        unknown_kinds_.text() + ") written as ?, the first on line " + std::to_string(unknown_.line) +
                        ": type what they stand for",
                    unknown_.count});
  if (semicolons_kept_)
    left.push_back({"semicolon",
                    "the fields are separated by semicolons, but some hold commas: the semicolons were not made "
                    "commas; save the file again as CSV with a comma as the list separator",
                    0});
  if (scientific_.count)
    left.push_back({"scientific",
                    counted(scientific_.count, "value", "values") + " in scientific notation (" +
                        std::string(scientific_field_) + " on line " + std::to_string(scientific_.line) + " reads " +
                        scientific_value_ +
                        (scientific_.count == 1 ? ") lost its digits" : ") lost their digits") +
                        " and cannot be repaired: export the column as text from the source system",
                    scientific_.count});
  return left;
}

// The lines of a data file, as far as a repair keeps them, until an interrupt.
template <class Visit>
bool read_lines(const fs::path& path, std::string* head, Visit&& visit, std::string& why) {
  return for_each_file_line(path, repair_longest_line, visit, why, head, interrupted);
}

// The copy's name: the agency's, from the INSTID of the first record once mended.
std::string copy_name(const DataFile& file, const Survey& survey) {
  Mender dry(*file.program, file.format, survey);
  std::string scratch;
  for (const auto& [number, text] : survey.head) {
    Line line;
    line.number = number;
    line.text = text;
    dry.mend(line, scratch);
    if (!dry.first_instid().empty()) break;
  }
  return agency_file_name(dry.first_instid(), *file.program, file.format);
}

struct Plan {
  Return* ret;
  DataFile* file;
  Survey survey;
  std::string name;                  // the copy's name, empty when it gets none
  FileRepair repair;
};

// Writes the copy and says what was done; a copy the same as its original
// under the same name is not written.
void write_copy(Plan& plan, const fs::path& folder) {
  DataFile& f = *plan.file;
  FileRepair& r = plan.repair;
  const fs::path target = folder / path_from_utf8(plan.name);
  Mender mender(*f.program, f.format, plan.survey);
  NewFile out;
  std::string why, text;
  if (!out.open(target, why)) {
    r.not_repaired = "the copy " + name_text(target) + " cannot be made: " + why;
    r.failed = true;
    return;
  }
  bool written = true;
  auto visit = [&](const Line& line) {
    mender.mend(line, text);
    if (text.size() < write_piece) return;
    // After a failed write the rest is mended only to be dropped.
    written = written && out.write(text, why);
    text.clear();
  };
  if (!read_lines(f.path, nullptr, visit, why)) {
    r.not_repaired = "it cannot be read: " + why;
    r.failed = true;
    return;
  }
  if (interrupted()) return;
  r.made = mender.made();
  r.left = mender.left();
  if (plan.name != f.name)
    r.made.push_back({"file-name", "named " + plan.name + ", the name the agency expects for these records", 1});
  if (r.made.empty()) return;
  if (!written || !out.write(text, why) || !out.commit(why)) {
    r.not_repaired = "the copy " + name_text(target) + " cannot be written: " + why;
    r.made.clear();
    r.failed = true;
    return;
  }
  r.copy = plan.name;
  r.copy_path = target;
}

// Why a copy may not go to `target`: it would be an input or a report.
std::string target_clash(const fs::path& target, const std::vector<Return>& returns, const RepairSettings& settings) {
  std::string clash = output_clash(target, returns);
  if (!clash.empty()) return clash;
  for (const fs::path& out : settings.outputs) {
    std::string why;
    if (same_file(target, out, why))
      return why.empty() ? "it is " + name_text(out) + ", a report asked for"
                         : "it cannot be told from " + name_text(out) + ", a report asked for (" + why + ")";
  }
  return {};
}

Return repaired_return(const Return& ret, const std::vector<Plan>& plans, const fs::path& folder) {
  Return copies;
  copies.directory = folder;
  copies.label = ret.label + " with the repaired copies in " + name_text(folder);
  copies.country_switch = ret.country_switch;
  copies.refs = ret.refs;
  copies.of_repaired_copies = true;
  for (const DataFile& f : ret.files) {
    DataFile file;
    file.path = f.path;
    file.name = f.name;
    file.program = f.program;
    file.format = f.format;
    for (const Plan& p : plans)
      if (p.file == &f && !p.repair.copy.empty()) {
        file.path = p.repair.copy_path;
        file.name = p.repair.copy;
      }
    copies.files.push_back(std::move(file));
  }
  return copies;
}

}  // namespace

std::string repair_folder_clash(const fs::path& folder, const std::vector<Return>& returns) {
  const auto told = [](const std::string& why) {
    return why.empty() ? std::string() : " (or cannot be told from it: " + why + ")";
  };
  for (const Return& ret : returns) {
    std::string why;
    // A folder that cannot be told from the return's or the reference folder is taken for it.
    if (!ret.single_file && same_file(folder, ret.directory, why))
      return "it is the return " + ret.label + " being checked" + told(why);
    if (same_file(folder, ret.refs, why)) return "it is the reference folder " + name_text(ret.refs) + told(why);
    // The folder is absolute already, in its long form, which lexical
    // normalising would spoil on Windows; its parents up to the root.
    if (ret.single_file) continue;
    for (fs::path at = folder.parent_path(); !at.relative_path().empty(); at = at.parent_path()) {
      if (same_entry(at, ret.directory) == Same::yes) return "it lies inside the return " + ret.label + " being checked";
      if (at == at.parent_path()) break;
    }
  }
  return {};
}

bool repair_returns(std::vector<Return>& returns, const RepairSettings& settings, std::string& why) {
  if (!make_folders(settings.folder, why)) return false;
  std::vector<Plan> plans;
  const std::size_t originals = returns.size();
  // Room for the returns of the copies, so that the plans' pointers stay good.
  returns.reserve(2 * originals);
  for (std::size_t i = 0; i < originals; ++i)
    for (DataFile& f : returns[i].files) plans.push_back({&returns[i], &f, {}, {}, {}});

  std::map<std::string, std::vector<Plan*>> by_name;
  for (Plan& p : plans) {
    DataFile& f = *p.file;
    p.repair.file = f.name;
    std::string head, failure;
    bool first = true;
    auto look = [&](const Line& line) {
      if (first && !head.empty()) {
        Hint hint;
        p.survey.not_text = not_text_hint(head, hint);
        first = false;
      }
      if (!p.survey.not_text) p.survey.look(line);
    };
    if (!read_lines(f.path, &head, look, failure)) {
      p.repair.not_repaired = "it cannot be read: " + failure;
      p.repair.failed = true;
      continue;
    }
    Hint hint;
    if (p.survey.not_text || not_text_hint(head, hint)) {
      p.repair.not_repaired = "it is not a text file (see its hint)";
      continue;
    }
    if (p.survey.too_long_line) {
      p.repair.not_repaired = "line " + std::to_string(p.survey.too_long_line) +
                              " is longer than any record can be: it is not repaired";
      continue;
    }
    // A file without a line of text has nothing to repair; its emptiness is the verdict's to tell.
    if (p.survey.head.empty()) continue;
    p.name = copy_name(f, p.survey);
    if (p.name.empty()) {
      p.repair.not_repaired = "its first record has no INSTID to name the copy by";
      continue;
    }
    by_name[lower_ascii(p.name)].push_back(&p);
  }
  for (auto& [name, same] : by_name) {
    if (same.size() < 2) continue;
    std::string names;
    for (const Plan* p : same) names += (names.empty() ? "" : " and ") + p->file->name;
    for (Plan* p : same) {
      p->repair.not_repaired = names + " would both be named " + p->name +
                               ": neither is repaired (a return holds one file of each record type)";
      p->name.clear();
    }
  }
  for (Plan& p : plans) {
    if (interrupted()) return true;
    if (p.name.empty()) continue;
    const fs::path target = settings.folder / path_from_utf8(p.name);
    // A copy refused is an output asked for and not made, as a report refused is.
    if (const std::string clash = target_clash(target, returns, settings); !clash.empty()) {
      p.repair.not_repaired = "its copy " + name_text(target) + " is refused: " + clash;
      p.repair.failed = true;
      continue;
    }
    write_copy(p, settings.folder);
  }
  for (std::size_t i = 0; i < originals; ++i) {
    Return& ret = returns[i];
    ret.repairs_folder = settings.folder;
    bool copied = false;
    for (Plan& p : plans) {
      if (p.ret != &ret) continue;
      copied = copied || !p.repair.copy.empty();
      if (!p.repair.made.empty() || !p.repair.left.empty() || !p.repair.not_repaired.empty())
        ret.repairs.push_back(p.repair);
    }
    if (!copied) continue;
    returns.push_back(repaired_return(ret, plans, settings.folder));
    ret.with_repairs = returns.size() - 1;
  }
  return true;
}

MendedFile mend_bytes(std::string_view bytes, const Program& program, Format format, std::string_view file_name) {
  Survey survey;
  LinePieces survey_lines(repair_longest_line);
  auto look = [&](const Line& line) { survey.look(line); };
  survey_lines.feed(bytes, look);
  survey_lines.finish(look);
  MendedFile mended;
  Mender mender(program, format, survey);
  LinePieces lines(repair_longest_line);
  auto mend = [&](const Line& line) { mender.mend(line, mended.bytes); };
  lines.feed(bytes, mend);
  lines.finish(mend);
  mended.repair.file = std::string(file_name);
  mended.repair.copy = agency_file_name(mender.first_instid(), program, format);
  mended.repair.made = mender.made();
  mended.repair.left = mender.left();
  return mended;
}

}  // namespace check
