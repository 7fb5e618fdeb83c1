// The command line: the data file's name and the switches, into the run settings.
#pragma once

namespace rv {

struct Run;

// Reads every argument after the program's own; stops the run on an argument it
// cannot accept.
void parse_switches(Run& run, int argc, char** argv);

// Prints the usage text and ends the run with -1; in database mode prints
// nothing and returns.
void print_usage(Run& run);

}  // namespace rv
