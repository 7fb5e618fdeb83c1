/*
 * Reduces what a run left in a DataFile to one status, gives the enums their printed words, stores
 * record identifiers compactly and makes paths absolute. RecordIds takes one record at a time:
 * add() puts the texts into the last text chunk and then a row that points at them. Rows must
 * arrive in line order, because row_of_line() searches them by halving.
 */
#include "checker/check.hpp"

#include <algorithm>

namespace check {

// The first match wins: a problem outranks a structure stop, which outranks errors, which outrank
// warnings.
Status status_of(const DataFile& file) {
  if (!file.checked || !file.problem.empty()) return Status::not_checked;
  if (!file.structure_error.empty()) return Status::structure_stop;
  bool failed = file.errors > 0, warned = file.warnings > 0;
  // Failed rules count as well as the totals, so a file whose totals are 0 still gets errors or
  // warnings from its rules.
  for (const RuleFailures& r : file.rules) (is_error_level(r.level) ? failed : warned) = true;
  if (failed) return Status::errors;
  return warned ? Status::warnings : Status::passed;
}

std::string_view status_text(Status status) {
  switch (status) {
    case Status::passed: return "passed";
    case Status::warnings: return "warnings";
    case Status::errors: return "errors";
    case Status::structure_stop: return "structure stop";
    case Status::not_checked: return "not checked";
  }
  return "";
}

std::string_view verdict_text(Verdict verdict) {
  switch (verdict) {
    case Verdict::ready: return "ready";
    case Verdict::ready_with_warnings: return "ready-with-warnings";
    case Verdict::not_ready: return "not-ready";
    case Verdict::not_checked: return "not-checked";
  }
  return "";
}

std::string_view format_name(Format format) {
  switch (format) {
    case Format::csv: return "csv";
    case Format::tab: return "tab";
    case Format::fixed: return "fixed";
  }
  return "";
}

}  // namespace check

namespace check {

void RecordIds::add(std::uint32_t line, std::string_view instid, std::string_view staffid, std::string_view contid) {
  // The cut comes first so that the sizes fit the row's 8-bit fields and an INSTID is compared in
  // the same shortened form as the stored ones.
  staffid = staffid.substr(0, widest);
  contid = contid.substr(0, widest);
  instid = instid.substr(0, widest);
  // Nearly every record has the INSTID of the one before it.
  std::uint16_t institution = size_ == 0 ? other_institution : row(size_ - 1).institution;
  // other_institution is beyond any index in use, so a record after one of the "others" searches
  // the whole table again.
  if (institution >= institutions_.size() || institutions_[institution] != instid) {
    institution = other_institution;
    for (std::size_t i = 0; i < institutions_.size(); ++i)
      if (institutions_[i] == instid) {
        institution = static_cast<std::uint16_t>(i);
        break;
      }
  }
  // Once the table is full, a new INSTID keeps other_institution, for which institution_text()
  // gives an empty text.
  if (institution == other_institution && institutions_.size() < institutions_kept) {
    institution = static_cast<std::uint16_t>(institutions_.size());
    institutions_.emplace_back(instid);
  }
  // A record's texts stand in one chunk.
  const std::size_t need = staffid.size() + contid.size();
  if (text_chunks_.empty() || text_chunks_.back().size() + need > text_chunk) text_chunks_.emplace_back();
  std::string& texts = text_chunks_.back();
  // Grown by doubling up to the chunk's size, never past it.
  if (texts.capacity() < texts.size() + need)
    texts.reserve(std::min(text_chunk, std::max<std::size_t>(4096, 2 * texts.capacity())));
  // Taken before the texts are appended, so it marks their start. With 100 bytes in the second
  // chunk it is (1 << 20) | 100 = 1048676, which text_at() splits into chunk 1, place 100.
  const auto at = static_cast<std::uint32_t>(((text_chunks_.size() - 1) << text_chunk_bits) | texts.size());
  texts += staffid;
  texts += contid;
  if (size_ % rows_per_chunk == 0) row_chunks_.emplace_back();
  row_chunks_.back().push_back(
      {line, at, institution, static_cast<std::uint8_t>(staffid.size()), static_cast<std::uint8_t>(contid.size())});
  ++size_;
}

std::string_view RecordIds::institution_text(std::uint16_t index) const {
  return index < institutions_.size() ? std::string_view(institutions_[index]) : std::string_view();
}

std::size_t RecordIds::row_of_line(std::uint32_t line) const {
  // Rows are added in line order.
  std::size_t low = 0, high = size_;
  // Rows before low have smaller lines and rows from high on do not, so low ends at the first row
  // of the line if there are several.
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (row(mid).line < line) low = mid + 1;
    else high = mid;
  }
  return low < size_ && row(low).line == line ? low : size_;
}

void RecordIds::clear() {
  // Swapping with an empty temporary gives the memory back; a plain clear() of the vector would
  // keep its capacity.
  std::vector<std::vector<Row>>().swap(row_chunks_);
  std::vector<std::string>().swap(text_chunks_);
  size_ = 0;
  std::vector<std::string>().swap(institutions_);
}

fs::path path_from_utf8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

namespace {

bool has_long_prefix(const fs::path& path) {
#ifdef _WIN32
  return path.native().starts_with(L"\\\\?\\");
#else
  (void)path;
  return false;
#endif
}

}  // namespace

fs::path absolute_of(const fs::path& path) {
  std::error_code ec;
  if (has_long_prefix(path)) return path;
  if (path.is_absolute()) return path.lexically_normal();
  // Windows makes no path over 260 characters absolute by itself.
  if (!path.has_root_name() && !path.has_root_directory()) return (fs::current_path(ec) / path).lexically_normal();
  // Reached by a path with only a root name or only a root directory, such as C:x on Windows,
  // which joining to the current folder would not resolve simply.
  return fs::absolute(path, ec).lexically_normal();
}

fs::path long_form(const fs::path& absolute) {
#ifdef _WIN32
  if (has_long_prefix(absolute) || !absolute.is_absolute()) return absolute;
  std::wstring plain = absolute.lexically_normal().native();
  // Windows takes a prefixed path literally and no longer turns slashes into backslashes, so this
  // must happen before the prefix is added.
  for (wchar_t& c : plain)
    if (c == L'/') c = L'\\';
  // A network path \\server\share becomes \\?\UNC\server\share: its two leading backslashes give
  // way to the prefix.
  if (plain.starts_with(L"\\\\")) return fs::path(L"\\\\?\\UNC\\" + plain.substr(2));
  return fs::path(L"\\\\?\\" + plain);
#else
  return absolute;
#endif
}

}  // namespace check
