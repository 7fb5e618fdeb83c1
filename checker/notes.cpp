#include "checker/notes.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace check {

namespace {

// Where one identifier was met.
struct Place {
  const DataFile* file;
  std::uint32_t line;
};

// Identifiers as met, grouped by value on demand.
struct Seen {
  struct Item {
    std::string_view key, second;  // the identifier (a second one for pairs)
    Place place;
  };
  struct Group {
    std::string_view key, second;
    std::vector<Place> places;     // in file order
  };
  std::vector<Item> items;

  void add(std::string_view key, std::string_view second, Place place) { items.push_back({key, second, place}); }

  // Once a group is placed in the result, its count gives way to its place.
  static constexpr std::uint32_t slot_mark = 0x80000000u;
  static bool is_slot(std::uint32_t n) { return (n & slot_mark) != 0; }

  // The groups of one value, in the order each value was first met; with
  // `repeated` only those met more than once.
  std::vector<Group> groups(bool repeated) const {
    using Value = std::pair<std::string_view, std::string_view>;
    struct Hash {
      std::size_t operator()(const Value& v) const {
        const std::hash<std::string_view> h;
        return h(v.first) * 31 + h(v.second);
      }
    };
    std::unordered_map<Value, std::uint32_t, Hash> index;
    index.reserve(items.size());
    std::vector<std::uint32_t> group_of(items.size()), counts;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto [at, fresh] = index.emplace(Value{items[i].key, items[i].second}, counts.size());
      if (fresh) counts.push_back(0);
      group_of[i] = at->second;
      ++counts[at->second];
    }
    // Places are gathered only for the groups that make a note.
    // The group's place in the result, from 1 (0: none yet).
    std::vector<std::uint32_t>& slot = counts;
    std::vector<Group> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::uint32_t g = group_of[i];
      if (repeated && counts[g] == 1) continue;
      if (!is_slot(slot[g])) {
        out.push_back({items[i].key, items[i].second, {}});
        slot[g] = slot_mark | static_cast<std::uint32_t>(out.size() - 1);
      }
      out[slot[g] & ~slot_mark].places.push_back(items[i].place);
    }
    return out;
  }
};

constexpr std::size_t lines_named = 10;
constexpr std::size_t values_named = 10;
// The group of the INSTIDs beyond those told apart.
constexpr std::string_view other_values = "others";

// A record value in a note: Windows-1252 made UTF-8.
std::string shown(std::string_view value) { return utf8_from(Cp1252(value)); }

// "47013data.csv lines 3, 7" or, over several files, "a.csv line 3; b.csv line 5".
std::string where(const std::vector<Place>& places) {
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
  if (places.size() > named) text += " and " + std::to_string(places.size() - named) + " more";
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

void add_capped(std::vector<Note>& notes, std::size_t& added, Note note) {
  if (added++ < notes_per_code) notes.push_back(std::move(note));
}

void close_code(std::vector<Note>& notes, std::size_t added, const std::string& code, const char* what) {
  if (added > notes_per_code)
    notes.push_back({code, "And " + std::to_string(added - notes_per_code) + " more " + what + ".", {}, {}});
}

}  // namespace

std::vector<Note> consistency_notes(const Return& ret) {
  std::vector<Note> notes;
  Seen persons, contracts, institutions;
  std::vector<std::string_view> person_ids;
  bool has_persons = false;
  for (const DataFile& file : ret.files) {
    const std::string_view code = file.program->code;
    has_persons = has_persons || code == "47013";
    const RecordIds& ids = file.ids;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const Place place{&file, ids.line(i)};
      const std::uint16_t institution = ids.institution(i);
      institutions.add(ids.institution_text(institution),
                       institution == RecordIds::other_institution ? other_values : std::string_view(), place);
      const std::string_view staffid = ids.staffid(i);
      if (staffid.empty()) continue;
      if (code == "47013") {
        persons.add(staffid, {}, place);
        person_ids.push_back(staffid);
      }
      if (code == "47014") contracts.add(staffid, ids.contid(i), place);
    }
  }
  std::sort(person_ids.begin(), person_ids.end());

  std::size_t added = 0;
  for (const Seen::Group& g : persons.groups(true))
    add_capped(notes, added,
               note_at("duplicate-person",
                       "STAFFID " + shown(g.key) + " is on " + std::to_string(g.places.size()) +
                           " staff person records (" + where(g.places) +
                           "); a member of staff has one staff person record. Keep one and remove the others.",
                       g.places));
  close_code(notes, added, "duplicate-person", "STAFFIDs on more than one staff person record");

  added = 0;
  for (const Seen::Group& g : contracts.groups(true))
    add_capped(notes, added,
               note_at("duplicate-contract",
                       "STAFFID " + shown(g.key) + " with CONTID " + shown(g.second) + " is on " +
                           std::to_string(g.places.size()) + " contract records (" + where(g.places) +
                           "); each contract needs its own CONTID.",
                       g.places));
  close_code(notes, added, "duplicate-contract", "STAFFID and CONTID pairs on more than one contract record");

  added = 0;
  if (has_persons) {
    Seen without;
    for (const Seen::Item& item : contracts.items)
      if (!std::binary_search(person_ids.begin(), person_ids.end(), item.key)) without.add(item.key, {}, item.place);
    for (const Seen::Group& g : without.groups(false))
      add_capped(notes, added,
                 note_at("contract-without-person",
                         "STAFFID " + shown(g.key) + " has a contract (" + where(g.places) +
                             ") but no staff person record. Add the person's record or correct the STAFFID.",
                         g.places));
  }
  close_code(notes, added, "contract-without-person", "STAFFIDs with contracts but no staff person record");

  const std::vector<Seen::Group> instids = institutions.groups(false);
  if (instids.size() > 1) {
    std::string text = "INSTID differs between the records of this return: ";
    for (std::size_t i = 0; i < instids.size() && i < values_named; ++i) {
      if (i) text += "; ";
      text += instids[i].second == other_values ? std::string("other values")
              : instids[i].key.empty()          ? std::string("(empty)")
                                                : shown(instids[i].key);
      text += " in " + where(instids[i].places);
    }
    if (instids.size() > values_named) text += "; and " + std::to_string(instids.size() - values_named) + " more";
    text += ". A return is one institution's: every record carries its INSTID.";
    notes.push_back({"institution-mismatch", text, {}, {}});
  }
  return notes;
}

}  // namespace check
