#include "control/program_entry.h"

int main(int argc, char** argv) { return RunPmx(argc, argv); }
