// The program's entry: hands over to the run and ends with the exit code it
// returns.
#include "run/run_main.h"

int main(int argc, char** argv) { return tovan::RunProgram(argc, argv); }
