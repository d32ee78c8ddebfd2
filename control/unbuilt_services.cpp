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

bool KRCRead(const std::string& base_path, GEOLIB::GEOObjects&, const std::string&)
{
    return RefuseModelFile("KRCRead", base_path + ".krc", "kinetic reaction file");
}

// Without kinetic reactions nothing is written.
bool KRCWriteEcho(const std::string&)
{
    return true;
}

void ReadParticleFile(const std::string& base_path)
{
    RefuseModelFile("ReadParticleFile", base_path + ".pct", "particle file");
}

void CreateFluidMomentum(const std::string&)
{
    if (FindProcessByType(FLUID_MOMENTUM))
        ExitNotBuilt("CreateFluidMomentum", "compute fluid momentum");
}
