// Program 47015: the grade structure record validator.
#include "framework/driver/run.hpp"
#include "kits/grade/grade.hpp"

int main(int argc, char** argv) { return rv::run_program(grade::kit(), argc, argv); }
