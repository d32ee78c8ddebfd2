// The local flow quantities of a particle: its pore velocity (node
// velocities or background grid), conductivity, velocity gradients and
// hydrodynamic dispersion tensor.
#include <algorithm>
#include <cmath>

#include "control/base/messages.h"
#include "geometry/gli_store.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_list.h"
#include "particles/fluid_momentum.h"
#include "particles/particle_tracker.h"

namespace
{
// Straight-line distance of two points given as x, y, z triples; both arrays must hold three
// values.
double Distance(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Writes the pore velocity, the tabulated or plane velocity divided by `porosity`, into the three
// entries of `u`. The element matters only at a node with a plane set: there each adjoining
// element sees the velocity of its own plane, so one node can give different results for different
// elements.
void ParticleTracker::NodeVelocity(long node, Mesh_Group::CElem& element, double porosity,
                                   double* u)
{
    // Where planes meet (the node has a set of planes), the velocity of the
    // element's own plane.
    const CFluidMomentum* momentum = all_meshes.front()->fluid_momentum;
    // The plane sets are looked up by node number, which means something only on the mesh they
    // were made for. For another mesh `set` stays null and the node table is used instead.
    const SharedEdgePlaneSet* set =
        momentum && momentum->PlanesMesh() == mesh ? momentum->PlaneSetOfNode(node) : nullptr;
    if (set)
    {
        // Zero is the answer when no plane of the set matches the element's normal; the function
        // then returns without falling back to the node table.
        u[0] = u[1] = u[2] = 0.0;
        const std::array<double, 3> normal = ParticlePlaneNormal(element, mesh->coordinate_code);
        for (const SharedEdgePlane& plane : set->planes)
        {
            double d2 = 0.0;
            for (int k = 0; k < 3; ++k)
                d2 += (plane.normal[k] - normal[k]) * (plane.normal[k] - normal[k]);
            // Compares squared lengths, so two unit normals count as equal when they differ by
            // less than 1e-5. Opposite normals have d2 = 4 and do not match.
            if (d2 < 1e-10)
            {
                for (int k = 0; k < 3; ++k) u[k] = plane.velocity[k] / porosity;
                return;
            }
        }
        return;
    }
    // Row `node` of the momentum process's table (its size checked when the
    // columns were resolved).
    const std::array<int, 3>& columns = VelocityColumns();
    const ValueTable& table = momentum_process->node_values;
    for (int k = 0; k < 3; ++k)
        u[k] = table.Get(static_cast<std::size_t>(node), static_cast<std::size_t>(columns[k])) /
               porosity;
}

// Sets the particle's conductivity and its pore velocity from the corner nodes of its element. The
// position is only read, so VelocityGradient can call this on displaced copies that still carry
// the original element number.
void ParticleTracker::InterpolateVelocity(TrackedParticle& particle)
{
    EnsureFlowMesh("InterpolateVelocity");
    Mesh_Group::CElem& E = ElementOf(particle.element, "InterpolateVelocity");
    // 1. Conductivity k rho g / mu of the element's medium.
    CMediumProperties& medium = ParticleMedium(E.material_group, "ParticleTracker::InterpolateVelocity");
    particle.conductivity = ParticleConductivity(medium, particle.element);
    const double porosity = medium.porosity;
    // 2. Inverse-distance weights w_i = (1/d_i) / sum_k (1/d_k) over the
    // corners; a particle on a corner (closer than 1e-12 of the element's
    // size) takes that corner's velocity.
    const int n = E.corner_node_count;
    const double P[3] = {particle.x, particle.y, particle.z};
    // Room for eight corners. Each loop over the corners repeats the i < 8 bound, so that d is
    // neither written nor read past its end.
    double d[8];
    for (int i = 0; i < n && i < 8; ++i)
    {
        const Mesh_Group::CNode& node = *E.nodes[static_cast<std::size_t>(i)];
        const double X[3] = {node.x, node.y, node.z};
        d[i] = Distance(P, X);
    }
    // The element's size: its characteristic length, else its longest
    // corner-to-corner distance.
    double size = E.LengthScale();
    // The negated test also catches a NaN length. std::max then starts from the value that
    // LengthScale returned and grows it over the corner pairs.
    if (!(size > 0.0))
        for (int i = 0; i < n && i < 8; ++i)
            for (int j = 0; j < i; ++j)
            {
                const Mesh_Group::CNode& a = *E.nodes[static_cast<std::size_t>(i)];
                const Mesh_Group::CNode& b = *E.nodes[static_cast<std::size_t>(j)];
                const double A[3] = {a.x, a.y, a.z}, B[3] = {b.x, b.y, b.z};
                size = std::max(size, Distance(A, B));
            }
    double u[3];
    // This must come before the reciprocals below: a distance of zero would make 1 / d[i] infinite
    // and the weights NaN. The threshold scales with the element, so it works the same for small
    // and large meshes.
    for (int i = 0; i < n && i < 8; ++i)
        if (d[i] <= 1e-12 * size)
        {
            NodeVelocity(E.node_indices[static_cast<std::size_t>(i)], E, porosity, u);
            particle.vx = u[0];
            particle.vy = u[1];
            particle.vz = u[2];
            return;
        }
    // Corner distances 1, 1, 2, 2 give S = 3 and the weights 1/3, 1/3, 1/6, 1/6. The weights sum
    // to one, so equal corner velocities are reproduced unchanged.
    double S = 0.0;
    for (int i = 0; i < n && i < 8; ++i) S += 1.0 / d[i];
    // 3., 4. v = sum_i w_i u_i
    double v[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n && i < 8; ++i)
    {
        NodeVelocity(E.node_indices[static_cast<std::size_t>(i)], E, porosity, u);
        const double w = 1.0 / (d[i] * S);
        for (int k = 0; k < 3; ++k) v[k] += w * u[k];
    }
    particle.vx = v[0];
    particle.vy = v[1];
    particle.vz = v[2];
}

// Lays a regular grid of cells over the bounding box of the geometry points and notes one element
// per cell, so that FindGridCell can go from a position to an element by arithmetic instead of a
// search. It has to run before FindGridCell, which stops on an empty grid.
void ParticleTracker::BuildGrid()
{
    const char* who = "Error in ParticleTracker::BuildGrid: ";
    // 1. The mesh of the first flow process.
    CFEMesh* grid_mesh = nullptr;
    // The search ends at the first flow process even if that one has no mesh; later flow processes
    // are not tried.
    for (const auto& process : process_list)
        if (IsParticleFlowType(process->GetPcsType()))
        {
            grid_mesh = MSHFindByProcessName(process->TypeName());
            break;
        }
    if (!grid_mesh || grid_mesh->element_list.empty())
        ExitWithError(std::string(who) +
                      "the background grid needs a RICHARDS_FLOW, LIQUID_FLOW or "
                      "GROUNDWATER_FLOW process with a mesh");
    const Mesh_Group::CElem& first = *grid_mesh->element_list.front();
    if (first.type != MshElemType::QUAD || first.nodes.size() < 4)
        ExitWithError(std::string(who) +
                      "the background grid takes its cell size from the first element, which "
                      "must be a quadrilateral");
    // 2. The geometry's bounding box.
    if (gli_points.empty())
        ExitWithError(std::string(who) +
                      "the background grid spans the points of the geometry, and the model has "
                      "none");
    // Fills the gli_bbox globals that are read next, so the call has to precede them.
    GEOVertexBoundingBox();
    domain_x0 = gli_bbox_min_x;
    domain_y0 = gli_bbox_min_y;
    domain_z0 = gli_bbox_min_z;
    domain_lx = gli_bbox_max_x - gli_bbox_min_x;
    domain_ly = gli_bbox_max_y - gli_bbox_min_y;
    domain_lz = gli_bbox_max_z - gli_bbox_min_z;
    // 3. Cell sizes: the extents of the first element's four corners.
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = hi[k] = first.nodes[0]->Coordinates()[static_cast<std::size_t>(k)];
        for (int i = 1; i < 4; ++i)
        {
            const double c = first.nodes[static_cast<std::size_t>(i)]->Coordinates()[static_cast<std::size_t>(k)];
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
        }
    }
    // The lower bound keeps the divisions below finite along an axis in which the element is flat.
    // For a flat box in z, 0 / 1e-12 gives zero and the axis gets exactly one cell.
    grid_dx = std::max(hi[0] - lo[0], 1e-12);
    grid_dy = std::max(hi[1] - lo[1], 1e-12);
    grid_dz = std::max(hi[2] - lo[2], 1e-12);
    // 4. Cells per axis, checked before they size anything.
    const double cx = std::floor(domain_lx / grid_dx) + 1.0;
    // Rounding down and adding one covers the remainder: an extent of 9 with cells of 2 gives
    // floor(4.5) + 1 = 5 cells.
    const double cy = std::floor(domain_ly / grid_dy) + 1.0;
    const double cz = std::floor(domain_lz / grid_dz) + 1.0;
    // The product is formed in double, so it cannot overflow an int before the test, and the
    // negated comparison rejects NaN as well. Each count is at least one, so the limit on the
    // product also limits each single count before the casts.
    if (!(cx * cy * cz <= static_cast<double>(kMaxGridCells)))
        ExitWithError(std::string(who) + "the geometry's box needs " + DoubleText(cx * cy * cz) +
                      " cells of the first element's size; at most " +
                      std::to_string(kMaxGridCells) + " are allowed");
    grid_nx = static_cast<int>(cx);
    grid_ny = static_cast<int>(cy);
    grid_nz = static_cast<int>(cz);
    // 5. Cells with z outermost and x innermost; each takes the first
    // element in mesh order whose centroid falls into it.
    grid_cells.clear();
    // The push order fixes the position of a cell in the vector as ix + (iy + iz * grid_ny) *
    // grid_nx. The fill loop below and FindGridCell both rely on this formula, so all three have
    // to change together.
    grid_cells.reserve(static_cast<std::size_t>(cx * cy * cz));
    for (int iz = 0; iz < grid_nz; ++iz)
        for (int iy = 0; iy < grid_ny; ++iy)
            for (int ix = 0; ix < grid_nx; ++ix) grid_cells.push_back(GridCell{ix, iy, iz});
    for (std::size_t e = 0; e < grid_mesh->element_list.size(); ++e)
    {
        const auto& c = grid_mesh->element_list[e]->centroid;
        const double fx = std::floor((c[0] - domain_x0) / grid_dx);
        const double fy = std::floor((c[1] - domain_y0) / grid_dy);
        const double fz = std::floor((c[2] - domain_z0) / grid_dz);
        // Tested while still in double, before anything is converted to an index. Elements whose
        // centroid lies outside the box are left out of the grid.
        if (fx < 0 || fy < 0 || fz < 0 || fx >= grid_nx || fy >= grid_ny || fz >= grid_nz)
            continue;
        GridCell& cell = grid_cells[static_cast<std::size_t>(
            fx + (fy + fz * grid_ny) * grid_nx)];
        // Only an empty cell is filled, which is what makes the lowest element number win when
        // several centroids share a cell.
        if (cell.element == GridCell::kNoElement)
            cell.element = static_cast<int>(e);
    }
    grid_built = 1;
}

// Returns the element number noted in the particle's cell, kLost for a position outside the box,
// or kNoElement for a cell that no centroid fell into. The caller treats the last two differently.
int ParticleTracker::FindGridCell(const TrackedParticle& particle) const
{
    if (grid_cells.empty())
        ExitWithError("Error in ParticleTracker::FindGridCell: the background grid is not built");
    const double position[3] = {particle.x, particle.y, particle.z};
    const double origin[3] = {domain_x0, domain_y0, domain_z0};
    const double extent[3] = {domain_lx, domain_ly, domain_lz};
    const double size[3] = {grid_dx, grid_dy, grid_dz};
    const int cells[3] = {grid_nx, grid_ny, grid_nz};
    int index[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        // A flat axis has one layer of cells: its index stays 0 and the particle's coordinate
        // there is not checked, so a small offset from the plane does not count as outside.
        if (extent[k] <= 1e-12)
            continue;
        const double offset = position[k] - origin[k];
        // Both ends of the box belong to it; a NaN coordinate fails the test and counts as
        // outside.
        if (!(offset >= 0.0 && offset <= extent[k]))
            return TrackedParticle::kLost;
        index[k] = std::min(static_cast<int>(std::floor(offset / size[k])), cells[k] - 1);
    }
    // With grid_nx = 4 and grid_ny = 3, the indices (1, 2, 1) give 1 + (2 + 1 * 3) * 4 = 21.
    return grid_cells[static_cast<std::size_t>(index[0] +
                                               (index[1] + index[2] * grid_ny) * grid_nx)]
        .element;
}

// The background-grid counterpart of InterpolateVelocity. It finds the element from the position
// rather than taking particle.element as given, and overwrites that field with what it finds.
void ParticleTracker::InterpolateVelocityFDM(TrackedParticle& particle)
{
    EnsureFlowMesh("InterpolateVelocityFDM");
    // 1. The element of the particle's grid cell; outside the box nothing
    // changes, a cell without element loses the particle.
    const int element = FindGridCell(particle);
    if (element == TrackedParticle::kLost)
        return;
    if (element == GridCell::kNoElement)
    {
        // Only the element is changed here; velocity and conductivity keep their earlier values.
        particle.element = TrackedParticle::kLost;
        return;
    }
    particle.element = element;
    Mesh_Group::CElem& E = ElementOf(element, "InterpolateVelocityFDM");
    if (E.type != MshElemType::QUAD || E.edges.size() < 4)
        ExitWithError("Error in ParticleTracker::InterpolateVelocityFDM: element " +
                      std::to_string(element) +
                      " is no quadrilateral; the background grid interpolates between the four "
                      "edges of quadrilaterals");
    // 2., 3.
    CMediumProperties& medium = ParticleMedium(E.material_group, "ParticleTracker::InterpolateVelocityFDM");
    particle.conductivity = ParticleConductivity(medium, element);
    const double n = medium.porosity;
    // 4. vx between the left (3) and right (1) edge, vy between the bottom
    // (0) and top (2) edge.
    double m[4][3];
    // Points at the velocities held by the edges, without copying them; each has to be present
    // before it is dereferenced below.
    const std::array<double, 3>* N[4];
    for (int k = 0; k < 4; ++k)
    {
        const Mesh_Group::CEdge& edge = *E.edges[static_cast<std::size_t>(k)];
        if (!edge.normal_velocity)
            ExitWithError("Error in ParticleTracker::InterpolateVelocityFDM: edge " +
                          std::to_string(edge.index) +
                          " has no normal velocity (the FLUID_MOMENTUM step has not run)");
        edge.Midpoint(m[k]);
        N[k] = edge.normal_velocity.get();
    }
    // grid_dx stands for the distance between the left and right edge, which presumes
    // axis-parallel elements of the first element's size. With 2 on the left, 4 on the right, a
    // particle halfway and porosity 0.25, vx = (2 + 2 * 0.5) / 0.25 = 12.
    particle.vx = ((*N[3])[0] + ((*N[1])[0] - (*N[3])[0]) * (particle.x - m[3][0]) / grid_dx) / n;
    particle.vy = ((*N[0])[1] + ((*N[2])[1] - (*N[0])[1]) * (particle.y - m[0][1]) / grid_dy) / n;
    particle.vz = 0.0;
}

// Returns 1 when the gradients are set and -1 when the element's boundary could not be crossed.
// Only the three diagonal derivatives are computed.
int ParticleTracker::VelocityGradient(TrackedParticle& particle)
{
    EnsureFlowMesh("VelocityGradient");
    Mesh_Group::CElem& E = ElementOf(particle.element, "VelocityGradient");
    if (E.type == MshElemType::LINE)
    {
        // Along the line's axis: (u1 - u0) / L of its two nodes.
        const std::array<int, 3>& columns = VelocityColumns();
        const int code = mesh->coordinate_code;
        // The mesh's coordinate code picks the single derivative that is set: 10 for dvx_dx, 11
        // for dvy_dy, 12 for dvz_dz. With another code, or without a positive length, all three
        // stay zero and the result is still 1.
        const int axis = code == 10 ? 0 : (code == 11 ? 1 : (code == 12 ? 2 : -1));
        particle.dvx_dx = particle.dvy_dy = particle.dvz_dz = 0.0;
        if (axis < 0 || E.volume <= 0.0)
            return 1;
        const double u0 = momentum_process->FetchNodeValue(E.node_indices[0], columns[axis]);
        const double u1 = momentum_process->FetchNodeValue(E.node_indices[1], columns[axis]);
        double* gradient[3] = {&particle.dvx_dx, &particle.dvy_dy, &particle.dvz_dz};
        *gradient[axis] = (u1 - u0) / E.volume;
        return 1;
    }
    // The difference quotient of the velocities at the two crossings of the
    // element's boundary, in the element's plane, along x and then y.
    double quotient[2] = {0.0, 0.0};
    for (int axis = 0; axis < 2; ++axis)
    {
        // A crossing missing on one side leaves the particle's position there.
        double A[3] = {particle.x, particle.y, particle.z};
        double B[3] = {particle.x, particle.y, particle.z};
        // The gradients are stored only after both axes are done, so on this return the function
        // has not written any of them.
        if (IntersectElementEdges(particle, A, B, axis) == -1)
            return -1;
        // Working on copies keeps the particle's own velocity, conductivity and element intact. A
        // copy for which the grid finds no element keeps the particle's velocity.
        TrackedParticle at_a = particle, at_b = particle;
        at_a.x = A[0], at_a.y = A[1], at_a.z = A[2];
        at_b.x = B[0], at_b.y = B[1], at_b.z = B[2];
        if (velocity_source == 2)
        {
            InterpolateVelocityFDM(at_a);
            InterpolateVelocityFDM(at_b);
        }
        else
        {
            InterpolateVelocity(at_a);
            InterpolateVelocity(at_b);
        }
        double dv[3] = {at_a.vx - at_b.vx, at_a.vy - at_b.vy, at_a.vz - at_b.vz};
        // Uses the particle's own element, not that of the copies, because the grid interpolation
        // may have moved those to a neighbour.
        RotateToElement(particle.element, dv);
        const double length = Distance(A, B);
        // The length has no sign, so the order of A and B in dv decides the sign of the quotient.
        // Coinciding crossings give zero instead of a division by zero.
        quotient[axis] = length > 0.0 ? dv[axis] / length : 0.0;
    }
    particle.dvx_dx = quotient[0];
    particle.dvy_dy = quotient[1];
    particle.dvz_dz = 0.0;
    return 1;
}

// Fills the 3 x 3 tensor, row by row, from the particle's current velocity, which therefore has to
// be interpolated first. For elements below three dimensions the tensor refers to the axes of the
// element's plane, not to the global ones.
void ParticleTracker::DispersionTensor(TrackedParticle& particle)
{
    EnsureFlowMesh("DispersionTensor");
    Mesh_Group::CElem& E = ElementOf(particle.element, "DispersionTensor");
    CMediumProperties& M = ParticleMedium(E.material_group, "ParticleTracker::DispersionTensor");
    // 1.-3. D* = tau Dm / n
    const double aL = M.mass_dispersion_longitudinal;
    const double aT = M.mass_dispersion_transverse;
    const double n = M.porosity;
    const double D0 = ParticleTortuosity(M, particle.element) *
                      ParticleDiffusionCoefficient(particle.element, momentum_process) / n;
    // 4. The velocity in the element's plane.
    double v[3] = {particle.vx, particle.vy, particle.vz};
    if (E.dimension < 3)
        ToElementPlane(E, v);
    std::array<double, 9>& D = particle.dispersion;
    D.fill(0.0);
    const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Practically at rest, the division by |v| below is not possible; what remains is diffusion
    // alone, equal in all directions.
    if (speed <= 1e-18)
    {
        D[0] = D[4] = D[8] = D0;
        return;
    }
    // 5. D_xx = D* + (aT (vy^2 + vz^2) + aL vx^2) / |v| (y, z alike);
    // D_ij = (aL - aT) v_i v_j / |v|
    const double sq[3] = {v[0] * v[0], v[1] * v[1], v[2] * v[2]};
    // For v = (3, 4, 0), aL = 1, aT = 0.1 and D* = 0, the speed is 5, D_xx = (0.1 * 16 + 9) / 5 =
    // 2.12 and D_xy = 0.9 * 12 / 5 = 2.16. The modulo picks the two other axes for the transverse
    // share.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            D[3 * i + j] =
                i == j ? D0 + (aT * (sq[(i + 1) % 3] + sq[(i + 2) % 3]) + aL * sq[i]) / speed
                       : (aL - aT) * v[i] * v[j] / speed;
}
