// Shared pieces of the Tecplot and dispatch tests: a model folder whose
// geometry and mesh files are read as the model input reads them, requests
// read from an output request file, and the blocks of a Tecplot file.
#pragma once

#include <string>
#include <vector>

#include "geometry/geo_objects.h"
#include "geometry/gli_reader.h"
#include "geometry/gli_store.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_file.h"
#include "mesh/topology.h"
#include "output/output_test_support.h"

namespace tecplot_test
{
using namespace output_test;

// A 3 x 2 grid of nodes (node 3j + i at x = i, y = j) and a node (3, 0.5):
// a quadrilateral, two triangles and a line.
const char kMixedMesh[] =
    "#FEM_MSH\n$NODES\n7\n"
    "0 0 0 0\n1 1 0 0\n2 2 0 0\n3 0 1 0\n4 1 1 0\n5 2 1 0\n6 3 0.5 0\n"
    "$ELEMENTS\n4\n"
    "0 0 quad 0 1 4 3\n1 0 tri 1 2 5\n2 0 tri 1 5 4\n3 0 line 2 6\n#STOP\n";

// A strip of 4 x 1 unit quadrilaterals (nodes 0-4 on y = 0, 5-9 on y = 1),
// with the polylines along its bottom, its right end and its middle, the
// points at its lower left corner and at (2.4, 0.6), and a surface of its
// two right quadrilaterals.
const char kStripMesh[] =
    "#FEM_MSH\n$NODES\n10\n"
    "0 0 0 0\n1 1 0 0\n2 2 0 0\n3 3 0 0\n4 4 0 0\n"
    "5 0 1 0\n6 1 1 0\n7 2 1 0\n8 3 1 0\n9 4 1 0\n"
    "$ELEMENTS\n4\n"
    "0 0 quad 0 1 6 5\n1 0 quad 1 2 7 6\n2 0 quad 2 3 8 7\n3 0 quad 3 4 9 8\n#STOP\n";
const char kStripGeometry[] =
    "#POINTS\n0 0 0 0 $NAME POINT0\n1 4 0 0\n2 4 1 0\n3 2 0 0\n4 2 1 0\n"
    "5 2.4 0.6 0 $NAME WELL\n6 0 1 0\n"
    "#POLYLINE\n$NAME\nBOTTOM\n$POINTS\n0\n1\n"
    "#POLYLINE\n$NAME\nRIGHT\n$POINTS\n1\n2\n"
    "#POLYLINE\n$NAME\nMIDDLE\n$POINTS\n3\n4\n"
    "#POLYLINE\n$NAME\nRIGHT_HALF\n$POINTS\n3\n1\n2\n4\n3\n"
    "#SURFACE\n$NAME\nRIGHT_PART\n$TYPE\n0\n$POLYLINES\nRIGHT_HALF\n"
    "#STOP\n";

class TecplotModel : public OutputTest
{
protected:
    void TearDown() override
    {
        GEOClearAll();
        fluid_properties.clear();
        OutputTest::TearDown();
    }

    // Writes m.gli and m.msh and reads them into both geometry stores and
    // the mesh list, with the topology built.
    void ReadModel(const std::string& gli, const std::string& msh)
    {
        base = dir / "m";
        geo_name = base + ".gli";
        dir.Write("m.gli", gli);
        dir.Write("m.msh", msh);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GEOReadGliFile(base);
        GEOLIB::readGLIFile(geo_name, geo);
        all_meshes.push_back(FEMRead(base, &geo, &geo_name));
        MSHConstructAllGrids(false);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        mesh = all_meshes.front().get();
    }

    // Reads m.out and binds every request to its process and mesh.
    void ReadRequests(const std::string& out)
    {
        dir.Write("m.out", out);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        OUTRead(base, geo, geo_name);
        for (const auto& request : output_requests) request->init();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    // A request of the whole mesh written at time 15, under the base path.
    COutput& Request(ProcessTypeId type, const std::vector<std::string>& names)
    {
        output_requests.push_back(std::make_unique<COutput>(static_cast<int>(output_requests.size())));
        COutput& o = *output_requests.back();
        o.SetPcsType(type);
        o.nod_value_names = names;
        o.file_base_name = base;
        o.mesh = mesh;
        o.output_time = 15.0;
        return o;
    }

    std::string File(const std::string& suffix) const { return pmx_test::ReadFile(base + suffix); }

    pmx_test::TempDir dir;
    std::string base;
    std::string geo_name;
    GEOLIB::GEOObjects geo;
    CFEMesh* mesh = nullptr;
};

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// How many lines of the text begin with the prefix.
inline int CountLines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : Lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

// The numbers written, each followed by a blank, as a row of a Tecplot file.
inline std::string Row(const std::vector<double>& values)
{
    std::string row;
    for (double v : values) row += Sci(v) + " ";
    return row + "\n";
}
// A zone of a Tecplot domain file and the .vtu of the same step.
struct ZoneAndGrid
{
    std::string tec;
    int zone;
    std::string vtu;
};

// Runs check_tecplot.py on the zones; answers its exit code and prints what
// it reported.
inline int RunTecplotCheck(const std::vector<ZoneAndGrid>& checks)
{
    std::vector<std::string> args = {std::string(PMX_TEST_DATA) + "/../output/check_tecplot.py"};
    for (const ZoneAndGrid& c : checks)
        args.insert(args.end(), {c.tec, std::to_string(c.zone), c.vtu});
    ProgramOptions options;
    options.capture = true;
    ProgramResult result = RunProgram("/usr/bin/python3", args, options);
    std::cout << result.output << result.errors;
    return result.exit_code;
}
}  // namespace tecplot_test
