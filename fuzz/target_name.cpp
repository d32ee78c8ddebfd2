// The name of the harness's row of the reader table: the one file that each
// fuzzing program compiles for itself (PMX_FUZZ_TARGET, fuzz/CMakeLists.txt).
#include "fuzz/reader_targets.h"

const char* const kFuzzTargetName = PMX_FUZZ_TARGET;
