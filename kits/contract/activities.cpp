// Contract activity and cost-centre rules: a contract's work is split over up
// to three activities (ACTn), each charged to a cost centre (CCENTREn) with a
// proportion (CCPROPn). The first triple must be present; an unused second or
// third triple is coded XX, XX, XXXXX. The three proportions must add up to 100
// per cent within three tenths.
#include <cstdint>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/contract/contract.hpp"
#include "kits/contract/handlers.hpp"
#include "kits/contract/readings.hpp"

namespace contract {
namespace {

using rv::field_value;
using rv::report;

// The rules of CCENTRE2 or CCENTRE3 and the activity it is paired with.
struct CostCentreRules {
  Field activity;
  std::uint32_t valid_code;
  std::uint32_t missing_activity;  // activity XX, cost centre given
  std::uint32_t present_activity;  // activity given, cost centre XX
};

// The rules of CCPROP2 or CCPROP3 and the cost centre it is paired with.
struct ProportionRules {
  Field cost_centre;
  std::uint32_t format;
  std::uint32_t missing_cost_centre;  // cost centre XX, proportion given
  std::uint32_t present_cost_centre;  // cost centre given, proportion XXXXX
};

// An activity must be a valid code written from the first position.
std::uint32_t validate_activity(rv::Run& run, Field activity, std::uint32_t rule) {
  const bool valid = rv::is_valid_code(run, activity);
  if ((!valid || field_value(run, activity).starts_with(' ')) && report(run, rule)) return rule;
  return 0;
}

std::uint32_t validate_cost_centre(rv::Run& run, Field cost_centre, const CostCentreRules& rules) {
  const std::string_view centre = field_value(run, cost_centre);
  const bool activity_unused = rv::is_code(field_value(run, rules.activity), "XX");
  if (!rv::is_valid_code(run, cost_centre) && report(run, rules.valid_code)) return rules.valid_code;
  if (activity_unused && !rv::is_code(centre, "XX") && report(run, rules.missing_activity))
    return rules.missing_activity;
  if (!activity_unused && rv::is_code(centre, "XX") && report(run, rules.present_activity))
    return rules.present_activity;
  return 0;
}

std::uint32_t validate_proportion(rv::Run& run, Field proportion, const ProportionRules& rules) {
  const std::string_view share = field_value(run, proportion);
  const bool centre_unused = rv::is_code(field_value(run, rules.cost_centre), "XX");
  const bool unused = rv::is_code(share, "XXXXX");
  if (!unused && !rv::is_tenths_value(run, 1) && report(run, rules.format)) return rules.format;
  if (centre_unused && !unused && report(run, rules.missing_cost_centre)) return rules.missing_cost_centre;
  if (!centre_unused && unused && report(run, rules.present_cost_centre)) return rules.present_cost_centre;
  return 0;
}

}  // namespace

std::uint32_t validate_act1(rv::Run& run) { return validate_activity(run, ACT1, 510); }

std::uint32_t validate_ccentre1(rv::Run& run) {
  if (!rv::is_valid_code(run, CCENTRE1) && report(run, 511)) return 511;
  return 0;
}

// Tested in the order 513, 633.
std::uint32_t validate_ccprop1(rv::Run& run) {
  // 100.0, a contract's one activity, is in the right form.
  if (!rv::is_code(field_value(run, CCPROP1), "100.0") && !rv::is_tenths_value(run, 1) && report(run, 513)) return 513;
  // The sum is taken in tenths: each proportion scaled first, then added in
  // field order, so that 033.2 + 033.2 + 033.3 comes to exactly 997. An
  // unused proportion, XXXXX, is no number and adds nothing.
  const auto tenths_of = [&run](Field proportion) {
    return rv::is_code(field_value(run, proportion), "XXXXX") ? 0.0 : 10.0 * decimal_value(run, proportion);
  };
  const double first = tenths_of(CCPROP1);
  const double second = tenths_of(CCPROP2);
  const double third = tenths_of(CCPROP3);
  const double tenths = first + second + third;
  if ((tenths < 997.0 || tenths > 1003.0) && report(run, 633)) return 633;
  return 0;
}

std::uint32_t validate_act2(rv::Run& run) { return validate_activity(run, ACT2, 514); }

// Tested in the order 516, 634, 635.
std::uint32_t validate_ccentre2(rv::Run& run) {
  static constexpr CostCentreRules rules{ACT2, 516, 634, 635};
  return validate_cost_centre(run, CCENTRE2, rules);
}

// Tested in the order 520, 636, 637.
std::uint32_t validate_ccprop2(rv::Run& run) {
  static constexpr ProportionRules rules{CCENTRE2, 520, 636, 637};
  return validate_proportion(run, CCPROP2, rules);
}

std::uint32_t validate_act3(rv::Run& run) { return validate_activity(run, ACT3, 523); }

std::uint32_t validate_ccentre3(rv::Run& run) {
  static constexpr CostCentreRules rules{ACT3, 525, 638, 639};
  return validate_cost_centre(run, CCENTRE3, rules);
}

// Tested in the order 527, 529, 640.
std::uint32_t validate_ccprop3(rv::Run& run) {
  static constexpr ProportionRules rules{CCENTRE3, 527, 529, 640};
  return validate_proportion(run, CCPROP3, rules);
}

}  // namespace contract
