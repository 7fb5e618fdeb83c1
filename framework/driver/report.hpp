// Report headers, and the rule tallies of database mode.
#pragma once

namespace rv {

// The column header of the chosen report format, before the first line.
void write_report_header();

// Database mode: per failing rule, grouped by field, the count and long message.
void write_rule_tallies();

}  // namespace rv
