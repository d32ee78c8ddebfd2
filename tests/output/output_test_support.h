// Shared pieces of the output tests: a clean set of model lists, small
// meshes built in memory, processes whose node and element values the test
// sets, and the expectation file of the viewer check (check_vtk.py).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fem/element_gp_velocity.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "output/output_dispatch.h"
#include "output/output_request.h"
#include "processes/process.h"
#include "test_support.h"

namespace output_test
{
using Point = std::array<double, 3>;

struct ElementSpec
{
    MshElemType type;
    std::vector<long> nodes;  // all nodes of the element, corners first
    int material_group = 0;
    bool quadratic = false;
};

// A mesh of the nodes and elements; corner_nodes nodes lead the node list
// (all of them when -1).
inline std::unique_ptr<CFEMesh> MakeMesh(const std::vector<Point>& nodes,
                                         const std::vector<ElementSpec>& elements,
                                         long corner_nodes = -1)
{
    auto mesh = std::make_unique<CFEMesh>();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        mesh->node_list.push_back(std::make_unique<Mesh_Group::CNode>(
            static_cast<long>(i), nodes[i][0], nodes[i][1], nodes[i][2]));
    for (std::size_t e = 0; e < elements.size(); ++e)
    {
        auto element = std::make_unique<Mesh_Group::CElem>(static_cast<long>(e));
        element->setElementProperties(elements[e].type, false);
        element->quadratic = elements[e].quadratic;
        std::vector<Mesh_Group::CNode*> list;
        for (long k : elements[e].nodes) list.push_back(mesh->node_list[k].get());
        element->AssignNodes(list, true);
        element->material_group = elements[e].material_group;
        mesh->element_list.push_back(std::move(element));
    }
    mesh->total_node_count = static_cast<long>(nodes.size());
    mesh->corner_node_count = corner_nodes < 0 ? mesh->total_node_count : corner_nodes;
    return mesh;
}

// One element of every type, apart from each other, each in the usual
// orientation of the mesh files (a solid's first face runs
// counter-clockwise seen from the rest of it): hexahedron, prism, pyramid,
// tetrahedron, quadrilateral, triangle, line. Material groups alternate.
struct AllTypes
{
    std::vector<Point> nodes = {
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},    {0, 0, 1},     {1, 0, 1}, {1, 1, 1},
        {0, 1, 1}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0},    {2, 0, 1},     {3, 0, 1}, {2, 1, 1},
        {4, 0, 0}, {5, 0, 0}, {5, 1, 0}, {4, 1, 0},    {4.5, 0.5, 1}, {6, 0, 0}, {7, 0, 0},
        {6, 1, 0}, {6, 0, 1}, {0, 0, 2}, {1, 0, 2},    {1, 1.5, 2},   {0, 1, 2}, {2, 0, 2},
        {3, 0, 2}, {2, 1, 2}, {4, 0, 2}, {5, 0.5, 2.5}};
    std::vector<ElementSpec> elements = {{MshElemType::HEX, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
                                         {MshElemType::PRIS, {8, 9, 10, 11, 12, 13}, 1},
                                         {MshElemType::PYRA, {14, 15, 16, 17, 18}, 0},
                                         {MshElemType::TET, {19, 20, 21, 22}, 1},
                                         {MshElemType::QUAD, {23, 24, 25, 26}, 0},
                                         {MshElemType::TRI, {27, 28, 29}, 1},
                                         {MshElemType::LINE, {30, 31}, 0}};
    // The cells as VTK reads them: type and nodes in VTK's order (a wedge's
    // triangles run the other way round).
    std::vector<std::pair<int, std::vector<long>>> cells = {{12, {0, 1, 2, 3, 4, 5, 6, 7}},
                                                            {13, {8, 10, 9, 11, 13, 12}},
                                                            {14, {14, 15, 16, 17, 18}},
                                                            {10, {19, 20, 21, 22}},
                                                            {9, {23, 24, 25, 26}},
                                                            {5, {27, 28, 29}},
                                                            {3, {30, 31}}};

    std::unique_ptr<CFEMesh> Mesh() const { return MakeMesh(nodes, elements); }
};

// A process with the variable tables given (every primary variable owns an
// old and a new column, every secondary name one, every element value name
// an old and a new column) and tables of the size of the mesh.
inline CNQProcess& AddProcess(ProcessTypeId type, const std::vector<std::string>& primaries,
                              const std::vector<std::string>& secondaries,
                              const std::vector<std::string>& element_names, long nodes,
                              long elements)
{
    auto p = std::make_unique<CNQProcess>();
    p->SetPcsType(type);
    p->primary_names = primaries;
    p->secondary_names = secondaries;
    for (const std::string& name : primaries)
        p->node_value_names.insert(p->node_value_names.end(), {name, name});
    for (const std::string& name : secondaries) p->node_value_names.push_back(name);
    p->node_value_count = static_cast<int>(p->node_value_names.size());
    p->node_values.Reset(static_cast<std::size_t>(nodes), p->node_value_names.size());
    p->element_names = element_names;
    for (const std::string& name : element_names)
        p->element_value_names.insert(p->element_value_names.end(), {name, name});
    p->element_values.Reset(static_cast<std::size_t>(elements), p->element_value_names.size());
    p->list_position = static_cast<int>(process_list.size());
    process_list.push_back(std::move(p));
    return *process_list.back();
}

// Distinct values of every cell of the tables of a process: a set number
// (the step) keeps the values of different steps apart.
inline double NodeValue(int set, int column, long node)
{
    return 1000.0 * set + 10.0 * column + 0.37 * static_cast<double>(node) +
           std::sqrt(static_cast<double>(node) + 2.0) * 1e-3;
}
inline double ElementValue(int set, int column, long element)
{
    return -(100.0 * set + 3.0 * column + 0.71 * static_cast<double>(element) + 0.123456789);
}
inline void FillValues(CNQProcess& p, int set)
{
    const long nodes = p.node_value_count ? static_cast<long>(p.node_values.Rows()) : 0;
    for (long n = 0; n < nodes; ++n)
        for (int c = 0; c < p.node_value_count; ++c) p.StoreNodeValue(n, c, NodeValue(set, c, n));
    const int width = static_cast<int>(p.element_value_names.size());
    const long elements = width ? static_cast<long>(p.element_values.Rows()) : 0;
    for (long e = 0; e < elements; ++e)
        for (int c = 0; c < width; ++c) p.StoreElementValue(e, c, ElementValue(set, c, e));
}

// A number as the writers print it: scientific, 12 digits after the point.
inline std::string Sci(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12e", v);
    return text;
}

// Empties every list the output reads.
inline void ResetOutputState()
{
    OUTClear();
    process_list.clear();
    MSHDestroyAll();
    medium_properties.clear();
    output_data_calls.clear();
    gp_velocity_store.clear();
}

// Gauss-point velocity records of the mesh's elements, Gauss point 0 of
// element e holding velocity(e), the other points other numbers.
inline void SetElementVelocities(const CFEMesh& mesh, const std::function<Point(long)>& velocity)
{
    gp_velocity_store.clear();
    gp_velocity_store.AddSet(nullptr, mesh.element_list);
    for (std::size_t e = 0; e < mesh.element_list.size(); ++e)
    {
        ElementGPVelocity record = gp_velocity_store[e];
        const Point v = velocity(static_cast<long>(e));
        for (int g = 0; g < record.Cols(); ++g)
            for (int k = 0; k < 3; ++k) record.At(k, g) = g == 0 ? v[k] : -1000.0 - g;
    }
}

class OutputTest : public testing::Test
{
protected:
    void SetUp() override { ResetOutputState(); }
    void TearDown() override { ResetOutputState(); }
};

// The expectation file of check_vtk.py, written piece by piece.
class Expectations
{
public:
    // A .vtu or .vtk file of the mesh's first `points` nodes and the cells.
    void BeginFile(const std::string& base_name, const std::vector<Point>& nodes,
                   std::size_t points, const std::vector<std::pair<int, std::vector<long>>>& cells)
    {
        Open(base_name);
        os_ << "\"points\": [";
        for (std::size_t i = 0; i < points; ++i)
            os_ << (i ? ", " : "") << "[" << Num(nodes[i][0]) << ", " << Num(nodes[i][1]) << ", "
                << Num(nodes[i][2]) << "]";
        os_ << "], \"cells\": [";
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            os_ << (i ? ", " : "") << "[" << cells[i].first << ", [";
            for (std::size_t k = 0; k < cells[i].second.size(); ++k)
                os_ << (k ? ", " : "") << cells[i].second[k];
            os_ << "]]";
        }
        os_ << "]";
    }
    // "point_data" or "cell_data": arrays of values or of triples.
    void Arrays(const std::string& section,
                const std::vector<std::pair<std::string, std::vector<double>>>& arrays,
                const std::vector<std::pair<std::string, std::vector<Point>>>& vectors = {})
    {
        os_ << ", \"" << section << "\": {";
        bool first = true;
        for (const auto& [name, values] : arrays)
        {
            os_ << (first ? "" : ", ") << "\"" << name << "\": [";
            for (std::size_t i = 0; i < values.size(); ++i)
                os_ << (i ? ", " : "") << Num(values[i]);
            os_ << "]";
            first = false;
        }
        for (const auto& [name, values] : vectors)
        {
            os_ << (first ? "" : ", ") << "\"" << name << "\": [";
            for (std::size_t i = 0; i < values.size(); ++i)
                os_ << (i ? ", " : "") << "[" << Num(values[i][0]) << ", " << Num(values[i][1])
                    << ", " << Num(values[i][2]) << "]";
            os_ << "]";
            first = false;
        }
        os_ << "}";
    }
    void TimeAndStep(double time, int step)
    {
        os_ << ", \"time\": " << Num(time) << ", \"step\": " << step;
    }
    void Collection(const std::string& base_name,
                    const std::vector<std::pair<double, std::string>>& entries)
    {
        Open(base_name);
        os_ << "\"entries\": [";
        for (std::size_t i = 0; i < entries.size(); ++i)
            os_ << (i ? ", " : "") << "[" << Num(entries[i].first) << ", \"" << entries[i].second
                << "\"]";
        os_ << "]";
    }
    std::string Text() const { return "{" + os_.str() + (any_ ? "}" : "") + "}\n"; }

private:
    void Open(const std::string& base_name)
    {
        if (any_) os_ << "}, ";
        os_ << "\"" << base_name << "\": {";
        any_ = true;
    }
    static std::string Num(double v)
    {
        std::ostringstream s;
        s.precision(17);
        s << v;
        return s.str();
    }
    std::ostringstream os_;
    bool any_ = false;
};

// Runs check_vtk.py on the files with the expectations; answers its exit
// code and prints what it reported.
inline int RunViewerCheck(const pmx_test::TempDir& dir, const Expectations& expected,
                          const std::vector<std::string>& files)
{
    std::vector<std::string> args = {std::string(PMX_TEST_DATA) + "/../output/check_vtk.py",
                                     dir.Write("expected.json", expected.Text())};
    args.insert(args.end(), files.begin(), files.end());
    ProgramOptions options;
    options.capture = true;
    ProgramResult result = RunProgram("/usr/bin/python3", args, options);
    std::cout << result.output << result.errors;
    if (result.exit_code == 127)
        std::cout << "/usr/bin/python3 cannot be started; the viewer check needs it with the "
                     "Debian packages python3-meshio and python3-vtk9 (.ci/setup installs them)\n";
    return result.exit_code;
}
}  // namespace output_test
