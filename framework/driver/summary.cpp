#include "framework/driver/summary.hpp"

#include <cstdio>
#include <optional>
#include <string_view>

#include "framework/driver/console.hpp"
#include "framework/driver/file_system.hpp"
#include "framework/driver/inf.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

// Contact details the submitter still has to add to the control file.
enum NoteFlag : unsigned { note_name = 1, note_email = 2, note_telephone = 4, note_fax = 8, note_file_name = 16 };

std::string decimal(unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu", value);
  return text;
}

std::string format_name(const RunSettings& settings) {
  switch (settings.input_format) {
    case input_csv: return "csv";
    case input_tab: return "tab";
    default: return "asc";
  }
}

// Updates the control file of the submission: every key is set in its content
// as read, and the file replaced once, so that it holds all its keys old or all
// new. Lists what changed and adds the note flags; false, with nothing listed,
// when the file could not be updated.
bool update_control_file(Run& run, const std::string& expected_data_file, unsigned& notes) {
  const KitConstants& k = kit_constants(run);
  const RunState& state = run.state;
  char name[64];
  std::snprintf(name, sizeof name, "%s_%03u.ctl", file_name_safe(state.institution_id).c_str(), k.record_type);
  const std::string control(name);
  // A control file that is a link is updated where the linked file lies, and
  // the link kept.
  const std::optional<std::string> linked = linked_file(path_in(run.place.folder, control));
  if (!linked) {
    say(run.err, "Can't update: %s\n", control.c_str());
    return false;
  }
  const std::string& target = *linked;
  remove_stale_temps(target, inf_temp_prefix);
  const std::string format = format_name(run.settings);
  const std::string records = decimal(state.line_number);
  const std::string checksum = decimal(state.checksum);
  InfList list;
  inf_read(list, target);
  // The keys in the order, and so the file in the form, of one rewrite per key.
  const auto put = [&list](std::string_view section, std::string_view key, std::string_view value) {
    inf_put(list, section, key, value);
    inf_turn(list);
  };
  put("Institution", "OSKEID", state.institution_id);
  put("Data", "RecordType", k.kit_code);
  put("Data", "Format", format);
  put("Control", "NumberOfRecords", records);
  put("Control", "Checksum", checksum);
  put("Control", "AutoControl", "True");
  const bool create = inf_find(list, "Control", "Transaction").empty();
  if (create) put("Control", "Transaction", "Create");
  struct Contact {
    const char* key;
    unsigned flag;
  };
  constexpr Contact contacts[] = {{"Name", note_name}, {"Email", note_email}, {"Telephone", note_telephone}, {"Fax", note_fax}};
  unsigned missing = 0;
  for (const Contact c : contacts) {
    if (!inf_find(list, "Contact", c.key).empty()) continue;
    put("Contact", c.key, "");
    missing |= c.flag;
  }
  inf_turn(list);  // the last key needs no reading back
  const bool updated = inf_write(list, target);
  if (!updated) {
    say(run.err, "Can't update: %s\n", control.c_str());
    return false;
  }
  std::FILE* out = run.out;
  say(out, "\nUpdating Control File %s...\n", control.c_str());
  say(out, "    Format=%s\n", format.c_str());
  say(out, "    NumberOfRecords=%s\n", records.c_str());
  say(out, "    Checksum=%s\n", checksum.c_str());
  if (create) say(out, "    Transaction=%s\n", "Create");
  for (const Contact c : contacts) {
    if (missing & c.flag) say(out, "    %s=%s\n", c.key, "");
  }
  notes |= missing;
  if (base_name(run.settings.data_file_name) != expected_data_file) notes |= note_file_name;
  return true;
}

void print_notes(std::FILE* out, unsigned notes, const std::string& expected_data_file) {
  const bool email_or_fax = (notes & note_email) && (notes & note_fax);
  if (!(notes & (note_name | note_telephone | note_file_name)) && !email_or_fax) return;
  say_text(out, "\nNote - the following action(s) need to be taken.\n");
  if (notes & note_name) say_text(out, "    Edit the control file to include a Contact Name.\n");
  if (notes & note_telephone) say_text(out, "    Edit the control file to include a Contact Telephone #.\n");
  if (email_or_fax) say_text(out, "    Edit the control file to include either a Contact Email or Fax #.\n");
  if (notes & note_file_name) say(out, "    The Data File should be called %s.\n", expected_data_file.c_str());
}

}  // namespace

unsigned long long records_per_second(unsigned long long lines, unsigned long long seconds) {
  // A run of less than a second on the clock would divide by zero, so it reports its line count.
  // The division drops the fraction: 1000 lines in 3 seconds give 333.
  return seconds == 0 ? lines : lines / seconds;
}

// Replaces each byte that is not an ASCII letter or digit, so the ID cannot bring a path separator
// into a file name: "AB/1 2" becomes "AB_1_2". The length stays the same, but different IDs can
// give the same name.
std::string file_name_safe(std::string_view institution_id) {
  std::string safe(institution_id);
  for (char& c : safe) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) c = '_';
  }
  return safe;
}

void write_run_summary(Run& run, int argc, char** argv) {
  const RunSettings& settings = run.settings;
  const RunState& state = run.state;
  const Counters& counters = run.counters;
  const auto lines = static_cast<unsigned long long>(state.line_number);
  const auto elapsed = static_cast<unsigned long long>(static_cast<std::uint32_t>(state.end_time - state.start_time));
  const unsigned long long rate = records_per_second(lines, elapsed);
  const std::string& inf = state.inf_file_name;
  if (!settings.database_mode) {
    say(run.out, "\n\nComplete. %llu lines from %s were processed \n", lines, settings.data_file_name.c_str());
    say(run.out, "%llu seconds elapsed. %llu records/second.\n", elapsed, rate);
    say(run.out, "%llu Errors in %s\n", static_cast<unsigned long long>(counters.error_count),
        settings.error_file_name.c_str());
    say(run.out, "%llu Warnings in %s\n", static_cast<unsigned long long>(counters.warning_count),
        settings.error_file_name.c_str());
  }
  InfTally& tally = run.inf_tally;
  inf_set(tally, "Main", "NumberOfRecords", decimal(lines), inf);
  inf_set(tally, "Main", "NumberOfErrors", decimal(counters.error_count), inf);
  inf_set(tally, "Main", "NumberOfWarnings", decimal(counters.warning_count), inf);
  inf_set(tally, "Main", "Checksum", decimal(state.checksum), inf);
  inf_set(tally, "Time", "SecondsElapsed", decimal(elapsed), inf);
  inf_set(tally, "Time", "SecondsPerRecord", decimal(rate), inf);
  for (int i = 0; i < argc; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Arg%03u", static_cast<unsigned>(i));
    inf_set(tally, "Args", key, argv[i], inf);
  }
  inf_set(tally, "Args", "nArgs", decimal(static_cast<unsigned long long>(argc)), inf);
  if (settings.database_mode) {
    inf_set(tally, "Main", "ExitCode", counters.error_count == 0 ? "1" : "0", inf);
    check_inf_writes(run);
    return;
  }
  // A run whose facts are not all in the INF file does not update the control file.
  check_inf_writes(run);

  unsigned notes = 0;
  char expected[64];
  std::snprintf(expected, sizeof expected, "%s_%03u.%s", file_name_safe(state.institution_id).c_str(),
                kit_constants(run).record_type, settings.input_format == input_csv ? "csv" : "asc");
  // A run that writes no files of its own has no control file to update.
  const bool control_file = settings.update_control_file && run.place.writes_files;
  if (control_file && !update_control_file(run, expected, notes)) internal_error(run, IERR_FOUTPUT);
  print_notes(run.out, notes, expected);
}

}  // namespace rv
