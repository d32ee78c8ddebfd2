// Meshes written by the gmsh program itself (version 2 text format) are read
// whole, and their topology closes: the element measures add up to the
// domain, the boundary faces to its boundary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "mesh/mesh_list.h"
#include "mesh_test_support.h"

using pmx_test::TempDir;

namespace
{
// The gmsh executable on the search path; empty when there is none.
std::string FindGmsh()
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
    {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "gmsh";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::string();
}

// A unit square (2-D) or unit cube (3-D, the square extruded along z).
std::string Geometry(int dimension, bool physical_groups)
{
    std::string geo =
        "lc = 0.3;\n"
        "Point(1) = {0, 0, 0, lc}; Point(2) = {1, 0, 0, lc};\n"
        "Point(3) = {1, 1, 0, lc}; Point(4) = {0, 1, 0, lc};\n"
        "Line(1) = {1, 2}; Line(2) = {2, 3}; Line(3) = {3, 4}; Line(4) = {4, 1};\n"
        "Curve Loop(1) = {1, 2, 3, 4};\n"
        "Plane Surface(1) = {1};\n";
    if (dimension == 3) geo += "out[] = Extrude {0, 0, 1} { Surface{1}; };\n";
    if (physical_groups)
        geo += dimension == 3 ? "Physical Volume(5) = {out[1]};\n"
                              : "Physical Surface(\"rock\", 7) = {1};\n";
    return geo;
}

// What the file holds: its node count and its element records by GMSH type.
struct FileCounts
{
    long nodes = 0;
    std::map<int, long> elements_by_type;
};

FileCounts CountRecords(const std::string& path)
{
    FileCounts counts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line == "$Nodes")
        {
            in >> counts.nodes;
        }
        else if (line == "$Elements")
        {
            long n = 0;
            in >> n;
            std::getline(in, line);
            for (long i = 0; i < n && std::getline(in, line); ++i)
            {
                std::istringstream record(line);
                int number = 0, type = 0;
                record >> number >> type;
                ++counts.elements_by_type[type];
            }
        }
    }
    return counts;
}

class GmshProgram : public testing::TestWithParam<std::tuple<int, bool>>
{
};

TEST_P(GmshProgram, MeshIsReadWholeAndItsTopologyCloses)
{
    const int dimension = std::get<0>(GetParam());
    const bool physical = std::get<1>(GetParam());
    const std::string gmsh = FindGmsh();
    ASSERT_FALSE(gmsh.empty()) << "gmsh is not installed (.ci/setup installs it)";

    TempDir dir;
    dir.Write("domain.geo", Geometry(dimension, physical));
    ProgramOptions options;
    options.capture = true;
    ProgramResult run = RunProgram(gmsh,
                                   {"-" + std::to_string(dimension), "-format", "msh2", "-o",
                                    dir / "m.msh", dir / "domain.geo"},
                                   options);
    ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;

    const FileCounts file = CountRecords(dir / "m.msh");
    long kept = 0;
    for (const auto& [type, count] : file.elements_by_type)
        if (type >= 1 && type <= 7) kept += count;
    ASSERT_GT(file.nodes, 0);
    ASSERT_GT(kept, 0);
    // Without physical groups gmsh writes every entity, points included.
    EXPECT_EQ(file.elements_by_type.count(15) > 0, !physical);

    testing::internal::CaptureStderr();
    std::unique_ptr<CFEMesh> mesh = FEMRead(dir / "m");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(static_cast<long>(mesh->node_list.size()), file.nodes);
    EXPECT_EQ(static_cast<long>(mesh->element_list.size()), kept);

    mesh->ConstructGrid();
    // Line elements in a plane make the code 32.
    EXPECT_EQ(mesh->coordinate_code, dimension == 2 && physical ? 21 : 32);
    EXPECT_EQ(mesh->max_element_dim, dimension);
    EXPECT_EQ(mesh->mixed_dimension, !physical);
    // The domain elements fill the unit square or cube.
    double measure = 0.0;
    for (const auto& e : mesh->element_list)
        if (e->dimension == dimension) measure += e->volume;
    EXPECT_NEAR(measure, 1.0, 1e-12);
    const long domain_elements = dimension == 3 ? mesh->CountTetrahedra() : mesh->CountTriangles();
    EXPECT_EQ(domain_elements, file.elements_by_type.at(dimension == 3 ? 4 : 2));

    if (physical && dimension == 3)
    {
        // Only tetrahedra: their free faces are the cube's surface.
        double surface = 0.0;
        for (const auto& face : mesh->face_list)
        {
            face->ComputeVolume();
            surface += face->volume;
        }
        EXPECT_NEAR(surface, 6.0, 1e-12);
        // Euler's formula for a tetrahedral ball: V - E + F - T = 1.
        const long faces =
            (4 * mesh->CountTetrahedra() + static_cast<long>(mesh->face_list.size())) / 2;
        EXPECT_EQ(static_cast<long>(mesh->node_list.size()) -
                      static_cast<long>(mesh->EdgeList().size()) + faces - mesh->CountTetrahedra(),
                  1);
    }
    if (dimension == 2)
    {
        // Every edge of the triangulated disc: V - E + T = 1.
        EXPECT_EQ(static_cast<long>(mesh->node_list.size()) -
                      static_cast<long>(mesh->EdgeList().size()) + mesh->CountTriangles(),
                  1);
    }
    // One middle node per edge; line and surface elements share those of the
    // domain elements' edges.
    mesh->CreateQuadraticNodes();
    EXPECT_EQ(mesh->total_node_count, file.nodes + static_cast<long>(mesh->EdgeList().size()));
}

INSTANTIATE_TEST_SUITE_P(Meshes, GmshProgram,
                         testing::Combine(testing::Values(2, 3), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info)
                         {
                             return std::to_string(std::get<0>(info.param)) + "D" +
                                    (std::get<1>(info.param) ? "WithPhysicalGroups" : "Plain");
                         });
}  // namespace
