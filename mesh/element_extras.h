// What few elements carry: boundary-face links, local coordinate systems,
// normals, particle rotation angles and distributed material values. An
// element holds them in one block made when the first of them is set, so the
// millions of elements of a volume mesh carry a single null pointer.
#pragma once

#include <array>
#include <memory>
#include <vector>

namespace Mesh_Group
{
class CElem;

// The 3x3 local coordinate system of an element whose dimension is below the
// coordinate dimension: column 0 the unit tangent, column 1 the in-plane
// normal, column 2 the element normal. Stored row by row.
struct ElementTransform
{
    double& operator()(int i, int j) { return entries[3 * i + j]; }
    double operator()(int i, int j) const { return entries[3 * i + j]; }
    std::array<double, 9> entries{};
};

struct ElementExtras
{
    // The owner of a boundary face and the face's number in it.
    CElem* parent = nullptr;
    int local_face_index = -1;
    std::unique_ptr<ElementTransform> transform;
    std::unique_ptr<std::array<double, 3>> normal;
    std::unique_ptr<std::array<double, 3>> rotation_angles;
    std::vector<double> material_values;
};
}  // namespace Mesh_Group
