// The method table: the number of a $LINEAR_SOLVER line, its name and its
// routine.
#include "solvers/linear_solvers.h"

namespace
{
struct MethodEntry
{
    const char* name;
    LinearSolverRoutine routine;
};

// The position in the table is the method number: row 0 serves method 1, so the order must follow
// LinearSolverMethod. A row put in between would shift every later number to another solver.
const MethodEntry methods[] = {
    {"GAUSS", SolveGauss},
    {"BICGSTAB", SpBICGSTAB},
    {"BICG", SolveBiCG},
    {"QMRCGSTAB", SolveQMRCGStab},
    {"CG", SolveCG},
    {"CGNR", SolveCGNR},
    {"CGS", SolveCGS},
    {"RICHARDSON", SolveRichardson},
    {"JOR", SolveJOR},
    {"SOR", SolveSOR},
    {"AMG1R5", SolveAMG1R5Missing},
    {"UMF", SolveUMFMissing},
};

const MethodEntry* Entry(int method)
{
    const int count = static_cast<int>(sizeof(methods) / sizeof(*methods));
    // Method 12 gives methods[11], while 0 and 13 give null, which the two lookups below turn into
    // a null routine and an empty name.
    return method >= 1 && method <= count ? &methods[method - 1] : nullptr;
}
}  // namespace

LinearSolverRoutine LinearSolverRoutineOf(int method)
{
    const MethodEntry* entry = Entry(method);
    return entry ? entry->routine : nullptr;
}

const char* LinearSolverMethodName(int method)
{
    const MethodEntry* entry = Entry(method);
    return entry ? entry->name : "";
}
