// The movement of the particles over one RANDOM_WALK step: sub-steps,
// advection, random dispersive jumps, the drift of the dispersion gradient,
// edge crossings, the element search and the tests of application type 2.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "particles/particle_tracker.h"
#include "processes/process.h"

namespace
{
// The mode switches of the movement.
bool Heterogeneous(int mode)
{
    return mode % 2 == 1;
}
bool AdvectionOnly(int mode)
{
    // Mode 3 is also odd, so it combines advection with the drift and the element search; mode 2
    // has neither jumps nor drift.
    return mode == 2 || mode == 3;
}

double Uniform()
{
    // The + 1.0 keeps the result below 1 and makes the sum a double, so it cannot overflow.
    return std::rand() / (RAND_MAX + 1.0);
}

double Distance2D(double ax, double ay, double bx, double by)
{
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}
}  // namespace

// Ends the run for an element that DisplaceParticle cannot move a particle in. AdvanceTimeStep
// checks all particles before the first one moves; AdvanceParticles checks again because the
// element can change within a sub-step. A lost particle has no element to look up and passes.
void ParticleTracker::RequireMovableElement(int particle, int element)
{
    if (element == TrackedParticle::kLost)
        return;
    const Mesh_Group::CElem& E = ElementOf(element, "AdvanceTimeStep");
    const int code = mesh->coordinate_code;
    if (E.dimension == 2 || (E.dimension == 1 && code >= 10 && code <= 12))
        return;
    ExitWithError("Error in ParticleTracker::AdvanceTimeStep: particle " +
                  std::to_string(particle) + " lies in element " + std::to_string(element) +
                  (E.dimension == 1 ? ", a line element of a mesh with coordinate code " +
                                          std::to_string(code) +
                                          "; particles move along lines of codes 10, 11 and 12 "
                                          "and in plane elements only"
                                    : ", a three-dimensional element; particles move in line "
                                      "and plane elements only"));
}

// Moves all particles through one sub-step before the next begins: dt = 10 and n = 4 give starts
// at 0, 2.5, 5 and 7.5. With n <= 0 only lost_count is reset.
void ParticleTracker::AdvanceTimeStep(double dt, int n)
{
    lost_count = 0;
    if (n <= 0)
        return;
    BindFlowMesh("AdvanceTimeStep");
    if (!component.defined)
        component = LoadParticleComponent();
    if (!component.defined)
        ExitWithError("Error in ParticleTracker::AdvanceTimeStep: RANDOM_WALK needs component 0 "
                      "of the component file (its mobility and diffusion)");
    for (std::size_t i = 0; i < particles.size(); ++i)
        RequireMovableElement(static_cast<int>(i), particles[i].current.element);
    const double sub_step = dt / n;
    double elapsed = 0.0;
    for (int k = 0; k < n; ++k)
    {
        AdvanceParticles(sub_step, elapsed);
        elapsed += sub_step;
    }
}

// The velocity comes first; the lost check after it keeps a state without an element away from the
// gradient and the tensor.
void ParticleTracker::EvaluateState(TrackedParticle& state, bool gradient)
{
    if (velocity_source == 2)
        InterpolateVelocityFDM(state);
    else
        InterpolateVelocity(state);
    if (state.element == TrackedParticle::kLost)
        return;
    if (gradient)
        VelocityGradient(state);
    if (!AdvectionOnly(mode))
        DispersionTensor(state);
}

// Q is the accepted state and Y the trial state. A pass evaluates Y, displaces it, finds its
// element and copies it to Q, with Y.time holding the time still to cover. With dt = 8, a crossing
// after 2 leaves 6, and 8 > 6 starts another pass from the edge. Lost, removed, unreleased and
// immobile particles are not moved.
void ParticleTracker::AdvanceParticles(double dt, double elapsed)
{
    EnsureFlowMesh("AdvanceParticles");
    const int app_type = momentum_process->app_type;
    // The sub-step's time, from the end of the step (as stored models'
    // release timings expect).
    const double T = current_time + 2.220446049250313e-16 + elapsed;
    for (std::size_t i = 0; i < particles.size(); ++i)
    {
        ParticleStepPair& pair = particles[i];
        TrackedParticle& Q = pair.current;
        // 1.
        const bool released = T > Q.release_time || std::fabs(Q.release_time - T) < 1e-10;
        // 2.
        if (component.mobile != 0 && released && Q.element != TrackedParticle::kLost &&
            Q.identity != 2)
        {
            // 2.1 The particle's own state.
            EvaluateState(Q, mode == 0 || mode == 1 || mode == 3);
            // 2.2 The trial state covers the sub-step.
            TrackedParticle Y = Q;
            // From here on time means remaining time, not the particle's clock; Q takes on that
            // meaning through Q = Y until the loop ends.
            Y.time = dt;
            int status = 100;
            // 2.3
            int displacements = 0;
            while (Q.element != TrackedParticle::kLost)
            {
                // Repeated edge crossings can leave ever smaller remaining times; the cap ends the
                // sub-step with the particle at its last accepted position.
                if (++displacements > kMaxDisplacements)
                {
                    std::cout << "Warning in ParticleTracker::AdvanceParticles: particle " << i
                              << " stopped after " << kMaxDisplacements
                              << " displacements in one sub-step of step " << time_step_number
                              << " at time " << T << std::endl;
                    break;
                }
                EvaluateState(Y, mode <= 3);
                // A particle with identity 1 is attached: it is not displaced, status stays 100
                // and Y.time stays dt, so the loop ends after one pass.
                if (Y.element != TrackedParticle::kLost && Q.identity == 0)
                {
                    RequireMovableElement(static_cast<int>(i), Y.element);
                    status = DisplaceParticle(Q, Y);
                }
                // 2.3.3 The outflow box of application type 2.
                if (app_type == 2)
                {
                    // Holds x at 1e-20 or above, which closes the box at x = 0; a particle passing
                    // one of the upper limits is lost.
                    if (Y.x < 1e-20)
                        Y.x = 1e-20;
                    if (Y.identity != 2 && (Y.x > 0.1 || Y.y > 100.0 || Y.z > 100.0))
                    {
                        ++lost_count;
                        Y.element = TrackedParticle::kLost;
                    }
                }
                // 2.3.4 The element searched again.
                if (Heterogeneous(mode) && Y.element != TrackedParticle::kLost)
                {
                    if (velocity_source == 2)
                    {
                        Y.element = FindGridCell(Y);
                        if (Y.element == GridCell::kNoElement)
                            Y.element = TrackedParticle::kLost;
                    }
                    else
                        Y.element = MoveToNeighbour(Y);
                }
                // 2.3.5, 2.3.6
                if (Y.element == TrackedParticle::kLost)
                {
                    Q = Y;
                    break;
                }
                if (status == kWholeStep || status == kCrossedEdge || status == 100)
                {
                    // No time left means the sub-step is complete. Setting dt makes the test dt >
                    // Y.time fail; with 0 left in place the loop would go round again.
                    if (Y.time < 1e-18)
                        Y.time = dt;
                    Q = Y;
                }
                // 2.3.7
                if (!(dt > Y.time))
                    break;
            }
            // 2.4
            Q.time = pair.previous.time + dt;
        }
        // 3.
        if (app_type == 2)
            ApplicationTests(pair, static_cast<int>(i));
    }
}

void ParticleTracker::ApplicationTests(ParticleStepPair& pair, int index)
{
    TrackedParticle& Q = pair.current;
    // 3.1 One draw per particle and sub-step.
    const double U = Uniform();
    // 3.2 Attachment with probability k1 exp(-k2 t) + (1 - k1) exp(-k3 t).
    if (component.isotherm_model == 5 && Q.element != TrackedParticle::kLost && Q.identity != 2)
    {
        // With k1 = 0.5, k2 = 0.1, k3 = 0 and t = 10, P = 0.5 * 0.368 + 0.5 = 0.684: U = 0.6
        // attaches the particle, U = 0.7 leaves it free. The test is repeated every sub-step, so
        // an attached particle can come free again.
        const double k1 = component.isotherm[0], k2 = component.isotherm[1],
                     k3 = component.isotherm[2];
        const double t = Q.time;
        const double P = k1 * std::exp(-k2 * t) + (1.0 - k1) * std::exp(-k3 * t);
        Q.identity = P > U ? 1 : 0;
    }
    // 3.3 Removal when exp(-lambda vx t) falls below the particle's draw.
    if (Q.element != TrackedParticle::kLost && Q.identity != 2 &&
        std::exp(-component.decay * Q.vx * Q.time) <
            uniform_draws[static_cast<std::size_t>(index)])
        Q.identity = 2;
}

int ParticleTracker::EdgeCount(const Mesh_Group::CElem& element)
{
    return std::min(element.edge_count, static_cast<int>(element.edges.size()));
}

void ParticleTracker::EdgeInPlane(Mesh_Group::CElem& element, int edge, double* N0, double* N1)
{
    const Mesh_Group::CEdge& e = *element.edges[static_cast<std::size_t>(edge)];
    const Mesh_Group::CNode* ends[2] = {e.nodes[0], e.nodes[1]};
    double* out[2] = {N0, N1};
    for (int k = 0; k < 2; ++k)
    {
        out[k][0] = ends[k]->x;
        out[k][1] = ends[k]->y;
        out[k][2] = ends[k]->z;
        ToElementPlane(element, out[k]);
    }
}

// Moves Y over its remaining time and leaves in Y.time what is still to cover. In a plane element
// the edges are tried in list order, and the first one the trial path meets stops the particle
// (kCrossedEdge); if none is met, the whole path is taken (kWholeStep). The work is done in the
// element's plane, where two coordinates suffice, and the result is rotated back. Q only supplies
// the start state of the drift.
int ParticleTracker::DisplaceParticle(TrackedParticle& Q, TrackedParticle& Y)
{
    Mesh_Group::CElem& E = ElementOf(Y.element, "DisplaceParticle");
    const int dimension = E.dimension;
    double r = Y.time;
    // The zeros matter where nothing overwrites them: Z in advection-only plane steps, g without
    // drift or on a line, and the delta entries off a line's axis.
    double Z[3] = {0.0, 0.0, 0.0};
    double g[3] = {0.0, 0.0, 0.0};
    double delta[3] = {0.0, 0.0, 0.0};
    if (dimension == 2)
    {
        const double offset = Angles(E)[2];
        // The drift of the start state, the same for every edge tried.
        if (Heterogeneous(mode))
            SolveForDisplacementByDerivativeOfDispersion(Q, g);
        double V[3];
        for (int k = 0; k < EdgeCount(E); ++k)
        {
            // 1. The edge and the start point in the element's plane.
            double N0[3], N1[3];
            EdgeInPlane(E, k, N0, N1);
            double S[3] = {Y.x, Y.y, Y.z};
            ToElementPlane(E, S);
            S[2] = offset;
            // 2. A new random vector for every edge tried.
            if (!AdvectionOnly(mode))
                RandomDriftVector(Z, dimension);
            // 3. The trial end point.
            V[0] = Y.vx, V[1] = Y.vy, V[2] = Y.vz;
            RotateToElement(Y.element, V);
            RandomDisplacement(Y, Z, V, g, r, delta);
            const double Tx = S[0] + delta[0], Ty = S[1] + delta[1];
            // 4., 5. A crossing stops the step at the edge.
            double p = 0, q = 0, ix = 0, iy = 0;
            if (IntersectSegments2D(N0[0], N0[1], N1[0], N1[1], S[0], S[1], Tx, Ty, p, q, ix,
                                    iy) != 1)
                continue;
            const double h = Distance2D(S[0], S[1], ix, iy);
            const double L = Distance2D(S[0], S[1], Tx, Ty);
            // Time to reach the edge, in proportion to the path: r = 8, L = 4 and h = 1 give 2,
            // leaving 6. The L > 0 test avoids dividing by zero when the particle does not move.
            const double t_hit = L > 0.0 ? h * r / L : 0.0;
            if (r - t_hit < 0.0)
                continue;
            double rest[3];
            // Within 1e-6 the particle counts as being on the edge. The time to reach it would be
            // almost zero, and the particle could be put back on the same edge at every pass.
            if (h > 1e-6)
            {
                // Advected to the edge; dispersed over the time to get there.
                r -= t_hit;
                const double zero[3] = {0.0, 0.0, 0.0};
                // The velocity is passed as zero because the crossing point already includes the
                // advection. In mode 2 rest is therefore zero and the particle lands exactly on
                // the edge.
                RandomDisplacement(Y, Z, zero, g, t_hit, rest);
            }
            else
            {
                // On the edge: one hundredth of the remaining time. When that
                // does not move the particle at all, no remaining time will.
                RandomDisplacement(Y, Z, V, g, r / 100.0, rest);
                // With r = 6 the particle moves for 0.06 and 5.94 remains, so it leaves the edge
                // before the velocity is evaluated again.
                r -= r / 100.0;
                // Comparing the sums also catches a displacement too small to change the
                // coordinates. A zero r ends the sub-step, where r would otherwise shrink by only
                // 1% per pass.
                if (ix + rest[0] == ix && iy + rest[1] == iy)
                    r = 0.0;
            }
            double X[3] = {ix + rest[0], iy + rest[1], offset};
            RotateFromElement(Y.element, X);
            Y.x = X[0], Y.y = X[1], Y.z = X[2];
            Y.time = r;
            return kCrossedEdge;
        }
        // No edge crossed: the whole displacement in the plane.
        V[0] = Y.vx, V[1] = Y.vy, V[2] = Y.vz;
        RotateToElement(Y.element, V);
        // Z is still the vector drawn for the last edge, so this repeats that edge's trial
        // displacement. An element without edges has Z = 0 and moves by velocity and any drift
        // alone.
        RandomDisplacement(Y, Z, V, g, r, delta);
        double X[3] = {Y.x, Y.y, Y.z};
        ToElementPlane(E, X);
        X[0] += delta[0];
        X[1] += delta[1];
        X[2] = offset;
        FromElementPlane(E, X);
        Y.x = X[0], Y.y = X[1], Y.z = X[2];
        Y.time = 0.0;
        return kWholeStep;
    }
    if (dimension == 1)
    {
        // Along the line's axis, with a fresh random number.
        RandomDriftVector(Z, 1);
        // Not rotated, since the line runs along a coordinate axis. The line's end nodes do not
        // stop the step.
        const double V[3] = {Y.vx, Y.vy, Y.vz};
        RandomDisplacement(Y, Z, V, g, r, delta);
        Y.x += delta[0];
        Y.y += delta[1];
        Y.z += delta[2];
        Y.time = 0.0;
        return kWholeStep;
    }
    ExitWithError("Error in ParticleTracker::DisplaceParticle: element " +
                  std::to_string(Y.element) + " is three-dimensional");
}

// Sums advection, drift and random jumps over time t, the last two switched by the mode. For a
// plane element V and g are in plane coordinates; for a line V is in space coordinates and only
// the entry of the line's axis is written.
void ParticleTracker::RandomDisplacement(const TrackedParticle& Y, const double* Z,
                                         const double* V, const double* g, double t,
                                         double* displacement)
{
    Mesh_Group::CElem& E = ElementOf(Y.element, "RandomDisplacement");
    const bool drift = Heterogeneous(mode);
    const bool random = !AdvectionOnly(mode);
    const std::array<double, 9>& D = Y.dispersion;
    // R_ab = sqrt(6 D_ab t) on the diagonal, sqrt(6 |D_ab| t) off it.
    auto R = [&](int a, int b) {
        const double d = D[static_cast<std::size_t>(3 * a + b)];
        // Z is uniform in [-1, 1) with variance 1/3, so sqrt(6 D t) Z has variance 2 D t, as
        // diffusion requires. D = 0.5 and t = 3 give jumps of up to 3 with variance 3.
        // Off-diagonal entries can be negative, hence the absolute value.
        return std::sqrt(6.0 * (a == b ? d : std::fabs(d)) * t);
    };
    if (E.dimension == 2)
    {
        // dx = Vx t + gx t + Rxx Zx + Rxy Zy; dy = Vy t + gy t + Ryx Zx + Ryy Zy
        displacement[0] = V[0] * t;
        displacement[1] = V[1] * t;
        if (drift)
        {
            displacement[0] += g[0] * t;
            displacement[1] += g[1] * t;
        }
        if (random)
        {
            displacement[0] += R(0, 0) * Z[0] + R(0, 1) * Z[1];
            displacement[1] += R(1, 0) * Z[0] + R(1, 1) * Z[1];
        }
        // This is the plane's offset, not a displacement; DisplaceParticle uses the first two
        // entries and sets the third coordinate itself.
        displacement[2] = Angles(E)[2];
        return;
    }
    // A line: along the axis c of the coordinate code,
    // dc = Vc t + gx t + Rcc Zx.
    const int code = mesh->coordinate_code;
    const int c = code == 11 ? 1 : (code == 12 ? 2 : 0);
    displacement[c] = V[c] * t;
    if (drift)
        displacement[c] += g[0] * t;
    if (random)
        displacement[c] += R(c, c) * Z[0];
}

void ParticleTracker::RandomDriftVector(double* Z, int dimension)
{
    for (int k = 0; k < 3; ++k) Z[k] = k < dimension ? 2.0 * Uniform() - 1.0 : 0.0;
}

int ParticleTracker::SolveForDisplacementByDerivativeOfDispersion(TrackedParticle& Q, double* g)
{
    VelocityGradient(Q);
    double v3[3] = {Q.vx, Q.vy, Q.vz};
    RotateToElement(Q.element, v3);
    const double u = v3[0], v = v3[1], w = v3[2];
    const double s = std::sqrt(u * u + v * v + w * w);
    g[0] = g[1] = g[2] = 0.0;
    // Without flow there is no direction and the terms below would divide by zero, so the drift
    // stays zero.
    if (s < 1e-18)
        return 1;
    const CMediumProperties& M =
        ParticleMedium(ElementOf(Q.element, "SolveForDisplacementByDerivativeOfDispersion")
                           .material_group,
                       "ParticleTracker::SolveForDisplacementByDerivativeOfDispersion");
    const double aL = M.mass_dispersion_longitudinal, aT = M.mass_dispersion_transverse;
    const double G1 = Q.dvx_dx, G2 = Q.dvy_dy, G3 = Q.dvz_dz;
    // For u = 2, v = w = 0, aL = 1, aT = 0.1, G1 = 0.1, G2 = -0.1 and G3 = 0, the G1 term is 0.1 *
    // 2 * 0.5 = 0.1 and the G2 term 0.9 * -0.1 * 1 = -0.09, so g[0] = 0.01 and the others are 0.
    const double s3 = s * s * s;
    // The divergence of aT |v| delta_ij + (aL - aT) v_i v_j / |v| with the
    // diagonal velocity gradients.
    g[0] = (aL - aT) * G2 * (u / s - u * v * v / s3) +
           G1 * u * ((2.0 / s - u * u / s3) * aL - (v * v + w * w) * aT / s3) +
           (aL - aT) * G3 * (u / s - u * w * w / s3);
    g[1] = G2 * v * ((2.0 / s - v * v / s3) * aL - (u * u + w * w) * aT / s3) +
           (aL - aT) * G1 * (v / s - v * u * u / s3) + (aL - aT) * G3 * (v / s - v * w * w / s3);
    g[2] = G3 * w * ((2.0 / s - w * w / s3) * aL - (u * u + v * v) * aT / s3) +
           (aL - aT) * G1 * (w / s - w * u * u / s3) + (aL - aT) * G2 * (w / s - w * v * v / s3);
    return 1;
}

// For a plane element only the particle's own element is tested, giving its number or -1. For a
// line the whole mesh is searched along the axis, and kLost means that no line holds the point.
int ParticleTracker::SearchElement(const TrackedParticle& particle)
{
    Mesh_Group::CElem& E = ElementOf(particle.element, "SearchElement");
    if (E.dimension == 2)
    {
        // A ray to +x: an odd number of crossed edges puts the particle inside.
        double P[3] = {particle.x, particle.y, particle.z};
        // The far end must lie outside the element for the count to mean anything. For a convex
        // element an inside point gives one crossing, an outside point none or two.
        double R[3] = {particle.x + 1000.0, particle.y, particle.z};
        ToElementPlane(E, P);
        ToElementPlane(E, R);
        int crossings = 0;
        for (int k = 0; k < EdgeCount(E); ++k)
        {
            double N0[3], N1[3];
            EdgeInPlane(E, k, N0, N1);
            double p = 0, q = 0, ix = 0, iy = 0;
            if (IntersectSegments2D(N0[0], N0[1], N1[0], N1[1], P[0], P[1], R[0], R[1], p, q, ix,
                                    iy) == 1)
                ++crossings;
        }
        return crossings % 2 == 1 ? particle.element : -1;
    }
    if (E.dimension == 1)
    {
        const int code = mesh->coordinate_code;
        if (code < 10 || code > 12)
            return -1;
        const int axis = code - 10;
        const double p = axis == 0 ? particle.x : (axis == 1 ? particle.y : particle.z);
        for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
        {
            const Mesh_Group::CElem& line = *mesh->element_list[e];
            if (line.nodes.size() < 2)
                continue;
            const double a = line.nodes[0]->Coordinates()[static_cast<std::size_t>(axis)];
            const double b = line.nodes[1]->Coordinates()[static_cast<std::size_t>(axis)];
            if ((a <= p && p < b) || (b <= p && p < a))
                return static_cast<int>(e);
        }
        return TrackedParticle::kLost;
    }
    return -1;
}

// Searches from near to far. The lambda holds overwrites particle.element with each candidate, and
// after a failed search the last one stays there, so the caller must store the returned value.
int ParticleTracker::MoveToNeighbour(TrackedParticle& particle)
{
    if (particle.element == TrackedParticle::kLost)
        return TrackedParticle::kLost;
    // Whether the particle lies in the element at that position.
    auto holds = [&](std::size_t position) {
        particle.element = static_cast<int>(position);
        return SearchElement(particle);
    };
    // The position of a neighbour that can hold the particle: an element of
    // the mesh (no boundary face) other than a line; -1 otherwise.
    auto position_of = [&](const Mesh_Group::CElem* candidate) -> long {
        if (!candidate || candidate->Parent() || candidate->type == MshElemType::LINE)
            return -1;
        const long i = candidate->index;
        // An index counts only if the list holds this very element at that position; otherwise it
        // could select a different element.
        const bool listed = i >= 0 && i < static_cast<long>(mesh->element_list.size()) &&
                            mesh->element_list[static_cast<std::size_t>(i)].get() == candidate;
        return listed ? i : -1;
    };
    // 2. The particle's own element.
    const int start = particle.element;
    if (int found = SearchElement(particle); found != -1)
        return particle.element = found;
    // 3. Three levels of neighbours, depth first: each neighbour, then its
    // neighbours, then theirs, before the next neighbour.
    std::function<int(const Mesh_Group::CElem&, int)> search_neighbours =
        [&](const Mesh_Group::CElem& element, int levels) {
            for (const Mesh_Group::CElem* neighbour : element.neighbors)
            {
                const long i = position_of(neighbour);
                if (i < 0)
                    continue;
                if (int found = holds(static_cast<std::size_t>(i)); found != -1)
                    return found;
                // Visited elements are not remembered, so some are tested repeatedly; with four
                // neighbours each, three levels cost at most 4 + 16 + 64 = 84 tests.
                if (levels > 1)
                    if (int found = search_neighbours(*neighbour, levels - 1); found != -1)
                        return found;
            }
            return -1;
        };
    if (int found = search_neighbours(ElementOf(start, "MoveToNeighbour"), 3); found != -1)
        return particle.element = found;
    // 4. Every element of the mesh.
    ++full_scans;
    // The first element in list order that holds the particle wins.
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        if (mesh->element_list[e]->type == MshElemType::LINE)
            continue;
        if (int found = holds(e); found != -1)
            return particle.element = found;
    }
    // 5.
    std::cout << "Searching the index from the neighbor failed" << std::endl;
    std::cout << "The particle should be outside of the domain." << std::endl;
    return TrackedParticle::kLost;
}
