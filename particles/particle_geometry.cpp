// Geometry of the particle movement: the rotation of vectors into and out of
// the plane of a line or plane element, the 2-D segment intersection, the
// crossings of an axis-parallel line with an element's boundary and the
// element rotation angles.
#include <cmath>

#include "control/base/messages.h"
#include "mesh/mesh.h"
#include "particles/particle_tracker.h"

namespace
{
constexpr double kPi = 3.141592653589793;
}

std::array<double, 3> ParticlePlaneNormal(Mesh_Group::CElem& element, int coordinate_code)
{
    if (coordinate_code != 32 && coordinate_code != 22)
        return {0.0, 0.0, 1.0};
    if (!element.Transform() && element.dimension < 3)
        element.BuildTransformMatrix();
    return {element.GetTransformEntry(6), element.GetTransformEntry(7),
            element.GetTransformEntry(8)};
}

void ParticleTracker::ElementRotationAngles(Mesh_Group::CElem& element, int coordinate_code)
{
    // 1. The plane's normal.
    const std::array<double, 3> n = ParticlePlaneNormal(element, coordinate_code);
    const double nx = n[0], ny = n[1], nz = n[2];
    // 2. a0 turns the normal into the y-z plane (rotation in the x-z plane).
    const double s = nz * nz + nx * nx;
    const double alpha = s < 1e-20 ? 0.0 : std::acos(nz / std::sqrt(s));
    const double a0 = nx < 0.0 ? alpha : 2.0 * kPi - alpha;
    // 3. a1 turns it onto the z axis (rotation in the y-z plane).
    const double e = std::cos(a0) * nz - std::sin(a0) * nx;
    const double a1 = e > 1e-20 ? std::atan(ny / e) : 1.5707963267948966;
    // 4. The plane offset: the centroid's third coordinate after both
    // rotations.
    const auto& c = element.centroid;
    const double t = std::cos(a0) * c[2] - std::sin(a0) * c[0];
    const double offset = std::cos(a1) * t + std::sin(a1) * c[1];
    element.SetRotationAngles({a0, a1, offset});
}

CFEMesh* ParticleTracker::FlowMesh()
{
    if (!mesh)
        mesh = GetFlowMeshForParticles();
    return mesh;
}

int ParticleTracker::FlowCoordinateCode()
{
    if (!FlowMesh())
        ExitWithError("Error in ParticleTracker: the element planes need a RICHARDS_FLOW, "
                      "LIQUID_FLOW or GROUNDWATER_FLOW process with a mesh");
    return mesh->coordinate_code;
}

const std::array<double, 3>& ParticleTracker::Angles(Mesh_Group::CElem& element)
{
    if (!element.RotationAngles())
        ElementRotationAngles(element, FlowCoordinateCode());
    return *element.RotationAngles();
}

const ParticleTracker::PlaneRotation& ParticleTracker::Rotation(Mesh_Group::CElem& element)
{
    auto make = [&](PlaneRotation& r) {
        const std::array<double, 3>& a = Angles(element);
        r = PlaneRotation{std::cos(a[0]), std::sin(a[0]), std::cos(a[1]), std::sin(a[1]), a[2], true};
    };
    const long i = element.index;
    const long count = mesh ? static_cast<long>(mesh->element_list.size()) : 0;
    if (i < 0 || i >= count || mesh->element_list[static_cast<std::size_t>(i)].get() != &element)
    {
        make(other_rotation_);
        return other_rotation_;
    }
    if (plane_rotations_.size() != static_cast<std::size_t>(count))
        plane_rotations_.assign(static_cast<std::size_t>(count), PlaneRotation{});
    PlaneRotation& r = plane_rotations_[static_cast<std::size_t>(i)];
    if (!r.ready)
        make(r);
    return r;
}

void ParticleTracker::ToElementPlane(Mesh_Group::CElem& element, double* v)
{
    const PlaneRotation& r = Rotation(element);
    const double c0 = r.c0, s0 = r.s0, c1 = r.c1, s1 = r.s1;
    // x' = c0 x + s0 z; t = c0 z - s0 x; y' = c1 y - s1 t; z' = s1 y + c1 t
    const double x = c0 * v[0] + s0 * v[2];
    const double t = c0 * v[2] - s0 * v[0];
    const double y = c1 * v[1] - s1 * t;
    const double z = s1 * v[1] + c1 * t;
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void ParticleTracker::FromElementPlane(Mesh_Group::CElem& element, double* v)
{
    const PlaneRotation& r = Rotation(element);
    const double c0 = r.c0, s0 = r.s0, c1 = r.c1, s1 = r.s1;
    // x' = c0 x - s0 z; b = s0 x + c0 z; y' = c1 y + s1 b; z' = c1 b - s1 y
    const double x = c0 * v[0] - s0 * v[2];
    const double b = s0 * v[0] + c0 * v[2];
    const double y = c1 * v[1] + s1 * b;
    const double z = c1 * b - s1 * v[1];
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void ParticleTracker::RotateToElement(int element, double* v)
{
    if (!FlowMesh())
        return;
    ToElementPlane(ElementOf(element, "RotateToElement"), v);
}

void ParticleTracker::RotateFromElement(int element, double* v)
{
    if (!FlowMesh())
        return;
    FromElementPlane(ElementOf(element, "RotateFromElement"), v);
}

int ParticleTracker::IntersectSegments2D(double a, double b, double c, double d, double e,
                                         double f, double g, double h, double& p, double& q,
                                         double& ix, double& iy)
{
    const double den = (f - h) * (c - a) - (e - g) * (d - b);
    const double np = (e - a) * (f - h) - (f - b) * (e - g);
    const double nq = (f - b) * (c - a) - (e - a) * (d - b);
    if (den == 0.0)
    {
        if (np != 0.0 || nq != 0.0)
            return -1;
        // Collinear: disjoint, touching at one end, or overlapping, compared
        // along the first segment's longer axis (x unless it runs along y).
        const bool along_x = std::fabs(c - a) >= std::fabs(d - b);
        const double s0 = along_x ? a : b, s1 = along_x ? c : d;
        const double t0 = along_x ? e : f, t1 = along_x ? g : h;
        const double lo = std::min(s0, s1), hi = std::max(s0, s1);
        if (lo > std::max(t0, t1) || hi < std::min(t0, t1))
            return -1;
        if (lo == std::max(t0, t1))
        {
            ix = along_x ? lo : a;
            iy = along_x ? b : lo;
            return 1;
        }
        if (hi == std::min(t0, t1))
        {
            ix = along_x ? hi : c;
            iy = along_x ? d : hi;
            return 1;
        }
        return 2;
    }
    p = np / den;
    q = nq / den;
    ix = a + (c - a) * p;
    iy = b + (d - b) * p;
    return p >= 0.0 && p <= 1.0 && q >= 0.0 && q <= 1.0 ? 1 : 0;
}

int ParticleTracker::IntersectElementEdges(const TrackedParticle& particle, double* A, double* B,
                                           int axis)
{
    Mesh_Group::CElem& E = ElementOf(particle.element, "IntersectElementEdges");
    // 1. Corners and particle in the element's plane.
    const int n = E.corner_node_count;
    double corners[8][3];
    for (int k = 0; k < n && k < 8; ++k)
    {
        const Mesh_Group::CNode& node = *E.nodes[static_cast<std::size_t>(k)];
        corners[k][0] = node.x;
        corners[k][1] = node.y;
        corners[k][2] = node.z;
        ToElementPlane(E, corners[k]);
    }
    double P[3] = {particle.x, particle.y, particle.z};
    ToElementPlane(E, P);
    const double offset = (*E.RotationAngles())[2];
    // 2. Each side against the line 10000 forwards (A) and backwards (B).
    int hits[2] = {0, 0};
    double* out[2] = {A, B};
    for (int k = 0; k < n && k < 8; ++k)
    {
        const double* s0 = corners[k];
        const double* s1 = corners[(k + 1) % n];
        for (int dir = 0; dir < 2; ++dir)
        {
            double end[2] = {P[0], P[1]};
            end[axis] += dir == 0 ? 10000.0 : -10000.0;
            double p = 0, q = 0, ix = 0, iy = 0;
            if (IntersectSegments2D(s0[0], s0[1], s1[0], s1[1], P[0], P[1], end[0], end[1], p, q,
                                    ix, iy) != 1)
                continue;
            // The crossing back in space, in the element's plane.
            double X[3] = {ix, iy, offset};
            FromElementPlane(E, X);
            for (int i = 0; i < 3; ++i) out[dir][i] = X[i];
            ++hits[dir];
        }
    }
    // 3.
    const int total = hits[0] + hits[1];
    return total == 2 ? 2 : (total == 1 ? 1 : -1);
}
