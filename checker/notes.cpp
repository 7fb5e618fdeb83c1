#include "checker/notes.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <tuple>

namespace check {

namespace {

constexpr std::size_t lines_named = 10;
constexpr std::size_t values_named = 10;

// One record of the return: its file and its row among the file's
// identifiers. Records are grouped by sorting these, which costs eight bytes
// a record however many there are.
struct Ref {
  std::uint32_t file;
  std::uint32_t row;
  friend bool operator<(const Ref& a, const Ref& b) { return std::tie(a.file, a.row) < std::tie(b.file, b.row); }
  friend bool operator==(const Ref& a, const Ref& b) = default;
};

// Where one identifier was met.
struct Place {
  const DataFile* file;
  std::uint32_t line;
};

// A hash of a record's identifiers: records are sorted by it first, so that
// sorting a return compares two numbers but where the hashes are equal.
// Grouping needs equal identifiers together, in no order of their own: the
// groups are put in the order they were met after.
std::uint64_t key_hash(std::string_view first, std::string_view second = {}) {
  std::uint64_t h = 0x9E3779B97F4A7C15u;
  const auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  };
  // Eight bytes at a time, the last few and the length of each text, so
  // that "ab","c" is not "a","bc".
  for (std::string_view text : {first, second}) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      mix(word);
    }
    std::uint64_t tail = text.size();
    for (; at < text.size(); ++at) tail = tail << 8 | static_cast<unsigned char>(text[at]);
    mix(tail);
  }
  return h;
}

// A record value in a note: Windows-1252 made UTF-8.
std::string shown(std::string_view value) { return utf8_from(Cp1252(value)); }

// "47013data.csv lines 3, 7" or, over several files, "a.csv line 3; b.csv
// line 5"; `total` places in all, of which the first are given.
std::string where(const std::vector<Place>& places, std::size_t total) {
  std::string text;
  const DataFile* file = nullptr;
  std::size_t named = 0, in_file = 0;
  for (std::size_t i = 0; i < places.size() && named < lines_named; ++i, ++named) {
    if (places[i].file != file) {
      file = places[i].file;
      std::size_t count = 0;
      for (std::size_t j = i; j < places.size() && places[j].file == file; ++j) ++count;
      if (!text.empty()) text += "; ";
      text += file->name;
      text += count == 1 ? " line " : " lines ";
      in_file = 0;
    }
    if (in_file++) text += ", ";
    text += std::to_string(places[i].line);
  }
  if (total > named) text += " and " + std::to_string(total - named) + " more";
  return text;
}

Note note_at(std::string code, std::string text, const std::vector<Place>& places) {
  Note note{std::move(code), std::move(text), {}, {}};
  const DataFile* file = places.empty() ? nullptr : places.front().file;
  for (const Place& p : places)
    if (p.file != file) file = nullptr;
  if (file != nullptr) {
    note.file = file->name;
    for (const Place& p : places) note.lines.push_back(p.line);
  }
  return note;
}

// A note made by `make`, unless the code has its fill of notes: those after
// are only counted, for the one note that tells how many more.
template <class Make>
void add_capped(std::vector<Note>& notes, std::size_t& added, Make&& make) {
  if (added++ < notes_per_code) notes.push_back(make());
}

void close_code(std::vector<Note>& notes, std::size_t added, const std::string& code, const char* what) {
  if (added > notes_per_code)
    notes.push_back({code, "And " + std::to_string(added - notes_per_code) + " more " + what + ".", {}, {},
                     added - notes_per_code});
}

// The records of one return, as the notes compare them.
class Records {
 public:
  Records(const Return& ret, const std::vector<bool>& compared) : ret_(ret), compared_(compared) {}

  const RecordIds& ids(const Ref& r) const { return ret_.files[r.file].ids; }
  std::string_view staffid(const Ref& r) const { return ids(r).staffid(r.row); }
  std::string_view contid(const Ref& r) const { return ids(r).contid(r.row); }
  Place place(const Ref& r) const { return {&ret_.files[r.file], ids(r).line(r.row)}; }

  // Every record of the files of `code` that has a STAFFID.
  std::vector<Ref> with_staffid(std::string_view code) const {
    std::vector<Ref> refs;
    for (std::uint32_t f = 0; f < ret_.files.size(); ++f) {
      if (!compared_[f] || ret_.files[f].program->code != code) continue;
      const RecordIds& ids = ret_.files[f].ids;
      for (std::uint32_t i = 0; i < ids.size(); ++i)
        if (!ids.staffid(i).empty()) refs.push_back({f, i});
    }
    return refs;
  }

  // Sorts by the hash of `key`, the key, then in file order, so that equal
  // keys stand together; `hash` gives each record's once, and `hashes`
  // (when given) gets them in the sorted order.
  template <class Key, class Hash>
  void sort(std::vector<Ref>& refs, Key key, Hash hash, std::vector<std::uint64_t>* hashes = nullptr) const {
    std::vector<std::pair<std::uint64_t, Ref>> hashed;
    hashed.reserve(refs.size());
    for (const Ref& r : refs) hashed.emplace_back(hash(r), r);
    std::sort(hashed.begin(), hashed.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      const auto ka = key(a.second), kb = key(b.second);
      return ka != kb ? ka < kb : a.second < b.second;
    });
    for (std::size_t i = 0; i < refs.size(); ++i) refs[i] = hashed[i].second;
    if (hashes) {
      hashes->clear();
      for (const auto& h : hashed) hashes->push_back(h.first);
    }
  }

  // The runs of equal keys in sorted refs, the first notes_per_code of them
  // in the order each key was first met in the files; with `repeated` only
  // those of more than one record.
  template <class Key>
  std::vector<std::span<const Ref>> groups(const std::vector<Ref>& sorted, Key key, bool repeated) const {
    std::vector<std::span<const Ref>> out;
    for (std::size_t i = 0; i < sorted.size();) {
      std::size_t end = i + 1;
      while (end < sorted.size() && key(sorted[end]) == key(sorted[i])) ++end;
      if (!repeated || end - i > 1) out.emplace_back(sorted.data() + i, end - i);
      i = end;
    }
    // Only the first groups make notes of their own; the others are counted.
    const auto first_met = [](const auto& a, const auto& b) { return a.front() < b.front(); };
    const std::size_t ordered = std::min(out.size(), notes_per_code);
    std::partial_sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(ordered), out.end(), first_met);
    return out;
  }

  std::vector<Place> places(std::span<const Ref> refs) const {
    std::vector<Place> out;
    for (const Ref& r : refs) out.push_back(place(r));
    return out;
  }

 private:
  const Return& ret_;
  const std::vector<bool>& compared_;
};

// The INSTIDs of a return, each with the first places and the count of its
// records in each file, in the order each was first met.
struct InFile {
  const DataFile* file;
  std::vector<Place> first;
  std::size_t count = 0;
};
struct Institution {
  std::string_view value;
  bool others = false;               // the INSTIDs beyond those a file tells apart
  std::vector<InFile> files;
};

std::vector<Institution> institutions_of(const Return& ret, const std::vector<bool>& compared) {
  std::vector<Institution> out;
  constexpr std::size_t unseen = ~std::size_t{0};
  for (std::size_t f = 0; f < ret.files.size(); ++f) {
    if (!compared[f]) continue;
    const DataFile& file = ret.files[f];
    const RecordIds& ids = file.ids;
    // Each INSTID of the file is looked for among those of the return once.
    std::vector<std::size_t> slot(RecordIds::institutions_kept + 1, unseen);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::uint16_t index = ids.institution(i);
      const bool others = index == RecordIds::other_institution;
      std::size_t& at = slot[others ? RecordIds::institutions_kept : index];
      if (at == unseen) {
        const std::string_view value = ids.institution_text(index);
        const auto found = std::find_if(out.begin(), out.end(),
                                        [&](const Institution& s) { return s.others == others && s.value == value; });
        at = static_cast<std::size_t>(found - out.begin());
        if (found == out.end()) out.push_back(Institution{value, others, {}});
        out[at].files.push_back({&file, {}, 0});
      }
      InFile& seen = out[at].files.back();
      if (seen.first.size() < lines_named) seen.first.push_back({&file, ids.line(i)});
      ++seen.count;
    }
  }
  return out;
}

// "a.csv lines 1, 2 and 30 more; b.csv line 4": each file's own count.
std::string where_in_files(const std::vector<InFile>& files) {
  std::string text;
  for (const InFile& f : files) {
    if (!text.empty()) text += "; ";
    text += where(f.first, f.count);
  }
  return text;
}

}  // namespace

std::string_view unreliable_ids(const DataFile& file) {
  // The file's own fault first: a structure stop often follows from it.
  for (const Hint& h : file.hints)
    for (std::string_view cause : {"not-text", "semicolon", "scientific", "leading-zeros"})
      if (h.code == cause) return cause;
  if (!file.structure_error.empty()) return "structure-stop";
  return {};
}

std::vector<Note> consistency_notes(const Return& ret) {
  std::vector<Note> notes;
  // A file whose identifiers cannot be trusted would make a note of every
  // record it holds: it is left out, and its cause says so once.
  std::vector<bool> compared(ret.files.size(), true);
  for (std::size_t f = 0; f < ret.files.size(); ++f) {
    const std::string_view cause = unreliable_ids(ret.files[f]);
    if (cause.empty()) continue;
    compared[f] = false;
    const std::size_t records = ret.files[f].ids.size();
    notes.push_back({"notes-left-out",
                     ret.files[f].name + " is left out of the notes across the files: its identifiers cannot be "
                         "trusted (" + std::string(cause) + "), so " +
                         (records > 0 ? "its " + std::to_string(records) + " records are" : std::string("it is")) +
                         " not compared. Mend the file first.",
                     ret.files[f].name,
                     {},
                     records});
  }
  const Records records(ret, compared);
  const auto by_staffid = [&](const Ref& r) { return records.staffid(r); };
  const auto by_contract = [&](const Ref& r) { return std::pair{records.staffid(r), records.contid(r)}; };
  const auto staffid_hash = [&](const Ref& r) { return key_hash(records.staffid(r)); };
  const auto contract_hash = [&](const Ref& r) { return key_hash(records.staffid(r), records.contid(r)); };

  std::vector<Ref> persons = records.with_staffid("47013");
  std::vector<std::uint64_t> person_hashes;
  records.sort(persons, by_staffid, staffid_hash, &person_hashes);
  std::size_t added = 0;
  for (const std::span<const Ref> g : records.groups(persons, by_staffid, true)) {
    add_capped(notes, added, [&] {
      const std::vector<Place> places = records.places(g);
      return note_at("duplicate-person",
                     "STAFFID " + shown(records.staffid(g.front())) + " is on " + std::to_string(g.size()) +
                         " staff person records (" + where(places, places.size()) +
                         "); a member of staff has one staff person record. Keep one and remove the others.",
                     places);
    });
  }
  close_code(notes, added, "duplicate-person", "STAFFIDs on more than one staff person record");

  std::vector<Ref> contracts = records.with_staffid("47014");
  records.sort(contracts, by_contract, contract_hash);
  added = 0;
  for (const std::span<const Ref> g : records.groups(contracts, by_contract, true)) {
    add_capped(notes, added, [&] {
      const std::vector<Place> places = records.places(g);
      return note_at("duplicate-contract",
                     "STAFFID " + shown(records.staffid(g.front())) + " with CONTID " +
                         shown(records.contid(g.front())) + " is on " + std::to_string(g.size()) +
                         " contract records (" + where(places, places.size()) + "); each contract needs its own CONTID.",
                     places);
    });
  }
  close_code(notes, added, "duplicate-contract", "STAFFID and CONTID pairs on more than one contract record");

  added = 0;
  bool has_persons = false;
  for (std::size_t f = 0; f < ret.files.size(); ++f)
    has_persons = has_persons || (compared[f] && ret.files[f].program->code == "47013");
  if (has_persons) {
    std::vector<Ref> without;
    for (const Ref& c : contracts) {
      // The persons stand in the order of their hashes, then their STAFFIDs.
      const std::uint64_t hash = staffid_hash(c);
      const std::string_view id = records.staffid(c);
      auto at = std::lower_bound(person_hashes.begin(), person_hashes.end(), hash);
      bool found = false;
      for (; at != person_hashes.end() && *at == hash && !found; ++at)
        found = records.staffid(persons[static_cast<std::size_t>(at - person_hashes.begin())]) == id;
      if (!found) without.push_back(c);
    }
    records.sort(without, by_staffid, staffid_hash);
    for (const std::span<const Ref> g : records.groups(without, by_staffid, false)) {
      add_capped(notes, added, [&] {
        const std::vector<Place> places = records.places(g);
        return note_at("contract-without-person",
                       "STAFFID " + shown(records.staffid(g.front())) + " has a contract (" +
                           where(places, places.size()) +
                           ") but no staff person record. Add the person's record or correct the STAFFID.",
                       places);
      });
    }
  }
  close_code(notes, added, "contract-without-person", "STAFFIDs with contracts but no staff person record");

  const std::vector<Institution> instids = institutions_of(ret, compared);
  if (instids.size() > 1) {
    std::string text = "INSTID differs between the records of this return: ";
    for (std::size_t i = 0; i < instids.size() && i < values_named; ++i) {
      if (i) text += "; ";
      text += instids[i].others          ? std::string("other values")
              : instids[i].value.empty() ? std::string("(empty)")
                                         : shown(instids[i].value);
      text += " in " + where_in_files(instids[i].files);
    }
    if (instids.size() > values_named) text += "; and " + std::to_string(instids.size() - values_named) + " more";
    text += ". A return is one institution's: every record carries its INSTID.";
    notes.push_back({"institution-mismatch", text, {}, {}});
  }
  return notes;
}

}  // namespace check
