// A small mesh for the material tests.
#pragma once

#include <memory>

#include "mesh/mesh.h"
#include "mesh/node.h"

namespace materials_test
{
// Two unit quadrilaterals side by side: nodes 0 1 2 at y = 0, 3 4 5 at
// y = 1; element 0 has the nodes 0 1 4 3 and material group 0, element 1
// the nodes 1 2 5 4 and material group 1. Centroids are set.
inline std::unique_ptr<CFEMesh> TwoQuadMesh()
{
    auto mesh = std::make_unique<CFEMesh>();
    for (long i = 0; i < 6; ++i)
        mesh->node_list.push_back(std::make_unique<Mesh_Group::CNode>(
            i, static_cast<double>(i % 3), static_cast<double>(i / 3), 0.0));
    const long corners[2][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    for (int e = 0; e < 2; ++e)
    {
        auto element = std::make_unique<Mesh_Group::CElem>(e);
        element->setElementProperties(MshElemType::QUAD, false);
        std::vector<Mesh_Group::CNode*> nodes;
        for (long k : corners[e]) nodes.push_back(mesh->node_list[k].get());
        element->AssignNodes(nodes, true);
        element->material_group = e;
        element->centroid = {0.5 + e, 0.5, 0.0};
        mesh->element_list.push_back(std::move(element));
    }
    mesh->corner_node_count = mesh->total_node_count = 6;
    return mesh;
}
}  // namespace materials_test
