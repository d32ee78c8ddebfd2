#include "output/output_dispatch.h"

#include "control/messages.h"
#include "output/output_request.h"

std::vector<OutputDataCall> output_data_calls;

void OUTData(double time, int step)
{
    output_data_calls.push_back({time, step});
    if (!output_requests.empty())
        ExitNotBuilt("OUTData", "write the output requests of the .out file");
}
