// The faces of the ECLIPSE blocks on the mesh: every block makes its I+, J+
// and K+ faces, and its minus faces only where it has no neighbour, so each
// inner side exists once, as the "+" face of the block on its minus side,
// shared by both blocks.
#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "coupling/coupling_mesh.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/exchange_files.h"
#include "mesh/mesh.h"

namespace
{
struct FaceKind
{
    const char* direction;
    int neighbour_side;  // position in GridBlock::neighbours
    bool always;         // made even with a neighbour across it
    // Element nodes of the corners, the first and the last opposite; a
    // radial grid exchanges them.
    int nodes[4];
    int radial_nodes[4];
};

const FaceKind kFaceKinds[6] = {
    {"I+", SIDE_I_PLUS, true, {1, 5, 2, 6}, {6, 5, 2, 1}},
    {"J+", SIDE_J_PLUS, true, {3, 2, 7, 6}, {6, 2, 7, 3}},
    {"K+", SIDE_K_PLUS, true, {4, 5, 7, 6}, {6, 5, 7, 4}},
    {"I-", SIDE_I_MINUS, false, {0, 4, 3, 7}, {7, 4, 3, 0}},
    {"J-", SIDE_J_MINUS, false, {0, 1, 4, 5}, {5, 1, 4, 0}},
    {"K-", SIDE_K_MINUS, false, {0, 1, 3, 2}, {2, 1, 3, 0}},
};

// The slot of a face in a block's face_indices (I+, I-, J+, J-, K+, K-):
// the block's own side when it is the face's first block, else the other.
int FaceSlot(const BlockFace& face, long block)
{
    const std::string& d = face.direction;
    const int axis = d[0] == 'I' ? 0 : d[0] == 'J' ? 1 : 2;
    const bool plus = d[1] == '+';
    const bool own = !face.connected_blocks.empty() && face.connected_blocks.front() == block;
    return 2 * axis + (plus == own ? 0 : 1);
}
}  // namespace

bool EclipseCoupling::CreateFaces()
{
    std::cout << "        CreateFaces() ";
    const std::clock_t start = std::clock();
    CFEMesh& mesh = CouplingMesh("CreateFaces");
    if (static_cast<long>(mesh.element_list.size()) != block_count ||
        static_cast<long>(blocks.size()) != block_count)
        ExitWithError("Error in CreateFaces: the mesh has " +
                      std::to_string(mesh.element_list.size()) + " elements for " +
                      std::to_string(block_count) + " ECLIPSE blocks");
    faces.clear();
    node_faces.assign(mesh.node_list.size(), NodeFaces{});
    for (long e = 0; e < block_count; ++e)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[e];
        const GridBlock& block = *blocks[e];
        if (element.nodes.size() != 8)
            ExitWithError("Error in CreateFaces: element " + std::to_string(e) + " has " +
                          std::to_string(element.nodes.size()) + " nodes, not the 8 of a block");
        for (const FaceKind& kind : kFaceKinds)
        {
            const int neighbour = block.neighbours[kind.neighbour_side];
            if (!kind.always && neighbour != -1) continue;
            const int* nodes = radial ? kind.radial_nodes : kind.nodes;
            auto face = std::make_unique<BlockFace>(phase_names.size());
            face->index = static_cast<int>(faces.size());
            face->direction = kind.direction;
            if (!face->SetCorners(element.nodes[nodes[0]], element.nodes[nodes[1]],
                                  element.nodes[nodes[2]], element.nodes[nodes[3]]))
            {
                std::cout << "Error at creating face: The given points form not a plane!"
                          << std::endl;
                return false;
            }
            std::vector<int> connected = {static_cast<int>(e)};
            if (kind.always && neighbour >= 0) connected.push_back(neighbour);
            face->SetConnectedElements(connected);
            // Each corner node keeps the face and its distance to the
            // face's centroid, the weight of the face at the node.
            for (int c = 0; c < 4; ++c)
            {
                const Mesh_Group::CNode* corner = face->corners[static_cast<std::size_t>(c)];
                const double distance = PointDistance(corner->Coordinates(), face->centroid);
                if (!(distance > 0.0))
                {
                    std::cout << "Error at creating face: the " << kind.direction
                              << " face of element " << e << " has its centroid at its corner "
                              << "node " << corner->index << std::endl;
                    return false;
                }
                NodeFaces& at = node_faces[static_cast<std::size_t>(element.node_indices[nodes[c]])];
                at.connected_faces.push_back(face->index);
                at.face_distances.push_back(distance);
            }
            faces.push_back(std::move(face));
        }
    }
    std::cout << "                        Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;
    return true;
}

bool EclipseCoupling::ConnectFacesToElements()
{
    std::cout << "        ConnectFacesToElements() ";
    const std::clock_t start = std::clock();
    for (auto& block : blocks) block->face_indices.clear();
    for (const auto& face : faces)
        for (int b : face->connected_blocks)
            if (b >= 0 && b < static_cast<int>(blocks.size()))
                blocks[b]->face_indices.push_back(face->index);
    for (auto& block : blocks)
    {
        if (block->face_indices.size() != 6) std::cout << " Error - not 6 faces at one block ";
        int slots[6] = {-1, -1, -1, -1, -1, -1};
        for (int f : block->face_indices) slots[FaceSlot(*faces[f], block->index)] = f;
        for (std::size_t s = 0; s < block->face_indices.size() && s < 6; ++s)
            block->face_indices[s] = slots[s];
    }
    std::cout << "             Time: " << ProcessorSecondsSince(start) << " seconds." << std::endl;
    return true;
}
