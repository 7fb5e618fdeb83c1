// Program 47014: the contract record validator.
#include "framework/driver/run.hpp"
#include "kits/contract/contract.hpp"

int main(int argc, char** argv) { return rv::run_program(contract::kit(), argc, argv); }
