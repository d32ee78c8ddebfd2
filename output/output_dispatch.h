// The output of a step: OUTData decides for every output request whether it
// is due and calls the writer of its format and geometry.
//
// A request is due by step at step 0 and, without output times, at every
// multiple of its step interval. Otherwise a listed output time that the
// call reaches is written and taken off the list, one per call: Tecplot
// requests reach a time t when t < time or |time - t| < the machine epsilon,
// VTK requests when t <= time. Formats: "TECPLOT" and "MATLAB" (Tecplot, by
// geometry: domain, polyline profile, point time curve at every call,
// surface), "VTK" (legacy VTK of the domain), a name holding "PVD" (VTK XML
// of the domain with its collection; "PVD_A" appended data). After every
// request, due or not, the flux across its polyline is written.
#pragma once

#include <vector>

// One call of OUTData.
struct OutputDataCall
{
    double time;
    int step;
};

// Every call of OUTData in this run, in calling order (read by the tests of
// the time loop).
extern std::vector<OutputDataCall> output_data_calls;

// The output of every request due at the time or step; the driver calls it
// with time 0 and step 0 before the first step and after each accepted step
// in which every process was due.
void OUTData(double time, int step);
