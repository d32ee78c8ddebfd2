// The error exit of the stiff integrator.
#pragma once

#include <string>

// Writes the message and a line end to standard output, then on standard
// error "\n \n Numerical Recipes run-time error...\n", the message, a line end
// and "...now exiting to system...\n", and ends the run with exit code 1.
[[noreturn]] void ode_runtime_error(const std::string& message);
