// The constants of the small record types that framework tests define for
// themselves (record code 47099, identified by field 1).
#pragma once

#include "framework/validation/kit.hpp"

namespace rvtest {

inline constexpr rv::KitConstants test_kit_constants{.kit_code = "47099",
                                                      .record_type = 99,
                                                      .key_field = 1,
                                                      .contract_id_field = 0,
                                                      .rules_version = "1.0",
                                                      .date_written = "2009-01-01 00:00:00",
                                                      .valid_entry_file = "47099va.csv",
                                                      .error_file_name = "47099.err",
                                                      .message_file = "47099.bin",
                                                      .rule_list_file = "47099rl.csv",
                                                      .loads_postcodes = false};

}  // namespace rvtest
