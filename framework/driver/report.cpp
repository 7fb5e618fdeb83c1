/*
 * Lays out the column titles of the run's reports and, once all records are counted, lists in the
 * summary the rules that failed. Settings choose the header layout, and the rule table holds the
 * counts that the tallies print. Both entry points need the streams in run.files open: the headers
 * go out after open_run_files and before the first record, the tallies after the record loop but
 * before close_run_files clears run.files. The result of every print goes to note_write.
 */
#include "framework/driver/report.hpp"

#include <cstdio>
#include <string_view>

#include "framework/driver/console.hpp"
#include "framework/driver/stops.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/tables.hpp"

namespace rv {
namespace {

// Field numbers start at 1, so a contract_id_field of 0 means that the kit has no such field.
bool has_contract_id(const Run& run) { return kit_constants(run).contract_id_field != 0; }

void database_header(Run& run, std::FILE* out) {
  if (has_contract_id(run)) {
    note_write(run, std::fprintf(out, "\n\n%-8s %-16s %-20s %-3s %-8s %-6s %-4s %-32s %s\n", "Record", "ID", "Contract ID", "Fld",
                 "Abbrev", "Rule", "Sev.", "Error Text", "Data") >= 0);
  } else {
    note_write(run, std::fprintf(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %s\n", "Record", "ID", "Fld", "Abbrev", "Rule", "Sev.",
                 "Error Text", "Data") >= 0);
  }
}

}  // namespace

void write_report_header(Run& run) {
  const RunSettings& settings = run.settings;
  // This test must come before the raw_output one: force_database_settings turns raw_output on, so
  // the other order would leave both database reports without a header.
  if (settings.database_mode) {
    database_header(run, run.files.errors);
    database_header(run, run.files.warnings);
    return;
  }
  if (settings.raw_output) return;
  std::FILE* out = run.files.error;
  // Each title is padded to its column, the last one to 500 characters, so the row is 613
  // characters long with a contract ID and 592 without.
  if (settings.output_format == output_fixed) {
    if (has_contract_id(run)) {
      note_write(run, std::fprintf(out, "%-8s %-16s %-20s %-3s %-8s %-6s %-4s %-40s %-500s\n", "Record", "ID", "Contract ID", "Fld",
                   "Abbrev", "Error", "Sev.", "Data", "English Text of Rule") >= 0);
    } else {
      note_write(run, std::fprintf(out, "%-8s %-16s %-3s %-8s %-6s %-4s %-40s %-500s\n", "Record", "ID", "Fld", "Abbrev", "Error",
                   "Sev.", "Data", "English Text of Rule") >= 0);
    }
    return;
  }
  // With no width in the format nothing is padded: the row is the bare titles joined by commas.
  if (settings.output_format == output_csv) {
    if (has_contract_id(run)) {
      note_write(run, std::fprintf(out, "%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s\n", "Record", "ID", "Contract ID", "Fld", "Abbrev",
                   "Error", "Sev.", "Data", "English Text of Rule") >= 0);
    } else {
      note_write(run, std::fprintf(out, "%-s,%-s,%-s,%-s,%-s,%-s,%-s,%-s\n", "Record", "ID", "Fld", "Abbrev", "Error", "Sev.", "Data",
                   "English Text of Rule") >= 0);
    }
    return;
  }
  // The remaining formats have no contract ID column, even for a kit that has the field.
  const bool x = settings.explain_errors;
  // Wide data sets the Data title flush right in 100 characters, after 96 spaces of padding;
  // otherwise it stands two spaces after the column before it.
  if (!settings.wide_data) {
    if (x) {
      note_write(run, std::fprintf(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s  %s\n", "Record", "ID", "Fld", "Abbrev", "Error",
                   "Sev.", "Error Text", "Data") >= 0);
    } else {
      note_write(run, std::fprintf(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s  %s\n", "Record", "ID", "Fld", "Abbrev", "Error", "Sev.",
                   "Data") >= 0);
    }
  } else if (x) {
    note_write(run, std::fprintf(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %-32s %100s\n", "Record", "ID", "Fld", "Abbrev", "Error",
                 "Sev.", "Error Text", "Data") >= 0);
  } else {
    note_write(run, std::fprintf(out, "\n\n%-8s %-16s %-3s %-8s %-6s %-4s %100s\n", "Record", "ID", "Fld", "Abbrev", "Error", "Sev.",
                 "Data") >= 0);
  }
}

void write_rule_tallies(Run& run) {
  const Counters& counters = run.counters;
  const RunFiles& files = run.files;
  if (counters.error_count == 0) {
    note_write(run, std::fputs("No errors in data ", files.summary) >= 0);
    note_write(run, std::fputs("No errors in data", files.errors) >= 0);
  }
  if (counters.warning_count == 0) note_write(run, std::fputs("No Warnings in data", files.warnings) >= 0);
  const auto& rules = run.tables.rules;
  // The loop has no step of its own: a rule with no failures is skipped here, and the inner loop
  // moves past the rest of a field's group. Counts 0, 2, 1 on fields 3, 3, 4 skip the first rule,
  // then give one heading for field 3 and one for field 4. Only adjacent rules share a heading.
  for (std::size_t i = 0; i < rules.size();) {
    if (rules[i].count == 0) {
      ++i;
      continue;
    }
    const std::uint32_t field = rules[i].field;
    // Field 3 is fields[2]; a number of 0 or beyond the field count gets a heading without a name
    // instead of an index outside the table.
    const std::string_view name = field >= 1 && field <= field_count(run) ? run.tables.fields[field - 1].name : "";
    note_write(run, std::fprintf(files.summary, "\n\n%s%03u %.*s", "Field : ", field, static_cast<int>(name.size()), name.data()) >= 0);
    note_write(run, std::fprintf(files.summary, "\n%s", "====================\n") >= 0);
    for (; i < rules.size() && rules[i].field == field; ++i) {
      const RULEDEF& r = rules[i];
      if (r.count == 0) continue;
      note_write(run, std::fprintf(files.summary, "\n%s%04d%s%s%llu", "Rule ", static_cast<int>(r.rule),
                   r.level < run.settings.warning_level ? " (Warning) : " : " ( Error ) : ", "Count of Records = ",
                   static_cast<unsigned long long>(r.count)) >= 0);
      const std::string_view message = long_message(run, r.rule);
      // A rule-list file that cannot be read gives no long text, which is no
      // finished summary.
      if (std::ferror(files.rule_list)) {
        const std::string_view rule_list = kit_constants(run).rule_list_file;
        say(run.err, "Can't read: %.*s\n", static_cast<int>(rule_list.size()), rule_list.data());
        // This throws RunStopped, so the summary ends at this rule's count line.
        internal_error(run, IERR_FINPUT);
      }
      note_write(run, std::fprintf(files.summary, "\n%.*s\n", static_cast<int>(message.size()), message.data()) >= 0);
    }
  }
}

}  // namespace rv
