/*
 * Appends each call's time and step to a growing list.
 */
#include "output/output_data.h"

std::vector<std::pair<double, int>> out_data_calls;

void OUTData(double time, int step)
{
    out_data_calls.emplace_back(time, step);
}
