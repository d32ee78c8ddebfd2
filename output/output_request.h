// Output requests of the .out file.
#pragma once

#include <memory>
#include <vector>

#include "control/names.h"

// One output request: what is written, where and when.
class COutput : public GeoInfo, public ProcessInfo, public DistributionInfo
{
public:
    // Output times; every one of them is also a time that steps must end on.
    std::vector<double> time_list;
};

// The output requests in file order.
extern std::vector<std::unique_ptr<COutput>> output_requests;
