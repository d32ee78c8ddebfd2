// The "#BLOB_PROPERTIES" block of the kinetic reaction file (read as every
// block of the file is, kinetic_block.h) and the check of the blob classes.
#include "chemistry/kinetic_blobs.h"

#include <iostream>

#include "chemistry/kinetic_block.h"
#include "chemistry/kinetic_geometry.h"
#include "mesh/mesh_list.h"

std::vector<std::unique_ptr<CKinBlob>> kinetic_blobs;

int FindKinBlob(const std::string& name)
{
    for (std::size_t i = 0; i < kinetic_blobs.size(); ++i)
        if (kinetic_blobs[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

namespace
{
using BlobBlock = KineticBlock<CKinBlob>;

void ReadSherwood(BlobBlock& b, BlockScan& scan)
{
    ReadKineticValues(scan, b.object.Sh_factor, b.object.Re_expo, b.object.Sc_expo);
}

// "DOMAIN value" or "type name value" per line; a point or polyline must
// exist. A line without its value ends the run.
void ReadInterfacialArea(BlobBlock& b, BlockScan& scan)
{
    CKinBlob& blob = b.object;
    std::string line;
    while (scan.CommentFreeDataLine(line))
    {
        LineValues values = scan.Values(line);
        std::string type, name = "domain";
        values.Read(type);
        if (type != "DOMAIN")
            values.Read(name);
        double value = 0.0;
        if (!values.Read(value)) scan.Fail(type + " " + name + ": no interfacial area");
        const long index = ReadKineticGeometryIndex(
            scan, type, name, b.geo, b.geo_name,
            [](const std::string&, const std::string&) -> std::string {
                return "error in CKinBlob::Read: point name not found!";
            },
            [](const std::string&, const std::string&) -> std::string {
                return "error in CKinBlob::Read: polyline name not found!";
            });
        blob.interfacial_area_geo_type.push_back(type);
        blob.interfacial_area_geo_name.push_back(name);
        blob.interfacial_area_value.push_back(value);
        blob.interfacial_area_geo_index.push_back(index);
    }
}

// Tested in this order. Every $INTERFACIAL_AREA list of the block is read.
const KeywordTable<BlobBlock> kBlobTable{{
    {"$NAME", ReadKineticMember<CKinBlob, &CKinBlob::name>},
    {"$D50", ReadKineticMember<CKinBlob, &CKinBlob::d50>},
    {"$CALC_SHERWOOD", ReadSherwood},
    {"$GEOMETRY", ReadKineticMember<CKinBlob, &CKinBlob::Geometry_expo>},
    {"$INTERFACIAL_AREA", ReadInterfacialArea},
}};

// An invalid value becomes the default, with the warning.
void Default(double& value, bool invalid, double fallback, const char* warning)
{
    if (!invalid)
        return;
    std::cout << warning << std::endl;
    value = fallback;
}
}  // namespace

KeywordFile::Position CKinBlob::Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                                     const std::string& geo_name)
{
    return ScanKineticBlock(*this, file, geo, geo_name, kBlobTable);
}

void CheckKinBlobs()
{
    std::cout << std::endl << "Checking defined blob classes" << std::endl;
    const std::size_t nodes = all_meshes.empty() ? 0 : all_meshes.front()->node_list.size();
    for (const std::unique_ptr<CKinBlob>& blob : kinetic_blobs)
    {
        std::cout << blob->name << std::endl;
        // Only the grain diameter must be positive; zero Sherwood values
        // and a zero geometry exponent are accepted.
        Default(blob->d50, blob->d50 <= 0.0, 1.0e-4, "  Warning: D50 <= 0., D50 is set to 1.E-4");
        Default(blob->Sh_factor, blob->Sh_factor < 0.0, 1.15,
                "  Warning: Sh_factor < 0., Sh_factor is set to 1.15");
        Default(blob->Re_expo, blob->Re_expo < 0.0, 0.654,
                "  Warning: Re_expo < 0., Re_expo is set to 0.654");
        Default(blob->Sc_expo, blob->Sc_expo < 0.0, 0.486,
                "  Warning: Sc_expo < 0., Sc_expo is set to 0.486");
        Default(blob->Geometry_expo, blob->Geometry_expo < 0.0, 0.66,
                "  Warning: Geometry_expo < 0., Geometry_expo is set to 0.66");
        long defined = 0;
        for (std::size_t node = 0; node < nodes && node < blob->interfacial_area.size(); ++node)
        {
            if (blob->interfacial_area[node] < 0.0)
            {
                std::cout << "  Warning: no value for node " << node
                          << " , Interfacial area is set to zero." << std::endl;
                blob->interfacial_area[node] = 0.0;
            }
            else
                ++defined;
        }
        std::cout << "  Values for interfacial Surfaces have been defined for " << defined
                  << " nodes by user." << std::endl;
    }
}
