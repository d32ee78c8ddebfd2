// The flows of ECLIPSE through the block faces, and the node velocities of
// an element made from them.
//
// ECLIPSE writes per block the flow out through its I+, J+ and K+ sides, in
// volume per day (the K flows turned upwards when read). The "+" face of a
// block carries that flow per unit area and second; a minus face exists
// only on the grid's boundary and carries none.
#include <cmath>
#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "coupling/coupling_mesh.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_phase_keywords.h"
#include "coupling/exchange_files.h"
#include "mesh/mesh.h"

void EclipseCoupling::CheckPhaseIndex(int phase, const char* caller) const
{
    if (phase < 0 || phase >= static_cast<int>(phase_names.size()) || phase >= 3)
        ExitWithError(std::string("Error in ") + caller + ": there is no phase " +
                      std::to_string(phase) + " among the " + std::to_string(phase_names.size()) +
                      " phases of the ECLIPSE deck");
}

bool EclipseCoupling::GetFlowForFaces(int phase)
{
    std::cout << "        GetFlowForFaces()";
    const std::clock_t start = std::clock();
    CheckPhaseIndex(phase, "GetFlowForFaces");
    const EclipsePhaseKeywords* keywords = FindPhaseKeywords(phase_names[phase]);
    if (!keywords) ExitWithError("This phase is not considered yet in GetFlowForFaces");
    // The flow column of each axis.
    int columns[3];
    for (int axis = 0; axis < 3; ++axis) columns[axis] = GetVariableIndex(keywords->flows[axis]);
    for (auto& face : faces)
    {
        PhaseFaceFlow& flow = face->phase_flows[phase];
        flow.flux = 0.0;
        const std::size_t connected = face->connected_blocks.size();
        if (connected < 1 || connected > 2)
            ExitWithError("There is an error in connecting faces and elements");
        if (face->direction[1] == '+')
        {
            const int axis = face->direction[0] - 'I';
            const int column = columns[axis];
            const int block = face->connected_blocks.front();
            if (column < 0 || column >= variable_count) ExitWithError("There are no variables!");
            if (block < 0 || block >= static_cast<int>(block_data.size()))
                ExitWithError("Error in GetFlowForFaces: face " + std::to_string(face->index) +
                              " belongs to block " + std::to_string(block) +
                              ", which has no result values");
            // Per day into per second.
            flow.flux = block_data[block][column] / face->area / 86400.0;
        }
        face->SetPhaseFlow(phase, radial);
    }
    std::cout << "                     Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;
    return true;
}

void EclipseCoupling::CalcNodeVelocitiesFromFaces(long element, double* vx, double* vy, double* vz,
                                                  int phase)
{
    const char* caller = "EclipseCoupling::CalcNodeVelocitiesFromFaces";
    const CFEMesh& mesh = CouplingMesh(caller);
    if (element < 0 || element >= static_cast<long>(mesh.element_list.size()) || faces.empty())
        ExitWithError(std::string("Error in ") + caller + ": element " + std::to_string(element) +
                      " has no ECLIPSE block faces");
    CheckPhaseIndex(phase, caller);
    const Mesh_Group::CElem& e = *mesh.element_list[element];
    double* velocity[3] = {vx, vy, vz};
    for (std::size_t m = 0; m < e.nodes.size(); ++m)
    {
        const long at = e.node_indices[m];
        if (at < 0 || at >= static_cast<long>(node_faces.size()))
            ExitWithError(std::string("Error in ") + caller + ": node " + std::to_string(at) +
                          " of element " + std::to_string(element) +
                          " has no ECLIPSE block faces");
        const NodeFaces& node = node_faces[static_cast<std::size_t>(at)];
        // Per direction the inverse-distance mean over the faces of the
        // element's block at the node that are not parallel to it.
        double sum[3] = {0.0, 0.0, 0.0}, weight[3] = {0.0, 0.0, 0.0};
        for (std::size_t q = 0; q < node.connected_faces.size(); ++q)
        {
            const BlockFace& face = *faces[node.connected_faces[q]];
            const std::vector<int>& blocks_of_face = face.connected_blocks;
            const bool of_element = (!blocks_of_face.empty() && blocks_of_face[0] == element) ||
                                    (blocks_of_face.size() > 1 && blocks_of_face[1] == element);
            if (!of_element || (skip_j_faces && face.direction[0] == 'J')) continue;
            const double w = 1.0 / node.face_distances[q];
            const PhaseFaceFlow& flow = face.phase_flows[phase];
            for (int d = 0; d < 3; ++d)
                if (std::fabs(face.plane->normal[d]) > 2.220446049250313e-16)
                {
                    sum[d] += w * flow.flow_vector[d];
                    weight[d] += w;
                }
        }
        for (int d = 0; d < 3; ++d)
        {
            velocity[d][m] = 0.0;
            if (weight[d] > 0.0)
                velocity[d][m] = sum[d] / weight[d];
            else if (!(d == 1 && skip_j_faces))
                std::cout << " Warning - no faces for direction (I=0,J=1,K=2): " << d << " at node "
                          << m << " with non-zero contributions! " << std::endl;
        }
    }
}
