// NAPL blob classes ("#BLOB_PROPERTIES" of the kinetic reaction file).
//
// A blob class describes NAPL ganglia of one kind: a grain diameter, the
// coefficients of the Sherwood relation Sh = Sh_factor Re^Re_expo Sc^Sc_expo
// of the mass-transfer coefficient, the exponent of the shrinking
// interfacial area, and initial interfacial areas given on geometry. A
// "NAPLdissolution" reaction names its blob class.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"

namespace GEOLIB
{
class GEOObjects;
}

class CKinBlob
{
public:
    // Reads one "#BLOB_PROPERTIES" block from the line after its mark and
    // returns where the file loop goes on. Points and polylines of
    // $INTERFACIAL_AREA are looked up among the geometry stored under
    // geo_name; one that is not there ends the run.
    KeywordFile::Position Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                               const std::string& geo_name);

    // The echo record (kinetic_echo.cpp).
    void WriteEcho(std::ostream& os) const;

    std::string name;
    double d50 = -1.0;  // mean grain diameter
    double Sh_factor = -1.0;
    double Re_expo = -1.0;
    double Sc_expo = -1.0;
    double Geometry_expo = -1.0;  // exponent of the interfacial-area scaling
    // Work values of the node being integrated (kinetic step).
    double Mass = 0.0;
    double Volume = 0.0;
    double Masstransfer_k = 0.0;
    double current_Interfacial_area = 0.0;
    // $INTERFACIAL_AREA entries: "DOMAIN value" (name "domain") or "type
    // name value"; the index is that of a point or a polyline, -1 for other
    // types.
    std::vector<double> interfacial_area_value;
    std::vector<std::string> interfacial_area_geo_type;
    std::vector<std::string> interfacial_area_geo_name;
    std::vector<long> interfacial_area_geo_index;
    // One per mesh node (ConfigureKinBlobs); negative where no value was
    // given, 0 there after CheckKinBlobs.
    std::vector<double> interfacial_area;
};

// The blob classes in file order.
extern std::vector<std::unique_ptr<CKinBlob>> kinetic_blobs;

// The position in kinetic_blobs of the class of that name; -1 when none has it.
int FindKinBlob(const std::string& name);

// Replaces invalid blob values by defaults, each with a warning on standard
// output: d50 <= 0 by 1e-4, a negative Sherwood value or geometry exponent
// by 1.15, 0.654, 0.486, 0.66; a node without interfacial area gets 0.
void CheckKinBlobs();
