// Program 47013: the staff person record validator.
#include "framework/driver/run.hpp"
#include "kits/person/person.hpp"

int main(int argc, char** argv) { return rv::run_program(person::kit(), argc, argv); }
