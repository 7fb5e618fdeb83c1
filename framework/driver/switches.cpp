/*
 * Reads the arguments from left to right into the run's settings and the field table's selection
 * marks. An argument starting with '-' goes through apply_switch, and another is taken as the data
 * file's name. A rejected argument is reported by complain and then ends the run through
 * internal_error, which does not come back. Order counts for -f: an argument rejected before it
 * ends the run with -1, one after it with the error code itself. Settings that exclude each other
 * are settled once the last argument has been read.
 */
#include "framework/driver/switches.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "framework/driver/console.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

// Messages of the command line go to the standard error stream, and only while
// database mode is off: -f silences the messages of the arguments after it.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void complain(const Run& run, const char* format, ...) {
  if (run.settings.database_mode || run.err == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(run.err, format, args);
  va_end(args);
}

// The number after the switch letter: leading blanks, a sign, digits. A number
// beyond 32 bits is held at the nearest bound, so that it cannot wrap round to
// a small one (-i4294967297 is out of range, not field 1); -1 reads as 4294967295.
std::uint32_t number_after(const char* arg) {
  // long long: a long is 32 bits on some systems, too narrow to see the bounds.
  const long long value =
      std::clamp(std::strtoll(arg + 2, nullptr, 10), static_cast<long long>(INT32_MIN), static_cast<long long>(UINT32_MAX));
  // The conversion is modulo 2^32, which is how -1 becomes 4294967295. Text without digits gives
  // 0, and whatever follows the digits is ignored: -e12x reads as 12.
  return static_cast<std::uint32_t>(value);
}

// Changes ASCII letters only, whatever the locale: 'T' (84) becomes 't' (116), so -TC is read as
// -tc.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Being noreturn, it may stand as the last case of format_letter, which has no value to return
// there.
[[noreturn]] void unknown_switch(Run& run, const char* arg) {
  complain(run, "Unknown command line switch: %s\n", arg);
  internal_error(run, IERR_SWITCH);
}

// -g and -l: the country flags, the flagged-only export and the error file variant.
void country_switch(Run& run, const char* arg) {
  // Each call sets one flag and clears none, so -g1 -g3 leaves both countries set. Only one
  // character is looked at: -g12 is the same as -g1, and a bare -g meets the terminating zero and
  // is rejected.
  RunSettings& settings = run.settings;
  switch (arg[2]) {
    case '1': settings.is_england = true; break;
    case '2': settings.is_scotland = true; break;
    case '3': settings.is_wales = true; break;
    case '4': settings.is_northern_ireland = true; break;
    case '5': settings.export_flagged_only = true; break;
    case '6':
      // The third character is replaced in place, so a name "abcd" becomes "ab1d"; a shorter name
      // has no such character and stays as it is.
      if (settings.error_file_name.size() >= 3) settings.error_file_name[2] = '1';
      break;
    default: unknown_switch(run, arg);
  }
}

// -t and -u: c comma-separated, t tab-separated, f fixed-length.
std::uint32_t format_letter(Run& run, const char* arg) {
  // Only the first letter counts, so -tcsv is -tc. One numbering serves both input_format and
  // output_format, so the input and output constants they are compared with have to agree with it.
  switch (lower(arg[2])) {
    case 'c': return 1;
    case 't': return 2;
    case 'f': return 3;
    default: unknown_switch(run, arg);
  }
}

void text_switch(Run& run, const char* arg, std::string& target) {
  const std::string_view text(arg + 2);
  // Checked before the assignment, so a rejected text leaves the target unchanged. A text of
  // exactly the maximum length passes, and so does an empty one.
  if (text.size() > max_name_length) {
    complain(run, "Switch text too long (at most %u characters): %s\n", static_cast<unsigned>(max_name_length), arg);
    internal_error(run, IERR_SWITCH);
  }
  target.assign(text);
}

// A lone "-" has the terminating zero as its letter and is rejected before anything reads beyond
// it.
void apply_switch(Run& run, const char* arg) {
  RunSettings& settings = run.settings;
  switch (lower(arg[1])) {
    case 'a': settings.alloc_step = number_after(arg); break;
    case 'b': settings.wait_for_key = true; break;
    case 'c': settings.update_control_file = true; break;
    case 'd': settings.debug_level = number_after(arg); break;
    // One number bounds both errors and warnings.
    case 'e': settings.max_errors = settings.max_warnings = number_after(arg); break;
    case 'f':
      settings.database_mode = true;
      settings.batch_number = number_after(arg);
      break;
    case 'g':
    case 'l': country_switch(run, arg); break;
    case 'h': settings.wide_data = true; break;
    case 'i': {
      const std::uint32_t n = number_after(arg);
      // Fields count from 1 on the command line. Zero, which a bare -i also gives, must be refused
      // here because n - 1 would wrap to 4294967295 as an index.
      if (n == 0 || n > field_count(run)) {
        complain(run, "Field number out of range %u\n", n);
        internal_error(run, IERR_SWITCH);
      }
      // Only marks the field. Whether marked fields are left out or are the only ones kept depends
      // on -n, which may come before or after.
      run.tables.fields[n - 1].selected = true;
      settings.fields_selected = true;
      break;
    }
    case 'j':
      // Tested before adding, so the list never grows beyond max_ignored_rules. A rule given twice
      // takes two places.
      if (settings.ignored_rules.size() >= max_ignored_rules) {
        complain(run, "Too many rules to ignore.");
        internal_error(run, IERR_SWITCH);
      }
      settings.ignored_rules.push_back(number_after(arg));
      break;
    case 'n': settings.invert_selection = true; break;
    case 'o': text_switch(run, arg, settings.export_file_name); break;
    case 'p': text_switch(run, arg, settings.reference_dir); break;
    case 'q': settings.quiet = true; break;
    case 'r': settings.raw_output = true; break;
    // Accepted without effect; without this case -s would end the run as an unknown switch.
    case 's': break;
    case 't': settings.input_format = format_letter(run, arg); break;
    case 'u': settings.output_format = format_letter(run, arg); break;
    case 'v': settings.verbose = true; break;
    case 'w': settings.warning_level = number_after(arg); break;
    case 'x': settings.explain_errors = true; break;
    case 'y': settings.allow_structure_errors = true; break;
    case 'z': settings.skip_validation = true; break;
    default: unknown_switch(run, arg);
  }
}

}  // namespace

void print_usage(Run& run) {
  if (run.settings.database_mode) return;
  const KitConstants& k = kit_constants(run);
  std::FILE* err = run.err;
  say_text(err, "OSKE Record Validation Program. \n");
  // The precision limits the output to the text's own size, so it needs no terminating zero;
  // printf takes that precision as an int.
  say(err, "Validation Rules Version %.*s\n", static_cast<int>(k.rules_version.size()), k.rules_version.data());
  say(err, "Date written: %.*s\n", static_cast<int>(k.date_written.size()), k.date_written.data());
  say(err, "Usage: %s <filename> [switches]\n\n", run.state.program_name.c_str());
  static constexpr const char* lines[] = {
      "Switches are:\n",
      "\t-b\tWait for keypress before exiting\n",
      "\t-e<n>\tMaximum number of errors (Default 1000)\n",
      "\t-g<n>\tCountry of Institution : England(g1), Scotland(g2),\n\t\t Wales(g3), N.Ireland(g4)\n",
      "\t-i<nnn>\tDon't validate field <nnn>\n",
      "\t-j<nnn>\tIgnore rule <nnn>\n",
      "\t-n\tIgnore all fields EXCEPT those given by -i\n",
      "\t-p<dir>\tlook for jacscode,postcode in <dir>\n",
      "\t-q\tQuiet mode\n",
      "\t-h\tError report in database input format\n",
      "\t-r\tRaw Output\n",
      "\t-tc\tInput is comma separated\n",
      "\t-tf\tInput is fixed length\n",
      "\t-uc\tOutput in comma separated format, including full English text\n",
      "\t-uf\tOutput in fixed length format, including full English text\n",
      "\t-v\tVerbose Output\n",
      "\t-w<nn>\tSet warning level (-w0) to include warnings in error file\n",
      "\t-x\tExplain Errors (Wide Output)\n",
      "\t-y\tAllows Data Structure Errors in data\n",
  };
  for (const char* line : lines) say_text(err, line);
  end_run(run, {-1, RunEnd::Kind::usage, internal_error_name(IERR_USAGE)});
}

void parse_switches(Run& run, int argc, char** argv) {
  RunSettings& settings = run.settings;
  if (argc < 2) {
    print_usage(run);
    // Reached only in database mode, where print_usage returns; otherwise the run has already
    // ended there.
    internal_error(run, IERR_USAGE);
  }
  // A flag rather than a test for an empty name, because an empty argument also counts as the data
  // file.
  bool have_data_file = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      if (have_data_file) {
        complain(run, "Too many input files: %s\n", arg);
        internal_error(run, IERR_MINPUT);
      }
      if (std::strlen(arg) > max_data_file_name) {
        complain(run, "Data file name too long (at most %u characters): %s\n",
                 static_cast<unsigned>(max_data_file_name), arg);
        // No system call has failed here, so 0 is passed; the default would report whatever errno
        // was left from earlier.
        internal_error(run, IERR_FINPUT, StopNote::in_inf, 0);
      }
      settings.data_file_name = arg;
      have_data_file = true;
      continue;
    }
    apply_switch(run, arg);
  }
  // Done after the loop so that the order of switches does not matter: -v -uc and -uc -v both end
  // with verbose off.
  if (settings.output_format == output_csv || settings.output_format == output_fixed) {
    settings.wide_data = settings.explain_errors = settings.raw_output = settings.verbose = false;
  }
}

}  // namespace rv
