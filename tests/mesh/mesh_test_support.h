// Small meshes for the mesh tests, written to a temporary model folder and
// read through FEMRead.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/mesh_file.h"
#include "test_support.h"

namespace mesh_test
{
// Own-format mesh text: nodes numbered 0, 1, ... and element records given as
// "material type nodes..." (the record numbers are added).
inline std::string OwnFormat(const std::vector<std::array<double, 3>>& nodes,
                             const std::vector<std::string>& elements,
                             const std::string& extra_sections = std::string())
{
    std::ostringstream os;
    os.precision(17);
    os << "#FEM_MSH\n" << extra_sections << "$NODES\n" << nodes.size() << "\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        os << i << " " << nodes[i][0] << " " << nodes[i][1] << " " << nodes[i][2] << "\n";
    os << "$ELEMENTS\n" << elements.size() << "\n";
    for (std::size_t i = 0; i < elements.size(); ++i) os << i << " " << elements[i] << "\n";
    os << "#STOP\n";
    return os.str();
}

// Reads the text as the mesh file "m.msh" of a temporary model; the messages
// on standard output and standard error go to *out and *err when given.
inline std::unique_ptr<CFEMesh> ReadMeshText(const std::string& text, std::string* out = nullptr,
                                             std::string* err = nullptr)
{
    pmx_test::TempDir dir;
    dir.Write("m.msh", text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::unique_ptr<CFEMesh> mesh = FEMRead(dir / "m");
    std::fflush(stdout);
    std::string o = testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return mesh;
}

// Reads the text and builds the topology.
inline std::unique_ptr<CFEMesh> BuildMesh(const std::string& text)
{
    std::unique_ptr<CFEMesh> mesh = ReadMeshText(text);
    if (mesh) mesh->ConstructGrid();
    return mesh;
}

inline std::unique_ptr<CFEMesh> BuildMesh(const std::vector<std::array<double, 3>>& nodes,
                                          const std::vector<std::string>& elements)
{
    return BuildMesh(OwnFormat(nodes, elements));
}

// Node positions of an element.
inline std::vector<long> NodesOf(const Mesh_Group::CElem& e)
{
    return std::vector<long>(e.node_indices.begin(), e.node_indices.end());
}

// The unit cube's corners in the hexahedron's order.
inline std::vector<std::array<double, 3>> UnitCube()
{
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}

// The unit square split along its diagonal (0, 2) into two triangles.
inline std::string TwoTriangles()
{
    return OwnFormat({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {"0 tri 0 1 2", "0 tri 0 2 3"},
                     "$PCS_TYPE\nLIQUID_FLOW\n");
}
}  // namespace mesh_test
