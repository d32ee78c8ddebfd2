/*
 * Ends the run when a model has a domain decomposition file or names files for element-wise medium
 * properties, and otherwise lets the run go on.
 */
#include "control/unbuilt_services.h"

#include <fstream>
#include <iostream>

#include "control/base/messages.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"

bool RefuseModelFile(const char* reader, const std::string& path, const char* what)
{
    // Opening the file for reading is the test, so one that exists but cannot be opened also
    // counts as absent.
    if (!std::ifstream(path))
        return false;
    ExitNotBuilt(reader, std::string("read the ") + what + " " + path);
}

void DOMRead(const std::string& base_path)
{
    std::cout << "DOMRead: " << std::flush;
    if (!RefuseModelFile("DOMRead", base_path + ".ddc", "domain decomposition file"))
        std::cout << "no DDC file" << std::endl;
}

void MMPSetDistributedProperties()
{
    for (const auto& medium : medium_properties)
        if (!medium->permeability_file.empty() || !medium->porosity_file.empty() ||
            !medium->geo_area_file.empty())
            ExitNotBuilt("MMPSetDistributedProperties",
                         "distribute the element-wise properties of medium " + medium->name);
}
