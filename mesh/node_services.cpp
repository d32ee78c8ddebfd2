// Mesh operations used after the topology is built: nearest node,
// material-group nodes, element transforms, boundary-edge normals, orientation
// of boundary-face normals and node patch areas.
#include <algorithm>
#include <iostream>

#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"

using Mesh_Group::CElem;
using Mesh_Group::CNode;

// Compares squared distances over all nodes in use, which ranks them as the distances would
// without taking roots. The strict comparison keeps the lower position among equally near nodes;
// NearestNodeSearch follows the same rule.
long CFEMesh::FindNearestNode(const double* point) const
{
    // The count can differ from the list's length, so the smaller one bounds the loop.
    const long n = std::min(NodeCountByOrder(), static_cast<long>(node_list.size()));
    if (n <= 0)
    {
        std::cerr << "CFEMesh::FindNearestNode: the mesh has no nodes" << std::endl;
        return -1;
    }
    auto squared_distance = [point](const CNode& node)
    {
        const double dx = node.x - point[0];
        const double dy = node.y - point[1];
        const double dz = node.z - point[2];
        return dx * dx + dy * dy + dz * dz;
    };
    long best = 0;
    double best_distance = squared_distance(*node_list[0]);
    for (long i = 1; i < n; ++i)
    {
        const double d = squared_distance(*node_list[i]);
        if (d < best_distance)
        {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// Lists nodes in the order in which the marked elements of the group first use them, not sorted by
// number. Elements with nodes 0, 1, 2 and 1, 3, 2 give 0, 1, 2, 3.
void CFEMesh::CollectMaterialGroupNodes(int group, std::vector<long>& out, bool all_nodes) const
{
    out.clear();
    // A node is listed once: seen[n] is set after the element that listed it.
    std::vector<char> seen(node_list.size(), 0);
    for (const auto& element : element_list)
    {
        if (!element->mark || (group != kAllMaterialGroups && element->material_group != group)) continue;
        const std::size_t k = std::min(element->node_indices.size(),
                                       static_cast<std::size_t>(element->NodeCount(all_nodes)));
        const std::size_t first_new = out.size();
        for (std::size_t i = 0; i < k; ++i)
        {
            const long n = element->node_indices[i];
            if (n < 0 || static_cast<std::size_t>(n) >= seen.size() || !seen[n]) out.push_back(n);
        }
        // Entries from first_new on are the ones this element added, so earlier ones are not gone
        // through again.
        for (std::size_t i = first_new; i < out.size(); ++i)
            if (out[i] >= 0 && static_cast<std::size_t>(out[i]) < seen.size()) seen[out[i]] = 1;
    }
}

void CFEMesh::PrepareElementTransforms(bool fluid_momentum_present)
{
    // Only three-dimensional elements: nothing to do.
    const long volumes = hex_count + tet_count + prism_count + pyramid_count;
    if (static_cast<long>(element_list.size()) == volumes) return;
    // With code 32, line, triangle and quadrilateral elements get a matrix. With 21 or 22 only
    // lines do, and only in a mesh of mixed dimensions or with fluid momentum present; other codes
    // get none.
    if (coordinate_code != 32)
    {
        if (!mixed_dimension && !fluid_momentum_present) return;
        if (coordinate_code != 21 && coordinate_code != 22) return;
    }
    for (auto& element : element_list)
    {
        if (!element->mark) continue;
        const MshElemType t = element->type;
        const bool planar = t == MshElemType::QUAD || t == MshElemType::TRI;
        if (t == MshElemType::LINE || (coordinate_code == 32 && planar))
            element->BuildTransformMatrix();
    }
}

// Fills the list once; a later call returns at once while it has entries. Entry i belongs to face
// i, so a face whose owner is unmarked, or whose nodes are not found among the owner's corners,
// still gets a zero vector. The list ends before the first face that has no owner or a line as
// owner.
void CFEMesh::BuildFaceNormalVectors()
{
    if (!face_normal_list.empty()) return;
    for (auto& face : face_list)
    {
        CElem* owner = face->Parent();
        if (!owner || owner->type == MshElemType::LINE) break;
        std::array<double, 3> normal{};
        if (owner->mark && face->node_indices.size() >= 2)
        {
            // The owner's local numbers of the face's two nodes (the last match).
            const long a = face->node_indices[0];
            const long b = face->node_indices[1];
            int ia = -1, ib = -1;
            const int corners =
                std::min(owner->corner_node_count, static_cast<int>(owner->node_indices.size()));
            for (int i = 0; i < corners; ++i)
            {
                if (owner->node_indices[i] == a) ia = i;
                if (owner->node_indices[i] == b) ib = i;
            }
            // The lower local number goes first whatever the face's own node order: local corners
            // 3 and 0 are passed as 0 and 3.
            if (ia >= 0 && ib >= 0)
                owner->EdgeNormalInPlane(std::min(ia, ib), std::max(ia, ib), normal.data());
        }
        face_normal_list.push_back(normal);
        face->ComputeVolume();
    }
}

// Compares each face's normal, the third column of its transform, with the direction from the face
// to the owner's centroid, and marks the faces whose outward normal points upwards in z. Skipped
// faces keep their mark.
void CFEMesh::OrientFaceNormals()
{
    for (auto& face : face_list)
    {
        const CElem* owner = face->Parent();
        if (!owner || face->nodes.empty() || !face->nodes[0]) continue;
        // a = unit(owner centroid - first face node)
        double a[3] = {0.0, 0.0, 0.0};
        const int corners =
            std::min(owner->corner_node_count, static_cast<int>(owner->nodes.size()));
        for (int i = 0; i < corners; ++i)
        {
            a[0] += owner->nodes[i]->x / corners;
            a[1] += owner->nodes[i]->y / corners;
            a[2] += owner->nodes[i]->z / corners;
        }
        a[0] -= face->nodes[0]->x;
        a[1] -= face->nodes[0]->y;
        a[2] -= face->nodes[0]->z;
        MNormalizeVector(a, 3);

        // The transform has to be built before it is read below, as the normal comes from it.
        face->ComputeVolume();
        face->BuildTransformMatrix();
        Mesh_Group::ElementTransform& T = *face->Transform();
        double n[3] = {T(0, 2), T(1, 2), T(2, 2)};
        // s = -1 when n points into the owner
        const double s = MDotProduct3(n, a) > 0.0 ? -1.0 : 1.0;
        // An upper face with n = (0, 0, -1) points into its owner, so s = -1, the product is 1,
        // and the column becomes (0, 0, 1). A lower face with n = (0, 0, 1) gives -1: it is
        // unmarked and its column stays as built. Vertical faces give 0 and are unmarked too.
        if (n[2] * s > 1e-9)
        {
            face->mark = true;
            for (int i = 0; i < 3; ++i) T(i, 2) = n[i] * s;
        }
        else
            face->mark = false;
    }
    face_normals_oriented = true;
}

// Adds up, for each node, the two small triangles between the node, an edge midpoint and the
// centroid in each connected element. In the triangle (0,0), (6,0), (0,6) with centroid (2,2), the
// node at the origin gets 3 + 3 = 6, a third of the area 18. Node links and centroids must be up
// to date.
void CFEMesh::ComputeNodePatchAreas()
{
    // The other two corners of a triangle, seen from corner j, in order.
    static const int kOthers[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    for (std::size_t i = 0; i < node_list.size(); ++i)
    {
        CNode& node = *node_list[i];
        const double X[3] = {node.x, node.y, node.z};
        double area = 0.0;
        for (long r : node.connected_elements)
        {
            const CElem& e = *element_list[r];
            if (e.corner_node_count < 3 || e.nodes.size() < 3) continue;
            int j = -1;
            for (int k = 0; k < 3 && j < 0; ++k)
                if (e.node_indices[k] == static_cast<long>(i)) j = k;
            if (j < 0) continue;  // the node is not among the first three corners
            // v = centroid - X
            const double v[3] = {e.centroid[0] - X[0], e.centroid[1] - X[1], e.centroid[2] - X[2]};
            for (int other : kOthers[j])
            {
                // m = (Xk - X) / 2, the way to the edge midpoint; A += |m x v| / 2
                const CNode& k = *e.nodes[other];
                const double m[3] = {0.5 * (k.x - X[0]), 0.5 * (k.y - X[1]), 0.5 * (k.z - X[2])};
                double c[3];
                MCrossProduct(m, v, c);
                area += 0.5 * MVectorNorm(c, 3);
            }
        }
        // A node without contributing elements gets 0, for which CNode::Print writes no $AREA.
        SetNodePatchArea(i, area);
    }
}

// The table grows on demand, and -1 stands for a node whose area was not set. Taking node + 1 into
// account allows an area to be stored before its node is in the list.
void CFEMesh::SetNodePatchArea(std::size_t node, double area)
{
    if (node_patch_areas.size() <= node)
        node_patch_areas.resize(std::max(node_list.size(), node + 1), -1.0);
    node_patch_areas[node] = area;
}

// Puts every flag back to its initial -1, so marks set earlier are lost.
void CFEMesh::DefineMobileNodes()
{
    for (const auto& node : node_list)
        node->mobility_flag = -1;
}
