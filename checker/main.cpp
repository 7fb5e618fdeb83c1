// oske-check: checks a whole return at once. It finds the data files of each
// return, gives plain hints about their bytes, runs each through its program,
// reads the programs' own files back, compares the files of one return, and
// says what it found on the console, as JSON and as one HTML page.
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "checker/discover.hpp"
#include "checker/options.hpp"
#include "checker/reports.hpp"
#include "checker/run.hpp"
#include "checker/spawn.hpp"
#include "checker/text.hpp"

namespace {

using check::fs::path;

// Exit statuses, as scripts read them.
constexpr int exit_clean = 0;
constexpr int exit_errors = 1;
constexpr int exit_unchecked = 2;

// A scratch folder for the runs, removed when the checker ends.
path make_temporary_folder() {
  std::error_code ec;
  const path base = check::fs::temp_directory_path(ec);
  const auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (unsigned n = 0; n < 1000; ++n) {
    const path candidate = base / ("oske-check-" + std::to_string((seed + n) % 1000000007ULL));
    if (check::fs::create_directory(candidate, ec)) return candidate;
  }
  return {};
}

// The runs of a report kept beside it: report.html keeps them in report-runs/.
path beside(const std::string& report) {
  const path p = check::fs::absolute(report);
  return p.parent_path() / (p.stem().string() + "-runs");
}

bool write_output(const std::string& target, const std::string& text) {
  if (target == "-") return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return check::write_file(target, text);
}

int verdict(const std::vector<check::Return>& returns) {
  int status = exit_clean;
  for (const check::Return& ret : returns) {
    if (!ret.problems.empty()) return exit_unchecked;
    for (const check::DataFile& f : ret.files) {
      const check::Status s = check::status_of(f);
      if (s == check::Status::not_checked) return exit_unchecked;
      if (s == check::Status::errors || s == check::Status::structure_stop) status = exit_errors;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  check::Options options;
  std::string why;
  if (!check::parse_options(std::vector<std::string>(argv + 1, argv + argc), options, why)) {
    std::fprintf(stderr, "oske-check: %s\n%s", why.c_str(), check::usage_text);
    return exit_unchecked;
  }
  if (options.help) {
    std::fputs(check::usage_text, stdout);
    return exit_clean;
  }
  std::error_code ec;
  path refs;
  if (!options.refs.empty()) {
    refs = check::fs::absolute(options.refs, ec);
    if (!check::fs::is_directory(refs, ec)) {
      std::fprintf(stderr, "oske-check: --refs %s is not a directory\n", options.refs.c_str());
      return exit_unchecked;
    }
  }
  // With a report on the standard output, the table goes to the error stream.
  std::FILE* console = options.json == "-" || options.html == "-" ? stderr : stdout;

  std::vector<check::Return> returns;
  for (const std::string& r : options.returns) returns.push_back(check::discover(r, refs.empty() ? nullptr : &refs));

  check::RunSettings settings;
  settings.programs_dir = check::own_directory(argv[0]);
  settings.country_switch = options.country_switch;
  settings.jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  settings.jobs = std::min(settings.jobs, check::Children::most());
  bool temporary = false;
  if (!options.out.empty()) settings.out = check::fs::absolute(options.out, ec);
  else if (!options.html.empty() && options.html != "-") settings.out = beside(options.html);
  else if (!options.json.empty() && options.json != "-") settings.out = beside(options.json);
  else {
    settings.out = make_temporary_folder();
    temporary = true;
  }
  if (settings.out.empty()) {
    std::fprintf(stderr, "oske-check: cannot make a folder for the runs\n");
    return exit_unchecked;
  }
  if (options.country_switch.empty())
    std::fprintf(console, "No country given: the programs run without a country switch (--country picks one).\n");

  check::run_all(returns, settings);
  check::write_console(console, returns);

  int status = verdict(returns);
  if (!options.json.empty() && !write_output(options.json, check::json_report(returns))) {
    std::fprintf(stderr, "oske-check: cannot write %s\n", options.json.c_str());
    status = exit_unchecked;
  }
  if (!options.html.empty() && !write_output(options.html, check::html_report(returns))) {
    std::fprintf(stderr, "oske-check: cannot write %s\n", options.html.c_str());
    status = exit_unchecked;
  }
  std::fprintf(console, "\n");
  if (!options.json.empty() && options.json != "-")
    std::fprintf(console, "JSON written to %s\n", check::fs::absolute(options.json, ec).string().c_str());
  if (!options.html.empty() && options.html != "-")
    std::fprintf(console, "Page written to %s\n", check::fs::absolute(options.html, ec).string().c_str());
  if (temporary) check::fs::remove_all(settings.out, ec);
  else std::fprintf(console, "Each run's files are kept in %s\n", settings.out.string().c_str());
  return status;
}
