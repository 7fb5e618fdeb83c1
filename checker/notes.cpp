#include "checker/notes.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string>

namespace check {

namespace {

constexpr std::size_t lines_named = 10;
constexpr std::size_t values_named = 10;

// One record of the return: its file and its row among the file's
// identifiers, eight bytes a record however many there are.
struct Ref {
  std::uint32_t file;
  std::uint32_t row;
};

// What records are grouped by: the STAFFID alone, or with the CONTID, which
// tells one member of staff's contracts apart.
enum class By { staffid, contract };

struct Key {
  std::string_view staffid;
  std::string_view contid;  // empty when grouped by the STAFFID alone
  friend bool operator==(const Key& a, const Key& b) = default;
};

// Where one identifier was met.
struct Place {
  // Points into the return's own list of files, so a Place is good only while that list stays put.
  // Files are told apart by this pointer, not by name.
  const DataFile* file;
  std::uint32_t line;
};

// A hash of a record's identifiers, by which its group is looked up: the
// identifiers themselves are compared only where two hashes are equal.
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

// The note gets a file and line numbers only if all its places are in one file; otherwise both
// stay empty and the text alone says where. The lines are not cut at ten as in where().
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
  Key key(const Ref& r, By by) const { return {staffid(r), by == By::contract ? contid(r) : std::string_view{}}; }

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

  std::vector<Place> places(std::span<const Ref> refs) const {
    std::vector<Place> out;
    for (const Ref& r : refs) out.push_back(place(r));
    return out;
  }

 private:
  const Return& ret_;
  const std::vector<bool>& compared_;
};

// Records of equal keys, each group numbered in the order its key is first
// met among the records given, and holding its records in their order. The
// records come in file order, so this is the order their notes come in.
// Groups are found through an open-addressing table of group numbers by the
// keys' hashes, kept at most half full, with a byte of each hash beside it so
// that keys are compared nearly only where they are equal. Some 22 bytes a
// record: a return's million records group in a few tens of MB. The records
// stay the caller's.
class Groups {
 public:
  Groups(const Records& records, std::span<const Ref> refs, By by)
      : records_(records), by_(by), refs_(refs), next_(refs.size(), none),
        table_(std::bit_ceil(std::max<std::size_t>(2 * refs.size(), 2)), none), tags_(table_.size(), 0) {
    for (std::uint32_t i = 0; i < refs_.size(); ++i) {
      const Key key = records_.key(refs_[i], by_);
      const std::uint64_t hash = key_hash(key.staffid, key.contid);
      const std::size_t at = slot_of(key, hash);
      std::uint32_t& slot = table_[at];
      if (slot == none) {
        slot = static_cast<std::uint32_t>(firsts_.size());
        tags_[at] = tag_of(hash);
        firsts_.push_back(i);
        lasts_.push_back(i);
      } else {
        next_[lasts_[slot]] = i;
        lasts_[slot] = i;
      }
    }
  }
  // The records must outlive the groups.
  Groups(const Records&, std::vector<Ref>&&, By) = delete;

  std::uint32_t count() const { return static_cast<std::uint32_t>(firsts_.size()); }
  bool repeated(std::uint32_t group) const { return next_[firsts_[group]] != none; }

  // The records of a group, in the order given.
  std::vector<Ref> members(std::uint32_t group) const {
    std::vector<Ref> out;
    for (std::uint32_t i = firsts_[group]; i != none; i = next_[i]) out.push_back(refs_[i]);
    return out;
  }

  bool contains(const Key& key) const { return table_[slot_of(key, key_hash(key.staffid, key.contid))] != none; }

 private:
  // An empty slot of the table; after a group's last record, no next one.
  static constexpr std::uint32_t none = ~std::uint32_t{0};

  // The byte of a hash kept beside its slot: the top one, the slot being
  // chosen by the low bits.
  static std::uint8_t tag_of(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> 56); }

  // Where in the table the group of `key` is, or the empty slot where it
  // would go.
  std::size_t slot_of(const Key& key, std::uint64_t hash) const {
    const std::size_t mask = table_.size() - 1;
    const std::uint8_t tag = tag_of(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::uint32_t g = table_[at];
      if (g == none || (tags_[at] == tag && records_.key(refs_[firsts_[g]], by_) == key)) return at;
    }
  }

  const Records& records_;
  By by_;
  std::span<const Ref> refs_;
  std::vector<std::uint32_t> next_;           // each record's next in its group, or `none`
  std::vector<std::uint32_t> table_;          // group numbers by hash, `none` where empty
  std::vector<std::uint8_t> tags_;            // a byte of the hash of each slot's key
  std::vector<std::uint32_t> firsts_, lasts_;  // each group's first and last records, in refs_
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

  const std::vector<Ref> person_refs = records.with_staffid("47013");
  const Groups persons(records, person_refs, By::staffid);
  std::size_t added = 0;
  for (std::uint32_t g = 0; g < persons.count(); ++g) {
    if (!persons.repeated(g)) continue;
    add_capped(notes, added, [&] {
      const std::vector<Ref> refs = persons.members(g);
      const std::vector<Place> places = records.places(refs);
      return note_at("duplicate-person",
                     "STAFFID " + shown(records.staffid(refs.front())) + " is on " + std::to_string(refs.size()) +
                         " staff person records (" + where(places, places.size()) +
                         "); a member of staff has one staff person record. Keep one and remove the others.",
                     places);
    });
  }
  close_code(notes, added, "duplicate-person", "STAFFIDs on more than one staff person record");

  const std::vector<Ref> contract_refs = records.with_staffid("47014");
  {
    // Its table is let go before the one of the contracts without a person is made.
    const Groups contracts(records, contract_refs, By::contract);
    added = 0;
    for (std::uint32_t g = 0; g < contracts.count(); ++g) {
      if (!contracts.repeated(g)) continue;
      add_capped(notes, added, [&] {
        const std::vector<Ref> refs = contracts.members(g);
        const std::vector<Place> places = records.places(refs);
        return note_at("duplicate-contract",
                       "STAFFID " + shown(records.staffid(refs.front())) + " with CONTID " +
                           shown(records.contid(refs.front())) + " is on " + std::to_string(refs.size()) +
                           " contract records (" + where(places, places.size()) +
                           "); each contract needs its own CONTID.",
                       places);
      });
    }
  }
  close_code(notes, added, "duplicate-contract", "STAFFID and CONTID pairs on more than one contract record");

  added = 0;
  bool has_persons = false;
  for (std::size_t f = 0; f < ret.files.size(); ++f)
    has_persons = has_persons || (compared[f] && ret.files[f].program->code == "47013");
  if (has_persons) {
    std::vector<Ref> without;
    for (const Ref& c : contract_refs)
      if (!persons.contains(records.key(c, By::staffid))) without.push_back(c);
    const Groups lacking(records, without, By::staffid);
    for (std::uint32_t g = 0; g < lacking.count(); ++g) {
      add_capped(notes, added, [&] {
        const std::vector<Ref> refs = lacking.members(g);
        const std::vector<Place> places = records.places(refs);
        return note_at("contract-without-person",
                       "STAFFID " + shown(records.staffid(refs.front())) + " has a contract (" +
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
