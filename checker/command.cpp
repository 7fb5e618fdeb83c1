// oske-check's command line: checks whole returns at once. It finds the data
// files of each return, gives plain hints about their bytes, runs each through
// its program, compares the files of one return, and says what it found on
// the console, as JSON, as one HTML page and as a spreadsheet.
//
// It changes no file it did not make: each run works in a new folder of its
// own, an output is refused when it would overwrite a file the run reads, and
// an output replaces its target only once it is whole.
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "checker/command.hpp"
#include "checker/discover.hpp"
#include "checker/options.hpp"
#include "checker/repair.hpp"
#include "checker/reports.hpp"
#include "checker/run.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"
#include "checker/verdict.hpp"

namespace {

using check::fs::path;

// Exit statuses, as scripts read them.
constexpr int exit_clean = 0;
constexpr int exit_unchecked = 2;
constexpr int exit_interrupted = 130;

constexpr std::string_view run_folder_prefix = "oske-check-";

void say(const std::string& text) { check::write_console_line(stderr, "oske-check: " + text); }

// The folder that holds this run's folder: --out, else one beside the page
// or the JSON, else the system's temporary folder.
path runs_parent(const check::Options& options, bool& temporary) {
  std::error_code ec;
  temporary = false;
  auto beside = [&](const std::string& report) {
    const path p = check::absolute_of(check::path_from_utf8(report));
    return check::long_form(p.parent_path() / check::path_from_utf8(check::name_text(p.stem()) + "-runs"));
  };
  if (!options.out.empty()) return check::long_form(check::absolute_of(check::path_from_utf8(options.out)));
  if (!options.html.empty() && options.html != "-") return beside(options.html);
  if (!options.json.empty() && options.json != "-") return beside(options.json);
  temporary = true;
  return check::long_form(check::fs::temp_directory_path(ec));
}

// Folders that runs killed before their end left in `parent`, known by their marker.
void remove_leftovers(const path& parent) {
  std::vector<path> entries;
  std::string why;
  check::list_folder(parent, entries, why);
  for (const path& entry : entries) {
    if (check::name_text(entry.filename()).starts_with(run_folder_prefix) &&
        check::RunMarker::left_by_killed_run(entry) && !check::remove_own_tree(entry, why))
      say("cannot remove " + check::name_text(entry) + ", left by an interrupted run: " + why);
  }
}

// A new folder name for this run: the date and time, and the first number free.
bool make_run_folder(const path& parent, path& folder, std::string& why) {
  const std::string stamp = check::local_time_text("%Y%m%d-%H%M%S");
  for (unsigned n = 1; n <= 10000; ++n) {
    folder = parent / check::path_from_utf8(std::string(run_folder_prefix) + stamp + "-" + std::to_string(n));
    switch (check::make_new_folder(folder, why)) {
      case check::Made::made: return true;
      case check::Made::exists: continue;
      case check::Made::failed: return false;
    }
  }
  why = "every name is taken";
  return false;
}

// This run's own folder: made new and marked, and removed again with the
// parents made for it, however the run ends, unless the run keeps it.
class RunFolder {
 public:
  RunFolder() = default;
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder() {
    try {
      remove();
    } catch (...) {
      // Out of memory while ending: what is left has its marker for the next run.
    }
  }

  bool make(const path& parent) {
    std::string why;
    if (!check::make_folders(parent, why, &parents_made_)) {
      say("cannot make the folder for the runs " + check::name_text(parent) + ": " + why);
      return false;
    }
    remove_leftovers(parent);
    if (!make_run_folder(parent, folder_, why)) {
      say("cannot make a folder for this run in " + check::name_text(parent) + ": " + why);
      folder_.clear();
      return false;
    }
    if (!marker_.start(folder_, why)) {
      say("cannot mark this run's folder " + check::name_text(folder_) + ": " + why);
      return false;
    }
    return true;
  }

  const path& folder() const { return folder_; }

  // The run is over and its folder stays; false when it cannot be marked so,
  // for then the next run would take it for a killed run's.
  bool keep() {
    std::string why;
    if (!marker_.finish(why)) {
      say("cannot mark this run's folder " + check::name_text(folder_) + " as finished (" + why +
          "): a later run may remove it");
      return false;
    }
    kept_ = true;
    return true;
  }

 private:
  void remove() {
    marker_.release();
    if (kept_) return;
    std::string why;
    if (!folder_.empty() && !check::remove_own_tree(folder_, why)) {
      say("cannot remove this run's folder " + check::name_text(folder_) + ": " + why);
      return;
    }
    for (auto p = parents_made_.rbegin(); p != parents_made_.rend(); ++p) check::remove_empty_folder(*p);
  }

  std::vector<path> parents_made_;
  path folder_;
  check::RunMarker marker_;
  bool kept_ = false;
};

// Each return's country: the one the institutions file gives its INSTID,
// else the one given for all.
void give_countries(std::vector<check::Return>& returns, const std::map<std::string, std::string>& institutions,
                    const std::string& country_switch) {
  for (check::Return& ret : returns) {
    std::string instid;
    for (const check::DataFile& f : ret.files)
      if (instid.empty()) instid = f.first_instid;
    const auto named = institutions.find(instid);
    ret.country_switch = named != institutions.end() ? named->second : country_switch;
  }
}

// The outputs asked for, each refused when it would overwrite a file that
// the run reads or the other output.
enum class Kind { json, html, csv };
struct Output {
  const char* option;
  std::string given;
  path target;
  Kind kind;
};

// The JSON or the page, for a file or the standard output.
std::string report_text(const Output& out, const std::vector<check::Return>& returns, check::PageFacts facts) {
  if (out.kind == Kind::json) return check::json_report(returns);
  // Links to the run files are relative to the page's folder, the current one for the standard output.
  facts.page_folder = out.target.empty() ? check::long_form(check::absolute_of(".")) : out.target.parent_path();
  return check::html_report(returns, facts);
}

// An output written whole; the spreadsheet a piece at a time, for it holds
// every failure of every run.
bool write_output(const Output& out, const std::vector<check::Return>& returns, const check::PageFacts& facts,
                  std::string& why) {
  if (out.kind != Kind::csv) return check::write_whole_file(out.target, report_text(out, returns, facts), why);
  check::NewFile file;
  return file.open(out.target, why) && check::write_csv(returns, file, why) && file.commit(why);
}

const char* written_what(Kind kind) { return kind == Kind::json ? "JSON" : kind == Kind::html ? "Page" : "CSV"; }

bool outputs_are_safe(const std::vector<Output>& outputs, const std::vector<check::Return>& returns) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string clash = check::output_clash(outputs[i].target, returns);
    if (!clash.empty()) {
      say(std::string(outputs[i].option) + " " + outputs[i].given + " is refused: " + clash);
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      std::string why;
      if (!check::same_file(outputs[i].target, outputs[j].target, why)) continue;
      say(std::string(outputs[j].option) + " and " + outputs[i].option +
          (why.empty() ? " both name " + outputs[i].given + "; give each its own file"
                       : " cannot be told apart (" + why + ")"));
      return false;
    }
  }
  return true;
}

// The repaired copies of --fix, written before the programs run so that they
// are checked with the originals; false when the folder is refused.
bool repair(const std::string& given, const std::vector<Output>& outputs, std::vector<check::Return>& returns) {
  check::RepairSettings settings;
  settings.folder = check::long_form(check::absolute_of(check::path_from_utf8(given)));
  for (const Output& out : outputs) settings.outputs.push_back(out.target);
  if (const std::string clash = check::repair_folder_clash(settings.folder, returns); !clash.empty()) {
    say("--fix " + given + " is refused: " + clash + "; give a folder of its own for the repaired copies");
    return false;
  }
  std::string why;
  if (!check::repair_returns(returns, settings, why)) {
    say("--fix " + given + ": cannot make the folder for the repaired copies: " + why);
    return false;
  }
  // A copy asked for and not written is an output that failed: nothing is
  // checked, so that no report says less than was asked for.
  bool written = true;
  for (const check::Return& ret : returns)
    for (const check::FileRepair& r : ret.repairs)
      if (r.failed) {
        say("--fix " + given + ": cannot repair " + r.file + ": " + r.not_repaired);
        written = false;
      }
  return written;
}

// The command line as the page shows it: each argument quoted when it holds a blank.
std::string command_line(const std::vector<std::string>& args) {
  std::string line = "oske-check";
  for (const std::string& a : args) line += " " + (a.find_first_of(" \t\"'") == std::string::npos ? a : "\"" + a + "\"");
  return line;
}

int check_returns(const check::Options& options, const std::vector<std::string>& args, const check::RunObserver& observer) {
  std::error_code ec;
  path refs;
  if (!options.refs.empty()) {
    refs = check::long_form(check::absolute_of(check::path_from_utf8(options.refs)));
    if (!check::fs::is_directory(refs, ec)) {
      say("--refs " + options.refs + " is not a folder");
      return exit_unchecked;
    }
  }
  std::map<std::string, std::string> institutions;
  if (!options.institutions.empty()) {
    std::string text, why;
    if (!check::read_small_file(check::path_from_utf8(options.institutions), text, why, std::size_t{16} << 20)) {
      say("--institutions " + options.institutions + " cannot be read: " + why);
      return exit_unchecked;
    }
    if (!check::read_institutions(text, institutions, why)) {
      say("--institutions " + options.institutions + ": " + why);
      return exit_unchecked;
    }
  }
  // With a report on the standard output, the table goes to the error stream.
  std::FILE* console = options.json == "-" || options.html == "-" ? stderr : stdout;

  std::vector<check::Return> returns;
  for (const std::string& r : options.returns) returns.push_back(check::discover(r, refs.empty() ? nullptr : &refs));
  give_countries(returns, institutions, options.country_switch);
  for (check::Return& ret : returns) ret.example_lists = options.example_lists;

  std::vector<Output> outputs, to_stdout;
  for (const auto& [option, given, kind] : {std::tuple{"--json", options.json, Kind::json},
                                            {"--html", options.html, Kind::html}, {"--csv", options.csv, Kind::csv}}) {
    if (given == "-") to_stdout.push_back({option, given, {}, kind});
    else if (!given.empty())
      outputs.push_back({option, given, check::long_form(check::absolute_of(check::path_from_utf8(given))), kind});
  }
  if (!outputs_are_safe(outputs, returns)) return exit_unchecked;
  if (!options.fix.empty() && !repair(options.fix, outputs, returns)) return exit_unchecked;
  if (check::interrupted()) {
    say("interrupted before the programs ran");
    return exit_interrupted;
  }

  bool temporary = false;
  RunFolder run_folder;
  if (!run_folder.make(runs_parent(options, temporary))) return exit_unchecked;

  check::RunSettings settings;
  settings.jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  settings.jobs = std::min(settings.jobs, check::most_jobs);
  settings.out = run_folder.folder();
  settings.sheet = !options.csv.empty();
  settings.observer = observer;
  if (options.country_switch.empty() && options.institutions.empty())
    check::write_console_line(console, "No country given: the programs run without a country switch, and no return "
                                       "is ready (--country picks one).");

  const bool finished = check::run_all(returns, settings);
  if (!finished || check::interrupted()) {
    say("interrupted: the programs were ended and this run's files removed");
    return exit_interrupted;
  }
  for (check::Return& ret : returns) {
    for (check::DataFile& f : ret.files) check::mark_causes(f);
    check::judge(ret);
  }
  check::write_console(console, returns);

  int status = check::exit_status(returns);
  check::PageFacts facts;
  facts.checked = check::local_time_text("%Y-%m-%d %H:%M");
  facts.versions = check::version_line();
  while (!facts.versions.empty() && facts.versions.back() == '\n') facts.versions.pop_back();
  facts.arguments = command_line(args);
  facts.runs_kept = !temporary;
  for (const Output& out : outputs)
    if (out.kind == Kind::csv) facts.csv = check::name_text(out.target);
  std::vector<std::string> written;
  std::string why;
  for (const Output& out : outputs) {
    if (check::interrupted()) {
      say("interrupted: this run's files were removed");
      return exit_interrupted;
    }
    if (write_output(out, returns, facts, why)) {
      written.push_back(std::string(written_what(out.kind)) + " written to " + check::name_text(out.target));
    } else {
      say("cannot write " + out.given + ": " + why);
      status = exit_unchecked;
    }
  }
  for (const Output& out : to_stdout) {
    const std::string text = report_text(out, returns, facts);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      say(std::string("cannot write ") + out.option + " to the standard output");
      status = exit_unchecked;
    }
  }
  check::write_console_line(console, "");
  check::write_console_line(console, check::summary_line(returns));
  for (const std::string& line : written) check::write_console_line(console, line);
  if (!temporary) {
    if (run_folder.keep())
      check::write_console_line(console, "Each run's files are kept in " + check::name_text(run_folder.folder()));
    else
      status = exit_unchecked;
  }
  // A table that did not reach the console whole is no answer the officer saw.
  if (const std::string failure = check::console_failure(console); !failure.empty()) {
    say(std::string("cannot write the table to the ") + (console == stdout ? "standard output" : "standard error") +
        ": " + failure);
    status = exit_unchecked;
  }
  return status;
}

}  // namespace

namespace check {

int run_command(const std::vector<std::string>& args, const RunObserver& observer) {
  try {
    Options options;
    std::string why;
    if (!parse_options(args, options, why)) {
      say(why);
      std::fputs(usage_text, stderr);
      return exit_unchecked;
    }
    if (options.help) {
      std::fputs(usage_text, stdout);
      return exit_clean;
    }
    if (options.version) {
      const std::string line = version_line();
      return std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? exit_unchecked : exit_clean;
    }
    return check_returns(options, args, observer);
  } catch (const std::bad_alloc&) {
    say("out of memory");
  } catch (const std::exception& e) {
    say(std::string("stopped: ") + e.what());
  }
  return exit_unchecked;
}

}  // namespace check
