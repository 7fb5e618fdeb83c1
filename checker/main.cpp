// oske-check: checks whole returns at once (checker/command.cpp).
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "checker/command.hpp"
#include "checker/reports.hpp"
#include "checker/system.hpp"

namespace {

// The arguments as UTF-8: on Windows from the wide command line, so that
// names in any script reach the checker whole.
std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(check::name_text(check::fs::path(wide[i])));
    LocalFree(wide);
  }
  return args;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  check::set_console_utf8();
  check::catch_interrupts();
  try {
    return check::run_command(arguments(argc, argv));
  } catch (const std::bad_alloc&) {
    // Not even the arguments could be held: the checker stops as it does
    // for any failure of its own.
    check::write_console_line(stderr, "oske-check: out of memory");
  }
  return 2;
}
