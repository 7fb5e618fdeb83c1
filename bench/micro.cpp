// Micro-benchmarks of the record path: splitting, field access, code lookup,
// date checks and the validation of whole records of each kit.
//
// Built only with -DRV_BENCH=ON; bench/run.sh builds and runs it. Error lines of
// the faulty records go to the null device.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/driver/run.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/access.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/split.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "kits/grade/grade.hpp"
#include "kits/person/person.hpp"

#ifndef RV_EXAMPLES_DIR
// The fallback is relative to the working directory: bind() then looks for files such as
// examples/contract/jacscode.csv. A build can define an absolute path instead.
#define RV_EXAMPLES_DIR "examples"
#endif

namespace {

// Valid records of each kit, as tools/generate_records writes them.
constexpr std::array<std::string_view, 4> contract_lines{
    "47014,0003,4,1510729129999,C1,1,4,X,062.6,X,XX,1,02,053.3,03,C01,XXXXXXX,X,XX,XX,0007,19891223,99991231,3C,38,"
    "017.8,8,43,066.9,8,37,015.3,410,1,0",
    "47014,0004,Q,7910254894595,K-2,2,3,X,056.4,X,XX,2,01,100.0,01,XXX,0116840,3,10,16,XXXX,20090722,99991231,3A,02,"
    "100.0,XX,XX,XXXXX,XX,XX,XXXXX,AC4,0,0",
    "47014,0006,B,5710153454535,C3,1,4,X,000.0,X,XX,2,05,078.7,01,F14,0041441,X,XX,XX,XXXX,19930501,19931202,8,38,"
    "078.9,4B,33,021.1,XX,XX,XXXXX,AC2,0,0",
    "47014,0010,H,8310532474531,K-4,1,1,X,100.0,X,XX,1,01,100.0,01,F29,0078283,X,XX,XX,XXXX,19920726,99991231,9,44,"
    "100.0,XX,XX,XXXXX,XX,XX,XXXXX,SLEC,0,1",
};
// Contract records with one faulty field each (SPOINT, ENDCON, STARTCON, SMPH).
constexpr std::array<std::string_view, 4> faulty_contract_lines{
    "47014,1001,J,8210671966066,C1,2,3,X,078.3,X,XX,1,05,058.4,05,F52,0244626,X,XX,XX,XXXX,19920708,99991231,5,57,"
    "100.0,XX,XX,XXXXX,XX,XX,XXXXX,GRADE07,0,0",
    "47014,0009,A,2300118522615,K-2,1,1,3,000.0,X,XX,1,04,015.4,02,XXX,0169902,X,XX,XX,XXXX,19960720,20010700,2A,22,"
    "062.3,2A,44,022.6,2A,17,015.1,RA2,0,0",
    "47014,0007,M,1612078792986,C3,2,2,X,000.0,X,XX,2,01,100.0,01,F50,0025277,X,XX,XX,XXXX,20050700,20080410,2B,03,"
    "100.0,XX,XX,XXXXX,XX,XX,XXXXX,AC5,0,1",
    "47114,0005,6,4611535087200,C4,3,4,X,000.0,X,XX,1,04,017.1,06,F43,0249641,X,XX,XX,XXXX,19850711,19881023,2B,18,"
    "100.0,XX,XX,XXXXX,XX,XX,XXXXX,RA2,X,X",
};
constexpr std::array<std::string_view, 4> person_lines{
    "47013,0004,6510227391291,19910602,2,CN,42,U,X,X,20090306,15,XXXX,31,XXXX,XXXX,04,X,99991231,23,X,XXX,9999999,00,XX",
    "47013,1001,2500429125048,19190408,2,IE,80,R,X,X,19580616,16,XXXX,05,X100,XXXX,05,1,99991231,23,X,XXX,9999999,03,XX",
    "47013,1001,7510550995822,19540513,2,FR,33,S,X,X,19820328,09,XXXX,32,XXXX,XXXX,XX,9,99991231,23,X,XXX,9999999,00,XX",
    "47013,0006,XX11562903454,19490103,2,FR,49,U,X,X,20000302,08,XXXX,99,XXXX,XXXX,04,3,99991231,16,X,XXX,9999999,00,XX",
};
constexpr std::array<std::string_view, 4> grade_lines{
    "47015,0004,PROF1,Clinical Consultant,F08,F09,F12,0018925,0049305,0052247",
    "47015,1001,GR2,Professor,F41,XXX,F49,0069534,0103670,0106206",
    "47015,0010,ADM3,Research Fellow,F29,F34,F42,0021778,0040287,0056447",
    "47015,0002,RES4,Lecturer,F36,F40,F41,0031526,0070200,0126897",
};

// The run the benchmarks work on.
rv::Run& the_run() {
  // Made on first use and shared by all the benchmarks, so settings made by one are still there
  // for the next. Each benchmark therefore binds its kit before it measures.
  static const auto run = std::make_unique<rv::Run>();
  return *run;
}

std::FILE* null_stream() {
  // Opened once and left open, since every later bind() hands the same stream to the run.
  static std::FILE* f = std::fopen("/dev/null", "w");
  return f;
}

// Reads "FIELD,CODE,..." lines into the named field's list of the run's
// reference set, or into its JACS list.
void load_entries(const std::string& path, bool to_jacs) {
  // Needs a run that already has its kit bound and its own reference set, because the kit code and
  // the field tables are taken from it.
  rv::Run& run = the_run();
  rv::ReferenceSet& set = *run.own_reference;
  rv::KitReference& own = set.kit(rv::kit_constants(run).kit_code);
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    // Ends the whole program rather than timing lookups against lists that were never filled.
    std::exit(2);
  }
  std::array<char, 4096> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), f)) {
    char* first = std::strchr(line.data(), ',');
    // The line is cut in place at its first two commas: from "NAME,AB,text" come the name "NAME"
    // and the code "AB". A line with fewer than two commas is skipped.
    if (first == nullptr) continue;
    *first = '\0';
    char* second = std::strchr(first + 1, ',');
    if (second == nullptr) continue;
    *second = '\0';
    // For the JACS list the first column is ignored; otherwise it names the field whose list
    // receives the code.
    rv::EntryList& list = to_jacs ? set.jacs : own.lists[rv::field_index(run.tables, line.data())];
    rv::add_list_entry(run, set, list, first + 1);
  }
  std::fclose(f);
}

// Binds the kit with the example valid entries and quiet settings, errors to
// the null device, as a run with -q -e0 has them.
void bind(const rv::Kit& kit, std::string_view dir) {
  rv::Run& run = the_run();
  // The kit goes first, because load_entries reads the kit code and the tables from the run.
  rv::bind_kit(run, kit);
  // A fresh set for each binding keeps entries from piling up when a benchmark is entered again.
  // The former set is destroyed here, so the run must be attached to the new one below.
  run.own_reference = std::make_unique<rv::ReferenceSet>();
  rv::ReferenceSet& set = *run.own_reference;
  const std::string base = std::string(RV_EXAMPLES_DIR) + "/" + std::string(dir) + "/";
  load_entries(base + std::string(kit.constants.kit_code) + "va.csv", false);
  load_entries(base + "jacscode.csv", true);
  // Lists are finished once all their entries are in, and before the set is attached to the run.
  for (rv::EntryList& list : set.kit(kit.constants.kit_code).lists) rv::finish_list(list);
  rv::finish_list(set.jacs);
  rv::attach_reference(run, set);
  run.files = rv::RunFiles{};
  run.files.error = null_stream();
  run.settings.quiet = true;
  run.settings.max_errors = run.settings.max_warnings = 0;
  run.settings.error_file_name = std::string(kit.constants.error_file_name);
  run.state.line_number = 1;
}

// Puts a line into the line buffer as the record loop leaves it: the bytes that
// the previous line used beyond this one are cleared, not the whole buffer.
std::size_t used_bytes = 0;
// The line must be shorter than the buffer, as nothing checks it here. After a line of 150 bytes
// used_bytes is 151; a next line of 140 clears bytes 140 to 150 and leaves used_bytes at 141. The
// count carries over from one benchmark to the next because the buffer does.
void put_line(std::string_view line) {
  rv::Run& run = the_run();
  char* buffer = run.state.line_buffer.data();
  std::memcpy(buffer, line.data(), line.size());
  if (used_bytes > line.size()) std::memset(buffer + line.size(), 0, used_bytes - line.size());
  buffer[line.size()] = '\0';
  used_bytes = line.size() + 1;
  run.state.line_length = static_cast<std::uint32_t>(line.size());
}

void load_line(std::string_view line) {
  rv::Run& run = the_run();
  put_line(line);
  // The split works on the buffer and length that put_line has just set, so the order matters.
  rv::split_current_line(run);
}

// A fixed-length copy of a comma-separated record, each field padded to its width.
std::string to_fixed(std::string_view csv) {
  // The widths come from the kit bound to the run, so bind() has to come before any call.
  rv::Run& run = the_run();
  std::string out;
  std::size_t field = 0;
  while (field < run.tables.kit->fields.size()) {
    const std::size_t comma = csv.find(',');
    std::string value(csv.substr(0, comma));
    // Pads a short value with blanks and cuts a long one to the width: "AB,C" with widths 3 and 2
    // becomes "AB C ".
    value.resize(run.tables.kit->fields[field].length, ' ');
    out += value;
    ++field;
    // The last value has no comma after it. Fields that the line lacks are not padded out, so the
    // result can be shorter than a full record.
    if (comma == std::string_view::npos) break;
    csv.remove_prefix(comma + 1);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Splitting and field access

void BM_split_csv_line(benchmark::State& state) {
  bind(contract::kit(), "contract");
  rv::Run& run = the_run();
  const std::string_view line = contract_lines[1];
  std::array<char, rv::line_buffer_size> buffer{};
  // The rows are the run's own table, while the text is in a local buffer, so the run's line
  // buffer plays no part here.
  const std::span<rv::FLD> rows(run.tables.fields);
  for (auto _ : state) {
    // The splitter gets a writable buffer, so each iteration starts from a fresh copy of the line.
    // The time of the copy is part of the result.
    std::memcpy(buffer.data(), line.data(), line.size());
    buffer[line.size()] = '\0';
    benchmark::DoNotOptimize(rv::split_csv_line(buffer.data(), static_cast<std::uint32_t>(line.size()), rows));
    // Makes the compiler treat the buffer and the rows as read by others, so that it cannot drop
    // the stores as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_split_csv_line);

// Every field of a contract line, as the handlers read them.
void BM_field_value(benchmark::State& state) {
  bind(contract::kit(), "contract");
  rv::Run& run = the_run();
  // Loaded and split once outside the loop, so that only the field access is timed.
  load_line(contract_lines[1]);
  const std::uint32_t n = rv::field_count(run);
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < n; ++i) benchmark::DoNotOptimize(rv::field_value(run, i));
  }
  // One item is one field, so the reported rate is fields per second, not records.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_field_value);

// Uses the same record and loop as BM_field_value, which makes the two results directly
// comparable.
void BM_field_text(benchmark::State& state) {
  bind(contract::kit(), "contract");
  rv::Run& run = the_run();
  load_line(contract_lines[1]);
  const std::uint32_t n = rv::field_count(run);
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < n; ++i) benchmark::DoNotOptimize(rv::field_text(run, i));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_field_text);

// The numeric reads the date and salary rules make.
void BM_field_long(benchmark::State& state) {
  bind(contract::kit(), "contract");
  rv::Run& run = the_run();
  // This line carries the dates 19930501 and 19931202, so neither read meets the open end 99991231
  // that the other contract lines hold.
  load_line(contract_lines[2]);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rv::field_long(run, contract::STARTCON));
    benchmark::DoNotOptimize(rv::field_long(run, contract::ENDCON));
    benchmark::DoNotOptimize(rv::field_long(run, contract::SALREF));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 3));
}
BENCHMARK(BM_field_long);

// ---------------------------------------------------------------------------
// Code lookup and dates

// A list of 60 two-character codes; lookups cycle through 64 texts, of which
// the last four are not listed.
void BM_is_valid_entry(benchmark::State& state) {
  rv::Run& run = the_run();
  // Binding the kit is enough here: the list is built below, so no example files are read.
  rv::bind_kit(run, contract::kit());
  static std::vector<std::string> codes;
  // The library may enter the function several times while it settles the number of iterations,
  // and the static vector would otherwise grow by 64 codes each time.
  codes.clear();
  for (int i = 1; i <= 64; ++i) {
    char code[8];
    // Gives "01" to "64". Only the first 60 are listed below, so "61" to "64" are the misses.
    std::snprintf(code, sizeof code, "%02d", i);
    codes.emplace_back(code);
  }
  rv::ReferenceSet set;
  rv::EntryList entries;
  // Starts only when all the codes are in the vector, so no growth can move a string after its
  // entry has been added.
  for (int i = 0; i < 60; ++i) rv::add_list_entry(run, set, entries, codes[static_cast<std::size_t>(i)]);
  rv::finish_list(entries);
  rv::FLD list;
  rv::view_into(entries, list);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rv::is_valid_entry(list, codes[k]));
    // The mask wraps the index because 64 is a power of two: after 63 comes 64 & 63, which is 0.
    // It costs less than a division inside so short a loop.
    k = (k + 1) & 63;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_is_valid_entry);

void BM_is_valid_date(benchmark::State& state) {
  bind(contract::kit(), "contract");
  rv::Run& run = the_run();
  load_line(contract_lines[2]);
  rv::Date date;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rv::is_valid_date(run, contract::STARTCON, &date));
    benchmark::DoNotOptimize(rv::is_valid_date(run, contract::ENDCON, &date));
  }
  // Each iteration checks two dates, the start and the end of the contract.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2));
}
BENCHMARK(BM_is_valid_date);

// ---------------------------------------------------------------------------
// Whole records: the line is split and every field goes through the dispatch.

template <std::size_t N>
void validate_records(benchmark::State& state, const rv::Kit& kit, std::string_view dir,
                      const std::array<std::string_view, N>& lines, std::uint32_t format) {
  // Has to come before the texts are made, since to_fixed takes its widths from the bound kit.
  bind(kit, dir);
  rv::Run& run = the_run();
  // Set on every call because the run is shared: the fixed-length benchmark would otherwise leave
  // its format to the ones after it.
  run.settings.input_format = format;
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (std::string_view line : lines) {
    // Converted ahead of the loop, so that the fixed-length timing holds no conversion work.
    texts.push_back(format == rv::input_fixed ? to_fixed(line) : std::string(line));
    // The extra byte stands for the line end that the record would have in a file.
    bytes += texts.back().size() + 1;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    load_line(texts[k]);
    rv::dispatch_record(run);
    benchmark::ClobberMemory();
    k = (k + 1) % N;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  // Bytes of an average record times the iterations: 4 lines of 600 bytes together and 10
  // iterations give 1500. Dividing last keeps the fraction of the average.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes / N));
  // The library divides the run's error count by the iterations, so a value of 1 means one error
  // per record.
  state.counters["errors"] =
      benchmark::Counter(static_cast<double>(run.counters.error_count), benchmark::Counter::kAvgIterations);
}

void BM_record_contract(benchmark::State& state) {
  validate_records(state, contract::kit(), "contract", contract_lines, rv::input_csv);
}
BENCHMARK(BM_record_contract);

// The same records as BM_record_contract in the other layout, so the difference between the two is
// the cost of the format.
void BM_record_contract_fixed(benchmark::State& state) {
  validate_records(state, contract::kit(), "contract", contract_lines, rv::input_fixed);
}
BENCHMARK(BM_record_contract_fixed);

// Every line has a fault, so the time includes reporting it to the null device.
void BM_record_contract_faulty(benchmark::State& state) {
  validate_records(state, contract::kit(), "contract", faulty_contract_lines, rv::input_csv);
}
BENCHMARK(BM_record_contract_faulty);

void BM_record_person(benchmark::State& state) {
  validate_records(state, person::kit(), "person", person_lines, rv::input_csv);
}
BENCHMARK(BM_record_person);

void BM_record_grade(benchmark::State& state) {
  validate_records(state, grade::kit(), "grade", grade_lines, rv::input_csv);
}
BENCHMARK(BM_record_grade);

// The driver's whole line path: line end, character and structure checks,
// split, every field, progress (silent under -q).
void BM_process_line_contract(benchmark::State& state) {
  bind(contract::kit(), "contract");
  rv::Run& run = the_run();
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string_view line = contract_lines[k];
    // Only the raw line is put in place, not split, because process_line does the splitting
    // itself. It is put back each time since the buffer is the driver's to change.
    put_line(line);
    rv::process_line(run, line.size());
    k = (k + 1) % contract_lines.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_process_line_contract);

}  // namespace

// Supplies main, which runs the registered benchmarks or those a filter selects. Any subset works,
// as each one binds its own kit.
BENCHMARK_MAIN();
