/*
 * Reads the first Gauss-point velocity of an element and reorders its components by the mesh's
 * coordinate code.
 */
#include "output/element_velocity.h"

#include <string>

#include "control/base/messages.h"
#include "fem/element_gp_velocity.h"
#include "mesh/mesh.h"

std::array<double, 3> ElementVelocity(const CFEMesh& mesh, long e, const char* writer)
{
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (e < 0 || e >= static_cast<long>(gp_velocity_store.size()) ||
        gp_velocity_store[static_cast<std::size_t>(e)].GaussPointCount() < 1)
        ExitWithError(std::string("Error in ") + writer + ": element " + std::to_string(e) +
                      " has no Gauss-point velocities");
    double v[3] = {0.0, 0.0, 0.0};
    gp_velocity_store[static_cast<std::size_t>(e)].GetGPVelocity(0, v);
    switch (mesh.coordinate_code)
    {
        case 11:
            return {v[1], v[0], v[2]};
        case 12:
            return {v[2], v[1], v[0]};
        case 21:
            return {v[0], v[1], 0.0};
        case 22:
            // A record of (3, 4, 0) in an x-z plane comes out as (3, 0, 4).
            return {v[0], v[2], v[1]};
        default:
            return {v[0], v[1], v[2]};
    }
}
