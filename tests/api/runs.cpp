// Runs through the library's C interface, many at once: every run's findings,
// totals and files are those of the same run made alone, whatever runs beside
// it. Built into the thread sanitizer's build too, which then finds no race.
//
//   api_runs <source dir> <build dir> <scratch dir> [threads] [rounds]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "oske/validate.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A data file handed over in pieces of an odd size, as a caller's stream may.
struct Source {
  const std::string* bytes;
  std::size_t at = 0;
  static std::int64_t read(void* self, char* into, std::size_t size) {
    Source& s = *static_cast<Source*>(self);
    const std::size_t n = std::min({size, std::size_t{777}, s.bytes->size() - s.at});
    std::memcpy(into, s.bytes->data() + s.at, n);
    s.at += n;
    return static_cast<std::int64_t>(n);
  }
};

struct Outcome {
  std::string findings;  // one line per finding
  std::string totals;
  std::string report;  // the error report the run wrote, where it wrote files
  bool operator==(const Outcome&) const = default;
};

struct Case {
  std::string program;
  std::string data_name;
  const std::string* data;
  std::vector<std::string> switches;
};

// What one run's callbacks share: the findings so far and the data's source.
struct Call {
  std::string findings;
  Source source;
  std::uint64_t bytes = 0, records = 0;  // as the last progress said
};

void add_finding(void* self, const oske_finding* f) {
  char line[128];
  std::snprintf(line, sizeof line, "%llu %u %s %u %u ", static_cast<unsigned long long>(f->record), f->field_number,
                f->field_name, f->rule, f->level);
  std::string& out = static_cast<Call*>(self)->findings;
  out += line;
  out.append(f->value, f->value_size);
  out += '\n';
}

std::int64_t read_data(void* self, char* into, std::size_t size) {
  return Source::read(&static_cast<Call*>(self)->source, into, size);
}

void note_progress(void* self, std::uint64_t bytes, std::uint64_t records) {
  Call& call = *static_cast<Call*>(self);
  call.bytes = bytes;
  call.records = records;
}

// A run through the caller's stream into no files, or from a file in its
// folder into files there; `folder_text` names the folder to the run, where
// it is given.
Outcome run_case(const Case& c, const oske_reference* set, const fs::path& folder, std::string folder_text = {}) {
  std::vector<const char*> args{c.program.c_str(), c.data_name.c_str()};
  for (const std::string& s : c.switches) args.push_back(s.c_str());
  Call call{{}, Source{c.data}};
  oske_run_options options{};
  options.context = &call;
  options.finding = add_finding;
  options.progress = note_progress;
  if (folder_text.empty()) folder_text = folder.string();
  if (folder.empty()) {
    options.read = read_data;
  } else {
    fs::create_directories(folder);
    std::ofstream(folder / c.data_name, std::ios::binary) << *c.data;
    options.folder = folder_text.c_str();
    options.console = OSKE_CONSOLE_FILES;
  }
  oske_result result;
  oske_run(c.program.c_str(), set, static_cast<int>(args.size()), args.data(), &options, &result);
  char totals[640];
  std::snprintf(totals, sizeof totals, "exit %d end %d records %llu errors %llu warnings %llu checksum %u %s",
                result.exit_code, result.end, static_cast<unsigned long long>(result.records),
                static_cast<unsigned long long>(result.errors), static_cast<unsigned long long>(result.warnings),
                result.checksum, result.message);
  Outcome outcome{std::move(call.findings), totals, {}};
  if (!folder.empty()) outcome.report = read_file(folder / (c.program + ".err"));
  // The last progress is the whole file, of a run that read it to its end.
  if (result.end == OSKE_FINISHED && (call.bytes != c.data->size() || call.records != result.records)) {
    outcome.totals += " (progress ended short)";
  }
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: api_runs <source dir> <build dir> <scratch dir> [threads] [rounds]\n", stderr);
    return 2;
  }
  const fs::path source = argv[1], build = argv[2], scratch = argv[3];
  const int threads = argc > 4 ? std::atoi(argv[4]) : 8;
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 3;
  struct Kit {
    std::string dir, code;
  };
  const std::vector<Kit> kits{{"person", "47013"}, {"contract", "47014"}, {"grade", "47015"}};

  // The three kits' reference files, held in memory.
  std::vector<std::string> names, contents;
  for (const Kit& k : kits) {
    for (const std::string& name : {k.code + "va.csv", std::string("jacscode.csv"), std::string("postcode.csv")}) {
      const fs::path path = source / "examples" / k.dir / name;
      if (!fs::exists(path) || std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(name);
      contents.push_back(read_file(path));
    }
    names.push_back(k.code + ".bin");
    contents.push_back(read_file(build / "examples" / k.dir / (k.code + ".bin")));
  }
  std::vector<oske_file> files;
  for (std::size_t i = 0; i < names.size(); ++i)
    files.push_back({names[i].c_str(), contents[i].data(), contents[i].size()});
  oske_reference* set = oske_reference_from_files(files.data(), files.size());
  if (set == nullptr) return 2;

  // Every kit's examples in each input format, under switch sets that write
  // lines of each kind.
  std::vector<std::string> data;
  data.reserve(kits.size() * 3);
  std::vector<Case> cases;
  const std::vector<std::vector<std::string>> switch_sets{{"-q"}, {"-q", "-x", "-w0", "-e0"}, {"-q", "-v", "-g3"}};
  for (const Kit& k : kits) {
    for (const auto& [ext, format] : {std::pair{"csv", "-tc"}, {"tab", "-tt"}, {"asc", "-tf"}}) {
      const std::string name = k.code + "data." + ext;
      data.push_back(read_file(source / "examples" / k.dir / name));
      for (std::vector<std::string> s : switch_sets) {
        s.push_back(format);
        cases.push_back({k.code, name, &data.back(), s});
      }
    }
  }
  cases.push_back({"47099", "none.csv", &data.front(), {"-q"}});

  // Alone, one after the other.
  std::vector<Outcome> alone;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Outcome o = run_case(cases[i], set, {});
    const Outcome with_files = run_case(cases[i], set, scratch / "alone" / std::to_string(i));
    if (o.findings != with_files.findings || o.totals != with_files.totals) {
      std::fprintf(stderr, "case %zu: a run into files differs from one into none\n", i);
      return 1;
    }
    o.report = with_files.report;
    // The console of a run into files is in its folder.
    const std::string console = read_file(scratch / "alone" / std::to_string(i) / "stdout.txt");
    if (cases[i].program != "47099" && console.find("Processing data file") == std::string::npos) {
      std::fprintf(stderr, "case %zu: no console in stdout.txt\n", i);
      return 1;
    }
    alone.push_back(o);
  }
#ifdef _WIN32
  // A folder whose name the ANSI code page cannot spell, given in the long
  // form, which is UTF-8: the run reads and writes there as in any other, and
  // a second run there replaces the first one's files and clears away an INF
  // file's temporary left by a killed run.
  {
    fs::path folder = fs::absolute(scratch / L"R\u00e9sum\u00e9-\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac");
    folder.make_preferred();  // the long form takes no '/'
    fs::remove_all(folder);
    const std::u8string utf8 = folder.u8string();
    const std::string long_form = "\\\\?\\" + std::string(utf8.begin(), utf8.end());
    const std::size_t i = 0;
    const fs::path stale = folder / (".inf-" + cases[i].program + ".INF-1-1-1-0");
    for (int round = 0; round < 2; ++round) {
      const Outcome o = run_case(cases[i], set, folder, long_form);
      if (round == 0) std::ofstream(stale) << "left by a killed run";
      if (o != alone[i] || o.report.empty() || !fs::exists(folder / (cases[i].program + ".INF")) ||
          read_file(folder / "stdout.txt").find("Processing data file") == std::string::npos) {
        std::fputs("a run in a folder in the long form differs from its run alone\n", stderr);
        return 1;
      }
    }
    if (fs::exists(stale)) {
      std::fputs("a run in a folder in the long form left an INF file's temporary\n", stderr);
      return 1;
    }
  }
#endif
  for (const Outcome& o : alone) {
    if (o.totals.find("progress ended short") != std::string::npos) {
      std::fputs("the last progress is not the whole file\n", stderr);
      return 1;
    }
  }
  // Without options a run reads nothing and writes nothing, and still ends.
  const char* bare[] = {"47014", "no-such-file.csv"};
  oske_result none;
  if (oske_run("47014", set, 2, bare, nullptr, &none) != -1 || none.end != OSKE_INTERNAL_ERROR) {
    std::fputs("a run without options and without its file did not stop\n", stderr);
    return 1;
  }
  if (alone.back().totals.find("end 4") == std::string::npos) {
    std::fputs("an unknown program was run\n", stderr);
    return 1;
  }

  // All at once, each thread through the cases in an order of its own.
  std::atomic<int> differences{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
          const std::size_t i = (k * 7 + static_cast<std::size_t>(t + r)) % cases.size();
          const bool files_too = (k + static_cast<std::size_t>(t)) % 2 == 0;
          const fs::path folder = files_too ? scratch / ("t" + std::to_string(t)) / std::to_string(i) : fs::path();
          Outcome o = run_case(cases[i], set, folder);
          const Outcome& want = alone[i];
          if (o.findings != want.findings || o.totals != want.totals || (files_too && o.report != want.report)) {
            std::fprintf(stderr, "thread %d: case %zu differs from its run alone\n", t, i);
            ++differences;
          }
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  oske_reference_free(set);
  std::printf("%zu cases, %d threads, %d rounds: %d different\n", cases.size(), threads, rounds, differences.load());
  return differences == 0 ? 0 : 1;
}
