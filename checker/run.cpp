#include "checker/run.hpp"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <memory>
#include <cerrno>

#include "checker/hints.hpp"
#include "checker/notes.hpp"
#include "checker/programs.hpp"
#include "checker/records.hpp"
#include "checker/reports.hpp"
#include "checker/results.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"
#include "framework/driver/run.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"

namespace check {

namespace {

// The spreadsheet's rows of a run's failures, in its folder until the sheet is written.
constexpr std::string_view failure_rows_name = "sheet-rows.csv";

// A line is kept to this many bytes for the look; the records are far shorter.
constexpr std::size_t look_line_kept = 1 << 16;
constexpr std::size_t look_piece = 1 << 20;

// The STAFFID and CONTID of the records with the most failures, from the
// identifiers the look kept (the programs' record number is the line's).
void name_worst_records(DataFile& file) {
  for (RecordFailures& r : file.worst_records) {
    const std::size_t row = file.ids.row_of_line(r.record);
    if (row == file.ids.size()) continue;
    r.staffid = Cp1252(file.ids.staffid(row));
    r.contid = Cp1252(file.ids.contid(row));
  }
}

// The checker's own work on a return once all its runs have ended: the
// looks its runs could not take in their read, and its notes. On threads of
// their own when the run has more than one job, else on the calling thread
// when a return is handed over.
class Looks {
 public:
  Looks(std::vector<Return>& returns, std::function<void(std::size_t)> work, std::size_t threads)
      : work_(std::move(work)), done_(returns.size(), 0) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
  }
  Looks(const Looks&) = delete;
  Looks& operator=(const Looks&) = delete;
  ~Looks() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void hand_over(std::size_t ret) {
    if (threads_.empty()) {
      work_(ret);
      done_[ret] = 1;
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(ret);
    }
    wake_.notify_one();
  }

  bool noted(std::size_t ret) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return done_[ret] != 0;
  }

  // Whether a task waits or is being done.
  bool working() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || busy_ > 0;
  }

  // Waits until some task ends (or none is left to end).
  void wait_for_one() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t seen = ended_;
    finished_.wait(lock, [&] { return ended_ != seen || (queue_.empty() && busy_ == 0); });
  }

 private:
  void serve() {
    for (;;) {
      std::size_t ret = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        // Closing before the queue is empty: the run was interrupted.
        if (closing_) return;
        ret = queue_.front();
        queue_.pop_front();
        ++busy_;
      }
      work_(ret);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_[ret] = 1;
        --busy_;
        ++ended_;
      }
      finished_.notify_all();
    }
  }

  std::function<void(std::size_t)> work_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::size_t> queue_;
  std::vector<char> done_;              // noted
  std::size_t busy_ = 0, ended_ = 0;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// Threads that make the notes when the programs run more than one at a time.
std::size_t look_threads(std::size_t jobs) { return std::min<std::size_t>(8, jobs - 1); }

// What a run hands over as it goes: its failures to its file's tally (and to
// the spreadsheet's rows, when one is asked for), and its lines and records
// to the checker's look at the file, which so takes no read of its own.
struct RunWatch {
  RunWatch(const Return& ret, const DataFile& file, const RunSettings& settings)
      : observer(settings.observer), tally(*file.program), look(file.name, *file.program, file.format, &ids),
        in_run(look) {
    told.ret = &ret;
    told.file = &file;
    if (settings.sheet) rows = std::make_unique<FailureRows>(*file.program, name_text(ret.directory), file.name);
  }

  RunObserver observer;
  RunProgress told;                  // what the observer was told last

  ReportTally tally;
  std::unique_ptr<FailureRows> rows;
  std::string rows_problem;          // why the rows could not be kept
  RecordIds ids;
  FileLook look;
  RunLook in_run;
  // The look holds only for a run that read the whole file, and one that can
  // be text: else the file gets a look of its own.
  bool looking = true;
  bool ids_dropped = false;          // more records than the notes compare
  std::uint64_t bytes_seen = 0;      // of the data file, as its run read it

  bool looked() const { return looking && in_run.whole; }

  static void finding(void* self, const rv::Finding& f) {
    RunWatch& watch = *static_cast<RunWatch*>(self);
    ErrorLine e;
    e.record = static_cast<std::uint32_t>(f.line);
    e.rule = f.rule;
    e.field = f.field_number;
    e.level = f.level;
    e.id = trim_right(f.key);
    e.value = f.shown;
    watch.tally.failure(e);
    if (watch.rows) watch.rows->add(f);
    ++(is_error_level(f.level) ? watch.told.errors : watch.told.warnings);
  }

  // An interrupt ends a run at its next look at it, every block of the data file.
  static void progress(void* self, std::uint64_t bytes, std::uint64_t lines) {
    if (interrupted()) throw rv::RunStopped{{-1, rv::RunEnd::Kind::internal_error, "interrupted", EINTR}};
    RunWatch& watch = *static_cast<RunWatch*>(self);
    watch.told.bytes = bytes;
    watch.told.records = lines;
    watch.tell(RunProgress::Stage::reading);
  }

  void tell(RunProgress::Stage stage) {
    told.stage = stage;
    if (observer.progress != nullptr) observer.progress(observer.context, told);
  }

  static void line(void* self, const rv::DataLine& l) {
    RunWatch& watch = *static_cast<RunWatch*>(self);
    if (watch.looking) RunLook::line(&watch.in_run, l);
  }

  static void record(void* self, std::span<const std::string_view> fields) {
    RunWatch& watch = *static_cast<RunWatch*>(self);
    if (!watch.looking) return;
    RunLook::record(&watch.in_run, fields);
    if (!watch.ids_dropped && watch.ids.size() > notes_most_records) {
      watch.look.drop_ids();
      watch.ids_dropped = true;
    }
  }
};

struct Job {
  Return* ret = nullptr;
  DataFile* file = nullptr;
  std::size_t ret_index = 0;
  bool explained = false;
  const rv::ReferenceSet* reference = nullptr;  // the set of its return's reference folder
  std::unique_ptr<RunWatch> watch;
  bool looked_in_run = false;        // the file's look was taken in its run's read
  bool ids_dropped = false;
};

std::string join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) {
    if (!text.empty()) text += ", ";
    text += n;
  }
  return text;
}

// A folder name for each return and each file, unique within its parent and
// never one that leads out of it.
std::string unique_name(std::set<std::string>& taken, std::string name, std::string_view fallback) {
  if (name.empty() || name == "." || name == "..") name = std::string(fallback);
  std::string candidate = name;
  // Windows takes names that differ in case alone for one.
  for (int n = 2; !taken.insert(lower_ascii(candidate)).second; ++n) candidate = name + "-" + std::to_string(n);
  return candidate;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The files a program writes or reads in its run folder besides the data file,
// and the checker's own there.
std::vector<std::string> run_folder_names(const Program& program, bool sheet) {
  const rv::KitConstants& k = program.kit.constants;
  std::vector<std::string> names = required_references(program);
  for (std::string_view n : {k.message_file, k.rule_list_file, k.error_file_name}) names.emplace_back(n);
  names.push_back(std::string(k.kit_code) + ".INF");
  if (sheet) names.emplace_back(failure_rows_name);
  names.emplace_back("stdout.txt");
  names.emplace_back("stderr.txt");
  return names;
}

// Sets up the run folder of a file; false (with the file's problem) when it cannot be run.
bool prepare(Job& job, const fs::path& dir, bool sheet) {
  DataFile& file = *job.file;
  const rv::KitConstants& k = file.program->kit.constants;
  std::vector<std::string> missing;
  std::error_code ec;
  for (const std::string& name : required_references(*file.program))
    if (!fs::is_regular_file(job.ret->refs / name, ec)) missing.push_back(name);
  if (!missing.empty()) {
    file.problem = "reference file" + std::string(missing.size() > 1 ? "s " : " ") + join(missing) + " missing from " +
                   name_text(job.ret->refs) + " (give the folder that holds them with --refs)";
    return false;
  }
  for (const std::string& own : run_folder_names(*file.program, sheet))
    if (same_name(file.name, own)) {
      file.problem = "its name is that of a file its program reads or writes beside it (" + own +
                     "); give the data file another name";
      return false;
    }
  std::string why;
  if (!make_folders(dir, why)) {
    file.problem = "cannot make the run folder " + name_text(dir) + ": " + why;
    return false;
  }
  file.run_dir = dir;
  job.explained = fs::is_regular_file(job.ret->refs / std::string(k.message_file), ec);
  return true;
}

// A path as the framework opens it: the system's narrow name here; on
// Windows the long form, which it takes as UTF-8 and which reaches any folder.
std::string framework_path(const fs::path& path) {
#ifdef _WIN32
  const std::u8string text = long_form(absolute_of(path)).u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

// A structure stop's message as its INF file holds it: one line, without the
// blanks about it.
std::string one_line(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::string_view line = trim_right(text);
  while (line.starts_with(' ')) line.remove_prefix(1);
  return std::string(line);
}

// The data file, read for its run through the checker's own reader, which
// opens only a regular file and never waits. A file whose first bytes are
// those of no text file gets a look of its own, which says what it is.
struct DataSource {
  InputFile& in;
  RunWatch& watch;
  static std::int64_t read(void* self, char* into, std::size_t size) {
    DataSource& source = *static_cast<DataSource*>(self);
    InputFile& in = source.in;
    if (!in.is_open()) {
      errno = in.error();
      return -1;
    }
    const std::int64_t got = in.read(into, size);
    if (got < 0) errno = in.error();
    if (got > 0 && source.watch.bytes_seen == 0) {
      Hint not_text;
      if (not_text_hint(std::string_view(into, static_cast<std::size_t>(got)), not_text)) source.watch.looking = false;
    }
    if (got > 0) source.watch.bytes_seen += static_cast<std::uint64_t>(got);
    return got;
  }
};

// A run that could not go on, as a program stopped by an internal error.
RunResult stopped(int system_error) {
  RunResult result;
  result.status = 255;
  result.system_error = system_error;
  return result;
}

// One file's run in this process, into its run folder: the program's own
// arguments, files and console, its reference data the return's shared set.
RunResult run_in_process(const Job& job, const std::vector<std::string>& args) {
  const DataFile& file = *job.file;
  RunWatch& watch = *job.watch;
  try {
    InputFile in(file.path);
    if (in.size() > look_most_bytes) watch.looking = false;
    watch.told.size = in.size();
    watch.tell(RunProgress::Stage::started);
    DataSource data{in, watch};
    const rv::ByteSource source{&DataSource::read, &data};
    auto run = std::make_unique<rv::Run>();
    rv::File out = rv::open_file(framework_path(file.run_dir / "stdout.txt").c_str(), "w");
    rv::File err = rv::open_file(framework_path(file.run_dir / "stderr.txt").c_str(), "w");
    if (!out || !err) return stopped(errno);
    run->out = out.get();
    run->err = err.get();
    run->in = nullptr;
    run->place.folder = framework_path(file.run_dir);
    run->place.data = &source;
    run->hooks.progress = &RunWatch::progress;
    run->hooks.finding = &RunWatch::finding;
    run->hooks.line = &RunWatch::line;
    run->hooks.record = &RunWatch::record;
    run->hooks.context = &watch;
    if (watch.rows && !watch.rows->open(file.run_dir / failure_rows_name, watch.rows_problem)) watch.rows.reset();
    std::vector<std::string> texts(args);
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    const rv::RunEnd end = rv::run_kit(*run, file.program->kit, static_cast<int>(texts.size()), argv.data(), job.reference);
    // Only a run that read the whole file has looked at all of it.
    if (end.kind != rv::RunEnd::Kind::finished || watch.bytes_seen != in.size()) watch.looking = false;
    if (watch.rows && !watch.rows->close(watch.rows_problem)) watch.rows.reset();
    watch.told.records = run->state.line_number;
    watch.tell(RunProgress::Stage::ended);
    RunResult result = stopped(end.system_error);
    result.status = end.exit_code & 0xFF;
    result.has_counts = end.kind == rv::RunEnd::Kind::finished;
    if (result.has_counts) {
      result.records = static_cast<std::uint32_t>(run->state.line_number);
      result.errors = static_cast<std::uint32_t>(run->counters.error_count);
      result.warnings = static_cast<std::uint32_t>(run->counters.warning_count);
    } else if (end.kind == rv::RunEnd::Kind::structure_stop) {
      result.structure_error = one_line(end.message);
    }
    run.reset();
    // The console is the run's: what it could not write is lost, as a program's is.
    out.reset();
    err.reset();
    return result;
  } catch (const std::bad_alloc&) {
    return stopped(ENOMEM);
  }
}

// The runs of a check, on threads of their own, up to `threads` at once; with
// one job each run is made where it is started, so that one job's calls come
// in one order.
class Runs {
 public:
  explicit Runs(std::size_t threads) {
    if (threads > 1)
      for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { serve(); });
  }
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;
  ~Runs() { end_all(); }

  void start(std::size_t tag, std::function<RunResult()> work) {
    ++running_;
    if (workers_.empty()) {
      ended_.emplace_back(tag, work());
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      waiting_.emplace_back(tag, std::move(work));
    }
    wake_.notify_one();
  }

  // One run that has ended; with `block` false, false at once when none has.
  bool wait_one(bool block, std::size_t& tag, RunResult& outcome) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (block) done_.wait(lock, [&] { return !ended_.empty() || running_ == 0; });
    if (ended_.empty()) return false;
    tag = ended_.front().first;
    outcome = ended_.front().second;
    ended_.pop_front();
    --running_;
    return true;
  }

  std::size_t running() const { return running_; }

  // No run waits to start any more; those going on stop at their next look at
  // the interrupt flag.
  void end_all() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
      running_ -= waiting_.size();
      waiting_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

 private:
  void serve() {
    for (;;) {
      std::pair<std::size_t, std::function<RunResult()>> next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        next = std::move(waiting_.front());
        waiting_.pop_front();
      }
      const RunResult outcome = next.second();
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_.emplace_back(next.first, outcome);
      }
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::pair<std::size_t, std::function<RunResult()>>> waiting_;
  std::deque<std::pair<std::size_t, RunResult>> ended_;
  std::atomic<std::size_t> running_{0};  // started and not yet taken by wait_one
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

void look_at(DataFile& file, IdsRoom& room) {
  InputFile in(file.path);
  if (!in.is_open()) {
    file.not_read = in.failure();
    file.look_failed = true;
    return;
  }
  if (in.size() > look_most_bytes) {
    file.not_read = "it is larger than the checker looks at itself";
    file.hints.push_back({"not-looked-at",
                          "The file holds " + number_text(in.size()) +
                              " bytes, more than the 4 GiB the checker looks at itself: it gives no hints for it "
                              "and makes no notes across the files. Its program checks it in full.",
                          0});
    return;
  }
  FileLook look(file.name, *file.program, file.format, &file.ids);
  bool dropped = room.dropped;
  if (dropped) look.drop_ids();
  auto visit = [&](const Line& line) {
    if (!line.text.empty()) ++file.lines_with_text;
    look.look(line);
    if (!dropped && file.ids.size() > room.left) {
      look.drop_ids();
      dropped = true;
    }
  };
  LinePieces lines(look_line_kept);
  std::vector<char> piece(look_piece);
  std::int64_t got = 0;
  bool first = true;
  while (!interrupted() && (got = in.read(piece.data(), piece.size())) > 0) {
    const std::string_view bytes(piece.data(), static_cast<std::size_t>(got));
    // A workbook, a picture or UTF-16 text says what it is and nothing else:
    // its bytes are no records, so they give no hint and no identifier.
    Hint not_text;
    if (first && not_text_hint(bytes, not_text)) {
      file.ids.clear();
      file.hints = {not_text};
      return;
    }
    first = false;
    lines.feed(bytes, visit);
  }
  if (got < 0) {
    file.not_read = in.failure();
    file.look_failed = true;
    file.ids.clear();
    return;
  }
  lines.finish(visit);
  file.looked = !interrupted();
  file.hints = look.hints();
  room.dropped = dropped;
  room.left = dropped ? 0 : room.left - file.ids.size();
}

namespace {

// A file's look: the one its run took in its own read, within the return's
// room for identifiers, or else one of its own.
void take_look(Job& job, IdsRoom& room) {
  DataFile& file = *job.file;
  if (!job.looked_in_run) {
    look_at(file, room);
    return;
  }
  if (room.dropped || job.ids_dropped || file.ids.size() > room.left) {
    file.ids.clear();
    room.dropped = true;
    room.left = 0;
    return;
  }
  room.left -= file.ids.size();
}

}  // namespace

std::vector<Note> return_notes(const Return& ret, const IdsRoom& room) {
  // Why no note can be made, when one part of the return was not compared.
  std::string why;
  for (const LeftOut& l : ret.left_out)
    if (l.unreadable && why.empty()) why = l.name + " could not be read (" + l.reason.substr(l.reason.find(": ") + 2) + ")";
  for (const DataFile& f : ret.files)
    if (!f.not_read.empty() && why.empty()) why = f.name + " could not be read to its end (" + f.not_read + ")";
  if (!why.empty()) why += ", and notes from part of a return would be false";
  else if (room.dropped)
    why = "the return holds more than " + number_text(notes_most_records) + " records, more than the checker compares";
  if (why.empty()) return consistency_notes(ret);
  std::vector<Note> notes(1);
  notes[0].code = "notes-not-made";
  notes[0].text = "The notes across the files were not made: " + why + ".";
  return notes;
}

// prepare uses this list both to test for the files and to copy them.
std::vector<std::string> required_references(const Program& program) {
  const rv::KitConstants& k = program.kit.constants;
  std::vector<std::string> names{std::string(k.valid_entry_file), "jacscode.csv"};
  if (k.loads_postcodes) names.emplace_back("postcode.csv");
  return names;
}

std::vector<std::string> run_arguments(const DataFile& file, const std::string& country_switch, bool explained) {
  // -w0 -e0: every warning is written and no limit ends a run early.
  std::vector<std::string> args{std::string(file.program->code), name_text(file.path.filename()), "-q", "-w0", "-e0"};
  if (file.format == Format::tab) args.emplace_back("-tt");
  if (file.format == Format::fixed) args.emplace_back("-tf");
  if (!country_switch.empty()) args.push_back(country_switch);
  if (explained) args.emplace_back("-x");
  return args;
}

bool run_all(std::vector<Return>& returns, const RunSettings& settings) {
  // One reference set for each folder of reference files, loaded once and
  // read by every run of its returns.
  std::map<fs::path, std::unique_ptr<rv::ReferenceSet>> references;
  std::vector<const rv::Kit*> kits;
  for (const Program& p : programs()) kits.push_back(&p.kit);
  std::vector<Job> jobs;
  std::vector<std::size_t> last_of_return;  // index of the last job of each return
  std::set<std::string> return_names;
  for (std::size_t r = 0; r < returns.size(); ++r) {
    Return& ret = returns[r];
    std::set<std::string> file_names;
    const std::string ret_dir = unique_name(return_names, name_text(ret.directory.filename()), "return");
    for (DataFile& file : ret.files) {
      Job job;
      job.ret = &ret;
      job.file = &file;
      job.ret_index = r;
      if (prepare(job, settings.out / path_from_utf8(ret_dir) / path_from_utf8(unique_name(file_names, file.name, "file")), settings.sheet)) {
        auto& set = references[ret.refs];
        if (!set) set = rv::load_shared_reference(framework_path(ret.refs), kits);
        job.reference = set.get();
      }
      jobs.push_back(std::move(job));
    }
    last_of_return.push_back(jobs.size());
  }

  Runs runs(settings.jobs);
  std::size_t next_run = 0;
  // The notes of a return are made once its runs have ended: a structure
  // stop leaves a file out of them.
  std::vector<std::size_t> running(returns.size());
  std::vector<char> notes_handed(returns.size(), 0);
  for (const Job& job : jobs) ++running[job.ret_index];
  auto work = [&](std::size_t index) {
    Return& ret = returns[index];
    IdsRoom room;
    for (std::size_t j = index == 0 ? 0 : last_of_return[index - 1]; j < last_of_return[index]; ++j)
      take_look(jobs[j], room);
    // A data file the checker could not read to its end is a check not made in full.
    for (const DataFile& f : ret.files)
      if (f.look_failed) ret.problems.push_back("cannot read " + f.name + " to its end: " + f.not_read);
    ret.notes = return_notes(ret, room);
    for (DataFile& file : ret.files) {
      name_worst_records(file);
      file.ids.clear();
    }
  };
  Looks looks(returns, work, look_threads(settings.jobs));
  auto finish = [&](std::size_t index, const RunResult& outcome) {
    Job& job = jobs[index];
    DataFile& file = *job.file;
    RunWatch& watch = *job.watch;
    read_results(file, outcome, watch.tally);
    if (settings.sheet) {
      if (watch.rows) file.failure_rows = file.run_dir / failure_rows_name;
      else file.failure_rows_problem = watch.rows_problem;
    }
    if (watch.looked()) {
      file.hints = watch.look.hints();
      file.ids = std::move(watch.ids);
      file.lines_with_text = watch.in_run.lines_with_text;
      file.looked = true;
      job.looked_in_run = true;
      job.ids_dropped = watch.ids_dropped;
    }
    job.watch.reset();
    --running[job.ret_index];
  };
  // Hands over the notes of each return whose runs have ended; true once
  // every return's notes are made.
  std::size_t first_unnoted = 0;  // every return before it has its notes
  auto notes_when_ready = [&] {
    for (std::size_t r = first_unnoted; r < returns.size() && last_of_return[r] <= next_run; ++r)
      if (!notes_handed[r] && running[r] == 0) {
        notes_handed[r] = 1;
        looks.hand_over(r);
      }
    while (first_unnoted < returns.size() && looks.noted(first_unnoted)) ++first_unnoted;
    return first_unnoted == returns.size();
  };
  while (!interrupted()) {
    while (next_run < jobs.size() && runs.running() < settings.jobs) {
      Job& job = jobs[next_run];
      DataFile& f = *job.file;
      if (f.problem.empty()) {
        job.watch = std::make_unique<RunWatch>(*job.ret, f, settings);
        runs.start(next_run, [&job, args = run_arguments(f, job.ret->country_switch, job.explained)] {
          return run_in_process(job, args);
        });
      } else {
        // A file that could not be run has ended as far as its return is concerned.
        --running[job.ret_index];
      }
      ++next_run;
    }
    {
      std::size_t tag = 0;
      RunResult outcome;
      while (runs.wait_one(false, tag, outcome)) finish(tag, outcome);
    }
    if (notes_when_ready() && next_run >= jobs.size() && runs.running() == 0) break;
    std::size_t tag = 0;
    RunResult outcome;
    if (runs.running() > 0) {
      if (!runs.wait_one(true, tag, outcome)) break;
      finish(tag, outcome);
    } else if (next_run >= jobs.size()) {
      looks.wait_for_one();
    }
  }
  if (interrupted()) {
    runs.end_all();
    return false;
  }
  // The notes still being made, of returns whose runs have all ended.
  while (!notes_when_ready() && looks.working()) looks.wait_for_one();
  return true;
}

}  // namespace check
