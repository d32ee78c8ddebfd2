// The solvers of outside libraries that this build does not include.
#include "control/base/messages.h"
#include "solvers/linear_solvers.h"

namespace
{
[[noreturn]] void NotIncluded(const char* solver)
{
    MsgText(std::string("!!!! Error: ") + solver + "-Solver not included in this version!");
    MsgLine(" ");
    ExitFatal();
}
}  // namespace

int32_t SolveAMG1R5Missing(double*, double*, long)
{
    NotIncluded("AMG1R5");
}

int32_t SolveUMFMissing(double*, double*, long)
{
    NotIncluded("UMF");
}
