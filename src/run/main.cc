// The program's entry: hands over to the run, which never returns normally.
#include "run/run_main.h"

int main(int argc, char** argv) { return tovan::RunProgram(argc, argv); }
