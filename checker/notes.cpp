#include "checker/notes.hpp"

#include <string>
#include <unordered_map>

#include "checker/programs.hpp"
#include "checker/records.hpp"

namespace check {

namespace {

// Where one identifier was met.
struct Place {
  const DataFile* file;
  std::uint32_t line;
};

// Identifiers in the order first met, with every place of each.
struct Seen {
  std::unordered_map<std::string, std::size_t> index;
  std::vector<std::pair<std::string, std::vector<Place>>> places;
  void add(const std::string& key, Place place) {
    const auto [at, fresh] = index.emplace(key, places.size());
    if (fresh) places.push_back({key, {}});
    places[at->second].second.push_back(place);
  }
};

constexpr std::size_t lines_named = 10;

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

void collect_ids(std::string_view bytes, DataFile& file) {
  const Program& program = *file.program;
  const int instid = field_index(program, "INSTID");
  const int staffid = field_index(program, "STAFFID");
  const int contid = field_index(program, "CONTID");
  std::vector<std::string_view> fields;
  auto field = [&](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? std::string(fields[static_cast<std::size_t>(index)])
                                                                        : std::string();
  };
  file.ids.clear();
  for_each_line(bytes, [&](const Line& line) {
    std::string_view text = line.text;
    if (line.number == 1 && text.starts_with(utf8_bom)) text.remove_prefix(utf8_bom.size());
    if (text.empty() || (line.number == 1 && is_header_line(text, program))) return;
    split_fields(text, file.format, program, fields);
    file.ids.push_back({line.number, field(instid), field(staffid), field(contid)});
  });
}

std::vector<Note> consistency_notes(const Return& ret) {
  std::vector<Note> notes;
  Seen persons, contracts, contract_staff, institutions;
  bool has_persons = false;
  for (const DataFile& file : ret.files) {
    const std::string_view code = file.program->code;
    has_persons = has_persons || code == "47013";
    for (const RecordIds& r : file.ids) {
      const Place place{&file, r.line};
      institutions.add(r.instid, place);
      if (code == "47013" && !r.staffid.empty()) persons.add(r.staffid, place);
      if (code == "47014" && !r.staffid.empty()) {
        contracts.add(r.staffid + '\n' + r.contid, place);
        contract_staff.add(r.staffid, place);
      }
    }
  }

  std::size_t added = 0;
  for (const auto& [staffid, places] : persons.places)
    if (places.size() > 1)
      add_capped(notes, added,
                 note_at("duplicate-person",
                         "STAFFID " + staffid + " is on " + std::to_string(places.size()) +
                             " staff person records (" + where(places) +
                             "); a member of staff has one staff person record. Keep one and remove the others.",
                         places));
  close_code(notes, added, "duplicate-person", "STAFFIDs on more than one staff person record");

  added = 0;
  for (const auto& [key, places] : contracts.places)
    if (places.size() > 1) {
      const std::size_t cut = key.find('\n');
      add_capped(notes, added,
                 note_at("duplicate-contract",
                         "STAFFID " + key.substr(0, cut) + " with CONTID " + key.substr(cut + 1) + " is on " +
                             std::to_string(places.size()) + " contract records (" + where(places) +
                             "); each contract needs its own CONTID.",
                         places));
    }
  close_code(notes, added, "duplicate-contract", "STAFFID and CONTID pairs on more than one contract record");

  added = 0;
  if (has_persons)
    for (const auto& [staffid, places] : contract_staff.places)
      if (!persons.index.contains(staffid))
        add_capped(notes, added,
                   note_at("contract-without-person",
                           "STAFFID " + staffid + " has a contract (" + where(places) +
                               ") but no staff person record. Add the person's record or correct the STAFFID.",
                           places));
  close_code(notes, added, "contract-without-person", "STAFFIDs with contracts but no staff person record");

  if (institutions.places.size() > 1) {
    std::string text = "INSTID differs between the records of this return: ";
    for (std::size_t i = 0; i < institutions.places.size(); ++i) {
      const auto& [instid, places] = institutions.places[i];
      text += (i ? "; " : "") + (instid.empty() ? std::string("(empty)") : instid) + " in " + where(places);
    }
    text += ". A return is one institution's: every record carries its INSTID.";
    notes.push_back({"institution-mismatch", text, {}, {}});
  }
  return notes;
}

}  // namespace check
