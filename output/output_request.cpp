#include "output/output_request.h"

#include <fstream>
#include <iostream>

#include "control/messages.h"

std::vector<std::unique_ptr<COutput>> output_requests;

bool OUTRead(const std::string& base_path, GEOLIB::GEOObjects&, const std::string&)
{
    const std::string path = base_path + ".out";
    if (!std::ifstream(path))
        return false;
    ExitNotBuilt("OUTRead", "read the output file " + path);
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
