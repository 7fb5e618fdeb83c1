// Report headers, and the rule tallies of database mode.
#pragma once

namespace rv {

struct Run;

// The column header of the chosen report format, before the first line.
void write_report_header(Run& run);

// Database mode: per failing rule, grouped by field, the count and long message.
void write_rule_tallies(Run& run);

}  // namespace rv
