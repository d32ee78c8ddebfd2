// Output requests of the .out file.
//
// This build reads no .out file yet: a model without one has no output
// requests, a model with one is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/names.h"

namespace GEOLIB
{
class GEOObjects;
}

// One output request: what is written, where and when.
class COutput : public GeoInfo, public ProcessInfo, public DistributionInfo
{
public:
    // Binds the request to its process and mesh.
    void init();

    // Node value names ($NOD_VALUES), in file order.
    std::vector<std::string> nod_value_names;
    // Output times; every one of them is also a time that steps must end on.
    std::vector<double> time_list;
};

// The output requests in file order.
extern std::vector<std::unique_ptr<COutput>> output_requests;

// Reads base_path + ".out"; false, silently, when the file cannot be opened.
bool OUTRead(const std::string& base_path, GEOLIB::GEOObjects& geo_objects,
             const std::string& geo_name);
// Prints "Checking output data " and checks every request.
void OUTValidate();
void OUTClear();
