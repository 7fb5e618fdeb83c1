/*
 * Turns the command line into an Options, and a CSV of institutions into country switches by
 * INSTID. parse_options stores each argument as it meets it, then makes the checks that need the
 * whole command line, such as two outputs sent to standard output. Both parsers get their switches
 * from country_switch, so the command line and the CSV take the same country names. A failure
 * returns false with the reason in `why`, and whatever was stored before it stays in the caller's
 * object.
 */
#include "checker/options.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace check {

// The option names are repeated by hand in parse_options and the country names in `countries`, so
// a change there needs one here.
const char* const usage_text =
    "Usage: oske-check [options] RETURN...\n"
    "Checks whole returns: each RETURN is a directory holding one institution's data\n"
    "files (staff person, contract and grade structure records), or one data file.\n"
    "Each file is run through its program (47013, 47014 or 47015, built into\n"
    "oske-check) with every error and warning counted.\n"
    "\n"
    "Options:\n"
    "  --refs DIR         the reference files (47013va.csv, 47014va.csv, 47015va.csv,\n"
    "                     jacscode.csv, postcode.csv, and the message and rule-list\n"
    "                     files where present); default each RETURN's own directory\n"
    "  --country NAME     england, scotland, wales or northern-ireland (any case);\n"
    "                     without one the country rules are not tested\n"
    "  --institutions FILE  a CSV of INSTID,country lines: each return's country\n"
    "                     by its INSTID (--country for those it does not name)\n"
    "  --jobs N           programs run at one time (default: the processors)\n"
    "  --out DIR          keep each run's error report, INF file and console output\n"
    "                     here (default: a folder beside the JSON or HTML output,\n"
    "                     or a temporary one removed at the end)\n"
    "  --json FILE        write the findings as JSON (- for standard output)\n"
    "  --html FILE        write the findings as one HTML page (- for standard output)\n"
    "  --csv FILE         write every finding as a row of a spreadsheet (CSV)\n"
    "  --fix DIR          write a repaired copy of each data file whose damage is\n"
    "                     mechanical into DIR, under the agency's file name, and\n"
    "                     check the copies too; the originals are never changed\n"
    "  --example-lists    the reference files are the example lists shipped with\n"
    "                     the programs: the checks are made, but no return is ready\n"
    "  --version, -V      show the versions of oske-check and of its programs' rules\n"
    "  --help             show this text\n"
    "\n"
    "Exit status:\n"
    "  0  every return is ready (warnings may remain)\n"
    "  1  some return is not ready\n"
    "  2  bad usage, or some return that could not be checked\n"
    "  130  interrupted\n";

namespace {

struct Country {
  std::string_view name;
  std::string_view code;
};
constexpr std::array<Country, 4> countries{{
    {"england", "-g1"},
    {"scotland", "-g2"},
    {"wales", "-g3"},
    {"northern-ireland", "-g4"},
}};

// Letter case is ignored byte by byte. The casts matter: std::tolower is undefined for a negative
// char, which a byte above 127 can be.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Double quotes go as well as blanks, paired or not, so "1001" gives 1001. The result is a view
// into the caller's bytes and lives no longer than they do.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '"' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '"' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::string country_switch(std::string_view name) {
  for (const Country& c : countries)
    if (same_letters(name, c.name)) return std::string(c.code);
  return {};
}

bool read_institutions(std::string_view csv, std::map<std::string, std::string>& found, std::string& why) {
  std::size_t number = 0;
  while (!csv.empty()) {
    const std::size_t end = csv.find('\n');
    const std::string_view line = csv.substr(0, end);
    // Without a line feed `end` is npos, and end + 1 would wrap to 0: nothing would be removed and
    // the loop would never end.
    csv.remove_prefix(end == std::string_view::npos ? csv.size() : end + 1);
    // Blank lines count too, so that the number in `why` is the line's place in the file.
    ++number;
    if (trimmed(line).empty()) continue;
    const std::size_t comma = line.find(',');
    const std::string_view instid = trimmed(line.substr(0, comma));
    // With no comma, comma + 1 would wrap to 0 and the whole line would be read as the country as
    // well as the INSTID. Anything after a second comma stays in the country's name and makes it
    // unknown.
    const std::string_view country = comma == std::string_view::npos ? std::string_view() : trimmed(line.substr(comma + 1));
    if (number == 1 && same_letters(instid, "INSTID")) continue;
    const std::string code = country_switch(country);
    if (instid.empty() || code.empty()) {
      why = "line " + std::to_string(number) + " is no INSTID,country line (the country is england, scotland, "
            "wales or northern-ireland)";
      return false;
    }
    // An INSTID listed twice keeps its last country.
    found[std::string(instid)] = code;
  }
  return true;
}

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& why) {
  bool only_returns = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone - counts as a RETURN, and after -- so does everything, which lets a directory's name
    // begin with a dash.
    if (only_returns || arg == "-" || !arg.starts_with("-")) {
      options.returns.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_returns = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version" || arg == "-V") {
      options.version = true;
      continue;
    }
    if (arg == "--example-lists") {
      options.example_lists = true;
      continue;
    }
    // --refs=DIR is split at its first =, so a value may hold more of them: --out=a=b gives a=b.
    std::string name = arg, value;
    bool has_value = false;
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    // Options whose text is kept as given point at their field. --country and --jobs point at
    // `value` itself, only to count as known, and are converted below. A flag given a value, such
    // as --help=yes, matches nothing and is reported as unknown.
    std::string* target = name == "--refs"      ? &options.refs
                          : name == "--out"     ? &options.out
                          : name == "--json"    ? &options.json
                          : name == "--html"    ? &options.html
                          : name == "--csv"     ? &options.csv
                          : name == "--fix"     ? &options.fix
                          : name == "--institutions" ? &options.institutions
                          : name == "--country" || name == "--jobs" ? &value
                                                : nullptr;
    if (target == nullptr) {
      why = "unknown option " + arg;
      return false;
    }
    if (!has_value) {
      if (i + 1 >= args.size()) {
        why = "option " + name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, so "--json -" works, and "--refs --out"
      // makes --out the folder.
      value = args[++i];
    }
    if (value.empty()) {
      why = "option " + name + " needs a value";
      return false;
    }
    if (name == "--country") {
      options.country_switch = country_switch(value);
      if (options.country_switch.empty()) {
        why = "unknown country " + value + " (england, scotland, wales or northern-ireland)";
        return false;
      }
    } else if (name == "--jobs") {
      char* end = nullptr;
      const unsigned long n = std::strtoul(value.c_str(), &end, 10);
      // strtoul takes a minus sign and wraps, so -1 would become a huge count; 4x stops at the x,
      // which *end shows.
      if (*end != '\0' || n == 0 || value[0] == '-') {
        why = "--jobs needs a number of 1 or more, not " + value;
        return false;
      }
      options.jobs = n;
    } else {
      *target = value;
    }
  }
  // Help and version need no RETURN, but an unknown option anywhere before a -- has already failed
  // above.
  if (options.help || options.version) return true;
  if (options.returns.empty()) {
    why = "no RETURN given";
    return false;
  }
  // A spreadsheet opens a file, and Windows's standard output would make its
  // CR LF line ends CR CR LF.
  if (options.csv == "-") {
    why = "--csv needs a file, not the standard output";
    return false;
  }
  if (options.fix == "-") {
    why = "--fix needs a folder, not the standard output";
    return false;
  }
  if (options.json == "-" && options.html == "-") {
    why = "only one of --json and --html can go to standard output";
    return false;
  }
  return true;
}

}  // namespace check
