#include "checker/hints.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "checker/programs.hpp"
#include "checker/records.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

// The lowest and highest byte a line may hold; a tab only in tab-separated input.
constexpr unsigned char lowest_byte = 32;
constexpr unsigned char highest_byte = 140;
constexpr std::size_t lines_listed = 10;

// Whether all of 8 bytes lie from 32 to 127, so that a line may hold them.
bool plain_ascii(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  // A byte below 32 borrows into its high bit when 32 is taken away from it.
  return ((word | (word - lowest_byte * ones)) & highs) == 0;
}

bool is_scientific(std::string_view v) {
  // 8.10011E+12: a digit, optional decimals, E+ and an exponent.
  std::size_t at = 0;
  if (at >= v.size() || !std::isdigit(static_cast<unsigned char>(v[at++]))) return false;
  if (at < v.size() && (v[at] == '.' || v[at] == ',')) {
    ++at;
    while (at < v.size() && std::isdigit(static_cast<unsigned char>(v[at]))) ++at;
  }
  if (at + 2 > v.size() || (v[at] != 'E' && v[at] != 'e') || v[at + 1] != '+') return false;
  at += 2;
  if (at == v.size()) return false;
  for (; at < v.size(); ++at)
    if (!std::isdigit(static_cast<unsigned char>(v[at]))) return false;
  return true;
}

bool all_digits(std::string_view v) {
  for (char c : v)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !v.empty();
}

// A value as a hint quotes it: a long one is cut, so that the hint stays one readable line.
std::string shown_value(std::string_view value) {
  constexpr std::size_t longest = 40;
  return value.size() <= longest ? std::string(value) : std::string(value.substr(0, longest)) + "...";
}

std::string printf_text(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Where a kind of fault was first met, and how often.
struct Seen {
  std::uint32_t count = 0;
  std::uint32_t line = 0;
  std::size_t position = 0;
  std::string value;
  std::string_view field;
  std::size_t width = 0;
  unsigned char byte = 0;
  void note(std::uint32_t at_line, std::size_t at = 0) {
    if (count++ == 0) {
      line = at_line;
      position = at;
    }
  }
};

std::string_view format_words(Format format) {
  switch (format) {
    case Format::csv: return "comma-separated";
    case Format::tab: return "tab-separated";
    case Format::fixed: return "fixed-length";
  }
  return "";
}

// "1 such value", "2 such values".
const char* such(std::uint32_t count, bool byte) {
  return count == 1 ? (byte ? "such byte" : "such value") : (byte ? "such bytes" : "such values");
}

std::string line_list(const std::vector<std::uint32_t>& lines, std::uint32_t total) {
  std::string text;
  for (std::uint32_t n : lines) {
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
  }
  if (total > lines.size()) text += printf_text(" and %u more", static_cast<unsigned>(total - lines.size()));
  return text;
}

}  // namespace

bool format_from_name(std::string_view file_name, Format& format) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext;
  for (char c : file_name.substr(dot + 1)) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "csv") format = Format::csv;
  else if (ext == "tab" || ext == "tsv") format = Format::tab;
  else if (ext == "asc" || ext == "fix") format = Format::fixed;
  else return false;
  return true;
}

struct FileLook::State {
  std::string_view file_name;
  const Program& program;
  Format format;
  RecordIds* ids;
  Seen utf8, odd, scientific, short_code, crlf, lf;
  std::vector<std::uint32_t> empty;
  std::uint32_t empty_total = 0;
  bool bom = false, header = false, semicolons = false;
  int instid, staffid, contid;
  std::vector<std::string_view> fields;

  State(std::string_view name, const Program& p, Format f, RecordIds* i)
      : file_name(name), program(p), format(f), ids(i), instid(field_index(p, "INSTID")),
        staffid(field_index(p, "STAFFID")), contid(field_index(p, "CONTID")) {
    if (ids) ids->clear();
  }

  std::string_view field(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? fields[static_cast<std::size_t>(index)]
                                                                        : std::string_view();
  }

  void check_bytes(std::string_view text, std::size_t from, std::uint32_t number) {
    for (std::size_t at = from; at < text.size(); ++at) {
      if (at + 8 <= text.size() && plain_ascii(text.data() + at)) {
        at += 7;
        continue;
      }
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= lowest_byte && byte <= highest_byte) continue;
      if (byte == '\t' && format == Format::tab) continue;
      if (const std::size_t length = utf8_length(text, at)) {
        utf8.note(number, at + 1);
        at += length - 1;
        continue;
      }
      if (odd.count == 0) odd.byte = byte;
      odd.note(number, at + 1);
    }
  }

  void look(const Line& line) {
    if (line.crlf) crlf.note(line.number);
    if (line.lf) lf.note(line.number);
    std::string_view text = line.text;
    std::size_t skipped = 0;
    if (line.number == 1 && text.starts_with(utf8_bom)) {
      skipped = utf8_bom.size();
      bom = true;
    }
    if (text.empty()) {
      if (empty.size() < lines_listed) empty.push_back(line.number);
      ++empty_total;
      return;
    }
    check_bytes(text, skipped, line.number);
    if (line.number == 1) {
      header = is_header_line(text, program);
      semicolons = format == Format::csv && text.find(',') == std::string_view::npos &&
                   text.find(';') != std::string_view::npos;
      if (header) return;
    }
    split_fields(text.substr(skipped), format, program, fields);
    if (ids) ids->add(line.number, field(instid), field(staffid), field(contid));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!is_scientific(fields[i])) continue;
      if (scientific.count == 0) {
        scientific.value = fields[i];
        scientific.field = program.kit.fields[i].name;
      }
      scientific.note(line.number);
    }
    if (format != Format::fixed) {
      // Spreadsheets read these codes as numbers and drop their leading zeros.
      for (int index : {instid, staffid}) {
        if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) continue;
        const std::string_view v = fields[static_cast<std::size_t>(index)];
        const rv::FieldDef& f = program.kit.fields[static_cast<std::size_t>(index)];
        if (!all_digits(v) || v.size() >= f.length) continue;
        if (short_code.count == 0) {
          short_code.value = v;
          short_code.field = f.name;
          short_code.width = f.length;
        }
        short_code.note(line.number);
      }
    }
  }

  std::vector<Hint> hints() const;
};

std::vector<Hint> FileLook::State::hints() const {
  std::vector<Hint> hints;
  auto add = [&](std::string_view code, std::string text, std::uint32_t line) {
    hints.push_back({std::string(code), std::move(text), line});
  };
  if (bom)
    add("bom", "The file starts with a UTF-8 byte-order mark, which the programs read as an illegal "
               "character on line 1. Save the file again as plain CSV (not \"CSV UTF-8\").",
        1);
  if (utf8.count)
    add("utf8", printf_text("The file holds %u UTF-8 character%s, the first on line %u at position %u; "
                            "the programs read Windows-1252, one byte per character, and stop at the first. "
                            "Save the file in Windows-1252 (ANSI) or replace those characters.",
                            utf8.count, utf8.count == 1 ? "" : "s", utf8.line, static_cast<unsigned>(utf8.position)),
        utf8.line);
  if (odd.count)
    add("bytes", printf_text("Line %u holds the byte 0x%02X at position %u, which no line may hold "
                             "(%u %s in all); the programs stop there. Remove it or type the "
                             "character again as plain text.",
                             odd.line, odd.byte, static_cast<unsigned>(odd.position), odd.count, such(odd.count, true)),
        odd.line);
  if (semicolons)
    add("semicolon", "The lines are separated by semicolons, as spreadsheets save in some locales; the programs "
                     "need commas. Save the file as comma-separated values with a comma as list separator.",
        1);
  Format named;
  if (format_from_name(file_name, named) && named != format && format != Format::csv)
    add("wrong-format",
        printf_text("The file is named as %.*s but its lines are %.*s; it is checked as %.*s. Give it a "
                    "name that says what it holds (.csv, .tab or .asc).",
                    static_cast<int>(format_words(named).size()), format_words(named).data(),
                    static_cast<int>(format_words(format).size()), format_words(format).data(),
                    static_cast<int>(format_words(format).size()), format_words(format).data()),
        1);
  if (header)
    add("header", "Line 1 holds field names, not a record; the programs check it as a record. Delete the "
                  "header row before the file is submitted.",
        1);
  if (empty_total)
    add("empty-lines",
        printf_text("%s %s %s empty; the programs stop at the first empty line. Delete %s (an empty "
                    "line at the very end of the file counts too).",
                    empty_total == 1 ? "Line" : "Lines", line_list(empty, empty_total).c_str(),
                    empty_total == 1 ? "is" : "are", empty_total == 1 ? "it" : "them"),
        empty.front());
  if (crlf.count && lf.count) {
    const std::uint32_t first_other = crlf.line < lf.line ? lf.line : crlf.line;
    add("line-ends", printf_text("%u lines end in CR LF and %u in LF alone, as when pieces from different "
                                 "systems are put together; line %u is the first to end otherwise than line 1. "
                                 "Check that no record was cut or joined, and save the file again as a whole.",
                                 crlf.count, lf.count, first_other),
        first_other);
  }
  // Both values below are digits and signs only: plain ASCII, so UTF-8 as well.
  if (scientific.count)
    add("scientific",
        printf_text("%.*s on line %u reads %s, a number in scientific notation (%u %s): a "
                    "spreadsheet took the code for a number. Format the column as text and enter the "
                    "codes again in full.",
                    static_cast<int>(scientific.field.size()), scientific.field.data(), scientific.line,
                    shown_value(scientific.value).c_str(), scientific.count, such(scientific.count, false)),
        scientific.line);
  if (short_code.count)
    add("leading-zeros",
        printf_text("%.*s on line %u reads %s, fewer than its %u digits (%u %s): a spreadsheet "
                    "dropped the leading zeros. Format the column as text and enter the codes with their "
                    "zeros.",
                    static_cast<int>(short_code.field.size()), short_code.field.data(), short_code.line,
                    shown_value(short_code.value).c_str(), static_cast<unsigned>(short_code.width), short_code.count,
                    such(short_code.count, false)),
        short_code.line);
  return hints;
}

FileLook::FileLook(std::string_view file_name, const Program& program, Format format, RecordIds* ids)
    : state_(std::make_unique<State>(file_name, program, format, ids)) {}

FileLook::~FileLook() = default;

void FileLook::look(const Line& line) { state_->look(line); }

void FileLook::drop_ids() {
  if (state_->ids) state_->ids->clear();
  state_->ids = nullptr;
}

std::vector<Hint> FileLook::hints() const { return state_->hints(); }

std::vector<Hint> file_hints(std::string_view bytes, std::string_view file_name, const Program& program,
                             Format format, RecordIds* ids) {
  FileLook look(file_name, program, format, ids);
  for_each_line(bytes, [&](const Line& line) { look.look(line); });
  return look.hints();
}

}  // namespace check
