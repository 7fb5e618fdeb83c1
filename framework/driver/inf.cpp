#include "framework/driver/inf.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <cerrno>
#include <cstdio>

#include "framework/driver/file_system.hpp"
#include "framework/validation/line_reader.hpp"

namespace rv {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// The first section of that name in memory order (the last one in the file).
InfSection* find_section(InfList& list, std::string_view name) {
  for (auto it = list.sections.rbegin(); it != list.sections.rend(); ++it) {
    if (same_name(it->name, name)) return &*it;
  }
  return nullptr;
}

InfKey* find_key(InfSection& section, std::string_view name) {
  for (auto it = section.keys.rbegin(); it != section.keys.rend(); ++it) {
    if (same_name(it->name, name)) return &*it;
  }
  return nullptr;
}

}  // namespace

void inf_read(InfList& inf_list, const std::string& file_name) {
  inf_list = InfList{};
  if (file_name.empty()) return;
  File file = open_file(file_name.c_str(), "r+b");
  if (!file && errno == ENOENT) {
    // Nothing is created here: the write puts the whole file in place. A file
    // that is there after all is read, so that no key of it is lost.
    file = open_file(file_name.c_str(), "rb");
    if (!file && errno == ENOENT) inf_list.writable = true;
  }
  if (!file) return;
  // Lines are read whole: a long value split into pieces would come back as
  // bogus keys when the file is rewritten.
  std::string content;
  std::array<char, 4096> chunk;
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0;) content.append(chunk.data(), got);
  // A file read only in part would lose the rest when it is written back.
  if (std::ferror(file.get())) return;
  inf_list.writable = true;
  std::string_view rest(content);
  while (!rest.empty()) {
    const auto lf = rest.find('\n');
    std::string_view l = rest.substr(0, lf);
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
    while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    const auto close = l.find(']');
    if (!l.empty() && l.front() == '[' && close != std::string_view::npos) {
      inf_list.sections.push_back(InfSection{std::string(l.substr(1, close - 1)), {}});
      continue;
    }
    if (inf_list.sections.empty()) continue;
    const auto eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    inf_list.sections.back().keys.push_back(InfKey{std::string(l.substr(0, eq)), std::string(l.substr(eq + 1))});
  }
}

namespace {

void write_list(const InfList& inf_list, std::FILE* out) {
  for (auto s = inf_list.sections.rbegin(); s != inf_list.sections.rend(); ++s) {
    std::fprintf(out, "[%s]\n", s->name.c_str());
    for (auto k = s->keys.rbegin(); k != s->keys.rend(); ++k) {
      std::fprintf(out, "%s=%s\n", k->name.c_str(), k->value.c_str());
    }
    std::fputs("\n", out);
  }
}

// Writes the list and closes the file; false when any of it failed.
bool write_and_close(const InfList& list, File file) {
  write_list(list, file.get());
  const bool written = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace

bool inf_write(const InfList& inf_list, const std::string& file_name) {
  if (file_name.empty() || !inf_list.writable) return false;
  // Write beside the file and put the new one in its place, so that an
  // interrupted run never leaves a truncated file behind.
  TempFile temp = create_temp_beside(file_name, inf_temp_prefix);
  if (!temp.file) {
    // A directory that takes no new file may still hold a file that can be
    // written: rewrite it in place rather than leave an earlier run's facts.
    // Any other failure (no descriptor, a full disk) leaves the file as it is.
    if (errno != EACCES && errno != EPERM && errno != EROFS) return false;
    File out = open_file(file_name.c_str(), "w");
    return out && write_and_close(inf_list, std::move(out));
  }
  if (write_and_close(inf_list, std::move(temp.file)) && replace_file(temp.name, file_name)) return true;
  // The failure's error outlives the temporary file's removal.
  const int error = errno;
  remove_file(temp.name);
  errno = error;
  return false;
}

void inf_put(InfList& inf_list, std::string_view section, std::string_view key, std::string_view value) {
  InfSection* s = find_section(inf_list, section);
  if (!s) {
    inf_list.sections.push_back(InfSection{std::string(section), {}});
    s = &inf_list.sections.back();
  }
  InfKey* k = find_key(*s, key);
  if (!k) {
    s->keys.push_back(InfKey{std::string(key), {}});
    k = &s->keys.back();
  }
  // A value is one line.
  k->value.assign(value);
  std::replace_if(k->value.begin(), k->value.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
}

void inf_turn(InfList& inf_list) {
  std::reverse(inf_list.sections.begin(), inf_list.sections.end());
  for (InfSection& s : inf_list.sections) std::reverse(s.keys.begin(), s.keys.end());
}

std::string inf_find(InfList& list, std::string_view section, std::string_view key) {
  if (InfSection* s = find_section(list, section)) {
    if (InfKey* k = find_key(*s, key)) return k->value.substr(0, inf_get_limit);
  }
  return {};
}

void inf_set(InfTally& tally, std::string_view section, std::string_view key, std::string_view value,
             const std::string& file_name) {
  if (file_name.empty()) return;
  // Without memory for the file's lines the key is not written; the file keeps
  // what it held.
  bool written = false;
  try {
    InfList list;
    inf_read(list, file_name);
    inf_put(list, section, key, value);
    written = inf_write(list, file_name);
  } catch (const std::bad_alloc&) {
    tally.lost_for_memory = true;
    errno = ENOMEM;
  }
  if (!written) tally.error = errno;
  ++(written ? tally.written : tally.lost);
}

std::string inf_get(std::string_view section, std::string_view key, const std::string& file_name) {
  std::string result;
  try {
    InfList list;
    inf_read(list, file_name);
    result = inf_find(list, section, key);
  } catch (const std::bad_alloc&) {
  }
  return result;
}

}  // namespace rv
