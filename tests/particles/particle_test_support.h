// Shared set-up of the particle tests: small meshes with a flow, a
// FLUID_MOMENTUM process and a medium whose node velocities the test sets,
// and the fixture models of tests/data/particles set up by the driver.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "control/base/step_state.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "geometry/gli_store.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_list.h"
#include "output/output_request.h"
#include "particles/fluid_momentum.h"
#include "particles/particle_tracker.h"
#include "processes/process_test_support.h"
#include "test_support.h"

namespace particle_test
{
using Vector = std::array<double, 3>;

// A mesh with a GROUNDWATER_FLOW and a FLUID_MOMENTUM process, one medium
// and a tracker in the first mesh; the test sets the node velocities.
class ParticleTest : public process_test::ProcessTest
{
protected:
    void TearDown() override
    {
        model_base_name.clear();
        current_time = 0.0;
        time_step_number = 0;
        ProcessTest::TearDown();
    }

    // The mesh of the text (own mesh-file format, topology built) with the
    // two processes created on it and a medium of that porosity.
    CFEMesh& SetUpFlow(const std::string& mesh_text, double porosity = 1.0)
    {
        all_meshes.push_back(mesh_test::BuildMesh(mesh_text));
        CFEMesh& mesh = *all_meshes.back();
        problem_dimension_index = mesh.coordinate_code / 10 - 1;
        for (const auto& element : mesh.element_list)
            if (element->dimension < mesh.coordinate_code / 10 && !element->Transform())
                element->BuildTransformMatrix();
        AddTimeControl("GROUNDWATER_FLOW");
        flow = &AddProcess(GROUNDWATER_FLOW);
        momentum = &AddProcess(FLUID_MOMENTUM);
        ConfigureAndCreate();
        medium_properties.push_back(std::make_unique<CMediumProperties>());
        medium_properties.back()->porosity = porosity;
        return mesh;
    }

    // A tracker without particles in the first mesh.
    ParticleTracker& AddTracker(int mode = 2)
    {
        all_meshes.front()->particle_tracker = ParticleTrackerPtr(
            new ParticleTracker(1), ParticleTrackerDeleter{DestroyParticleTracker});
        ParticleTracker& tracker = *all_meshes.front()->particle_tracker;
        tracker.mode = mode;
        tracker.component.defined = true;
        tracker.component.mobile = 1;
        return tracker;
    }

    // A particle in the element at the position, appended to the tracker.
    static TrackedParticle& AddParticle(ParticleTracker& tracker, int element, double x, double y,
                                        double z = 0.0)
    {
        TrackedParticle p;
        p.element = element;
        p.x = x;
        p.y = y;
        p.z = z;
        tracker.particles.push_back(ParticleStepPair{p, p});
        tracker.uniform_draws.push_back(0.5);
        tracker.particle_count = static_cast<int>(tracker.particles.size());
        return tracker.particles.back().current;
    }

    // The new level of VELOCITY1_X, _Y, _Z of every node from the function
    // of the node's position.
    void SetNodeVelocities(const std::function<Vector(const Mesh_Group::CNode&)>& velocity)
    {
        CFEMesh& mesh = *all_meshes.front();
        for (std::size_t i = 0; i < mesh.node_list.size(); ++i)
        {
            const Vector v = velocity(*mesh.node_list[i]);
            for (int k = 0; k < 3; ++k)
                momentum->StoreNodeValue(static_cast<long>(i), Column(k), v[k]);
        }
    }
    Vector NodeVelocity(long node) const
    {
        return {momentum->FetchNodeValue(node, Column(0)), momentum->FetchNodeValue(node, Column(1)),
                momentum->FetchNodeValue(node, Column(2))};
    }
    int Column(int k) const
    {
        static const char* const names[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
        return momentum->GetNodeValueIndex(names[k]) + 1;
    }

    CNQProcess* flow = nullptr;
    CNQProcess* momentum = nullptr;
};

// Four unit quadrilaterals along x (0 <= x <= 4, 0 <= y <= 1) at z = 0.
inline const char* kQuadStrip =
    "#FEM_MSH\n$NODES\n10\n"
    "0 0 0 0\n1 1 0 0\n2 2 0 0\n3 3 0 0\n4 4 0 0\n"
    "5 0 1 0\n6 1 1 0\n7 2 1 0\n8 3 1 0\n9 4 1 0\n"
    "$ELEMENTS\n4\n"
    "0 0 quad 0 1 6 5\n1 0 quad 1 2 7 6\n2 0 quad 2 3 8 7\n3 0 quad 3 4 9 8\n#STOP\n";

// One large square element (-50 <= x, y <= 50) at z = 0.
inline const char* kLargeSquare =
    "#FEM_MSH\n$NODES\n4\n0 -50 -50 0\n1 50 -50 0\n2 50 50 0\n3 -50 50 0\n"
    "$ELEMENTS\n1\n0 0 quad 0 1 2 3\n#STOP\n";

// A roof of two quadrilaterals meeting along the ridge x = 1, z = 1 (nodes
// 1 and 4): element 0 in the plane z = x, element 1 in the plane z = 2 - x.
inline const char* kRidge =
    "#FEM_MSH\n$NODES\n6\n"
    "0 0 0 0\n1 1 0 1\n2 2 0 0\n3 0 1 0\n4 1 1 1\n5 2 1 0\n"
    "$ELEMENTS\n2\n0 0 quad 0 1 4 3\n1 0 quad 1 2 5 4\n#STOP\n";

// A fixture model of tests/data/particles copied into a temporary folder,
// with files replaced or added, set up by the driver; Run steps the flow and
// the fluid momentum by hand.
class ParticleModel
{
public:
    explicit ParticleModel(const std::string& name,
                           const std::map<std::string, std::string>& files = {})
    {
        pmx_test::CopyModel(std::string(PMX_TEST_DATA) + "/particles/" + name, dir_, files);
    }
    ~ParticleModel()
    {
        testing::internal::CaptureStdout();
        driver_.reset();
        testing::internal::GetCapturedStdout();
        model_base_name.clear();
        model_directory.clear();
        current_time = 0.0;
        time_step_number = 0;
        time_step_size = 0.0;
    }

    const pmx_test::TempDir& dir() const { return dir_; }
    std::string base() const { return dir_ / "m"; }

    // The driver's set-up of the model; standard output is dropped.
    CSimulationDriver& SetUp()
    {
        model_base_name = base();
        model_directory = dir_.path() + "/";
        const std::string path = model_base_name;
        testing::internal::CaptureStdout();
        driver_ = std::make_unique<CSimulationDriver>(&path);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(driver_->set_up_complete);
        return *driver_;
    }

    // One step of length dt: the flow's nonlinear loop, then the fluid
    // momentum.
    void StepFlowAndMomentum(double dt = 1.0)
    {
        ++time_step_number;
        time_step_size = dt;
        current_time += dt;
        testing::internal::CaptureStdout();
        FindProcessByType(GROUNDWATER_FLOW)->RunNonlinearLoop();
        FluidMomentumObject()->RunTimeStep();
        testing::internal::GetCapturedStdout();
    }

private:
    pmx_test::TempDir dir_;
    std::unique_ptr<CSimulationDriver> driver_;
};

inline double Norm(const Vector& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
}  // namespace particle_test
