#include "checker/reports.hpp"
namespace check {
std::string html_report(const std::vector<Return>&) { return ""; }
}
