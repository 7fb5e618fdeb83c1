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

#include "checker/hints.hpp"
#include "checker/notes.hpp"
#include "checker/records.hpp"
#include "checker/results.hpp"
#include "checker/spawn.hpp"
#include "checker/system.hpp"
#include "checker/text.hpp"

namespace check {

namespace {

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

// The checker's own work on the files, beside the thread that runs the
// programs: each return's looks at its files (hints and identifiers) and,
// once its programs have ended too, its notes. On threads of their own when
// the run has more than one job, else on the calling thread when a return is
// handed over. A return's files are looked at by one thread in order, for
// they share its room for identifiers.
class Looks {
 public:
  enum class Task { look, notes };

  Looks(std::vector<Return>& returns, std::function<void(std::size_t, Task)> work, std::size_t threads)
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

  // The return's task may be done: for its looks, all its programs have
  // started; for its notes, they have ended and its looks are done.
  void hand_over(std::size_t ret, Task task) {
    if (threads_.empty()) {
      work_(ret, task);
      done_[ret] = task == Task::look ? 1 : 2;
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.emplace_back(ret, task);
    }
    wake_.notify_one();
  }

  bool looked(std::size_t ret) { return state(ret) >= 1; }
  bool noted(std::size_t ret) { return state(ret) >= 2; }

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
  int state(std::size_t ret) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return done_[ret];
  }

  void serve() {
    for (;;) {
      std::pair<std::size_t, Task> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        // Closing before the queue is empty: the run was interrupted.
        if (closing_) return;
        task = queue_.front();
        queue_.pop_front();
        ++busy_;
      }
      work_(task.first, task.second);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_[task.first] = task.second == Task::look ? 1 : 2;
        --busy_;
        ++ended_;
      }
      finished_.notify_all();
    }
  }

  std::function<void(std::size_t, Task)> work_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::pair<std::size_t, Task>> queue_;
  std::vector<int> done_;               // 0, looked at (1), noted (2)
  std::size_t busy_ = 0, ended_ = 0;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

// Threads that look at files when the programs run more than one at a time:
// the looks, not the programs, bound a run of many returns.
std::size_t look_threads(std::size_t jobs) { return std::min<std::size_t>(8, jobs - 1); }

struct Job {
  Return* ret;
  DataFile* file;
  std::size_t ret_index;
  bool explained = false;
  std::vector<fs::path> placed;      // links or copies put into the run folder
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

// The files a program writes or reads in its run folder besides the data file.
std::vector<std::string> run_folder_names(const Program& program) {
  const rv::KitConstants& k = program.kit.constants;
  std::vector<std::string> names = required_references(program);
  for (std::string_view n : {k.message_file, k.rule_list_file, k.error_file_name}) names.emplace_back(n);
  names.push_back(std::string(k.kit_code) + ".INF");
  names.emplace_back("stdout.txt");
  names.emplace_back("stderr.txt");
  return names;
}

// Sets up the run folder of a file; false (with the file's problem) when it cannot be run.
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
  for (const std::string& name : required_references(*file.program))
    if (!fs::is_regular_file(job.ret->refs / name, ec)) missing.push_back(name);
  if (!missing.empty()) {
    file.problem = "reference file" + std::string(missing.size() > 1 ? "s " : " ") + join(missing) + " missing from " +
                   name_text(job.ret->refs) + " (give the folder that holds them with --refs)";
    return false;
  }
  for (const std::string& own : run_folder_names(*file.program))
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
  std::vector<std::pair<fs::path, fs::path>> wanted{{file.path, dir / file.path.filename()}};
  for (const std::string& name : required_references(*file.program)) wanted.push_back({job.ret->refs / name, dir / name});
  for (std::string_view optional : {k.message_file, k.rule_list_file})
    if (fs::is_regular_file(job.ret->refs / optional, ec)) {
      wanted.push_back({job.ret->refs / optional, dir / optional});
      job.explained = job.explained || optional == k.message_file;
    }
  for (const auto& [from, to] : wanted) {
    if (!link_or_copy(from, to, why)) {
      file.problem = "cannot put " + name_text(from.filename()) + " into " + name_text(dir) + ": " + why;
      return false;
    }
    job.placed.push_back(to);
  }
  return true;
}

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

bool run_all(std::vector<Return>& returns, const RunSettings& settings, std::vector<std::string>& notices) {
  std::map<std::string_view, fs::path> program_paths;
  std::vector<Job> jobs;
  std::vector<std::size_t> last_of_return;  // index of the last job of each return
  std::set<std::string> return_names;
  for (std::size_t r = 0; r < returns.size(); ++r) {
    Return& ret = returns[r];
    std::set<std::string> file_names;
    const std::string ret_dir = unique_name(return_names, name_text(ret.directory.filename()), "return");
    for (DataFile& file : ret.files) {
      Job job{&ret, &file, r, false, {}};
      const std::string_view code = file.program->code;
      if (!program_paths.contains(code)) program_paths[code] = find_program(std::string(code), settings.programs_dir);
      prepare(job, settings.out / path_from_utf8(ret_dir) / path_from_utf8(unique_name(file_names, file.name, "file")),
              program_paths[code]);
      jobs.push_back(std::move(job));
    }
    last_of_return.push_back(jobs.size());
  }

  Children children;
  std::size_t next_run = 0, next_hand_over = 0;
  // The notes of a return are made once its files are looked at and its
  // programs have ended: a structure stop leaves a file out of them.
  std::vector<IdsRoom> rooms(returns.size());
  std::vector<std::size_t> running(returns.size());
  std::vector<char> notes_handed(returns.size(), 0);
  for (const Job& job : jobs) ++running[job.ret_index];
  auto work = [&](std::size_t index, Looks::Task task) {
    Return& ret = returns[index];
    if (task == Looks::Task::look) {
      for (DataFile& file : ret.files) look_at(file, rooms[index]);
      return;
    }
    // A data file the checker could not read to its end is a check not made in full.
    for (const DataFile& f : ret.files)
      if (f.look_failed) ret.problems.push_back("cannot read " + f.name + " to its end: " + f.not_read);
    ret.notes = return_notes(ret, rooms[index]);
    for (DataFile& file : ret.files) {
      name_worst_records(file);
      file.ids.clear();
    }
  };
  Looks looks(returns, work, look_threads(settings.jobs));
  auto finish = [&](std::size_t index, int status) {
    Job& job = jobs[index];
    read_results(*job.file, status, job.explained);
    --running[job.ret_index];
  };
  // Hands over the notes of each return whose programs have ended and whose
  // files are looked at; true once every return's notes are made.
  std::size_t first_unnoted = 0;  // every return before it has its notes
  auto notes_when_ready = [&] {
    for (std::size_t r = first_unnoted; r < next_hand_over; ++r)
      if (!notes_handed[r] && running[r] == 0 && looks.looked(r)) {
        notes_handed[r] = 1;
        looks.hand_over(r, Looks::Task::notes);
      }
    while (first_unnoted < returns.size() && looks.noted(first_unnoted)) ++first_unnoted;
    return first_unnoted == returns.size();
  };
  while (!interrupted()) {
    while (next_run < jobs.size() && children.running() < settings.jobs) {
      Job& job = jobs[next_run];
      DataFile& f = *job.file;
      std::string why;
      if (f.problem.empty() &&
          !children.start(next_run, program_paths[f.program->code],
                          run_arguments(f, job.ret->country_switch, job.explained), f.run_dir,
                          f.run_dir / "stdout.txt", f.run_dir / "stderr.txt", why))
        f.problem = why;
      // A file that could not be run has ended as far as its return is concerned.
      if (!f.problem.empty()) --running[job.ret_index];
      ++next_run;
    }
    // A return is looked at once all its programs have started, so that the
    // identifiers held wait for no more returns than there are programs running.
    while (next_hand_over < returns.size() && last_of_return[next_hand_over] <= next_run) {
      looks.hand_over(next_hand_over++, Looks::Task::look);
      std::size_t tag = 0;
      int status = 0;
      while (children.wait_one(false, tag, status)) finish(tag, status);
    }
    if (notes_when_ready() && next_run >= jobs.size() && children.running() == 0) break;
    std::size_t tag = 0;
    int status = 0;
    if (children.running() > 0) {
      if (!children.wait_one(true, tag, status)) break;
      finish(tag, status);
    } else if (next_run >= jobs.size()) {
      looks.wait_for_one();
    }
  }
  if (interrupted()) {
    children.end_all();
    return false;
  }
  // The notes still being made, of returns whose programs have all ended.
  while (!notes_when_ready() && looks.working()) looks.wait_for_one();
  // The links are taken out once every program has ended: on Windows one
  // link of a file taken out can stand in the way of a program opening another.
  std::string why;
  for (const Job& job : jobs)
    for (const fs::path& placed : job.placed)
      if (!remove_own_file(placed, why)) notices.push_back("cannot remove " + name_text(placed) + ": " + why);
  return true;
}

}  // namespace check
