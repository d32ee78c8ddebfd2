#include "output/output_request.h"

#include <iostream>

#include "control/messages.h"
#include "control/unbuilt_services.h"

std::vector<std::unique_ptr<COutput>> output_requests;

bool OUTRead(const std::string& base_path, GEOLIB::GEOObjects&, const std::string&)
{
    return RefuseModelFile("OUTRead", base_path + ".out", "output file");
}

void COutput::init()
{
    ExitNotBuilt("COutput::init", "bind output requests");
}

void OUTValidate()
{
    std::cout << "Checking output data " << std::endl;
    if (!output_requests.empty())
        ExitNotBuilt("OUTValidate", "check output requests");
}

void OUTClear()
{
    output_requests.clear();
}
