// The particle's local flow quantities and their geometry: segment
// intersections, element-plane rotations, the inverse-distance velocity, the
// velocity gradient, the background grid and its velocity.
#include <cmath>

#include "particle_test_support.h"

namespace
{
using namespace particle_test;

inline const char* kUnitSquare =
    "#FEM_MSH\n$NODES\n4\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n"
    "$ELEMENTS\n1\n0 0 quad 0 1 2 3\n#STOP\n";

TEST(IntersectSegments2D, Cases)
{
    const struct
    {
        const char* name;
        double s[8];
        int result;
        double ix, iy;
    } cases[] = {
        {"hit", {0, 0, 2, 2, 0, 2, 2, 0}, 1, 1.0, 1.0},
        {"miss beyond the first", {0, 0, 1, 1, 0, 3, 3, 0}, 0, 1.5, 1.5},
        {"parallel", {0, 0, 1, 0, 0, 1, 1, 1}, -1, 0, 0},
        {"collinear disjoint", {0, 0, 1, 0, 2, 0, 3, 0}, -1, 0, 0},
        {"touching at the first's end", {0, 0, 1, 0, 1, 0, 2, 0}, 1, 1.0, 0.0},
        {"touching at the first's start", {1, 0, 2, 0, 0, 0, 1, 0}, 1, 1.0, 0.0},
        {"overlap", {0, 0, 2, 0, 1, 0, 3, 0}, 2, 0, 0},
        // Vertical segments are compared along y.
        {"vertical touching", {1, 0, 1, 1, 1, 1, 1, 2}, 1, 1.0, 1.0},
        {"a point on a vertical segment", {1, 0, 1, 1, 1, 0.4, 1, 0.4}, 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        double p = 0, q = 0, ix = 0, iy = 0;
        const double* s = c.s;
        EXPECT_EQ(ParticleTracker::IntersectSegments2D(s[0], s[1], s[2], s[3], s[4], s[5], s[6],
                                                       s[7], p, q, ix, iy),
                  c.result)
            << c.name;
        EXPECT_EQ(ix, c.ix) << c.name;
        EXPECT_EQ(iy, c.iy) << c.name;
    }
}

class ParticleVelocity : public ParticleTest
{
};

// On the inclined planes of a ridge and on a vertical (x-z) mesh the
// rotation into the element's plane and back returns the vector, and the
// element's normal becomes the z axis.
TEST_F(ParticleVelocity, ElementPlaneRotationsOfInclinedElements)
{
    for (const char* text :
         {kRidge, "#FEM_MSH\n$NODES\n4\n0 0 0 0\n1 2 0 0.5\n2 2 0 1.5\n3 0 0 1\n"
                  "$ELEMENTS\n1\n0 0 quad 0 1 2 3\n#STOP\n"})
    {
        process_test::ResetRunState();
        CFEMesh& mesh = SetUpFlow(text);
        ASSERT_EQ(mesh.coordinate_code, text == kRidge ? 32 : 22);
        ParticleTracker& tracker = AddTracker();
        for (const auto& element : mesh.element_list)
        {
            const Vector n = ParticlePlaneNormal(*element, mesh.coordinate_code);
            EXPECT_NEAR(Norm(n), 1.0, 1e-15);
            double w[3] = {n[0], n[1], n[2]};
            tracker.ToElementPlane(*element, w);
            EXPECT_NEAR(w[0], 0.0, 1e-14);
            EXPECT_NEAR(w[1], 0.0, 1e-14);
            EXPECT_NEAR(std::fabs(w[2]), 1.0, 1e-14);
            const double v[3] = {0.3, -1.7, 2.5};
            double u[3] = {v[0], v[1], v[2]};
            tracker.ToElementPlane(*element, u);
            tracker.FromElementPlane(*element, u);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(u[k], v[k], 1e-14);
            // The centroid lies at the plane offset after the rotation.
            double c[3] = {element->centroid[0], element->centroid[1], element->centroid[2]};
            tracker.ToElementPlane(*element, c);
            EXPECT_NEAR(c[2], (*element->RotationAngles())[2], 1e-14);
        }
    }
}

// Inverse-distance weights over the corners, velocities over the porosity;
// a particle on a corner takes that corner's velocity.
TEST_F(ParticleVelocity, InverseDistanceVelocity)
{
    SetUpFlow(kUnitSquare, 0.25);
    SetNodeVelocities([](const Mesh_Group::CNode& n) { return Vector{n.x, n.y, 0.0}; });
    ParticleTracker& tracker = AddTracker();
    TrackedParticle& p = AddParticle(tracker, 0, 1.0, 0.5);
    tracker.InterpolateVelocity(p);
    // Distances 1/2 to the right corners and sqrt(5)/2 to the left ones.
    const double w_right = 2.0, w_left = 2.0 / std::sqrt(5.0);
    EXPECT_NEAR(p.vx, 2 * w_right / (2 * w_right + 2 * w_left) / 0.25, 1e-15);
    EXPECT_NEAR(p.vy, 0.5 / 0.25, 1e-15);
    EXPECT_EQ(p.vz, 0.0);
    EXPECT_EQ(tracker.momentum_process, momentum);
    for (const Vector corner : {Vector{1, 1, 0}, Vector{1 + 1e-13, 1, 0}})
    {
        p.x = corner[0], p.y = corner[1];
        tracker.InterpolateVelocity(p);
        EXPECT_EQ(p.vx, 1.0 / 0.25);
        EXPECT_EQ(p.vy, 1.0 / 0.25);
    }
}

// The difference quotient between the velocities at the two crossings of
// the element's boundary: with vx = x on the unit square the inverse-distance
// velocities at (1, 1/2) and (0, 1/2) differ by (3 - sqrt 5)/2, not 1.
TEST_F(ParticleVelocity, VelocityGradientOfTheInterpolatedVelocities)
{
    SetUpFlow(kUnitSquare);
    SetNodeVelocities([](const Mesh_Group::CNode& n) { return Vector{n.x, 2.0 * n.y, 0.0}; });
    ParticleTracker& tracker = AddTracker();
    TrackedParticle& p = AddParticle(tracker, 0, 0.5, 0.5);
    EXPECT_EQ(tracker.VelocityGradient(p), 1);
    const double expected = (3.0 - std::sqrt(5.0)) / 2.0;
    EXPECT_NEAR(p.dvx_dx, expected, 1e-15);
    EXPECT_NEAR(p.dvy_dy, 2.0 * expected, 1e-15);
    EXPECT_EQ(p.dvz_dz, 0.0);
    double A[3], B[3];
    EXPECT_EQ(tracker.IntersectElementEdges(p, A, B, 0), 2);
    EXPECT_NEAR(A[0], 1.0, 1e-15);
    EXPECT_NEAR(B[0], 0.0, 1e-15);
    EXPECT_NEAR(A[1], 0.5, 1e-15);
}

// Lines of a code-10 mesh: (u1 - u0) / L along x.
TEST_F(ParticleVelocity, VelocityGradientOfALine)
{
    SetUpFlow("#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 2 0 0\n2 3 0 0\n"
              "$ELEMENTS\n2\n0 0 line 0 1\n1 0 line 1 2\n#STOP\n");
    SetNodeVelocities([](const Mesh_Group::CNode& n) { return Vector{n.x * n.x, 0, 0}; });
    ParticleTracker& tracker = AddTracker();
    TrackedParticle& p = AddParticle(tracker, 1, 2.5, 0.0);
    EXPECT_EQ(tracker.VelocityGradient(p), 1);
    EXPECT_EQ(p.dvx_dx, 5.0);
    EXPECT_EQ(p.dvy_dy, 0.0);
}

class BackgroundGrid : public ParticleVelocity
{
protected:
    // A geometry whose box is 0 <= x <= 5, 0 <= y <= 1, one cell beyond the
    // four elements of the strip.
    ParticleTracker& SetUpGrid()
    {
        SetUpFlow(kQuadStrip, 0.5);
        for (const Vector corner : {Vector{0, 0, 0}, Vector{5, 1, 0}})
        {
            gli_points.push_back(std::make_unique<CGLVertex>());
            gli_points.back()->x = corner[0];
            gli_points.back()->y = corner[1];
        }
        ParticleTracker& tracker = AddTracker(2);
        tracker.velocity_source = 2;
        tracker.BuildGrid();
        return tracker;
    }
};

// Cells of the first element's size over the geometry's box; a cell takes
// the element whose centroid it holds; the index is floor((x - min)/size),
// the maximum in the last cell, outside the box -10.
TEST_F(BackgroundGrid, CellsAndLookup)
{
    ParticleTracker& tracker = SetUpGrid();
    EXPECT_EQ(tracker.grid_built, 1);
    EXPECT_EQ(tracker.grid_nx, 6);
    EXPECT_EQ(tracker.grid_ny, 2);
    EXPECT_EQ(tracker.grid_nz, 1);
    EXPECT_EQ(tracker.grid_dx, 1.0);
    EXPECT_EQ(tracker.grid_dz, 1e-12);
    ASSERT_EQ(tracker.grid_cells.size(), 12u);
    EXPECT_EQ(tracker.grid_cells[7].ix, 1);
    EXPECT_EQ(tracker.grid_cells[7].iy, 1);
    const struct
    {
        double x, y;
        int element;
    } cases[] = {
        {0.0, 0.0, 0},  {0.99, 0.5, 0}, {2.5, 0.5, 2},  {3.999, 0.2, 3}, {4.5, 0.5, -5},
        {5.0, 0.5, -5}, {2.5, 1.0, -5}, {5.001, 0.5, -10}, {-1e-9, 0.5, -10}, {2.5, 1.5, -10},
    };
    for (const auto& c : cases)
    {
        TrackedParticle p;
        p.x = c.x, p.y = c.y, p.z = 7.0;  // an axis of no extent gives index 0
        EXPECT_EQ(tracker.FindGridCell(p), c.element) << c.x << " " << c.y;
    }
}

// The edge-normal velocities interpolated between the left and right and
// the bottom and top edges, over the porosity; a cell without element loses
// the particle, outside the box nothing changes.
TEST_F(BackgroundGrid, GridVelocity)
{
    ParticleTracker& tracker = SetUpGrid();
    CFEMesh& mesh = *all_meshes.front();
    // Left and right edges carry vx = 2 x at their x, bottom and top vy = 3 y.
    for (const auto& edge : mesh.EdgeList())
    {
        double m[3];
        edge->Midpoint(m);
        const bool vertical = edge->nodes[0]->x == edge->nodes[1]->x;
        edge->normal_velocity = std::make_unique<std::array<double, 3>>(
            vertical ? std::array<double, 3>{2.0 * m[0], 0, 0} : std::array<double, 3>{0, 3.0 * m[1], 0});
    }
    TrackedParticle& p = AddParticle(tracker, 0, 2.25, 0.75);
    tracker.InterpolateVelocityFDM(p);
    EXPECT_EQ(p.element, 2);
    EXPECT_NEAR(p.vx, 2.0 * 2.25 / 0.5, 1e-14);
    EXPECT_NEAR(p.vy, 3.0 * 0.75 / 0.5, 1e-14);
    EXPECT_EQ(p.vz, 0.0);
    p.x = 4.5;
    tracker.InterpolateVelocityFDM(p);
    EXPECT_EQ(p.element, TrackedParticle::kLost);
    TrackedParticle outside = p;
    outside.element = 1;
    outside.x = 6.0;
    tracker.InterpolateVelocityFDM(outside);
    EXPECT_EQ(outside.element, 1);
    EXPECT_EQ(outside.vx, p.vx);
}

using BackgroundGridDeathTest = BackgroundGrid;

TEST_F(BackgroundGridDeathTest, NeedsQuadrilateralsPointsAndAFewCells)
{
    SetUpFlow(kQuadStrip);
    ParticleTracker& tracker = AddTracker(2);
    PMX_EXPECT_FATAL(tracker.BuildGrid(),
                     "Error in ParticleTracker::BuildGrid: the background grid spans the points "
                     "of the geometry, and the model has none\n");
    for (const Vector corner : {Vector{0, 0, 0}, Vector{1e7, 1e7, 0}})
    {
        gli_points.push_back(std::make_unique<CGLVertex>());
        gli_points.back()->x = corner[0];
        gli_points.back()->y = corner[1];
    }
    PMX_EXPECT_FATAL(tracker.BuildGrid(),
                     "Error in ParticleTracker::BuildGrid: the geometry's box needs 1e+14 cells of "
                     "the first element's size; at most 10000000 are allowed\n");
    all_meshes.front()->element_list.front()->type = MshElemType::TRI;
    PMX_EXPECT_FATAL(tracker.BuildGrid(),
                     "Error in ParticleTracker::BuildGrid: the background grid takes its cell size "
                     "from the first element, which must be a quadrilateral\n");
}
}  // namespace
