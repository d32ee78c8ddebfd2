// TEMP stand-ins until the numerics land.
#include "processes/process.h"
void CNQProcess::BindNumerics() {}
void CNQProcess::CreateEquationSystem(long, long) {}
int NumericsFctMethodTemp() { return -1; }
void DeleteEquationSystems() {}
void DeleteAllNumerics() {}
bool NUMRead(const std::string&) { return false; }
