#include "control/unbuilt_services.h"

#include <fstream>
#include <iostream>

#include "control/base/messages.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"

bool RefuseModelFile(const char* reader, const std::string& path, const char* what)
{
    if (!std::ifstream(path))
        return false;
    ExitNotBuilt(reader, std::string("read the ") + what + " " + path);
}

void PQCRead(const std::string& base_path)
{
    RefuseModelFile("PQCRead", base_path + ".pqc", "chemistry coupling file");
}
