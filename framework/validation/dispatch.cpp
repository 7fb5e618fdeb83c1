/*
 * Turns the outcome of one field check into report lines, counts and a return value. A caller
 * hands the rule number to settle, which reads the level and message from run.handler, gathers the
 * line's texts once, writes them in the layout the settings choose, clears the handler and counts
 * the failure. The line writers pass each write's success to note_write instead of returning it.
 * The message lookups build their fallback texts in buffers held by the run, so such a text lasts
 * only until the next lookup. Masked or padded export fields are written separately, by
 * write_export_field.
 */
#include "framework/validation/dispatch.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/driver/stops.hpp"
#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

constexpr std::size_t key_width = 16;
constexpr std::size_t contract_id_width = 20;
constexpr std::size_t value_width = 127;
constexpr std::size_t explained_value_width = 41;
constexpr const char* trail = "    ";

// The precision in "%.*s" must be an int; it also stops printf at the view's end, since a view
// need not end in NUL.
int len(std::string_view v) { return static_cast<int>(v.size()); }

// The texts of one error line.
struct LineTexts {
  unsigned long long record = 0;
  std::string_view key;
  std::string_view contract_id;
  std::uint32_t number = 0;
  std::string_view name;
  std::uint32_t rule = 0;
  std::uint32_t level = 0;
  std::string_view value;
};

// Leaves rule and level at 0; settle fills them in afterwards.
LineTexts line_texts(Run& run) {
  const KitConstants& k = kit_constants(run);
  const FLD& row = current_row(run);
  LineTexts t;
  t.record = run.state.line_number;
  // The kit numbers its fields from 1 and field_text from 0, hence the subtraction. A contract id
  // field of 0 means the kit has none, and must be tested first because 0 - 1 would name no field.
  t.key = field_text(run, k.key_field - 1).substr(0, key_width);
  if (k.contract_id_field != 0) t.contract_id = field_text(run, k.contract_id_field - 1).substr(0, contract_id_width);
  t.number = row.number;
  t.name = row.name;
  const std::string_view value = field_value(run, run.handler.current_field);
  t.value = run.settings.input_format == input_fixed ? value : value.substr(0, value_width);
  return t;
}

// One error line put together in place: the usual line is written for every
// failure, and the general formatting of the C library is several times the
// cost of the rest of a failing field.
class LineBuilder {
 public:
  // The text, then blanks up to `width` characters.
  void text(std::string_view t, std::size_t width = 0) {
    // Text that does not fit in the remaining room is dropped, so the copy stays inside the
    // buffer.
    const std::size_t n = std::min(t.size(), room());
    if (n > 0) std::memcpy(chars_.data() + size_, t.data(), n);  // an empty text may have no data
    size_ += n;
    // Pads but does not cut to the width: "AB" at width 16 gets 14 blanks, while a text of 20
    // characters at width 16 gets none and keeps all 20. Testing width > n first keeps the
    // unsigned subtraction from wrapping.
    const std::size_t blanks = std::min(width > n ? width - n : 0, room());
    std::memset(chars_.data() + size_, ' ', blanks);
    size_ += blanks;
  }
  // The number in decimal with zeros before it up to `digits` digits (1 to
  // 20), written from its last digit back.
  void number(unsigned long long value, std::size_t digits) {
    std::array<char, 20> text;  // the most digits a number has
    char* const end = text.data() + text.size();
    char* p = end;
    // The last `digits` places, zeros where the number has no digit, then
    // any digits above them.
    const std::size_t places = std::clamp<std::size_t>(digits, 1, text.size());
    // 42 with 8 digits becomes "00000042" in this loop alone. 1234 with 3 digits writes 4, 3, 2
    // here and leaves 1 for the next loop, so no digit is lost. At least one place is written, so
    // that 0 gives "0".
    for (std::size_t k = 0; k < places; ++k, value /= 10) *--p = static_cast<char>('0' + value % 10);
    for (; value != 0; value /= 10) *--p = static_cast<char>('0' + value % 10);
    this->text({p, static_cast<std::size_t>(end - p)});
  }
  bool write(std::FILE* out) const { return std::fwrite(chars_.data(), 1, size_, out) == size_; }

 private:
  std::size_t room() const { return chars_.size() - size_; }
  // Room for the longest line: a 1023-character value and every other part.
  std::array<char, 2048> chars_;
  // Only the first size_ characters are set; the rest of chars_ is uninitialised and must not be
  // read.
  std::size_t size_ = 0;
};

// The line "%08llu %-16s [%-20s ]%03u %-8s %06u %04u %s <%s>" and the blanks
// of the two empty trailing columns.
void normal_line(Run& run, std::FILE* out, const LineTexts& t, bool with_contract_id) {
  LineBuilder line;
  line.number(t.record, 8);
  line.text(" ");
  line.text(t.key, key_width);
  line.text(" ");
  if (with_contract_id) {
    line.text(t.contract_id, contract_id_width);
    line.text(" ");
  }
  line.number(t.number, 3);
  line.text(" ");
  line.text(t.name, 8);
  line.text(" ");
  line.number(t.rule, 6);
  line.text(" ");
  line.number(t.level, 4);
  line.text(" ");
  // The message may be a view of the run's not-found buffer, so it is copied into the line at
  // once.
  line.text(short_message(run, t.rule));
  line.text(" <");
  line.text(t.value);
  line.text(">        ");
  line.text(trail);
  line.text("        ");
  line.text(trail);
  line.text("\n");
  note_write(run, line.write(out));
}

// The value is right-aligned in 100 columns: a value of 30 characters follows 70 blanks inside the
// angle brackets. A longer one is written whole.
void wide_line(Run& run, std::FILE* out, const LineTexts& t) {
  const std::string_view s = short_message(run, t.rule);
  note_write(run, std::fprintf(out, "%08llu %-16.*s %03u %-8.*s %06u %04u %.*s <%100.*s>        %s        %s\n", t.record, len(t.key),
               t.key.data(), t.number, len(t.name), t.name.data(), t.rule, t.level, len(s), s.data(), len(t.value),
               t.value.data(), trail, trail) >= 0);
}

// Differs from the normal line by the kit's record type, at least two digits, between key and
// field number, and by single blanks before the trailing columns.
void raw_line(Run& run, std::FILE* out, const LineTexts& t) {
  const std::string_view s = short_message(run, t.rule);
  note_write(run, std::fprintf(out, "%08llu %-16.*s %02u %03u %-8.*s %06u %04u %.*s <%.*s> %s %s\n", t.record, len(t.key), t.key.data(),
               kit_constants(run).record_type, t.number, len(t.name), t.name.data(), t.rule, t.level, len(s), s.data(),
               len(t.value), t.value.data(), trail, trail) >= 0);
}

// "<value>", or the first 41 characters and "...>" for a longer value.
struct Bracketed {
  // The longest text is 1 + 41 + 4 = 46 characters and its NUL, which fits in the 49 here.
  std::array<char, explained_value_width + 8> chars{};
  int size = 0;
};

Bracketed bracketed(std::string_view value) {
  Bracketed b;
  const bool cut = value.size() > explained_value_width;
  // A value of 41 characters is kept whole, giving 43 with its brackets; one of 42 is cut and
  // gives 46. The explained lines pad this to 40 without cutting, so a long value pushes the
  // message column to the right.
  b.size = std::snprintf(b.chars.data(), b.chars.size(), "<%.*s%s", cut ? int{explained_value_width} : len(value),
                         value.data(), cut ? "...>" : ">");
  return b;
}

// The message comes from run.handler, not from the line's texts, so this must run before settle
// clears the handler.
void fixed_explained_line(Run& run, std::FILE* out, const LineTexts& t) {
  const Bracketed b = bracketed(t.value);
  const std::string_view m = run.handler.rule_message;
  if (kit_constants(run).contract_id_field != 0) {
    note_write(run, std::fprintf(out, "%08llu %-16.*s %-20.*s %03u %-8.*s %06u %04u %-40.*s %-500.*s\n", t.record, len(t.key),
                 t.key.data(), len(t.contract_id), t.contract_id.data(), t.number, len(t.name), t.name.data(), t.rule,
                 t.level, b.size, b.chars.data(), len(m), m.data()) >= 0);
  } else {
    note_write(run, std::fprintf(out, "%08llu %-16.*s %03u %-8.*s %06u %04u %-40.*s %-500.*s\n", t.record, len(t.key), t.key.data(),
                 t.number, len(t.name), t.name.data(), t.rule, t.level, b.size, b.chars.data(), len(m), m.data()) >= 0);
  }
}

void comma_explained_line(Run& run, std::FILE* out, const LineTexts& t) {
  const Bracketed b = bracketed(t.value);
  const std::string_view m = run.handler.rule_message;
  if (kit_constants(run).contract_id_field != 0) {
    note_write(run, std::fprintf(out, "%08llu,\"%.*s\",%.*s,%03u,%.*s,%06u,%04u,\"%.*s\",\"%.*s\"\n", t.record, len(t.key), t.key.data(),
                 len(t.contract_id), t.contract_id.data(), t.number, len(t.name), t.name.data(), t.rule, t.level,
                 b.size, b.chars.data(), len(m), m.data()) >= 0);
  } else {
    note_write(run, std::fprintf(out, "%08llu,\"%.*s\",%03u,%.*s,%06u,%04u,\"%.*s\",\"%.*s\"\n", t.record, len(t.key), t.key.data(),
                 t.number, len(t.name), t.name.data(), t.rule, t.level, b.size, b.chars.data(), len(m), m.data()) >= 0);
  }
}

// The columns have no separators, so their widths alone tell them apart: 11 + 11 + 16 + 3 + 8 + 6
// + 4 puts the value at offset 59, as long as no number or name outgrows its width.
void database_record_line(Run& run, std::FILE* out, const LineTexts& t) {
  note_write(run, std::fprintf(out, "%011llu%011llu%-16.*s%03u%-8.*s%06u%04u%-40.*s\n",
               static_cast<unsigned long long>(run.settings.batch_number), t.record, len(t.key), t.key.data(), t.number,
               len(t.name), t.name.data(), t.rule, t.level, len(t.value), t.value.data()) >= 0);
}

void write_database_lines(Run& run, const LineTexts& t) {
  const RunSettings& settings = run.settings;
  Counters& counters = run.counters;
  const bool warnings_unlimited = settings.max_warnings == 0;
  const bool with_contract_id = kit_constants(run).contract_id_field != 0;
  // Every call writes this record, even for rule 0 or a warning past the limit; only the readable
  // lines below are selective.
  database_record_line(run, run.files.error, t);
  if (t.level >= error_threshold && t.rule != 0) {
    normal_line(run, run.files.errors, t, with_contract_id);
  } else if (t.level < error_threshold && t.rule != 0 &&
             (warnings_unlimited || counters.warning_count < settings.max_warnings)) {
    normal_line(run, run.files.warnings, t, with_contract_id);
  }
  // settle raises warning_count after this function returns, so the count here is that of earlier
  // warnings. With a limit of 3, warnings are written at counts 0, 1 and 2; the next call, error
  // or warning, finds 3 and writes the notice. The flag keeps later calls from repeating it.
  if (!warnings_unlimited && counters.warning_count == settings.max_warnings && !counters.warnings_notice_written) {
    counters.warnings_notice_written = true;
    note_write(run, std::fprintf(run.files.warnings, "\nNo of Warnings has reached %llu\n ",
                 static_cast<unsigned long long>(counters.warning_count)) >= 0);
  }
}

// Wide data takes precedence over raw output, and both over the output format, which matters only
// when not verbose. The wide line needs a level above the warning level, the others one at or
// above it: at warning level 4, a level of 4 gives a raw line but no wide one.
void write_normal_lines(Run& run, const LineTexts& t) {
  const RunSettings& settings = run.settings;
  const std::uint32_t w = settings.warning_level;
  std::FILE* out = run.files.error;
  if (settings.wide_data) {
    if (settings.verbose || (t.rule != 0 && t.level > w)) wide_line(run, out, t);
  } else if (settings.raw_output) {
    if (settings.verbose || (t.rule != 0 && t.level >= w)) raw_line(run, out, t);
  } else if (settings.verbose) {
    normal_line(run, out, t, false);
  } else if (t.rule != 0 && t.level >= w) {
    switch (settings.output_format) {
      case output_fixed: fixed_explained_line(run, out, t); break;
      case output_csv: comma_explained_line(run, out, t); break;
      default: normal_line(run, out, t, false); break;
    }
  }
}

// The failure, to the caller that follows the run: its line's texts.
[[gnu::noinline]] void tell_finding(Run& run, const LineTexts& t) {
  // The finding carries both the field's full value and, as shown, the possibly shortened one of
  // the error line. Its record is a span over the run's own table of values, not a copy.
  const Finding finding{.line = t.record,
                        .field_number = t.number,
                        .field_name = t.name,
                        .rule = t.rule,
                        .level = t.level,
                        .value = field_value(run, run.handler.current_field),
                        .key = t.key,
                        .shown = t.value,
                        .record = std::span<const std::string_view>(run.tables.values.data(), field_count(run))};
  run.hooks.finding(run.hooks.context, finding);
}

}  // namespace

// The handler's report is taken and cleared, so that the next field starts
// with none.
std::uint32_t settle(Run& run, std::uint32_t rule) {
  const RunSettings& settings = run.settings;
  HandlerState& handler = run.handler;
  // Kept in a local because the handler's level is cleared before the counting below needs it.
  const std::uint32_t level = handler.rule_level;
  // The texts of a line are gathered only when a line may be written or a
  // failure is told, and once for both.
  const bool writes = settings.database_mode ? level != 0 : (rule != 0 || settings.verbose);
  const bool tells = rule != 0 && run.hooks.finding != nullptr;
  LineTexts t;
  if (writes || tells) {
    t = line_texts(run);
    t.rule = rule;
    t.level = level;
  }
  // In database mode a nonzero level is enough for a line, even with rule 0; otherwise it takes a
  // failed rule or the verbose setting.
  if (writes) {
    if (settings.database_mode) {
      write_database_lines(run, t);
    } else {
      write_normal_lines(run, t);
    }
  }
  // Must follow the writing above, since the explained lines still read rule_message from the
  // handler.
  handler.rule_level = 0;
  handler.rule_message = {};
  if (rule == 0) return 0;
  // A rule that find_rule does not know has no count of its own, but is still told and counted in
  // the totals below. The rule keeps the level of its latest failure.
  if (RULEDEF* r = find_rule(run, rule)) {
    ++r->count;
    r->level = level;
  }
  if (tells) tell_finding(run, t);
  // Only a failure at the error threshold or above returns its rule; a warning returns 0, just as
  // a passed field does.
  if (level >= error_threshold) {
    ++run.counters.error_count;
    return rule;
  }
  // Outside database mode, a warning below the warning level is left out of the total, though its
  // rule's own count has already risen.
  if (settings.database_mode || level >= settings.warning_level) ++run.counters.warning_count;
  return 0;
}

FieldPass field_pass(const RunSettings& settings) {
  // Any selection of fields, plain or inverted, turns every_field off. The loud flag covers the
  // two settings under which settle may write a line for rule 0.
  return {.every_field = !settings.fields_selected && !settings.invert_selection,
          .loud = settings.verbose || settings.database_mode ? 1u : 0u,
          .exporting = settings.database_mode};
}

// Checks the current field alone, with the same pass as the settings give except that exporting is
// off, even in database mode.
std::uint32_t dispatch_field(Run& run) {
  FieldPass pass = field_pass(run.settings);
  pass.exporting = false;
  return validate_field(run, current_row(run).validate, run.handler.current_field, pass);
}

void dispatch_record(Run& run) { run.tables.kit->validate_fields(run); }

// The order of the tests matters: with explanations off nothing is looked up, 65535 is answered
// before the kit's own messages, and database mode gets an empty text where the others get the "No
// error" one.
std::string_view short_message(Run& run, std::uint32_t rule) {
  if (!run.settings.explain_errors) return {};
  if (rule == 65535) return "Data too long for field.";
  if (run.kit_reference != nullptr) {
    for (const ShortMessage& m : run.kit_reference->messages) {
      if (m.rule == rule) return m.text;
    }
  }
  if (run.settings.database_mode) return {};
  std::array<char, 64>& not_found = run.messages.not_found;
  // The rule is shown in hexadecimal, so 120 appears as 00000078. A 32-bit rule needs at most
  // eight such digits, so the text fits and n is its true length.
  const int n = std::snprintf(not_found.data(), not_found.size(), "No error for %08llx           ",
                              static_cast<unsigned long long>(rule));
  return {not_found.data(), static_cast<std::size_t>(n)};
}

std::string_view long_message(Run& run, std::uint32_t rule) {
  std::array<char, 1100>& text = run.messages.long_text;
  std::FILE* file = run.files.rule_list;
  if (file) {
    // Each lookup scans the list from its start, whatever position the last one left the file in.
    std::rewind(file);
    constexpr std::size_t piece = 1023;
    LineReader reader(file, piece);
    std::array<char, LineReader::room_for(piece)> line{};
    bool header = true;
    for (std::int64_t n; (n = reader.read(line.data())) >= 0;) {
      if (header) {
        header = false;
        continue;
      }
      // atol stops at the first character that is no digit, here the comma after the rule number;
      // a line that starts with no number reads as 0.
      if (static_cast<std::uint32_t>(std::atol(line.data())) != rule) continue;
      std::string_view l(line.data(), static_cast<std::size_t>(n));
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
      // Ends one place past the fourth comma. In 120,a,b,c,"Bad date" that is the opening quote at
      // 10, and taking off the first and last characters leaves Bad date. Both are removed
      // whatever they are, and the second emptiness test covers a column of one character.
      std::size_t at = 0;
      int commas = 0;
      for (; at < l.size() && commas < 4; ++at) {
        if (l[at] == ',') ++commas;
      }
      if (commas < 4) break;  // the rule's line holds no message column
      std::string_view message = l.substr(at);
      if (!message.empty()) message.remove_prefix(1);
      if (!message.empty()) message.remove_suffix(1);
      std::memcpy(text.data(), message.data(), message.size());
      text[message.size()] = '\0';
      return {text.data(), message.size()};
    }
  }
  // Reached without a rule list, when no line has the rule, or when its line has too few columns.
  const int n = std::snprintf(text.data(), text.size(), "Long Error Message not found for Rule %04u", rule);
  return {text.data(), static_cast<std::size_t>(n)};
}

void write_export_field(Run& run, std::uint32_t error_rule) {
  const FLD& row = current_row(run);
  std::FILE* out = run.files.exported;
  // A date takes 10 columns, the length of dd/mm/yyyy, whatever length its row gives.
  const int width = static_cast<int>(row.kind == kind_date ? 10 : row.length);
  const std::string_view first = run.state.first_field_text;
  const bool variant_record = first.size() < 3 || first[2] != '0';
  char mask = '\0';
  // The first match decides: a field that does not apply or is not flagged for export is filled
  // with '#' even if it also failed; '$' marks a failure only in a field that would otherwise be
  // exported.
  if (variant_record && row.applies && row.applies(0) == 0) {
    mask = '#';
  } else if (run.settings.export_flagged_only && row.export_flag == 0) {
    mask = '#';
  } else if (error_rule != 0) {
    mask = '$';
  }
  if (mask != '\0') {
    std::array<char, 64> run_of_masks;
    run_of_masks.fill(mask);
    // Writes the mask in pieces of up to 64: a width of 150 goes out as 64, 64 and 22.
    for (int left = width; left > 0; left -= static_cast<int>(run_of_masks.size())) {
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(left), run_of_masks.size());
      note_write(run, std::fwrite(run_of_masks.data(), 1, n, out) == n);
    }
    return;
  }
  if (row.kind == kind_date) {
    const DateText d = date_text(run, run.handler.current_field);
    std::string_view v = d.view();
    // The special date is exported as the last real day of 9999. A field that is no date has an
    // empty text here and comes out as ten blanks.
    if (v == "99/99/9999") v = "31/12/9999";
    note_write(run, std::fprintf(out, "%-10.*s", len(v), v.data()) >= 0);
    return;
  }
  const std::string_view v = field_text(run, run.handler.current_field);
  // The width only pads: a shorter text is filled with blanks on the right, a longer one is
  // written whole.
  note_write(run, std::fprintf(out, "%-*.*s", width, len(v), v.data()) >= 0);
}

}  // namespace rv
