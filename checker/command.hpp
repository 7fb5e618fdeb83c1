// oske-check's command line, for the program's own main and for a page that
// runs the same checker in a browser.
#pragma once

#include <string>
#include <vector>

#include "checker/run.hpp"

namespace check {

// Checks the returns the arguments (those after the program's name, UTF-8)
// name, as oske-check does; `observer` is told how each run goes. Returns
// the exit status.
int run_command(const std::vector<std::string>& args, const RunObserver& observer = {});

}  // namespace check
