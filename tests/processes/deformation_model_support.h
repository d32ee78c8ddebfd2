// Small deformation models written as model files: rectangular columns of
// quadrilaterals in the x-y plane and boxes of hexahedra, their geometry
// (the sides as polylines or surfaces), conditions, materials, numerics and
// time steps. The tests run them as the program or with the driver in the
// test (pmx_test::FlowModel with the files alone).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow_model_support.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "processes/deformation_process.h"

namespace deformation_model
{
// Numbers as the model files write them (to the last digit) and the time
// steps of a process type: the flow models' own.
using pmx_test::Text;
using pmx_test::TimeSteps;

// Elasticity constants of the tests: E = 10 MPa, nu = 0.25, so that
// lambda = G = 4 MPa and the constrained modulus lambda + 2 G = 12 MPa.
constexpr double kE = 1e7;
constexpr double kNu = 0.25;
constexpr double kLambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu));
constexpr double kShear = kE / (2 * (1 + kNu));
constexpr double kConstrained = kLambda + 2 * kShear;

// nx x ny quadrilaterals over [0, W] x [0, H]; node (i, j) is number
// j (nx + 1) + i, element (i, j) number j nx + i in the group of its row.
inline std::string QuadMesh(int nx, int ny, double W, double H,
                            const std::function<int(int)>& row_group = {})
{
    std::string text = "#FEM_MSH\n$NODES\n" + std::to_string((nx + 1) * (ny + 1)) + "\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            text += std::to_string(j * (nx + 1) + i) + " " + Text(W * i / nx) + " " +
                    Text(H * j / ny) + " 0\n";
    text += "$ELEMENTS\n" + std::to_string(nx * ny) + "\n";
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
            const int n0 = j * (nx + 1) + i;
            text += std::to_string(j * nx + i) + " " +
                    std::to_string(row_group ? row_group(j) : 0) + " quad " + std::to_string(n0) +
                    " " + std::to_string(n0 + 1) + " " + std::to_string(n0 + nx + 2) + " " +
                    std::to_string(n0 + nx + 1) + "\n";
        }
    return text + "#STOP\n";
}

// nx x ny x nz hexahedra over [0, W] x [0, D] x [0, H].
inline std::string HexMesh(int nx, int ny, int nz, double W, double D, double H)
{
    auto id = [&](int i, int j, int k) { return (k * (ny + 1) + j) * (nx + 1) + i; };
    std::string text = "#FEM_MSH\n$NODES\n" + std::to_string((nx + 1) * (ny + 1) * (nz + 1)) + "\n";
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                text += std::to_string(id(i, j, k)) + " " + Text(W * i / nx) + " " +
                        Text(D * j / ny) + " " + Text(H * k / nz) + "\n";
    text += "$ELEMENTS\n" + std::to_string(nx * ny * nz) + "\n";
    int e = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
            {
                text += std::to_string(e++) + " 0 hex";
                for (int n : {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                              id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                              id(i, j + 1, k + 1)})
                    text += " " + std::to_string(n);
                text += "\n";
            }
    return text + "#STOP\n";
}

// The sides of the rectangle [0, W] x [0, H] as polylines LEFT, RIGHT,
// BOTTOM, TOP, the points BASE (0, 0) and HEAD (0, H), and extra polylines
// (name and the y of a horizontal line across the rectangle).
inline std::string RectangleGeometry(double W, double H,
                                     const std::vector<std::pair<std::string, double>>& lines = {})
{
    std::string text = "#POINTS\n0 0 0 0 $NAME BASE\n1 " + Text(W) + " 0 0\n2 " + Text(W) + " " +
                       Text(H) + " 0\n3 0 " + Text(H) + " 0 $NAME HEAD\n";
    for (std::size_t k = 0; k < lines.size(); ++k)
        text += std::to_string(4 + 2 * k) + " 0 " + Text(lines[k].second) + " 0\n" +
                std::to_string(5 + 2 * k) + " " + Text(W) + " " + Text(lines[k].second) + " 0\n";
    auto polyline = [](const std::string& name, int a, int b)
    {
        return "#POLYLINE\n$NAME\n" + name + "\n$POINTS\n" + std::to_string(a) + "\n" +
               std::to_string(b) + "\n";
    };
    text += polyline("LEFT", 0, 3) + polyline("RIGHT", 1, 2) + polyline("BOTTOM", 0, 1) +
            polyline("TOP", 3, 2);
    for (std::size_t k = 0; k < lines.size(); ++k)
        text += polyline(lines[k].first, 4 + 2 * static_cast<int>(k), 5 + 2 * static_cast<int>(k));
    return text + "#STOP\n";
}

// The six faces of the box [0, W] x [0, D] x [0, H] as surfaces X0, X1, Y0,
// Y1, Z0, Z1 (each bounded by a closed polyline of the same name with a
// leading P).
inline std::string BoxGeometry(double W, double D, double H)
{
    std::string text = "#POINTS\n";
    const double x[2] = {0, W}, y[2] = {0, D}, z[2] = {0, H};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                text += std::to_string(4 * k + 2 * j + i) + " " + Text(x[i]) + " " + Text(y[j]) +
                        " " + Text(z[k]) + "\n";
    struct Face
    {
        const char* name;
        int corners[4];
    };
    const Face faces[6] = {{"X0", {0, 2, 6, 4}}, {"X1", {1, 3, 7, 5}}, {"Y0", {0, 1, 5, 4}},
                           {"Y1", {2, 3, 7, 6}}, {"Z0", {0, 1, 3, 2}}, {"Z1", {4, 5, 7, 6}}};
    for (const Face& f : faces)
    {
        text += "#POLYLINE\n$NAME\nP" + std::string(f.name) + "\n$POINTS\n";
        for (int c : f.corners) text += std::to_string(c) + "\n";
        text += std::to_string(f.corners[0]) + "\n";
    }
    for (const Face& f : faces)
        text += "#SURFACE\n$NAME\n" + std::string(f.name) + "\n$TYPE\n0\n$POLYLINES\nP" +
                std::string(f.name) + "\n";
    return text + "#STOP\n";
}

// The domain file of a column of quadrilaterals one element wide (QuadMesh
// with nx = 1) cut into domains of `rows` rows each: the elements of the
// rows and the nodes of their corners.
inline std::string RowDomains(int domains, int rows)
{
    std::string text;
    for (int k = 0; k < domains; ++k)
    {
        text += "#DOMAIN\n$ELEMENTS\n";
        for (int e = rows * k; e < rows * (k + 1); ++e) text += std::to_string(e) + "\n";
        text += "$NODES_INNER\n";
        for (int n = 2 * rows * k; n < 2 * rows * (k + 1) + 2; ++n)
            text += std::to_string(n) + "\n";
    }
    return text + "#STOP\n";
}

// One condition block (#BOUNDARY_CONDITION, #SOURCE_TERM or
// #INITIAL_CONDITION) with its lines.
inline std::string Block(const std::string& keyword, const std::string& process,
                         const std::string& variable, const std::string& geometry,
                         const std::string& distribution, const std::string& extra = "")
{
    return "#" + keyword + "\n$PCS_TYPE\n" + process + "\n$PRIMARY_VARIABLE\n" + variable +
           "\n$GEO_TYPE\n" + geometry + "\n$DIS_TYPE\n" + distribution + "\n" + extra;
}
inline std::string Fixed(const std::string& process, const std::string& variable,
                         const std::string& geometry, double value = 0.0)
{
    return Block("BOUNDARY_CONDITION", process, variable, geometry, "CONSTANT " + Text(value));
}

// Rollers on the sides and the bottom of the rectangle.
inline std::string Rollers(const std::string& process)
{
    return Fixed(process, "DISPLACEMENT_X1", "POLYLINE LEFT") +
           Fixed(process, "DISPLACEMENT_X1", "POLYLINE RIGHT") +
           Fixed(process, "DISPLACEMENT_Y1", "POLYLINE BOTTOM");
}

// A solid of the test constants, with extra lines (density, stress unit).
inline std::string Solid(const std::string& extra = "")
{
    return "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION " + Text(kNu) + "\nYOUNGS_MODULUS\n1 " +
           Text(kE) + "\n" + extra;
}
inline std::string Medium(const std::string& extra = "")
{
    return "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n2\n$POROSITY\n1 0.3\n$PERMEABILITY_TENSOR\n"
           "ISOTROPIC 1e-12\n" +
           extra;
}

// Numerics of a process type: direct solution on the dense matrix unless a
// $LINEAR_SOLVER line is given, with extra lines.
constexpr const char* kDirectSolver = "1 1 1e-16 1000 1.0 1 1";
// BiCGSTAB with diagonal scaling on the row storage, to a relative residual
// of 1e-15.
constexpr const char* kIterativeSolver = "2 1 1e-15 5000 1.0 101 4";
inline std::string Numerics(const std::string& process, const std::string& extra = "",
                            const std::string& solver = kDirectSolver)
{
    return "#NUMERICS\n$PCS_TYPE\n" + process + "\n$LINEAR_SOLVER\n" + solver + "\n" + extra;
}

inline std::string Process(const std::string& lines)
{
    return "#PROCESS\n$PCS_TYPE\n" + lines + "\n";
}

// The files of a model: every text gets the closing "#STOP".
inline std::map<std::string, std::string> Files(const std::map<std::string, std::string>& texts)
{
    std::map<std::string, std::string> files;
    for (const auto& [name, text] : texts)
        files["m." + name] = text + (name == "msh" || name == "gli" ? "" : "#STOP\n");
    return files;
}

// The deformation process of the model set up.
inline process::CNQProcessDeformation& Deformation()
{
    for (const auto& p : process_list)
        if (auto* d = dynamic_cast<process::CNQProcessDeformation*>(p.get())) return *d;
    throw std::runtime_error("no deformation process");
}

// The node of the mesh nearest to (x, y, z).
inline long NodeAt(const CFEMesh& mesh, double x, double y, double z = 0.0)
{
    return mesh.FindNearestNode(std::array<double, 3>{x, y, z});
}
// visit(record, g, x, y, z) for every Gauss point of every active element.
inline void ForEachGaussPoint(
    process::CNQProcessDeformation& p,
    const std::function<void(const ElementStressRecord&, int, double, double, double)>& visit)
{
    for (std::size_t e = 0; e < p.mesh->element_list.size(); ++e)
    {
        Mesh_Group::CElem& element = *p.mesh->element_list[e];
        if (!element.mark) continue;
        element.quadratic = true;
        FiniteElement::CFiniteElementVec& fe = *p.fem_vec;
        fe.LoadElementGeometry(element);
        const ElementStressRecord& record = *all_element_deformation_values[e];
        for (int g = 0; g < record.GaussPoints(); ++g)
        {
            fe.GetGaussData(g);
            fe.EvaluateShapeFunctions(2);
            double x = 0, y = 0, z = 0;
            fe.GaussPointRealCoordinates(x, y, z);
            visit(record, g, x, y, z);
        }
    }
}

// The new-level value of a node value at node n.
inline double Value(const CNQProcess& p, const std::string& name, long n)
{
    const int column = p.GetNodeValueIndex(name);
    const bool primary =
        std::find(p.primary_names.begin(), p.primary_names.end(), name) != p.primary_names.end();
    return p.FetchNodeValue(n, column + (primary ? 1 : 0));
}
// The number of times part occurs in text.
inline std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
}  // namespace deformation_model
