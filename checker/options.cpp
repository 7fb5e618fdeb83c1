/*
 * Turns the argument list into Options in one pass, then makes the checks that need the whole
 * list. An option's value may follow an equals sign or be the next argument, and a later use of an
 * option replaces an earlier one. The first fault ends the work with its reason in `why`;
 * `options` then keeps what was read up to there.
 */
#include "checker/options.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

namespace check {

// A const at namespace level is private to its source file unless declared extern first, so
// main.cpp can link to this text only because options.hpp is included above.
const char* const usage_text =
    "Usage: oske-check [options] RETURN...\n"
    "Checks whole returns: each RETURN is a directory holding one institution's data\n"
    "files (staff person, contract and grade structure records), or one data file.\n"
    "Each file is run through its program (47013, 47014 or 47015, found beside\n"
    "oske-check or on PATH) with every error and warning counted.\n"
    "\n"
    "Options:\n"
    "  --refs DIR         the reference files (47013va.csv, 47014va.csv, 47015va.csv,\n"
    "                     jacscode.csv, postcode.csv, and the message and rule-list\n"
    "                     files where present); default each RETURN's own directory\n"
    "  --country NAME     england, scotland, wales or northern-ireland; none by default\n"
    "  --jobs N           programs run at one time (default: the processors)\n"
    "  --out DIR          keep each run's error report, INF file and console output\n"
    "                     here (default: a folder beside the JSON or HTML output,\n"
    "                     or a temporary one removed at the end)\n"
    "  --json FILE        write the findings as JSON (- for standard output)\n"
    "  --html FILE        write the findings as one HTML page (- for standard output)\n"
    "  --help             show this text\n"
    "\n"
    "Exit status:\n"
    "  0  every data file was checked and none has an error\n"
    "  1  some file has errors or a structure stop\n"
    "  2  bad usage, or a file or return that could not be checked\n";

namespace {

struct Country {
  std::string_view name;
  std::string_view code;
};
// Names are matched letter for letter, so "Wales" is refused. The usage text and the error message
// for an unknown country repeat this list and have to change with it.
constexpr std::array<Country, 4> countries{{
    {"england", "-g1"},
    {"scotland", "-g2"},
    {"wales", "-g3"},
    {"northern-ireland", "-g4"},
}};

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& why) {
  bool only_returns = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" counts as a RETURN. After "--" everything does, which lets a name that starts
    // with a dash be given.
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
    std::string name = arg, value;
    bool has_value = false;
    // Only the first equals sign cuts: `--out=a=b` gives the name --out and the value a=b.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    // --country and --jobs point at the local `value` only to count as known; their text is
    // converted below instead of being stored as it is.
    std::string* target = name == "--refs"      ? &options.refs
                          : name == "--out"     ? &options.out
                          : name == "--json"    ? &options.json
                          : name == "--html"    ? &options.html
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
      // Taken as it stands, dash or not, so that `--json -` works; the step of `i` keeps it from
      // being read again as an argument.
      value = args[++i];
    }
    if (value.empty()) {
      why = "option " + name + " needs a value";
      return false;
    }
    if (name == "--country") {
      // Cleared first, so that an empty switch after the loop means no name matched, even if an
      // earlier --country had set one.
      options.country_switch.clear();
      for (const Country& c : countries)
        if (value == c.name) options.country_switch = c.code;
      if (options.country_switch.empty()) {
        why = "unknown country " + value + " (england, scotland, wales or northern-ireland)";
        return false;
      }
    } else if (name == "--jobs") {
      char* end = nullptr;
      const unsigned long n = std::strtoul(value.c_str(), &end, 10);
      // strtoul stops at the first character it cannot use, so 4x leaves `end` at the x and is
      // refused. The minus has its own test because strtoul would accept -1 and wrap it to a huge
      // number.
      if (*end != '\0' || n == 0 || value[0] == '-') {
        why = "--jobs needs a number of 1 or more, not " + value;
        return false;
      }
      options.jobs = n;
    } else {
      *target = value;
    }
  }
  // Help needs no RETURN, so it leaves before the checks below; a bad option anywhere in the list
  // has already failed above.
  if (options.help) return true;
  if (options.returns.empty()) {
    why = "no RETURN given";
    return false;
  }
  if (options.json == "-" && options.html == "-") {
    why = "only one of --json and --html can go to standard output";
    return false;
  }
  return true;
}

}  // namespace check
