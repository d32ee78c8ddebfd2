// The output of a time step: OUTData writes every output request that is due
// at the step's time.
//
// Stand-in until the writers exist: a model with output requests is refused
// when it is read, so OUTData has nothing to write; it records its calls,
// which lets the time loop be checked.
#pragma once

#include <utility>
#include <vector>

void OUTData(double time, int step);

// The (time, step) of every OUTData call of the run, in call order.
extern std::vector<std::pair<double, int>> out_data_calls;
