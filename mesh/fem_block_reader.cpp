// The own mesh format: a "#FEM_MSH" block of keyword sections up to "#STOP".
//
//   #FEM_MSH
//   $PCS_TYPE        next line: process type name
//   $GEO_NAME        next line: geometry name
//   $GEO_TYPE        next line: geometry type name and geometry name
//   $AXISYMMETRY     flag
//   $CROSS_SECTION   flag
//   $NODES           next line: count; then "number x y z [$AREA area]" per node
//   $ELEMENTS        next line: count; then "number material [-1] type nodes..."
//   $LAYER           next line: number of layers
//   #STOP
//
// A keyword counts wherever it stands in a line (comment lines included);
// the first keyword of the list above that a line holds is acted on.
#include <string>

#include "mesh/mesh.h"
#include "mesh/mesh_file_reader.h"
#include "mesh/mesh_records.h"

namespace
{
// The value line after a keyword: its first token must not be a keyword.
void RequireValueLine(MeshFileReader& reader, const char* keyword, const char* what)
{
    if (!reader.NextRecord())
        reader.Fail(std::string(keyword) + ": the file ends before the " + what);
    const char first = reader.Token(0).front();
    if (first == '$' || first == '#')
        reader.Fail(std::string(keyword) + ": the " + what + " is missing");
}

// What the sections of a "#FEM_MSH" block are read with and into.
struct MeshBlock
{
    MeshFileReader& reader;
    CFEMesh& mesh;
};

void Stop(MeshBlock& block, BlockScan& scan) { scan.EndBlock(block.reader.File().Tell()); }

void ReadPcsType(MeshBlock& block, BlockScan&)
{
    MeshFileReader& reader = block.reader;
    CFEMesh& mesh = block.mesh;
    RequireValueLine(reader, "$PCS_TYPE", "process type name");
    mesh.pcs_type_name = reader.TokenText(0);
}

void ReadGeoName(MeshBlock& block, BlockScan&)
{
    MeshFileReader& reader = block.reader;
    CFEMesh& mesh = block.mesh;
    RequireValueLine(reader, "$GEO_NAME", "geometry name");
    mesh.geo_name = reader.TokenText(0);
}

void ReadGeoType(MeshBlock& block, BlockScan&)
{
    MeshFileReader& reader = block.reader;
    CFEMesh& mesh = block.mesh;
    RequireValueLine(reader, "$GEO_TYPE", "geometry type and name");
    if (reader.TokenCount() < 2)
        reader.Fail("$GEO_TYPE: the geometry name after the type is missing");
    mesh.geo_type_name = reader.TokenText(0);
    mesh.geo_name = reader.TokenText(1);
}

void ReadAxisymmetry(MeshBlock& block, BlockScan&)
{
    CFEMesh& mesh = block.mesh;
    mesh.axisymmetric = true;
}

void ReadCrossSection(MeshBlock& block, BlockScan&)
{
    CFEMesh& mesh = block.mesh;
    mesh.cross_section = true;
}

void ReadNodes(MeshBlock& block, BlockScan&)
{
    MeshFileReader& reader = block.reader;
    CFEMesh& mesh = block.mesh;
    RequireValueLine(reader, "$NODES", "node count");
    const long count = reader.Count(0, "$NODES: the node count");
    ReadNodeRecords(reader, mesh, count, "$NODES", true);
}

void ReadElements(MeshBlock& block, BlockScan&)
{
    MeshFileReader& reader = block.reader;
    CFEMesh& mesh = block.mesh;
    RequireValueLine(reader, "$ELEMENTS", "element count");
    const long count = reader.Count(0, "$ELEMENTS: the element count");
    ReadElementRecords(reader, mesh, count, 0, "$ELEMENTS", true);
}

void ReadLayer(MeshBlock& block, BlockScan&)
{
    MeshFileReader& reader = block.reader;
    CFEMesh& mesh = block.mesh;
    RequireValueLine(reader, "$LAYER", "number of layers");
    const long layers = reader.Integer(0, "$LAYER: the number of layers");
    if (layers < 0 || layers > 0x7fffffffL)
        reader.Fail("$LAYER: " + std::to_string(layers) + " is not a number of layers");
    mesh.SetNumberOfLayers(static_cast<int>(layers));
}

// Raw lines (comment lines included), tested in this order; the first keyword
// a line holds is read. "#STOP" ends the block.
const KeywordTable<MeshBlock> kMeshTable{
    {
        {"#STOP", Stop},
        {"$PCS_TYPE", ReadPcsType},
        {"$GEO_NAME", ReadGeoName},
        {"$GEO_TYPE", ReadGeoType},
        {"$AXISYMMETRY", ReadAxisymmetry},
        {"$CROSS_SECTION", ReadCrossSection},
        {"$NODES", ReadNodes},
        {"$ELEMENTS", ReadElements},
        {"$LAYER", ReadLayer},
    },
    BlockEnd::ByRule,
    KeywordText::Raw,
};
}  // namespace

void CFEMesh::ReadFEMBlock(MeshFileReader& reader)
{
    MeshBlock block{reader, *this};
    ScanBlock(block, reader.File(), kMeshTable);
}
