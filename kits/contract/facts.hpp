// What many contract rules turn on: whether TERMS is 3, whether a date is
// written open-ended, and the activity sets of the contract.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"

namespace contract {

// The date is written 99991231, the open-ended date as eight digits (the date
// reading's is_open_ended takes it in any date form).
inline bool written_open_ended(rv::Run& run, Field date) { return rv::is_code(rv::field_value(run, date), "99991231"); }

inline constexpr std::array<Field, 3> activities{ACT1, ACT2, ACT3};

// One of the 13 activity codes other than 2A.
inline bool is_non_2a_code(std::string_view code) {
  // XX, an unused activity and the commonest, first.
  return rv::is_one_of(code, "XX", "1", "2B", "3A", "3B", "3C", "4A", "4B", "5", "6", "7", "8", "9");
}

// What a dozen rules and more ask of a record's terms and of its three
// activities, read once per line.
struct RecordFacts {
  bool terms_3 = false;     // TERMS is 3
  bool any_2a = false;      // at least one activity is 2A
  bool all_non_2a = false;  // every activity is one of the non-2A codes
};

inline void read_contract_facts(rv::Run& run, RecordFacts& facts) {
  bool any_2a = false;
  bool all_non_2a = true;
  for (Field f : activities) {
    const std::string_view code = rv::field_value(run, f);
    any_2a = any_2a || rv::is_code(code, "2A");
    all_non_2a = all_non_2a && is_non_2a_code(code);
  }
  facts = {.terms_3 = rv::is_code(rv::field_value(run, TERMS), "3"), .any_2a = any_2a, .all_non_2a = all_non_2a};
}

// The contract's facts of the current record, read once its line is split.
inline void read_record_facts(rv::Run& run) { read_contract_facts(run, rv::kept_facts<RecordFacts>(run)); }
inline const RecordFacts& record_facts(rv::Run& run) { return rv::kept_facts<RecordFacts>(run); }

// The contract is on terms 3.
inline bool terms_3(rv::Run& run) { return record_facts(run).terms_3; }

// At least one activity of the contract is 2A.
inline bool is_2a(rv::Run& run) { return record_facts(run).any_2a; }

// Every activity is one of the 13 non-2A codes.
inline bool all_non_2a(rv::Run& run) { return record_facts(run).all_non_2a; }

}  // namespace contract
