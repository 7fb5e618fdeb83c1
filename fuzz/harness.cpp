/*
 * Feeds one fuzz input at a time through a kit's record loop, using a single Run that lives as
 * long as the process. The first byte chooses formats and switches, and the remaining bytes act as
 * the data file. A change of kit binds it and loads its example entries; every non-empty input
 * then resets what the previous one changed. Binding has to come before loading, which fills the
 * reference set that binding creates and finds lists by the bound field names.
 */
#include "fuzz/harness.hpp"

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "framework/driver/run.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"

#ifndef RV_EXAMPLES_DIR
#define RV_EXAMPLES_DIR "examples"
#endif

namespace fuzz {
namespace {

std::FILE* null_stream() {
  static std::FILE* f = std::fopen("/dev/null", "w");
  return f;
}

}  // namespace

rv::Run& the_run() {
  static const auto run = std::make_unique<rv::Run>();
  return *run;
}

void prepare_process() {
  static bool done = false;
  if (done) return;
  done = true;
  // The engine reports on the standard error stream, so only the standard
  // output is silenced here; run the engine with -close_fd_mask=3.
  std::freopen("/dev/null", "w", stdout);
  // Relative file names resolve inside the scratch directory from here on.
  if (chdir(scratch_dir().c_str()) != 0) std::abort();
}

// A directory made at first use and removed when the process ends.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char name[] = "/tmp/rv-fuzz-XXXXXX";
    const char* made = mkdtemp(name);
    if (!made) std::abort();
    path = made;
  }
  ~ScratchDir() {
    // The overload taking an error code reports a failed removal without throwing, since an
    // exception leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& scratch_dir() {
  static const ScratchDir dir;
  return dir.path;
}

void write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Binding resets the tables but not the files, streams or reference data, so these are set here.
// The new set replaces and frees the former one, and is attached at once so the run doesn't keep
// pointing at the old.
void bind_quietly(const rv::Kit& kit) {
  prepare_process();
  rv::Run& run = the_run();
  rv::bind_kit(run, kit);
  run.own_reference = std::make_unique<rv::ReferenceSet>();
  rv::attach_reference(run, *run.own_reference);
  run.files = rv::RunFiles{};
  run.files.error = run.files.errors = run.files.warnings = run.files.summary = run.files.exported = null_stream();
  run.out = null_stream();
  run.state.inf_file_name.clear();
}

// Each line is cut in place at its first two commas: "NAME,AB,text" adds "AB" to the list of field
// NAME, or to the JACS list whatever its first column says. Lines with fewer than two commas are
// skipped, and so is a file that can't be opened. The lists are finished only after both files are
// read.
void load_example_entries(std::string_view kit_dir, std::string_view kit_code) {
  rv::Run& run = the_run();
  rv::ReferenceSet& set = *run.own_reference;
  rv::KitReference& own = set.kit(kit_code);
  const std::string dir = std::string(RV_EXAMPLES_DIR) + "/" + std::string(kit_dir) + "/";
  const auto load = [&](const std::string& path, bool to_jacs) {
    rv::File f = rv::open_file(path.c_str(), "r");
    if (!f) return;
    char line[4096];
    while (std::fgets(line, sizeof line, f.get())) {
      char* first = std::strchr(line, ',');
      if (!first) continue;
      *first = '\0';
      char* second = std::strchr(first + 1, ',');
      if (!second) continue;
      *second = '\0';
      rv::EntryList& list = to_jacs ? set.jacs : own.lists[rv::field_index(run.tables, line)];
      rv::add_list_entry(run, set, list, first + 1);
    }
  };
  load(dir + std::string(kit_code) + "va.csv", false);
  load(dir + "jacscode.csv", true);
  for (rv::EntryList& list : own.lists) rv::finish_list(list);
  rv::finish_list(set.jacs);
  rv::attach_reference(run, set);
}

// The kit whose tables and example entries are loaded; a record input only
// resets what a run changes, so that the entries are read once per process.
const rv::Kit* loaded_kit = nullptr;

void reset_run(const rv::Kit& kit) {
  rv::Run& run = the_run();
  run.settings = rv::RunSettings{};
  run.settings.error_file_name = std::string(kit.constants.error_file_name);
  run.state = rv::RunState{};
  run.counters = rv::Counters{};
  run.handler = rv::HandlerState{};
  // Puts back the offsets, which splitting a line overwrites, and clears the field selection; the
  // remaining members of a row are left as they are.
  for (std::size_t i = 0; i < run.tables.fields.size(); ++i) {
    run.tables.fields[i].offset = kit.fields[i].offset;
    run.tables.fields[i].selected = false;
  }
  for (std::size_t i = 0; i < run.tables.rules.size(); ++i) run.tables.rules[i] = kit.rules[i];
}

void run_records(const rv::Kit& kit, std::string_view kit_dir, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  if (loaded_kit != &kit) {
    bind_quietly(kit);
    load_example_entries(kit_dir, kit.constants.kit_code);
    loaded_kit = &kit;
  }
  reset_run(kit);
  rv::Run& run = the_run();
  const std::uint8_t mode = data[0];
  rv::RunSettings& s = run.settings;
  // For example, mode 0x1c is 28: 28 % 3 is 1, giving format 2, tab-separated input. Shifted right
  // by two it is 7, and 7 % 4 gives output format 3. Bits 2 and 3 are both set, so database mode
  // is on as well, and bit 4 makes the run verbose.
  s.input_format = 1 + mode % 3;
  s.output_format = (mode >> 2) % 4;
  s.verbose = mode & 0x10;
  s.wide_data = mode & 0x20;
  s.raw_output = mode & 0x40;
  s.explain_errors = true;
  s.is_wales = mode & 0x80;
  s.is_england = !(mode & 0x80);
  s.allow_structure_errors = true;
  s.quiet = true;
  s.max_errors = 0;
  s.database_mode = (mode & 0x0c) == 0x0c;
  if (s.database_mode) s.batch_number = 7;
  run.state.line_number = 1;
  // The stream reads the input's own bytes without a copy; the const cast only satisfies the
  // signature, as the mode is read-only.
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
  if (!in) return;
  run.files.data = in;
  try {
    rv::record_loop(run);
  } catch (const rv::RunStopped&) {
    // A structure stop of database mode ends the run as it would the process.
  }
  // Cleared before closing, so the long-lived run holds no pointer to a closed stream; a stopped
  // run comes through here too.
  run.files.data = nullptr;
  std::fclose(in);
}

}  // namespace fuzz
