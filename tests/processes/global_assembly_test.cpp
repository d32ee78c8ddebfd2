// The process's element loops with the scalar element object: global
// assembly over active elements and continua, the NEUMANN step limit,
// deactivated material groups, face integration of node values, and the
// Gauss-point, node and element velocities.
#include "fem/assembly_test_support.h"
#include "control/time_control.h"

namespace
{
using assembly_test::AssemblyTest;

class GlobalAssembly : public AssemblyTest
{
protected:
    // Groundwater flow with conductivity 1 on the two-element line mesh.
    CNQProcess& LineGroundwater(const std::string& medium_lines = "")
    {
        AddLineMesh();
        ReadMaterials("", assembly_test::Medium(1, 1.0, medium_lines) +
                              assembly_test::Medium(1, 1.0, medium_lines));
        return Create(GROUNDWATER_FLOW);
    }
    static void RunAssembly(CNQProcess& p)
    {
        ZeroLinearSolver(p.equation_system);
        testing::internal::CaptureStdout();
        p.GlobalAssembly();
        testing::internal::GetCapturedStdout();
    }
};

// Every active element once per continuum: two continua double the
// conductance.
TEST_F(GlobalAssembly, ElementsPerContinuum)
{
    CNQProcess& p = LineGroundwater();
    RunAssembly(p);
    EXPECT_DOUBLE_EQ(MatrixEntry(p, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(MatrixEntry(p, 0, 1), -1.0);
    p.medium_continua = {0.5, 0.5};
    RunAssembly(p);
    EXPECT_DOUBLE_EQ(MatrixEntry(p, 1, 1), 4.0);
    EXPECT_EQ(p.continuum_index, 1);
}

// A deactivated material group drops out of the assembly and of its nodes'
// element lists.
TEST_F(GlobalAssembly, DeactivatedMaterialGroup)
{
    CNQProcess& p = LineGroundwater();
    p.mesh->element_list[1]->material_group = 1;
    p.deactivated_subdomains = {1};
    p.ApplyDeactivatedSubdomains();
    EXPECT_FALSE(p.mesh->element_list[1]->mark);
    EXPECT_EQ(p.mesh->node_list[1]->connected_elements, (std::vector<long>{0}));
    EXPECT_TRUE(p.mesh->node_list[2]->connected_elements.empty());
    RunAssembly(p);
    EXPECT_DOUBLE_EQ(MatrixEntry(p, 1, 1), 1.0);
    EXPECT_EQ(MatrixEntry(p, 2, 2), 0.0);

    // Node values integrated over the active elements; nodes of no active
    // element get 0.
    std::vector<double> values = {1.0, 1.0, 1.0};
    p.IntegrateNodalValuesOverFaces(values);
    EXPECT_EQ(values, (std::vector<double>{0.5, 0.5, 0.0}));
    p.deactivated_subdomains.clear();
    p.ApplyDeactivatedSubdomains();
    values = {1.0, 1.0, 1.0};
    p.IntegrateNodalValuesOverFaces(values);
    EXPECT_EQ(values, (std::vector<double>{0.5, 1.0, 0.5}));
}

// The NEUMANN control's limit: L = 0.5 V^2 min(L, stability coefficient)
// per element.
TEST_F(GlobalAssembly, NeumannLimit)
{
    CNQProcess& p = LineGroundwater();
    p.time_control->control_name = "NEUMANN";
    p.stability_coefficient = 0.4;
    RunAssembly(p);
    const double s = p.stability_coefficient;
    EXPECT_DOUBLE_EQ(p.time_control->neumann_limit, 0.5 * std::min(0.5 * std::min(1e10, s), s));
}

// Conditions follow the elements: Dirichlet rows are imposed on the
// assembled matrix.
TEST_F(GlobalAssembly, ConditionsAfterTheElements)
{
    CNQProcess& p = LineGroundwater();
    process_test::AddDirichlet(p, 0, 4.0);
    RunAssembly(p);
    EXPECT_DOUBLE_EQ(MatrixEntry(p, 0, 0), 1.0);
    EXPECT_EQ(MatrixEntry(p, 1, 0), 0.0);
    EXPECT_DOUBLE_EQ(p.equation_system->b[1], 4.0);
}

// Gauss-point velocities for the flow types only; element velocities are
// those of Gauss point 0, not the mean.
TEST_F(GlobalAssembly, Velocities)
{
    AddSquare();
    ReadMaterials("", assembly_test::Medium(2, 1.0));
    CNQProcess& p = Create(GROUNDWATER_FLOW);
    // h = 3 - x - 2y: v = (1, 2, 0).
    for (const auto& node : p.mesh->node_list)
        p.StoreNodeValue(node->index, 1, 3.0 - node->x - 2.0 * node->y);
    p.ComputeGaussPointVelocities();
    EXPECT_TRUE(p.gauss_velocities_ready);
    const int z = p.GetNodeValueIndex("VELOCITY_Z1");
    p.StoreNodeValue(0, z, 7.0);
    p.ComputeNodeVelocities();
    for (long k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(p.FetchNodeValue(k, p.GetNodeValueIndex("VELOCITY_X1")), 1.0, 1e-12);
        EXPECT_NEAR(p.FetchNodeValue(k, p.GetNodeValueIndex("VELOCITY_Y1")), 2.0, 1e-12);
    }
    // A plane mesh leaves the z column alone.
    EXPECT_EQ(p.FetchNodeValue(0, z), 7.0);

    ElementGPVelocity record = gp_velocity_store[0];
    for (int g = 0; g < record.Cols(); ++g)
        record.At(0, g) = g == 0 ? 5.0 : 1.0;
    p.CalcELEVelocities();
    const int ex = p.FindElementValueIndex("VELOCITY1_X");
    EXPECT_EQ(p.FetchElementValue(0, ex), 5.0);
    EXPECT_EQ(p.FetchElementValue(0, ex + 1), 5.0);
    EXPECT_NEAR(p.FetchElementValue(0, p.FindElementValueIndex("VELOCITY1_Y")), 2.0, 1e-12);
}

TEST_F(GlobalAssembly, NoVelocitiesOfTransport)
{
    AddLineMesh();
    ReadMaterials("", assembly_test::Medium(1, 1.0));
    CNQProcess& p = Create(HEAT_TRANSPORT);
    p.gauss_velocities_ready = true;
    p.ComputeGaussPointVelocities();
    EXPECT_FALSE(p.gauss_velocities_ready);
    for (const ElementGPVelocity record : gp_velocity_store)
        for (int g = 0; g < record.Cols(); ++g)
            EXPECT_EQ(record.At(0, g), 0.0);
}

using GlobalAssemblyDeathTest = GlobalAssembly;

TEST_F(GlobalAssemblyDeathTest, Failures)
{
    CNQProcess& p = LineGroundwater();
    // Heat transport declares no element velocities.
    AddProcess(HEAT_TRANSPORT);
    PMX_EXPECT_FATAL(process_list.back()->CalcELEVelocities(),
                     "Fatal error in CNQProcess::CalcELEVelocities - abort\n");
    p.time_control = nullptr;
    TIMClear();
    PMX_EXPECT_FATAL(p.GlobalAssembly(), "Error in CNQProcess::GlobalAssembly() - no TIM data\n");
}
}  // namespace
