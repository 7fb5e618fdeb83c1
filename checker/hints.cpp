/*
 * Looks through a data file line by line and tells in words how to mend it for the programs. For
 * each line look_line tests the bytes and leaves in pending how the record is to be looked at;
 * look_fields then takes the cut fields of that same record, so the two must run in this order.
 * What they find is kept as counts and first places, which hints() turns into text after the last
 * line. The fields come from the look's own cut, through file_hints, or from a run's reader,
 * through RunLook. not_text_hint stands apart and judges a file by its first bytes alone.
 */
#include "checker/hints.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "checker/characters.hpp"
#include "checker/programs.hpp"
#include "checker/records.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

// At most this many line numbers are kept for a hint; further lines are just counted, so memory
// does not grow with the faults.
constexpr std::size_t lines_listed = 10;

// Whether all of 8 bytes lie from 32 to 127, so that a line may hold them.
bool plain_ascii(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  // The test takes 8 bytes at once: after the subtraction a byte of 31 becomes 0xFF, with its high
  // bit set, while 32 becomes 0 and 127 becomes 0x5F. Bytes from 128 up have the bit already in
  // word. A borrow can spoil the result of the next byte, but then the answer is false in any
  // case.
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  // A byte below 32 borrows into its high bit when 32 is taken away from it.
  return ((word | (word - lowest_byte * ones)) & highs) == 0;
}

// A value as a hint quotes it: a long one is cut, so that the hint stays one readable line.
std::string shown_value(std::string_view value) {
  constexpr std::size_t longest = 40;
  return value.size() <= longest ? std::string(value) : std::string(value.substr(0, longest)) + "...";
}

std::string printf_text(const char* format, auto... values) {
  // A text longer than 511 bytes is cut at the end of the buffer. Views are passed as %.*s with
  // their length, since they need not end in a zero byte.
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string capitalized(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// "a", "a and b", "a, b and c".
std::string and_list(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// Steps to take, one after the other.
std::string semicolon_list(const std::vector<std::string>& steps) {
  std::string text;
  for (const std::string& s : steps) text += (text.empty() ? "" : "; ") + s;
  return text;
}

// Where a kind of fault was first met, and how often.
struct Seen {
  std::uint32_t count = 0;
  std::uint32_t line = 0;
  std::size_t position = 0;
  // The caller fills value, field, width and byte while count is still 0, before it calls note;
  // set afterwards, they would not belong to the first fault.
  std::string value;
  std::string_view field;
  std::size_t width = 0;
  unsigned char byte = 0;
  void note(std::uint32_t at_line, std::size_t at = 0) {
    // The count goes up on every call, but line and position keep the first place. Positions count
    // from 1, and 0 means that none was given.
    if (count++ == 0) {
      line = at_line;
      position = at;
    }
  }
};

// The first few distinct characters (or bytes) of one kind of fault, each
// with the line it is first on; a few are named, so that memory stays the
// same whatever the file holds.
struct Kinds {
  static constexpr std::size_t kept = 3;
  std::array<char32_t, kept> what{};
  std::array<std::uint32_t, kept> line{};
  std::size_t size = 0;
  bool others = false;
  // A character met before keeps its first line. With A, B, A, C, D the kinds A, B and C are kept,
  // and D sets others.
  void note(char32_t c, std::uint32_t at_line) {
    for (std::size_t i = 0; i < size; ++i)
      if (what[i] == c) return;
    if (size < kept) {
      what[size] = c;
      line[size++] = at_line;
    } else {
      others = true;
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

// The vector holds the first numbers and total counts the whole: ten numbers with a total of 12
// end in "and 2 more".
std::string line_list(const std::vector<std::uint32_t>& lines, std::uint32_t total) {
  std::string text;
  for (std::uint32_t n : lines) {
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
  }
  if (total > lines.size()) text += printf_text(" and %u more", static_cast<unsigned>(total - lines.size()));
  return text;
}

// The character as a hint names it: itself, or its code point.
std::string shown_character(char32_t c) {
  if (c == 0xA0) return "the no-break space U+00A0";
  if (invisible(c)) return code_point_text(c);
  std::string text;
  append_utf8(text, c);
  return text;
}

// "é with e", "✓ with plain letters", "the no-break space U+00A0 with a blank";
// empty for a character best removed.
std::string replacement(char32_t c, std::string_view shown) {
  // The plain form is asked for first: a character that has one is replaced even if it cannot be
  // seen, and an invisible one is removed only for want of such a form.
  const std::string_view with = plain_for(c);
  if (with == " ") return std::string(shown) + " with a blank";
  if (!with.empty()) return std::string(shown) + " with " + std::string(with);
  if (invisible(c)) return {};
  return std::string(shown) + " with plain letters";
}

}  // namespace

// The ending is compared in lower case, so DATA.CSV counts as CSV. format is set only when the
// result is true, so a caller that passes it unset must not read it after false.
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

// INSTID 0002 and record type 13 give 0002_013.csv for CSV; tab-separated and fixed-length files
// both end in .asc. An empty INSTID gives an empty name, which hints() takes to mean that no name
// is known.
std::string agency_file_name(std::string_view instid, const Program& program, Format format) {
  if (instid.empty()) return {};
  std::string safe(instid);
  for (char& c : safe) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) c = '_';
  }
  return printf_text("%s_%03u.%s", safe.c_str(), static_cast<unsigned>(program.kit.constants.record_type),
                     format == Format::csv ? "csv" : "asc");
}

namespace {

// What a file that is no text file is, by its first bytes, and what to do.
struct Signature {
  std::string_view start;
  const char* what;
  const char* to_do;
};

constexpr const char* export_as_csv =
    "The programs read text only: export the records from the system that holds them as CSV (comma "
    "delimited), one record a line, and take this file out of the return's folder.";
constexpr const char* save_workbook =
    "Open it in Excel and save it as CSV (comma delimited) (*.csv), then take the workbook out of the "
    "return's folder.";

// No start here begins another, so the order is free. A start is measured up to its first zero
// byte, so one that holds a zero could not be written this way.
constexpr Signature signatures[] = {
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "an older Excel workbook (.xls) or other Office file", save_workbook},
    {"%PDF-", "a PDF document", export_as_csv},
    {"\x89PNG\r\n\x1A\n", "a PNG image", export_as_csv},
    {"\xFF\xD8\xFF", "a JPEG image", export_as_csv},
    {"GIF87a", "a GIF image", export_as_csv},
    {"GIF89a", "a GIF image", export_as_csv},
    {"\x1F\x8B", "a gzip-compressed file",
     "Unpack it, put the data file inside into the return's folder, and take the compressed file out."},
};

// Whether a zip entry whose local header lies within the head has a name that starts so.
bool zip_holds(std::string_view head, std::string_view name_start) {
  constexpr std::string_view local_header = "PK\x03\x04";
  for (std::size_t at = head.find(local_header); at != std::string_view::npos; at = head.find(local_header, at + 4)) {
    // The name begins 30 bytes into the header; a header cut off by the end of the head ends the
    // search.
    if (at + 30 > head.size()) break;
    // The length is stored low byte first: the bytes 5 and 1 give 5 + 256 = 261. The casts keep
    // bytes from 128 up from turning negative.
    const std::size_t length = static_cast<unsigned char>(head[at + 26]) | static_cast<unsigned char>(head[at + 27]) << 8;
    const std::string_view name = head.substr(at + 30, length);
    if (name.starts_with(name_start)) return true;
  }
  return false;
}

}  // namespace

bool not_text_hint(std::string_view head, Hint& hint) {
  std::string what, to_do;
  if (head.starts_with("PK\x03\x04")) {
    // Workbooks, documents and OpenDocument files are zip files too, so the names inside are tried
    // before a plain archive is assumed.
    if (zip_holds(head, "xl/")) {
      what = "an Excel workbook";
      to_do = save_workbook;
    } else if (zip_holds(head, "word/")) {
      what = "a Word document";
      to_do = export_as_csv;
    } else if (zip_holds(head, "mimetype") && head.find("application/vnd.oasis.opendocument") != std::string_view::npos) {
      what = "an OpenDocument file";
      to_do = "Open it in its spreadsheet program and save it as CSV (Text CSV, comma as field delimiter), then "
              "take the OpenDocument file out of the return's folder.";
    } else {
      what = "a zip archive";
      to_do = "Unpack it, put the data files inside into the return's folder, and take the zip archive out.";
    }
  } else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
    hint = {"not-text",
            "This is UTF-16 text (\"Unicode text\"). Save it again as CSV (comma delimited), not as Unicode text, "
            "and keep only the saved file in the return's folder.",
            0};
    return true;
  } else {
    const auto found = std::find_if(std::begin(signatures), std::end(signatures),
                                    [&](const Signature& s) { return head.starts_with(s.start); });
    if (found == std::end(signatures)) return false;
    what = found->what;
    to_do = found->to_do;
  }
  hint = {"not-text", "This is " + what + ", not a text file. " + to_do, 0};
  return true;
}

// What one look has noted so far. file_name is a view and program a reference, so what they refer
// to must outlive the look; ids belongs to the caller and may be null.
struct FileLook::State {
  std::string_view file_name;
  const Program& program;
  Format format;
  RecordIds* ids;
  // These count different things: utf8 characters, odd bytes, scientific and the two short ones
  // values, and crlf, lf and trailing lines.
  Seen utf8, odd, scientific, short_instid, short_staffid, crlf, lf, trailing;
  Kinds utf8_kinds, odd_kinds;
  std::vector<std::uint32_t> empty, scientific_lines;
  std::vector<bool> scientific_fields;
  std::uint32_t empty_total = 0, scientific_line_total = 0;
  bool bom = false, header = false, semicolons = false, first_record = true;
  std::string instid_of_first;  // Windows-1252, as the programs take it for the file's name
  bool instid_padded = false;   // ... with the leading zeros a spreadsheet dropped
  int instid, staffid, contid;
  std::size_t identifiers;           // the fields up to the last identifier
  rv::LineFields cutter;
  // The record whose fields are looked at next: its line, whether it holds a
  // plus, and whether a comma after its last field is to be left out of it.
  struct Pending {
    bool wanted = false;
    std::uint32_t number = 0;
    bool plus = false, extra_comma = false;
    std::string first_record;        // the first record's text, for its INSTID
  } pending;
  std::span<const std::string_view> fields;

  // Members are set up in the order of their declaration, and identifiers needs the three indexes
  // before it. It is one past the largest: indexes 0, 2 and -1 give 3, and three times -1 gives 0.
  State(std::string_view name, const Program& p, Format f, RecordIds* i)
      : file_name(name), program(p), format(f), ids(i), scientific_fields(p.kit.fields.size()),
        instid(field_index(p, "INSTID")), staffid(field_index(p, "STAFFID")), contid(field_index(p, "CONTID")),
        identifiers(static_cast<std::size_t>(std::max({instid, staffid, contid}) + 1)), cutter(field_cutter(p, f)) {
    if (ids) ids->clear();
  }

  std::string_view field(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return {};
    const auto at = static_cast<std::size_t>(index);
    std::string_view value = fields[at];
    // Looked at without the comma after the last field, so that no other
    // hint blames that field for it.
    if (pending.extra_comma && at + 1 == program.kit.fields.size() && value.ends_with(',')) value.remove_suffix(1);
    return value;
  }

  // The start value steps over a byte-order mark, but positions still count from the start of the
  // line, beginning with 1.
  void check_bytes(std::string_view text, std::size_t from, std::uint32_t number) {
    for (std::size_t at = from; at < text.size(); ++at) {
      if (at + 8 <= text.size() && plain_ascii(text.data() + at)) {
        // The loop itself adds the eighth byte. Where the 8 bytes are not all plain, the one at
        // hand is judged alone and the next 8 are tried one byte further on.
        at += 7;
        continue;
      }
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= lowest_byte && byte <= highest_byte) continue;
      if (byte == '\t' && format == Format::tab) continue;
      // Tried before the byte is called odd: é in UTF-8 is two bytes, and is noted once as a
      // character rather than twice as a stray byte. A length of 0 means that no such sequence
      // starts here.
      if (const std::size_t length = utf8_length(text, at)) {
        utf8.note(number, at + 1);
        utf8_kinds.note(decode_utf8(text.substr(at, length)), number);
        at += length - 1;
        continue;
      }
      if (odd.count == 0) odd.byte = byte;
      odd.note(number, at + 1);
      odd_kinds.note(byte, number);
    }
  }

  // Notes a code of digits that is shorter than its field: with a width of 4, 12 is noted, while
  // 0012 and A2 are not.
  void short_code(Seen& seen, int index, std::uint32_t number) {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return;
    const std::string_view v = field(index);
    const rv::FieldDef& f = program.kit.fields[static_cast<std::size_t>(index)];
    if (!all_digits(v) || v.size() >= f.length) return;
    if (seen.count == 0) {
      seen.value = v;
      seen.field = f.name;
      seen.width = f.length;
    }
    seen.note(number);
  }

  // The programs name the file after the INSTID of the first line, cut to its
  // width: taken as it will be once the other hints are followed, so that
  // the name the hint gives is the one for the mended file.
  void name_instid(std::string_view record) {
    if (instid < 0) return;
    const auto index = static_cast<std::size_t>(instid);
    const rv::FieldDef& f = program.kit.fields[index];
    // Such a line has no comma, so the usual cut would leave it in one piece. In a copy the
    // semicolons become commas, and that copy is cut.
    if (semicolons) {
      std::string commas(record);
      std::replace(commas.begin(), commas.end(), ';', ',');
      const std::span<const std::string_view> pieces = cutter.cut(commas);
      if (index < pieces.size()) instid_of_first = pieces[index].substr(0, f.length);
    } else {
      instid_of_first = field(instid).substr(0, f.length);
    }
    // With a width of 4, 2 becomes 0002, and the file-name hint then says that leading zeros were
    // put in. Fixed-length records are left as they are.
    if (format != Format::fixed && all_digits(instid_of_first) && instid_of_first.size() < f.length) {
      instid_of_first.insert(0, f.length - instid_of_first.size(), '0');
      instid_padded = true;
    }
  }

  // The line's own bytes; then, for a record, `pending` says how its
  // fields are to be looked at.
  void look_line(const Line& line) {
    // Cleared first, so that the early returns for an empty line and for a header leave no record
    // waiting.
    pending.wanted = false;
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
    const std::string_view record = text.substr(skipped);
    pending.wanted = true;
    pending.number = line.number;
    // The comma is just marked here: look takes it off before cutting, and field() leaves it out
    // where the run's reader has kept it.
    pending.extra_comma = format == Format::csv && ends_in_extra_comma(record, program.kit.fields.size());
    if (pending.extra_comma) trailing.note(line.number);
    // A number in scientific notation has its "E+": a line without a plus
    // is cut only as far as its identifiers.
    pending.plus = record.find('+') != std::string_view::npos;
    // Copied whole, because name_instid may have to cut the line at its semicolons, and
    // look_fields is given no more than the fields.
    if (first_record) pending.first_record = record;
  }

  // The fields of the record last given to look_line.
  void look_fields(std::span<const std::string_view> cut) {
    // Fields for which look_line left no record waiting, such as those of a header, are passed
    // over; so is a second call for the same record.
    if (!pending.wanted) return;
    pending.wanted = false;
    // Kept for the length of this call, for field() and short_code to read, and emptied at the end
    // because the caller's fields need not last longer.
    fields = cut;
    const std::uint32_t number = pending.number;
    if (first_record) {
      first_record = false;
      name_instid(pending.first_record);
      pending.first_record = {};
    }
    if (ids) ids->add(number, field(instid), field(staffid), field(contid));
    for (std::size_t i = 0; pending.plus && i < fields.size(); ++i) {
      const std::string_view value = field(static_cast<int>(i));
      if (!is_scientific(value)) continue;
      if (scientific.count == 0) {
        scientific.value = value;
        scientific.field = program.kit.fields[i].name;
      }
      if (scientific_lines.empty() || scientific_lines.back() != number) {
        if (scientific_lines.size() < lines_listed) scientific_lines.push_back(number);
        ++scientific_line_total;
      }
      scientific_fields[i] = true;
      scientific.note(number);
    }
    if (format != Format::fixed) {
      // Spreadsheets read these codes as numbers and drop their leading zeros.
      short_code(short_instid, instid, number);
      short_code(short_staffid, staffid, number);
    }
    fields = {};
  }

  // A line of the look's own read: its fields are cut here.
  void look(const Line& line) {
    // This must come first: it decides whether there is a record to cut, and how far.
    look_line(line);
    if (!pending.wanted) return;
    std::string_view record = line.text;
    // The mark and the extra comma go before the cut, or they would end up inside the first and
    // the last field.
    if (line.number == 1 && record.starts_with(utf8_bom)) record.remove_prefix(utf8_bom.size());
    if (pending.extra_comma) record.remove_suffix(1);
    // Cutting stops after the identifiers unless a plus may belong to a scientific number in a
    // later field, which spares work on wide records.
    look_fields(cutter.cut(record, pending.plus ? rv::max_fields : identifiers));
  }

  std::vector<Hint> hints() const;
  std::string utf8_text() const;
  std::string bytes_text() const;
  std::string leading_zeros_text() const;
  std::string scientific_text() const;
  std::string name_differs(std::string_view agency_name) const;
};

// What a name in the agency's own form (0002_013.csv) says that the records do not.
std::string FileLook::State::name_differs(std::string_view agency_name) const {
  const std::string_view stem = file_name.substr(0, file_name.rfind('.'));
  const std::size_t cut = stem.rfind('_');
  // The form asks for an underscore and three digits at the end: in 0002_013 the underscore is at
  // 4 and the length is 8. A name of another form gives no text.
  if (cut == std::string_view::npos || stem.size() != cut + 4 || !all_digits(stem.substr(cut + 1))) return {};
  const std::string_view institution = stem.substr(0, cut), type = stem.substr(cut + 1);
  // The agency name ends in 8 characters such as _013.csv, so 0002_013.csv leaves 0002, and the
  // type starts 7 from the end. The name must not be empty here, or the subtraction would wrap
  // round; hints() tests that before the call.
  const std::string_view expected_institution = agency_name.substr(0, agency_name.size() - 8);
  std::string text;
  if (institution != expected_institution)
    text += "Its name gives the institution " + std::string(institution) + ", not " + std::string(expected_institution) + ". ";
  if (type != agency_name.substr(agency_name.size() - 7, 3))
    text += "Its name gives the record type " + std::string(type) + ", but these are " + std::string(program.label) +
            " records. ";
  return text;
}

// A character kept in utf8_kinds goes into named, into mends or removed, and, where saving as
// Windows-1252 would not help, into above or missing. é is byte 233 there, above 140, and ✓ is not
// there at all, so for both the text says that saving anew is not enough.
std::string FileLook::State::utf8_text() const {
  std::vector<std::string> named, mends, removed, above, missing;
  for (std::size_t i = 0; i < utf8_kinds.size; ++i) {
    const char32_t c = utf8_kinds.what[i];
    const std::string shown = shown_character(c);
    named.push_back(shown + printf_text(" (line %u)", utf8_kinds.line[i]));
    const std::string mend = replacement(c, shown);
    (mend.empty() ? removed : mends).push_back(mend.empty() ? shown : mend);
    if (!in_cp1252(c)) missing.push_back(shown);
    else if (!legal_in_cp1252(c)) above.push_back(shown);
  }
  if (utf8_kinds.others) named.emplace_back("others");
  std::string text = printf_text("The file holds %u UTF-8 character%s, the first on line %u at position %u: ", utf8.count,
                                 utf8.count == 1 ? "" : "s", utf8.line, static_cast<unsigned>(utf8.position)) +
                     and_list(named) +
                     ". The programs read Windows-1252, one byte per character, and stop at the first. ";
  std::vector<std::string> to_do;
  if (!mends.empty()) to_do.push_back("replace " + and_list(mends));
  if (!removed.empty()) to_do.push_back("remove " + and_list(removed));
  if (utf8_kinds.others) to_do.emplace_back("put plain letters for the others too");
  text += capitalized(semicolon_list(to_do)) + ".";
  std::vector<std::string> why;
  if (!above.empty()) why.push_back(and_list(above) + (above.size() == 1 ? " is" : " are") + " above 140 there too");
  if (!missing.empty()) why.push_back(and_list(missing) + (missing.size() == 1 ? " is" : " are") + " not in it at all");
  if (!why.empty()) text += " Saving the file as Windows-1252 (ANSI) is not enough: " + and_list(why) + ".";
  return text;
}

// Tells the place of the first odd byte, then gives a step for each kind kept. odd_kinds holds raw
// bytes, not code points, so each is turned into its Windows-1252 character before it is shown.
std::string FileLook::State::bytes_text() const {
  std::string text = printf_text("Line %u holds the byte 0x%02X at position %u, which no line may hold (%u %s in all); "
                                 "the programs stop there. ",
                                 odd.line, odd.byte, static_cast<unsigned>(odd.position), odd.count, such(odd.count, true));
  std::vector<std::string> to_do;
  for (std::size_t i = 0; i < odd_kinds.size; ++i) {
    const auto byte = static_cast<unsigned char>(odd_kinds.what[i]);
    const char32_t c = cp1252_code_point(byte);
    const std::string hex = byte_text(byte), line = printf_text("line %u", odd_kinds.line[i]);
    const std::string_view with = plain_for(c);
    if (byte == '\t') {
      to_do.push_back("remove the tab (" + line + ")");
    } else if (invisible(c) && with.empty()) {
      to_do.push_back("remove the byte " + hex + " (" + line + ")");
    } else {
      // The character as Windows-1252 shows the byte: "ÿ (0xFF, line 3) with y".
      to_do.push_back("replace " + shown_character(c) + " (" + hex + ", " + line + ") with " +
                      (with == " " ? std::string("a blank") : with.empty() ? std::string("plain letters") : std::string(with)));
    }
  }
  if (odd_kinds.others) to_do.emplace_back("do the same for the other such bytes");
  return text + capitalized(semicolon_list(to_do)) + ".";
}

// Quotes the first value met, but lists the columns in the order of the record. At least one
// scientific number must have been noted.
std::string FileLook::State::scientific_text() const {
  std::vector<std::string> columns;
  for (std::size_t i = 0; i < scientific_fields.size(); ++i)
    if (scientific_fields[i]) columns.emplace_back(program.kit.fields[i].name);
  // The values below are digits and signs only: plain ASCII, so UTF-8 as well.
  return printf_text("%.*s on line %u reads %s, a number in scientific notation (%u %s, on line%s %s): a "
                     "spreadsheet took the code for a number and kept only its first digits. Format the %s "
                     "column%s as text and enter the codes again in full from the original records.",
                     static_cast<int>(scientific.field.size()), scientific.field.data(), scientific.line,
                     shown_value(scientific.value).c_str(), scientific.count, such(scientific.count, false),
                     scientific_line_total == 1 ? "" : "s", line_list(scientific_lines, scientific_line_total).c_str(),
                     and_list(columns).c_str(), columns.size() == 1 ? "" : "s");
}

// Joins what was noted of INSTID and STAFFID. At least one of them must have been noted, or the
// sentence would begin with its colon.
std::string FileLook::State::leading_zeros_text() const {
  std::vector<std::string> found, widths, columns;
  std::string example;
  for (const Seen* s : {&short_instid, &short_staffid}) {
    if (s->count == 0) continue;
    found.push_back(printf_text("%.*s on line %u reads %s, fewer than its %u digits (%u %s)",
                                static_cast<int>(s->field.size()), s->field.data(), s->line, shown_value(s->value).c_str(),
                                static_cast<unsigned>(s->width), s->count, such(s->count, false)));
    columns.emplace_back(s->field);
    widths.push_back(printf_text("%u digits for %.*s", static_cast<unsigned>(s->width), static_cast<int>(s->field.size()),
                                 s->field.data()));
    // The example is the first code found: 12 with a width of 4 gives "12 becomes 0012". The
    // subtraction cannot go below zero, as short_code notes only values shorter than the width.
    if (example.empty())
      example = printf_text("%s becomes %s%s", shown_value(s->value).c_str(), std::string(s->width - s->value.size(), '0').c_str(),
                            shown_value(s->value).c_str());
  }
  std::string text;
  for (const std::string& f : found) text += (text.empty() ? "" : "; ") + f;
  return text + ": a spreadsheet dropped the leading zeros. Format the " + and_list(columns) + " column" +
         (columns.size() == 1 ? "" : "s") + " as text and put the zeros back in front of each short code, to " +
         and_list(widths) + " (" + example + ").";
}

// The hints come in the order of the tests below, not by line. A line of 0 marks a hint that
// concerns the file as a whole.
std::vector<Hint> FileLook::State::hints() const {
  std::vector<Hint> hints;
  auto add = [&](std::string_view code, std::string text, std::uint32_t line) {
    hints.push_back({std::string(code), std::move(text), line});
  };
  const std::string agency_name = agency_file_name(instid_of_first, program, format);
  if (bom) {
    const char* save_as = format == Format::csv   ? "as CSV (comma delimited), not as \"CSV UTF-8\""
                          : format == Format::tab ? "as Text (tab delimited), not as UTF-8 text"
                                                  : "as plain text without a byte-order mark";
    add("bom",
        std::string("The file starts with a UTF-8 byte-order mark, which the programs read as an illegal "
                    "character on line 1. Save the file again ") +
            save_as + ", or remove the three bytes EF BB BF at its start.",
        1);
  }
  if (utf8.count) add("utf8", utf8_text(), utf8.line);
  if (odd.count) add("bytes", bytes_text(), odd.line);
  if (semicolons)
    add("semicolon",
        "The fields are separated by semicolons, as spreadsheets save in some locales; the programs need commas. "
        "Save the file again as CSV with a comma as the list separator (the system's region settings), or "
        "replace each semicolon between fields with a comma.",
        1);
  // The hint below is for tab-separated lines in a file named .csv, and for fixed-length lines in
  // one named .csv, .tab or .tsv. CSV lines under another ending are left to the file-name hint.
  // The variable has no value until format_from_name returns true.
  Format named;
  // .asc is the agency's name for tab-separated as for fixed-length records.
  if (format != Format::csv && format_from_name(file_name, named) && named != format && named != Format::fixed) {
    const std::string_view said = format_words(named), is = format_words(format);
    const std::string to_do =
        agency_name.empty()
            ? "Give the file a name that ends in .asc, as the agency expects for tab-separated and fixed-length records."
            : "Name the file " + agency_name + ", the name the agency expects for these records.";
    add("wrong-format",
        printf_text("The file is named as %.*s but its lines are %.*s; it is checked as %.*s. ", static_cast<int>(said.size()),
                    said.data(), static_cast<int>(is.size()), is.data(), static_cast<int>(is.size()), is.data()) +
            to_do,
        1);
  }
  if (header)
    add("header", "Line 1 holds field names, not a record; the programs check it as a record. Delete line 1.", 1);
  if (empty_total)
    add("empty-lines",
        printf_text("%s %s %s empty; the programs stop at the first empty line. Delete %s (an empty "
                    "line at the very end of the file counts too).",
                    empty_total == 1 ? "Line" : "Lines", line_list(empty, empty_total).c_str(),
                    empty_total == 1 ? "is" : "are",
                    empty_total == 1 ? "it" : "them all"),
        empty.front());
  if (trailing.count) {
    const std::string_view last = program.kit.fields.back().name;
    add("trailing-comma",
        printf_text("%s with a comma after the last field (%.*s), which the programs read as part of that field. ",
                    trailing.count == 1 ? printf_text("Line %u ends", trailing.line).c_str()
                                        : printf_text("%u lines end", trailing.count).c_str(),
                    static_cast<int>(last.size()), last.data()) +
            (trailing.count == 1
                 ? printf_text("Remove the comma at the end of line %u.", trailing.line)
                 : printf_text("Remove the comma at the end of each line (%u lines, the first line %u).", trailing.count,
                               trailing.line)),
        trailing.line);
  }
  if (crlf.count && lf.count) {
    const std::uint32_t first_other = crlf.line < lf.line ? lf.line : crlf.line;
    add("line-ends",
        printf_text("%u lines end in CR LF and %u in LF alone, as when pieces from different systems are put "
                    "together; line %u is the first to end otherwise than line 1. Check that no record was cut or "
                    "joined there, then make every line end the same way: save the file again as a whole, or "
                    "convert its line ends all to CR LF.",
                    crlf.count, lf.count, first_other),
        first_other);
  }
  if (scientific.count) add("scientific", scientific_text(), scientific.line);
  if (short_instid.count || short_staffid.count)
    add("leading-zeros", leading_zeros_text(),
        std::min(short_instid.count ? short_instid.line : UINT32_MAX, short_staffid.count ? short_staffid.line : UINT32_MAX));
  // Compared in exact case. instid_of_first holds Windows-1252 bytes and is turned into UTF-8 for
  // the text, whereas the agency name is plain ASCII already.
  if (!agency_name.empty() && file_name != agency_name)
    add("file-name",
        name_differs(agency_name) + "Name the file " + agency_name +
            ", the name the agency expects for these records: the first record's INSTID (" +
            utf8_from(Cp1252(instid_of_first)) + (instid_padded ? ", with its leading zeros" : "") +
            printf_text("), the record type %03u and .%s for %s ones.",
                        static_cast<unsigned>(program.kit.constants.record_type),
                        format == Format::csv ? "csv" : "asc", std::string(format_words(format)).c_str()),
        0);
  return hints;
}

FileLook::FileLook(std::string_view file_name, const Program& program, Format format, RecordIds* ids)
    : state_(std::make_unique<State>(file_name, program, format, ids)) {}

FileLook::~FileLook() = default;

// A caller gives a line either through look, or through look_line and then, for a record,
// look_record; doing both would note the line twice.
void FileLook::look(const Line& line) { state_->look(line); }

void FileLook::look_line(const Line& line) { state_->look_line(line); }

void FileLook::look_record(std::span<const std::string_view> fields) { state_->look_fields(fields); }

// Empties the caller's list and lets go of it, so that records looked at later are no longer
// added. The other notes go on as before.
void FileLook::drop_ids() {
  if (state_->ids) state_->ids->clear();
  state_->ids = nullptr;
}

std::vector<Hint> FileLook::hints() const { return state_->hints(); }

// The pointer must be to a RunLook. Once a piece turns up, whole stays false and nothing more is
// noted, because pieces would be taken for lines of their own. A short last line without a line
// end does not count as a piece.
void RunLook::line(void* self, const rv::DataLine& l) {
  RunLook& in_run = *static_cast<RunLook*>(self);
  // A piece of a line too long for the run's reader: it ends in no line end.
  if (!l.lf && !l.crlf && l.text.size() >= rv::line_piece) in_run.whole = false;
  if (!in_run.whole) return;
  if (!l.text.empty()) ++in_run.lines_with_text;
  Line line;
  line.text = l.text;
  line.number = static_cast<std::uint32_t>(l.number);
  line.lf = l.lf;
  line.crlf = l.crlf;
  in_run.look.look_line(line);
}

// Tests whole again, because fields may still be handed over after a piece of a line was met.
void RunLook::record(void* self, std::span<const std::string_view> fields) {
  RunLook& in_run = *static_cast<RunLook*>(self);
  if (in_run.whole) in_run.look.look_record(fields);
}

// Goes through a file already in memory, with the look's own cutter. ids may be null; if given, it
// is cleared and then filled with the identifiers of the records.
std::vector<Hint> file_hints(std::string_view bytes, std::string_view file_name, const Program& program,
                             Format format, RecordIds* ids) {
  FileLook look(file_name, program, format, ids);
  for_each_line(bytes, [&](const Line& line) { look.look(line); });
  return look.hints();
}

}  // namespace check
