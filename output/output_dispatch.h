// The output of a step: OUTData.
//
// The dispatch that decides per request whether it is due at the step and
// calls its writer (Tecplot, legacy VTK, VTK XML) is not built yet. Until it
// is, OUTData keeps a record of every call, so that the time loop can be
// checked for when output happens; it writes nothing, and a model with
// output requests is refused with a message.
#pragma once

#include <vector>

// One call of OUTData.
struct OutputDataCall
{
    double time;
    int step;
};

// Every call of OUTData in this run, in calling order.
extern std::vector<OutputDataCall> output_data_calls;

// The output of every request due at the time or step; the driver calls it
// with time 0 and step 0 before the first step and after each accepted step
// in which every process was due.
void OUTData(double time, int step);
