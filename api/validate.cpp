// The C interface over the run driver: each call makes a run of its own, so
// that any number may go on at once in as many threads.
#include "oske/validate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/driver/file_system.hpp"
#include "framework/driver/run.hpp"
#include "framework/validation/line_reader.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "kits/grade/grade.hpp"
#include "kits/person/person.hpp"

// The handle that C callers hold without seeing inside. It owns the reference set, while a run
// borrows a bare pointer to it, so the handle must outlive every oske_run call that was given it.
struct oske_reference {
  std::unique_ptr<rv::ReferenceSet> set;
};

namespace {

struct Program {
  const char* code;
  const rv::Kit& (*kit)();
};
// Both lookups below read this table, and every_kit takes its array size from it, so a new program
// needs only a new row here.
constexpr std::array<Program, 3> programs{{
    {"47013", person::kit},
    {"47014", contract::kit},
    {"47015", grade::kit},
}};

std::array<const rv::Kit*, programs.size()> every_kit() {
  std::array<const rv::Kit*, programs.size()> kits{};
  for (std::size_t i = 0; i < programs.size(); ++i) kits[i] = &programs[i].kit();
  return kits;
}

// Compares the whole code, case included. A null or unlisted code gives null, which run() reports
// as OSKE_NO_SUCH_PROGRAM.
const rv::Kit* kit_named(const char* code) {
  if (code == nullptr) return nullptr;
  for (const Program& p : programs)
    if (std::strcmp(p.code, code) == 0) return &p.kit();
  return nullptr;
}

// Cuts a long text to leave room for the NUL: a message array of 8 bytes would take at most 7 of
// text. It allocates nothing, so the handlers for exceptions can call it too.
void put_message(oske_result& result, std::string_view text) {
  const std::size_t n = std::min(text.size(), sizeof result.message - 1);
  std::memcpy(result.message, text.data(), n);
  result.message[n] = '\0';
}

// The caller's callbacks, as the run's hooks and data source call them.
struct Caller {
  const oske_run_options* options;
  // Runs only when the caller set a finding callback, because run() installs the hook under that
  // condition; hence no null check here.
  static void finding(void* self, const rv::Finding& f) {
    const oske_run_options& o = *static_cast<Caller*>(self)->options;
    // A field name is a constant of the kit, so the view ends in a NUL.
    const oske_finding out{f.line,  f.field_number, f.field_name.data(), f.rule,
                           f.level, f.value.data(), f.value.size()};
    // The finding lives on this stack frame, so a callback that wants to keep it must copy it
    // before returning.
    o.finding(o.context, &out);
  }
  static void progress(void* self, std::uint64_t bytes, std::uint64_t lines) {
    const oske_run_options& o = *static_cast<Caller*>(self)->options;
    o.progress(o.context, bytes, lines);
  }
  static std::int64_t read(void* self, char* into, std::size_t size) {
    const oske_run_options& o = *static_cast<Caller*>(self)->options;
    return o.read(o.context, into, size);
  }
};

// The console streams of a run: the process's own, files in its folder, or none.
struct Console {
  // These own the files that run.out and run.err merely point to, so the Console has to stay in
  // scope until the run has ended.
  rv::File out, err;
  void apply(const oske_run_options* options, rv::Run& run) {
    // Cleared first, so that null options, a silent console, or OSKE_CONSOLE_FILES without a
    // folder all leave the run without streams. In file mode the input stays null as well.
    run.out = run.err = run.in = nullptr;
    if (options == nullptr) return;
    if (options->console == OSKE_CONSOLE_STANDARD) {
      run.out = stdout;
      run.err = stderr;
      run.in = stdin;
    } else if (options->console == OSKE_CONSOLE_FILES && options->folder != nullptr) {
      out = rv::open_file(rv::path_in(options->folder, "stdout.txt").c_str(), "w");
      err = rv::open_file(rv::path_in(options->folder, "stderr.txt").c_str(), "w");
      run.out = out.get();
      run.err = err.get();
    }
  }
};

int run(const char* program, const oske_reference* set, int argc, const char* const* argv,
        const oske_run_options* options, oske_result& result) {
  const rv::Kit* kit = kit_named(program);
  // Checked before the run and its console exist, so an unknown program creates no files in the
  // caller's folder.
  if (kit == nullptr) {
    result.exit_code = -1;
    result.end = OSKE_NO_SUCH_PROGRAM;
    put_message(result, "no such program");
    return result.exit_code;
  }
  auto run = std::make_unique<rv::Run>();
  Console console;
  console.apply(options, *run);
  Caller caller{options};
  // The run keeps addresses of this source and of the caller above, both locals that must live
  // until run_kit returns. The source is handed over only when there is a read callback.
  rv::ByteSource source{&Caller::read, &caller};
  if (options != nullptr) {
    // A null folder becomes an empty name together with writes_files off; the flag, not the name,
    // tells the run that it has no folder to write to.
    run->place.folder = options->folder != nullptr ? options->folder : "";
    run->place.writes_files = options->folder != nullptr;
    if (options->read != nullptr) run->place.data = &source;
    run->hooks.context = &caller;
    if (options->finding != nullptr) run->hooks.finding = &Caller::finding;
    if (options->progress != nullptr) run->hooks.progress = &Caller::progress;
  } else {
    run->place.writes_files = false;
  }
  // A run's error stream in database mode carries its failures: one that
  // says nothing still needs a stream to write them to.
  rv::File discarded;
  if (run->err == nullptr) {
    discarded = rv::open_file(rv::null_device(), "w");
    run->err = discarded.get();
  }
  // All strings are stored before any pointer to them is taken: growth of the vector may move
  // them, and a short string's characters move with it.
  std::vector<std::string> texts;
  // A null argv counts as no arguments whatever argc says, and a null entry becomes an empty
  // string so that later arguments keep their positions.
  for (int i = 0; argv != nullptr && i < argc; ++i) texts.emplace_back(argv[i] != nullptr ? argv[i] : "");
  std::vector<char*> args;
  for (std::string& t : texts) args.push_back(t.data());
  // The closing null is not counted: two arguments give three pointers but a count of 2.
  args.push_back(nullptr);
  const rv::RunEnd end = rv::run_kit(*run, *kit, static_cast<int>(texts.size()), args.data(), set ? set->set.get() : nullptr);
  result.exit_code = end.exit_code;
  switch (end.kind) {
    case rv::RunEnd::Kind::finished: result.end = OSKE_FINISHED; break;
    case rv::RunEnd::Kind::usage: result.end = OSKE_USAGE; break;
    case rv::RunEnd::Kind::internal_error: result.end = OSKE_INTERNAL_ERROR; break;
    case rv::RunEnd::Kind::structure_stop: result.end = OSKE_STRUCTURE_STOP; break;
  }
  // The records of a run that reached its loop; none for one that stopped before.
  const std::uint64_t line = run->state.line_number;
  result.records = end.kind == rv::RunEnd::Kind::finished ? line : (line > 0 ? line - 1 : 0);
  result.errors = run->counters.error_count;
  result.warnings = run->counters.warning_count;
  result.checksum = run->state.checksum;
  put_message(result, end.message);
  return result.exit_code;
}

}  // namespace

extern "C" {

// No exception may cross into C, so any failure to load comes back as null. On success the caller
// owns the handle and gives it back through oske_reference_free.
oske_reference* oske_reference_from_folder(const char* folder) {
  try {
    const auto kits = every_kit();
    auto set = std::make_unique<oske_reference>();
    set->set = rv::load_shared_reference(folder != nullptr ? folder : "", kits);
    return set.release();
  } catch (...) {
    return nullptr;
  }
}

oske_reference* oske_reference_from_files(const oske_file* files, size_t count) {
  try {
    std::vector<rv::ReferenceFile> held;
    for (size_t i = 0; i < count; ++i) {
      if (files[i].name == nullptr) continue;
      // Null bytes force the size to 0, whatever size the entry states, and make an empty file.
      held.push_back({files[i].name, {static_cast<const char*>(files[i].bytes), files[i].bytes ? files[i].size : 0}});
    }
    const auto kits = every_kit();
    auto set = std::make_unique<oske_reference>();
    set->set = rv::load_shared_reference(held, kits);
    return set.release();
  } catch (...) {
    return nullptr;
  }
}

// The temporary owner deletes the handle and its set at the end of the statement; null is accepted
// and does nothing.
void oske_reference_free(oske_reference* set) { std::unique_ptr<oske_reference> gone(set); }

int oske_run(const char* program, const oske_reference* set, int argc, const char* const* argv,
             const oske_run_options* options, oske_result* result) {
  oske_result own{};
  // A caller may pass no result and use only the return value; a local one then takes the writes.
  oske_result& r = result != nullptr ? *result : own;
  // Reset before the run, so that a run ended by an exception does not show values from an earlier
  // call.
  r = oske_result{};
  try {
    return run(program, set, argc, argv, options, r);
  } catch (const std::bad_alloc&) {
    r.exit_code = -1;
    r.end = OSKE_INTERNAL_ERROR;
    put_message(r, "IERR_MEMORY");
  } catch (...) {
    r.exit_code = -1;
    r.end = OSKE_INTERNAL_ERROR;
    put_message(r, "IERR_UNKNOWN");
  }
  return r.exit_code;
}

}  // extern "C"
