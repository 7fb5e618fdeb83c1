/*
 * Runs the validator for each data file in a directory of its own, several at a time, and reads
 * the data files itself meanwhile. run_all makes one Job per file, whose index is also the tag
 * under which its child process is reported back. prepare fills the run directory, scan gathers
 * hints and record ids, and finish collects the results. A problem set on a file before its turn
 * keeps its program from being started, but the file is still scanned. The notes of a return wait
 * until its last file has been scanned.
 */
#include "checker/run.hpp"

#include <map>
#include <set>
#include <system_error>

#include "checker/hints.hpp"
#include "checker/notes.hpp"
#include "checker/results.hpp"
#include "checker/spawn.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

// Points into the returns given to run_all, so their vectors must not change size while jobs
// exist. explained is set when the message file was copied; it decides the -x switch and whether
// read_results looks for short texts.
struct Job {
  Return* ret;
  DataFile* file;
  bool explained = false;
  std::vector<std::string> copied;   // reference files put into the run directory
};

std::string join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) {
    if (!text.empty()) text += ", ";
    text += n;
  }
  return text;
}

// A directory name for each return and each file, unique within its parent.
std::string unique_name(std::set<std::string>& taken, std::string name) {
  // A path that ends in a separator has an empty last part.
  if (name.empty()) name = "return";
  std::string candidate = name;
  // insert tells whether the name was still free: a third "data" tries data, then data-2, and gets
  // data-3.
  for (int n = 2; !taken.insert(candidate).second; ++n) candidate = name + "-" + std::to_string(n);
  return candidate;
}

// Sets up the run directory of a file; false (with the file's problem) when it cannot be run.
bool prepare(Job& job, const fs::path& dir, const fs::path& program_path) {
  DataFile& file = *job.file;
  const rv::KitConstants& k = file.program->kit.constants;
  if (program_path.empty()) {
    file.problem = "the program " + std::string(file.program->code) +
                   " was found neither beside oske-check nor on PATH";
    return false;
  }
  std::vector<std::string> missing;
  std::error_code ec;
  // Collects all missing names before giving up, so that one message lists them all.
  for (const std::string& name : required_references(*file.program))
    if (!fs::is_regular_file(job.ret->refs / name, ec)) missing.push_back(name);
  if (!missing.empty()) {
    file.problem = "reference file" + std::string(missing.size() > 1 ? "s " : " ") + join(missing) + " missing from " +
                   job.ret->refs.string() + " (give the folder that holds them with --refs)";
    return false;
  }
  // A report or INF file left by an earlier run in the same place would otherwise be read as the
  // result of this one.
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (ec) {
    file.problem = "cannot make the run directory " + dir.string() + ": " + ec.message();
    return false;
  }
  file.run_dir = dir;
  std::vector<std::string> wanted = required_references(*file.program);
  // These two files are optional: when absent they are simply not copied.
  for (std::string_view optional : {k.message_file, k.rule_list_file})
    if (fs::is_regular_file(job.ret->refs / optional, ec)) wanted.emplace_back(optional);
  for (const std::string& name : wanted) {
    fs::copy_file(job.ret->refs / name, dir / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      file.problem = "cannot copy " + name + " into " + dir.string() + ": " + ec.message();
      return false;
    }
    job.copied.push_back(name);
    job.explained = job.explained || name == k.message_file;
  }
  return true;
}

void scan(DataFile& file) {
  auto bytes = read_file(file.path);
  if (!bytes) {
    // A problem found earlier is kept, since it is the first cause.
    if (file.problem.empty()) file.problem = "cannot read " + file.path.string();
    return;
  }
  file.bytes = std::move(*bytes);
  file.hints = file_hints(file.bytes, file.name, *file.program, file.format, &file.ids);
}

}  // namespace

// prepare uses this list both to test for the files and to copy them.
std::vector<std::string> required_references(const Program& program) {
  const rv::KitConstants& k = program.kit.constants;
  std::vector<std::string> names{std::string(k.valid_entry_file), "jacscode.csv"};
  if (k.loads_postcodes) names.emplace_back("postcode.csv");
  return names;
}

std::vector<std::string> run_arguments(const DataFile& file, const std::string& country_switch, bool explained) {
  // -w0 -e0: every warning is written and no limit ends a run early.
  std::vector<std::string> args{std::string(file.program->code), file.path.string(), "-q", "-w0", "-e0"};
  // Any format other than tab and fixed gets no switch.
  if (file.format == Format::tab) args.emplace_back("-tt");
  if (file.format == Format::fixed) args.emplace_back("-tf");
  if (!country_switch.empty()) args.push_back(country_switch);
  if (explained) args.emplace_back("-x");
  return args;
}

void run_all(std::vector<Return>& returns, const RunSettings& settings) {
  std::map<std::string_view, fs::path> program_paths;
  std::vector<Job> jobs;
  std::vector<std::size_t> last_of_return;  // index of the last job of each return
  std::set<std::string> return_names;
  for (Return& ret : returns) {
    std::set<std::string> file_names;
    const std::string ret_dir = unique_name(return_names, ret.directory.filename().string());
    for (DataFile& file : ret.files) {
      Job job{&ret, &file, false, {}};
      const std::string_view code = file.program->code;
      // Each program is looked up once, and an empty path is remembered too; prepare turns it into
      // a problem for each file concerned.
      if (!program_paths.contains(code)) program_paths[code] = find_program(std::string(code), settings.programs_dir);
      // The result can be ignored, because a failure also shows in file.problem, which is tested
      // before the start.
      prepare(job, settings.out / ret_dir / unique_name(file_names, file.name), program_paths[code]);
      jobs.push_back(std::move(job));
    }
    // One past the last job of the return: returns with 2 and 3 files give 2 and 5.
    last_of_return.push_back(jobs.size());
  }

  Children children;
  std::size_t next_run = 0, next_scan = 0, next_return = 0;
  auto finish = [&](std::size_t index, int status) {
    Job& job = jobs[index];
    // Results are read before the copied reference files are removed, because the message file is
    // one of them.
    read_results(*job.file, status, job.explained);
    std::error_code ec;
    for (const std::string& name : job.copied) fs::remove(job.file->run_dir / name, ec);
  };
  auto notes_when_scanned = [&] {
    while (next_return < returns.size() && last_of_return[next_return] <= next_scan) {
      Return& ret = returns[next_return++];
      // The programs of this return may still be running, so the notes can rest only on what scan
      // gathered, not on counts or rules.
      ret.notes = consistency_notes(ret);
      for (DataFile& file : ret.files) {
        // Swapping with an empty object gives the memory back at once, which clear would not do.
        std::vector<RecordIds>().swap(file.ids);
        std::string().swap(file.bytes);
      }
    }
  };
  // Serves returns without files at the head of the list; with no jobs at all the loop below is
  // not entered.
  notes_when_scanned();
  while (next_run < jobs.size() || next_scan < jobs.size() || children.running() > 0) {
    while (next_run < jobs.size() && children.running() < settings.jobs) {
      Job& job = jobs[next_run];
      DataFile& f = *job.file;
      std::string why;
      // A job with a problem is passed over and takes up none of the places for running programs.
      if (f.problem.empty() &&
          !children.start(next_run, program_paths[f.program->code],
                          run_arguments(f, settings.country_switch, job.explained), f.run_dir,
                          f.run_dir / "stdout.txt", f.run_dir / "stderr.txt", why))
        f.problem = why;
      ++next_run;
    }
    std::size_t tag = 0;
    int status = 0;
    if (next_scan < jobs.size()) {
      // One file is scanned per turn and finished programs are then collected without waiting, so
      // that free places are filled between scans. When no scans are left, the loop waits for a
      // program to end.
      scan(*jobs[next_scan++].file);
      notes_when_scanned();
      while (children.wait_one(false, tag, status)) finish(tag, status);
    } else if (children.wait_one(true, tag, status)) {
      finish(tag, status);
    } else {
      break;
    }
  }
}

}  // namespace check
