// The JSON document, written by hand. Record values and the programs' texts
// (Cp1252) become UTF-8 here; names and the checker's own texts are UTF-8.
#include <algorithm>

#include "checker/reports.hpp"

#include "checker/text.hpp"

namespace check {

namespace {

// A small writer that puts the commas between members and elements.
class Json {
 public:
  void open(char bracket) {
    comma();
    out_ += bracket;
    first_ = true;
  }
  // The same on a line of its own, so that each return, file and note of the
  // document starts a line for tools that read lines.
  void open_line(char bracket) {
    comma();
    out_ += '\n';
    out_ += bracket;
    first_ = true;
  }
  void close(char bracket) {
    out_ += bracket;
    first_ = false;
  }
  void key(std::string_view name) {
    comma();
    out_ += json_string(name);
    out_ += ':';
    first_ = true;
  }
  void value(std::string_view text) {
    comma();
    out_ += json_string(text);
  }
  void value(const Cp1252& text) {
    comma();
    out_ += json_string(text);
  }
  void number(std::uint64_t n) {
    comma();
    out_ += number_text(n);
  }
  void integer(long long n) {
    comma();
    out_ += std::to_string(n);
  }
  void boolean(bool b) {
    comma();
    out_ += b ? "true" : "false";
  }
  void null() {
    comma();
    out_ += "null";
  }
  void member(std::string_view name, std::string_view text) {
    key(name);
    value(text);
  }
  void member(std::string_view name, const Cp1252& text) {
    key(name);
    value(text);
  }
  void member_number(std::string_view name, std::uint64_t n) {
    key(name);
    number(n);
  }
  // A text member that is null when the text is empty.
  template <class Text>
  void member_or_null(std::string_view name, const Text& text) {
    key(name);
    text.empty() ? null() : value(text);
  }
  // An array member: `each` writes the element of each item.
  template <class Items, class Each>
  void array(std::string_view name, const Items& items, Each&& each) {
    key(name);
    open('[');
    for (const auto& item : items) each(item);
    close(']');
  }
  std::string take() { return std::move(out_) + "\n"; }

 private:
  void comma() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_;
  bool first_ = true;
};

void write_file(Json& j, const DataFile& f) {
  j.open_line('{');
  j.member("file", f.name);
  j.member("path", name_text(f.path));
  j.member("program", f.program->code);
  j.member("format", format_name(f.format));
  for (auto [name, value] : {std::pair{"records", f.records}, {"errors", f.errors}, {"warnings", f.warnings}}) {
    j.key(name);
    f.has_counts ? j.number(value) : j.null();
  }
  j.key("exit_status");
  f.exit_status >= 0 ? j.integer(f.exit_status) : j.null();
  j.member_or_null("structure_error", f.structure_error);
  j.member("status", status_text(status_of(f)));
  j.member_or_null("problem", f.problem);
  j.array("hints", f.hints, [&](const Hint& h) {
    j.open('{');
    j.member("code", h.code);
    j.member("text", h.text);
    j.key("line");
    h.line ? j.number(h.line) : j.null();
    j.close('}');
  });
  j.array("rules", f.rules, [&](const RuleFailures& r) {
    j.open('{');
    j.member_number("rule", r.rule);
    j.member_number("field", r.field);
    j.member("name", r.name);
    j.member_number("level", r.level);
    j.member_number("count", r.count);
    j.member("text", r.text);
    if (!r.cause.empty()) j.member("cause", r.cause);
    j.close('}');
  });
  j.close('}');
}

void write_summary(Json& j, const std::vector<Return>& returns) {
  j.key("summary");
  j.open('{');
  // The returns of repaired copies are part of their originals.
  const auto count = [&](auto&& which) {
    return static_cast<std::uint64_t>(std::count_if(returns.begin(), returns.end(), [&](const Return& r) {
      return !r.of_repaired_copies && which(r);
    }));
  };
  j.member_number("returns", count([](const Return&) { return true; }));
  for (Verdict v : {Verdict::ready, Verdict::ready_with_warnings, Verdict::not_ready, Verdict::not_checked})
    j.member_number(verdict_text(v), count([&](const Return& r) { return r.verdict == v; }));
  j.close('}');
}

// The members of a return: where it is, its verdict and reasons, its files and notes.
void write_return(Json& j, const Return& ret) {
  j.member("directory", name_text(ret.directory));
  j.member("verdict", verdict_text(ret.verdict));
  j.array("reasons", ret.reasons, [&](const Reason& r) {
    j.open('{');
    j.member("code", r.code);
    j.member("text", r.text);
    j.member("verdict", verdict_text(r.verdict));
    if (!r.file.empty()) j.member("file", r.file);
    if (r.count != 0) j.member_number("count", r.count);
    j.close('}');
  });
  j.array("files", ret.files, [&](const DataFile& f) { write_file(j, f); });
  j.array("other_files", ret.other_files, [&](const std::string& name) { j.value(name); });
  j.array("left_out", ret.left_out, [&](const LeftOut& l) {
    j.open('{');
    j.member("name", l.name);
    j.member("reason", l.reason);
    j.close('}');
  });
  j.array("problems", ret.problems, [&](const std::string& p) { j.value(p); });
  j.array("notes", ret.notes, [&](const Note& n) {
    j.open_line('{');
    j.member("code", n.code);
    j.member("text", n.text);
    if (!n.file.empty()) j.member("file", n.file);
    if (!n.lines.empty()) j.array("lines", n.lines, [&](std::uint32_t line) { j.number(line); });
    j.close('}');
  });
}

void write_changes(Json& j, std::string_view name, const std::vector<Change>& changes) {
  j.array(name, changes, [&](const Change& c) {
    j.open('{');
    j.member("code", c.code);
    j.member("text", c.text);
    if (c.count != 0) j.member_number("count", c.count);
    j.close('}');
  });
}

// What --fix did, and the return as it would be with the repaired copies.
void write_fixes(Json& j, const Return& ret, const std::vector<Return>& returns) {
  j.key("fixes");
  j.open('{');
  j.member("folder", name_text(ret.repairs_folder));
  j.array("files", ret.repairs, [&](const FileRepair& r) {
    j.open_line('{');
    j.member("file", r.file);
    j.member_or_null("copy", r.copy);
    write_changes(j, "changes", r.made);
    write_changes(j, "left", r.left);
    j.member_or_null("not_repaired", r.not_repaired);
    j.close('}');
  });
  j.key("with_repairs");
  if (ret.with_repairs == Return::none) {
    j.null();
  } else {
    j.open('{');
    write_return(j, returns[ret.with_repairs]);
    j.close('}');
  }
  j.close('}');
}

}  // namespace

std::string json_report(const std::vector<Return>& returns) {
  Json j;
  j.open('{');
  // The first member tells a report of the checker from a data file.
  j.member("generator", "oske-check");
  write_summary(j, returns);
  j.key("returns");
  j.open('[');
  for (const Return& ret : returns) {
    if (ret.of_repaired_copies) continue;
    j.open_line('{');
    write_return(j, ret);
    if (!ret.repairs_folder.empty()) write_fixes(j, ret, returns);
    j.close('}');
  }
  j.close(']');
  j.close('}');
  return j.take();
}

}  // namespace check
