// The fluid momentum process: the velocity solve of a linear head, the
// edge-normal velocities, the numerics choice, the shared planes of a ridge
// and the refusals of its set-up.
#include <cmath>

#include "particle_test_support.h"
#include "solvers/numerics.h"

namespace
{
using namespace particle_test;

constexpr double kTwoPi = 6.283185307179586;

// Head 1 - x/3 with K = 3e-4: the Darcy velocity q = (1e-4, 0, 0).
constexpr double kDarcy = 1e-4;

// The solved velocities equal -K grad h at every node and element; edges
// across the flow carry (q, 0, 0) pointing along it, edges along it none;
// the preparation marks no junction and gives identity rotations.
TEST(FluidMomentumModel, LinearHeadGivesTheDarcyVelocity)
{
    ParticleModel model("momentum_strip");
    model.SetUp();
    CFluidMomentum* object = FluidMomentumObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(all_meshes.front()->fluid_momentum, object);
    for (int step = 1; step <= 2; ++step)
    {
        SCOPED_TRACE(step);
        model.StepFlowAndMomentum();
        const CNQProcess& P = *FindProcessByType(FLUID_MOMENTUM);
        const CFEMesh& mesh = *all_meshes.front();
        const int x = P.GetNodeValueIndex("VELOCITY1_X") + 1;
        const int y = P.GetNodeValueIndex("VELOCITY1_Y") + 1;
        const int z = P.GetNodeValueIndex("VELOCITY1_Z") + 1;
        for (long k = 0; k < static_cast<long>(mesh.node_list.size()); ++k)
        {
            EXPECT_NEAR(P.FetchNodeValue(k, x), kDarcy, 1e-9 * kDarcy) << k;
            EXPECT_NEAR(P.FetchNodeValue(k, y), 0.0, 1e-9 * kDarcy) << k;
            EXPECT_EQ(P.FetchNodeValue(k, z), 0.0) << k;
        }
        const int ex = P.FindElementValueIndex("VELOCITY1_X") + 1;
        const int ey = P.FindElementValueIndex("VELOCITY1_Y") + 1;
        for (long e = 0; e < static_cast<long>(mesh.element_list.size()); ++e)
        {
            EXPECT_NEAR(P.FetchElementValue(e, ex), kDarcy, 1e-9 * kDarcy) << e;
            EXPECT_NEAR(P.FetchElementValue(e, ey), 0.0, 1e-9 * kDarcy) << e;
        }
        for (const auto& edge : mesh.EdgeList())
        {
            ASSERT_TRUE(edge->normal_velocity);
            const auto& n = *edge->normal_velocity;
            const bool across = edge->nodes[0]->x == edge->nodes[1]->x;
            EXPECT_NEAR(n[0], across ? kDarcy : 0.0, 1e-9 * kDarcy) << edge->index;
            EXPECT_NEAR(n[1], 0.0, 1e-9 * kDarcy) << edge->index;
            EXPECT_EQ(n[2], 0.0);
        }
        EXPECT_EQ(object->planes_built, 1);
        EXPECT_TRUE(object->node_plane_sets.empty());
        for (long k = 0; k < static_cast<long>(mesh.node_list.size()); ++k)
            EXPECT_EQ(object->PlaneSetOfNode(k), nullptr) << k;
        for (const auto& element : mesh.element_list)
        {
            ASSERT_TRUE(element->RotationAngles());
            EXPECT_DOUBLE_EQ((*element->RotationAngles())[0], kTwoPi);
            EXPECT_EQ((*element->RotationAngles())[1], 0.0);
            EXPECT_NEAR((*element->RotationAngles())[2], 0.0, 1e-15);  // sin(2 pi) x
            ParticleTracker& tracker = *all_meshes.front()->particle_tracker;
            const double v[3] = {0.3, -1.7, 2.5};
            double w[3] = {v[0], v[1], v[2]};
            tracker.ToElementPlane(*element, w);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], v[k], 1e-15);
            tracker.FromElementPlane(*element, w);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], v[k], 1e-15);
        }
    }
}

class FluidMomentum : public ParticleTest
{
};

// Every vertical edge of a uniform flow carries the velocity's normal part
// pointing along the flow, whichever way the edge runs; velocities below
// 1e-12 give none.
TEST_F(FluidMomentum, EdgeNormalVelocitiesPointAlongTheFlow)
{
    CFEMesh& mesh = SetUpFlow(kQuadStrip);
    CFluidMomentum object;
    for (const Vector v : {Vector{2.0, 0.5, 0.0}, Vector{-2.0, 0.5, 0.0}, Vector{1e-13, 0, 0}})
    {
        SetNodeVelocities([&](const Mesh_Group::CNode&) { return v; });
        object.ComputeEdgeNormalVelocities();
        const bool tiny = Norm(v) < 1e-12;
        for (const auto& edge : mesh.EdgeList())
        {
            const auto& n = *edge->normal_velocity;
            const bool vertical = edge->nodes[0]->x == edge->nodes[1]->x;
            const Vector expected = tiny ? Vector{0, 0, 0}
                                   : vertical ? Vector{v[0], 0, 0}
                                              : Vector{0, v[1], 0};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(n[k], expected[k], 1e-15) << edge->index << " " << v[0];
        }
    }
}

// The last FLUID_MOMENTUM entry of the numerics file is taken with its
// nonlinear settings; without one a warning and the default numerics.
TEST_F(FluidMomentum, NumericsFromTheLastEntry)
{
    CFluidMomentum object;
    testing::internal::CaptureStdout();
    object.SetUpNumerics();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in CNQProcess::Create() - no numerical properties\n");
    ASSERT_NE(object.numerics, nullptr);
    EXPECT_EQ(object.numerics, object.own_numerics.get());
    for (double tolerance : {1e-3, 1e-7})
    {
        numerics_list.push_back(std::make_unique<CNumericalSettings>("default"));
        numerics_list.back()->pcs_type_name = "FLUID_MOMENTUM";
        numerics_list.back()->nonlinear_tolerance = tolerance;
        numerics_list.back()->nonlinear_max_iterations = 7;
    }
    object.SetUpNumerics();
    EXPECT_EQ(object.numerics, numerics_list.back().get());
    EXPECT_EQ(object.nonlinear_tolerance, 1e-7);
    EXPECT_EQ(object.max_nonlinear_iterations, 7);
}

// On a ridge each ridge node gets the two planes with the node velocity
// projected onto each; a node whose projection points away from a plane is
// no junction and keeps its velocity; every other node's velocity is moved
// into its plane. The particle at a ridge node takes the velocity of its
// element's plane.
TEST_F(FluidMomentum, SharedPlanesOfARidge)
{
    CFEMesh& mesh = SetUpFlow(kRidge, 0.5);
    mesh.coordinate_code = 22;  // the element normals come from their transforms
    const Vector down{0.0, 0.0, -1.0}, along{1.0, 0.0, 0.0}, other{1.0, 2.0, 3.0};
    SetNodeVelocities([&](const Mesh_Group::CNode& node) {
        return node.index == 1 ? down : (node.index == 4 ? along : other);
    });
    CFluidMomentum object;
    object.BuildSharedEdgePlanes();

    ASSERT_EQ(object.node_plane_sets.size(), 1u);
    const SharedEdgePlaneSet& set = *object.node_plane_sets.front();
    EXPECT_EQ(set.node, 1);
    ASSERT_EQ(set.count, 2);
    double weights = 0.0;
    for (const SharedEdgePlane& plane : set.planes)
    {
        const Vector n = plane.normal;
        EXPECT_NEAR(Norm(n), 1.0, 1e-15);
        // n x (v x n) = v - n (n . v)
        const double nv = n[0] * down[0] + n[1] * down[1] + n[2] * down[2];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(plane.velocity[k], down[k] - n[k] * nv, 1e-15);
        weights += plane.weight;
    }
    EXPECT_NEAR(weights, 1.0, 1e-15);
    EXPECT_EQ(set.planes[0].element, 0);
    EXPECT_EQ(set.planes[1].element, 1);
    EXPECT_EQ(object.PlaneSetOfNode(1), &set);
    // Node 4: the projection onto element 0's plane points up the slope,
    // away from its centroid.
    EXPECT_EQ(object.PlaneSetOfNode(4), nullptr);
    const Vector kept = NodeVelocity(4);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(kept[k], along[k]);
    for (long node : {0, 2, 3, 5})
    {
        const Mesh_Group::CElem& element = *mesh.element_list[node < 1 || node == 3 ? 0 : 1];
        const Vector v = NodeVelocity(node);
        const double nv = v[0] * element.GetTransformEntry(6) + v[1] * element.GetTransformEntry(7) +
                          v[2] * element.GetTransformEntry(8);
        EXPECT_NEAR(nv, 0.0, 1e-15 * Norm(v)) << node;
        EXPECT_GT(Norm(v), 1.0) << node;
    }
    for (const auto& element : mesh.element_list) EXPECT_TRUE(element->RotationAngles());

    // The particle on the ridge node takes its plane's velocity over the
    // porosity.
    all_meshes.front()->fluid_momentum = &object;
    ParticleTracker& tracker = AddTracker();
    for (int e = 0; e < 2; ++e)
    {
        TrackedParticle& p = AddParticle(tracker, e, 1.0, 0.0, 1.0);
        tracker.InterpolateVelocity(p);
        const Vector& u = set.planes[static_cast<std::size_t>(e)].velocity;
        EXPECT_NEAR(p.vx, u[0] / 0.5, 1e-15) << e;
        EXPECT_NEAR(p.vy, u[1] / 0.5, 1e-15) << e;
        EXPECT_NEAR(p.vz, u[2] / 0.5, 1e-15) << e;
    }
    all_meshes.front()->fluid_momentum = nullptr;
}

using FluidMomentumDeathTest = FluidMomentum;

TEST_F(FluidMomentumDeathTest, NeedsAFlowProcessBeforeIt)
{
    SetUpFlow(kQuadStrip);
    std::swap(process_list[0], process_list[1]);
    PMX_EXPECT_FATAL(CreateFluidMomentum("m"),
                     "Error in CreateFluidMomentum: FLUID_MOMENTUM needs a RICHARDS_FLOW, "
                     "LIQUID_FLOW or GROUNDWATER_FLOW process before it in the process file\n");
    std::swap(process_list[0], process_list[1]);
    CreateFluidMomentum("m");
    EXPECT_EQ(all_meshes.front()->fluid_momentum, FluidMomentumObject());
    EXPECT_NE(FluidMomentumObject(), nullptr);
}
}  // namespace
