// Single mesh elements for the element-object tests, built from node
// coordinates without reading a mesh, and the reference node positions of
// every element type.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "mesh/element.h"
#include "mesh/node.h"

namespace element_test
{
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;  // rows

// Local coordinates of all nodes of a type (corners, then middle nodes).
inline std::vector<Vec3> ReferenceNodes(MshElemType type)
{
    switch (type)
    {
        case MshElemType::LINE:
            return {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}};
        case MshElemType::QUAD:
            return {{1, 1, 0},  {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0},
                    {-1, 0, 0}, {0, -1, 0}, {1, 0, 0},   {0, 0, 0}};
        case MshElemType::HEX:
            return {{1, 1, 1},   {-1, 1, 1},   {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},
                    {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},
                    {0, -1, 1},  {1, 0, 1},    {0, 1, -1},  {-1, 0, -1}, {0, -1, -1},
                    {1, 0, -1},  {1, 1, 0},    {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}};
        case MshElemType::TRI:
            return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}};
        case MshElemType::TET:
            return {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},     {0, 0, 1},     {0.5, 0, 0},
                    {0.5, 0.5, 0}, {0, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0, 0, 0.5}};
        case MshElemType::PRIS:
            return {{0, 0, -1},    {1, 0, -1},   {0, 1, -1},     {0, 0, 1},    {1, 0, 1},
                    {0, 1, 1},     {0.5, 0, -1}, {0.5, 0.5, -1}, {0, 0.5, -1}, {0.5, 0, 1},
                    {0.5, 0.5, 1}, {0, 0.5, 1},  {0, 0, 0},      {1, 0, 0},    {0, 1, 0}};
        case MshElemType::PYRA:
            return {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {0, 0, 1},
                    {0, -1, -1},  {1, 0, -1},  {0, 1, -1}, {-1, 0, -1}, {-1, -1, 0},
                    {1, -1, 0},   {1, 1, 0},   {-1, 1, 0}};
        default:
            return {};
    }
}

// Where a node of the reference element lies: its local coordinates, except
// for the pyramid, whose base square shrinks towards the apex
// (x = r (1 - t) / 2, y = s (1 - t) / 2, z = t).
inline Vec3 ReferencePosition(MshElemType type, const Vec3& u)
{
    if (type != MshElemType::PYRA) return u;
    return {0.5 * u[0] * (1.0 - u[2]), 0.5 * u[1] * (1.0 - u[2]), u[2]};
}

// Length, area or volume and centroid of the reference element.
inline double ReferenceMeasure(MshElemType type)
{
    switch (type)
    {
        case MshElemType::LINE:
            return 2.0;
        case MshElemType::QUAD:
            return 4.0;
        case MshElemType::HEX:
            return 8.0;
        case MshElemType::TRI:
            return 0.5;
        case MshElemType::TET:
            return 1.0 / 6.0;
        case MshElemType::PRIS:
            return 1.0;
        case MshElemType::PYRA:
            return 8.0 / 3.0;
        default:
            return 0.0;
    }
}
inline Vec3 ReferenceCentroid(MshElemType type)
{
    switch (type)
    {
        case MshElemType::TRI:
        case MshElemType::PRIS:
            return {1.0 / 3.0, 1.0 / 3.0, 0.0};
        case MshElemType::TET:
            return {0.25, 0.25, 0.25};
        case MshElemType::PYRA:
            return {0.0, 0.0, -0.5};
        default:
            return {0.0, 0.0, 0.0};
    }
}

inline Vec3 Apply(const Mat3& A, const Vec3& b, const Vec3& u)
{
    Vec3 x = b;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) x[i] += A[i][k] * u[k];
    return x;
}

inline double Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A mesh element with its own nodes (node i has index and position i).
struct OwnedElement
{
    OwnedElement(MshElemType type, const std::vector<Vec3>& xyz, bool quadratic = false,
                 bool face = false)
        : element(0)
    {
        element.setElementProperties(type, face);
        element.quadratic = quadratic;
        std::vector<Mesh_Group::CNode*> list;
        for (std::size_t i = 0; i < xyz.size(); ++i)
        {
            nodes.push_back(std::make_unique<Mesh_Group::CNode>(static_cast<long>(i), xyz[i][0],
                                                                xyz[i][1], xyz[i][2]));
            list.push_back(nodes.back().get());
        }
        element.AssignNodes(list, true);
        element.ComputeVolume();
        element.BuildTransformMatrix();
    }
    std::vector<std::unique_ptr<Mesh_Group::CNode>> nodes;
    Mesh_Group::CElem element;
};

// The reference element of the type mapped by x = A p + b, p its reference
// position; with all nodes when quadratic.
inline std::unique_ptr<OwnedElement> AffineElement(MshElemType type, const Mat3& A, const Vec3& b,
                                                   bool quadratic = false)
{
    std::vector<Vec3> xyz;
    std::vector<Vec3> reference = ReferenceNodes(type);
    Mesh_Group::CElem probe(0);
    probe.setElementProperties(type, false);
    const std::size_t n = quadratic ? probe.node_count : probe.corner_node_count;
    for (std::size_t i = 0; i < n; ++i)
        xyz.push_back(Apply(A, b, ReferencePosition(type, reference[i])));
    return std::make_unique<OwnedElement>(type, xyz, quadratic);
}

// Rotation by the angle about the unit axis.
inline Mat3 Rotation(Vec3 axis, double angle)
{
    const double norm = std::sqrt(Dot(axis, axis));
    for (double& a : axis) a /= norm;
    const double c = std::cos(angle), s = std::sin(angle), C = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return {{{c + x * x * C, x * y * C - z * s, x * z * C + y * s},
             {y * x * C + z * s, c + y * y * C, y * z * C - x * s},
             {z * x * C - y * s, z * y * C + x * s, c + z * z * C}}};
}

inline Mat3 Multiply(const Mat3& a, const Mat3& b)
{
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

inline double Determinant(const Mat3& a)
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}
}  // namespace element_test
