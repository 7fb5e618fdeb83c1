// The checker's verdict on each return, with its reasons in the order to mend
// them: first what kept a file from being checked, then the files that are
// not what they should be, the structure stops, the notes across the files,
// the errors by count, and last the warnings.
#pragma once

#include <string>
#include <vector>

#include "checker/check.hpp"

namespace check {

// Sets the return's verdict and reasons from what was found about it.
void judge(Return& ret);

// Marks each rule whose every failure lies on a line a hint explains (the
// field names of a header row), so that it is told under its cause.
void mark_causes(DataFile& file);

// The run's exit status from its verdicts: 2 when a return (or the repaired
// copies of one) could not be checked, else 1 when one is not ready, else 0.
int exit_status(const std::vector<Return>& returns);

// "3 returns: 1 ready, 2 not ready".
std::string summary_line(const std::vector<Return>& returns);

}  // namespace check
