// The dispatch of one field to its rule handler: selection, error lines in the
// chosen format, counting and the rule tallies; the short and long messages;
// and the database export of one field.
#pragma once

#include <cstdint>
#include <string_view>

namespace rv {

// Validates field `current_field`; returns the failing rule when the failure is
// an error, else 0 (passed, not selected, or a warning).
std::uint32_t dispatch_field();

// Validates every field of the current record in table order, as
// dispatch_field does one; in database mode each result goes on to
// write_export_field.
void dispatch_record();

// The rule's short text (at most 32 characters) from the message file, under -x.
std::string_view short_message(std::uint32_t rule);

// The rule's long text from the rule-list file (database mode).
std::string_view long_message(std::uint32_t rule);

// Writes field `current_field` to the export file: the text, or '#'/'$' masks.
void write_export_field(std::uint32_t error_rule);


}  // namespace rv
