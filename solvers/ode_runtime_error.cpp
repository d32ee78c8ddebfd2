#include "solvers/ode_runtime_error.h"

#include <cstdio>

#include "control/base/messages.h"

void ode_runtime_error(const std::string& message)
{
    // The message first on standard output, flushed so that it stands before
    // the banner when both streams go to one place.
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "\n \n Numerical Recipes run-time error...\n");
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fprintf(stderr, "...now exiting to system...\n");
    ExitFatal();
}
