// Process creation: progress words, time controls and their units, value
// tables, element matrix storage, restart settings, and the destruction of
// all processes.
#include <fstream>

#include "conditions/boundary_condition_group.h"
#include "conditions/source_term.h"
#include "control/program_entry.h"
#include "materials/medium_group.h"
#include "process_test_support.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"

namespace
{
using process_test::ProcessTest;
using Names = std::vector<std::string>;

class ProcessCreate : public ProcessTest
{
};

TEST_F(ProcessCreate, ProgressWordsAndGroups)
{
    AddLineMesh();
    AddTimeControl("LIQUID_FLOW");
    AddProcess(LIQUID_FLOW);
    const std::string out = ConfigureAndCreate();
    EXPECT_EQ(out.substr(out.find("->Create MMP")),
              "->Create MMP\n->Create NUM\nWarning in CNQProcess::Create() - no NUM data\n"
              "->Create EQS\n->Create TIM\n->Create BC\n"
              "Warning: no boundary conditions specified for LIQUID_FLOW\n->Create ST\n"
              "->Config ELE values\n->Config NOD values\n->Assign IC\n");
    ASSERT_EQ(medium_groups.size(), 1u);
    EXPECT_EQ(medium_groups[0]->name, "LIQUID_FLOW");
    ASSERT_EQ(boundary_condition_groups.size(), 1u);
    EXPECT_EQ(boundary_condition_groups[0]->pcs_pv_name, "PRESSURE1");
    ASSERT_EQ(source_term_groups.size(), 1u);
    EXPECT_EQ(source_term_groups[0]->pcs_pv_name, "PRESSURE1");
}

// Numerics by process type name, or else by the first primary variable.
TEST_F(ProcessCreate, Numerics)
{
    AddLineMesh();
    AddTimeControl("LIQUID_FLOW");
    numerics_list.push_back(std::make_unique<CNumericalSettings>("default"));
    numerics_list.back()->pcs_type_name = "TEMPERATURE1";
    numerics_list.back()->nonlinear_max_iterations = 3;
    numerics_list.back()->nonlinear_tolerance = 1e-6;
    numerics_list.back()->fct_method = 1;
    CNQProcess& flow = AddProcess(LIQUID_FLOW);
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT);
    const std::string out = ConfigureAndCreate();
    EXPECT_NE(flow.numerics, nullptr);
    EXPECT_EQ(flow.numerics, flow.own_numerics.get());
    EXPECT_EQ(flow.max_nonlinear_iterations, 1);
    EXPECT_EQ(flow.nonlinear_tolerance, 1e8);
    EXPECT_FALSE(flow.nonlinear);
    EXPECT_EQ(heat.numerics, numerics_list[0].get());
    EXPECT_EQ(heat.max_nonlinear_iterations, 3);
    EXPECT_EQ(heat.nonlinear_tolerance, 1e-6);
    EXPECT_TRUE(heat.nonlinear);
    EXPECT_EQ(numerics_list.size(), 1u);
    // Flux-corrected transport: a corner-node matrix and three vectors.
    ASSERT_TRUE(heat.fct_matrix);
    EXPECT_EQ(heat.fct_matrix->Rows(), 3);
    for (const auto& vector : heat.fct_vectors)
        ASSERT_TRUE(vector);
    EXPECT_FALSE(flow.fct_matrix);
    // One warning, for the liquid flow.
    EXPECT_EQ(out.find("no NUM data"), out.rfind("no NUM data"));
}

// Processes on the only mesh share the first non-deformation system; with
// two meshes each process has its own.
TEST_F(ProcessCreate, SharedEquationSystem)
{
    for (int meshes : {1, 2})
    {
        SCOPED_TRACE(meshes);
        process_test::ResetRunState();
        for (int i = 0; i < meshes; ++i)
            AddLineMesh().pcs_type_name = i == 0 ? "LIQUID_FLOW" : "HEAT_TRANSPORT";
        AddTimeControl("LIQUID_FLOW");
        CNQProcess& flow = AddProcess(LIQUID_FLOW);
        CNQProcess& heat = AddProcess(HEAT_TRANSPORT);
        ConfigureAndCreate();
        ASSERT_EQ(equation_systems.size(), static_cast<std::size_t>(meshes));
        EXPECT_EQ(flow.equation_system, equation_systems[0].get());
        EXPECT_EQ(heat.equation_system, equation_systems[meshes - 1].get());
        EXPECT_EQ(flow.equation_dimension, 3);
        EXPECT_EQ(heat.equation_dimension, 3);
        EXPECT_EQ(equation_systems[0]->dimension, 3);
        EXPECT_EQ(equation_systems[0]->b.size(), 3u);
    }
}

// A system is shared only when it holds the sharing process's equations.
TEST_F(ProcessCreate, SharedSystemMustFit)
{
    AddQuadMesh();
    AddTimeControl("LIQUID_FLOW");
    CNQProcess& flow = AddProcess(LIQUID_FLOW);
    CNQProcess& two = AddProcess(PS_GLOBAL);
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT);
    ConfigureAndCreate();
    ASSERT_EQ(equation_systems.size(), 2u);
    EXPECT_EQ(flow.equation_dimension, 6);
    EXPECT_EQ(two.equation_dimension, 12);  // two primary variables on 6 corner nodes
    EXPECT_NE(two.equation_system, flow.equation_system);
    EXPECT_EQ(heat.equation_system, flow.equation_system);
}

// A process after a deformation process never shares the deformation
// system.
TEST_F(ProcessCreate, NoSharingWithDeformation)
{
    CFEMesh& mesh = AddQuadMesh();
    AddTimeControl("LIQUID_FLOW");
    CNQProcess& deformation = AddProcess(DEFORMATION);
    CNQProcess& flow = AddProcess(LIQUID_FLOW);
    testing::internal::CaptureStdout();
    RunConfigAndCreate(0);
    // The deformation system alone (its set-up is not built yet).
    deformation.BindNumerics();
    deformation.CreateEquationSystem(mesh.total_node_count, mesh.corner_node_count);
    flow.Create();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(equation_systems.size(), 2u);
    EXPECT_EQ(deformation.equation_dimension, 2 * mesh.total_node_count);
    EXPECT_EQ(equation_systems[0]->unknowns_per_node, 2);
    EXPECT_NE(flow.equation_system, deformation.equation_system);
    EXPECT_EQ(flow.equation_dimension, mesh.corner_node_count);
}

// Deformation numerics: the first record of a deformation type takes the
// process's type name; Newton-type methods switch the coupling mode.
TEST_F(ProcessCreate, DeformationNumerics)
{
    AddQuadMesh();
    for (const char* name : {"LIQUID_FLOW", "DEFORMATION", "DEFORMATION"})
    {
        numerics_list.push_back(std::make_unique<CNumericalSettings>("default"));
        numerics_list.back()->pcs_type_name = name;
    }
    numerics_list[1]->nonlinear_method = static_cast<int>(NonLinearMethod::NEWTON);
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nDEFORMATION\nLIQUID_FLOW\n#STOP\n");
    ConfigureAndCreate(0);
    EXPECT_EQ(numerics_list[1]->pcs_type_name, "DEFORMATION_FLOW");
    EXPECT_EQ(numerics_list[2]->pcs_type_name, "DEFORMATION");
    EXPECT_EQ(deformation_coupling_mode, 110);
}

// A process without a time control of its own gets a copy of the first.
TEST_F(ProcessCreate, TimeControlCopy)
{
    AddLineMesh();
    CTimeDiscretization& first = AddTimeControl("LIQUID_FLOW", "HOUR");
    first.critical_times = {0.5};
    first.step_lengths = {0.1, 0.2};
    CNQProcess& flow = AddProcess(LIQUID_FLOW);
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT);
    ConfigureAndCreate();
    EXPECT_EQ(flow.time_control, &first);
    ASSERT_EQ(time_controls.size(), 2u);
    EXPECT_EQ(heat.time_control, time_controls[1].get());
    EXPECT_EQ(heat.time_control->pcs_type_name, "HEAT_TRANSPORT");
    EXPECT_EQ(heat.time_control->step_lengths, first.step_lengths);
    EXPECT_TRUE(heat.time_control->critical_times.empty());
    EXPECT_EQ(heat.time_unit_factor, 3600.0);
}

// Seconds per unit: the unit text only has to hold the unit's name.
TEST_F(ProcessCreate, TimeUnitFactor)
{
    const std::pair<const char*, double> units[] = {
        {"SECOND", 1.0}, {"MINUTE", 60.0},      {"HOUR", 3600.0},
        {"XDAYX", 86400.0}, {"MONTH", 2592000.0}, {"YEAR", 31536000.0},
    };
    for (const auto& [unit, factor] : units)
    {
        process_test::ResetRunState();
        AddLineMesh();
        AddTimeControl("LIQUID_FLOW", unit);
        CNQProcess& p = AddProcess(LIQUID_FLOW);
        ConfigureAndCreate();
        EXPECT_EQ(p.time_unit_factor, factor) << unit;
    }
}

// Three primary variables and five secondary names: 11 columns, each primary
// variable with its old and new level side by side.
TEST_F(ProcessCreate, ColumnLayout)
{
    CFEMesh& mesh = AddLineMesh();
    AddTimeControl("FLUID_MOMENTUM");
    CNQProcess& p = AddProcess(FLUID_MOMENTUM);
    p.mesh = &mesh;
    p.type_code = 55;
    p.primary_names = {"A", "B", "C"};
    p.secondary_names = {"S1", "S2", "S2", "S3", "S4"};
    testing::internal::CaptureStdout();
    p.Create();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.node_value_count, 11);
    EXPECT_EQ(p.node_value_names,
              (Names{"A", "A", "B", "B", "C", "C", "S1", "S2", "S2", "S3", "S4"}));
    EXPECT_EQ(p.GetNodeValueIndex("B"), 2);
    EXPECT_EQ(p.GetNodeValueIndex("S2"), 7);
    EXPECT_EQ(p.node_values.RowMajor(), std::vector<double>(33, 0.0));
}

// With a deformation process in the model every node table has rows for the
// middle nodes: every configuration runs before the first creation.
TEST_F(ProcessCreate, RowsIncludeMiddleNodes)
{
    CFEMesh& mesh = AddQuadMesh();
    AddTimeControl("LIQUID_FLOW");
    CNQProcess& flow = AddProcess(LIQUID_FLOW);
    AddProcess(DEFORMATION);
    ConfigureAndCreate(1);
    EXPECT_GT(mesh.total_node_count, mesh.corner_node_count);
    EXPECT_EQ(flow.node_values.Size(),
              static_cast<std::size_t>(mesh.total_node_count) * flow.node_value_names.size());
    // Only deformation processes keep the quadratic mode on.
    EXPECT_FALSE(mesh.quadratic_mode);
}

TEST_F(ProcessCreate, ElementMatrixStorageMode)
{
    struct Case
    {
        bool mass, heat, flow, deformation;
        int code, mode;
    };
    const Case cases[] = {
        {true, false, true, true, 41, 5}, {false, true, false, false, 3, 5},
        {false, false, false, true, 4, 2}, {false, false, true, false, 1, 0},
        {false, false, true, true, 4, 3},  {false, false, true, true, 41, 4},
        {false, false, true, true, 1, 1},
    };
    CNQProcess p;
    for (const Case& c : cases)
    {
        mass_transport_present = c.mass;
        heat_transport_present = c.heat;
        flow_or_transport_present = c.flow;
        deformation_present = c.deformation;
        p.type_code = c.code;
        EXPECT_EQ(p.ElementMatrixStorageMode(), c.mode)
            << c.mass << c.heat << c.flow << c.deformation << " " << c.code;
    }
}

// $MEMORY_TYPE keeps one matrix store slot per element, empty for an element
// switched off; the element matrix file is emptied at creation.
TEST_F(ProcessCreate, ElementMatricesAndTheirFile)
{
    pmx_test::TempDir dir;
    model_base_name = dir / "m";
    std::ofstream(dir / "m_LIQUID_FLOW_element_matrix.txt") << "old";
    CFEMesh& mesh = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "1 line 1 2"});
    AddTimeControl("LIQUID_FLOW");
    CNQProcess& p = AddProcess(LIQUID_FLOW,
                               "$MEMORY_TYPE\n1\n$ELEMENT_MATRIX_OUTPUT\n1\n"
                               "$DEACTIVATED_SUBDOMAIN\n1 1\n");
    const std::string out = ConfigureAndCreate();
    EXPECT_NE(out.find("->Write Matrix\n"), std::string::npos);
    ASSERT_EQ(p.element_matrices.size(), 2u);
    EXPECT_TRUE(p.element_matrices[0]->mass);  // storage mode 0: mass, laplace, rhs
    EXPECT_FALSE(p.element_matrices[1]);       // the second element is switched off
    EXPECT_TRUE(p.element_matrix_file);
    EXPECT_EQ(pmx_test::ReadFile(dir / "m_LIQUID_FLOW_element_matrix.txt"), "");
    EXPECT_FALSE(mesh.element_list[1]->mark);

    // A file that cannot be made is only a warning.
    process_test::ResetRunState();
    model_base_name = dir / "missing/m";
    AddLineMesh();
    AddTimeControl("LIQUID_FLOW");
    CNQProcess& q = AddProcess(LIQUID_FLOW, "$ELEMENT_MATRIX_OUTPUT\n1\n");
    EXPECT_NE(ConfigureAndCreate().find("->Write Matrix\nWarning in GlobalAssembly: Matrix files are "
                                        "not found\n->Create MMP"),
              std::string::npos);
    EXPECT_FALSE(q.element_matrix_file);
    model_base_name.clear();
}

// Everything goes at the end of a run.
TEST_F(ProcessCreate, DeleteAllProcesses)
{
    AddLineMesh();
    AddTimeControl("LIQUID_FLOW");
    AddProcess(LIQUID_FLOW);
    AddProcess(HEAT_TRANSPORT);
    ConfigureAndCreate();
    DeleteAllProcesses();
    EXPECT_TRUE(process_list.empty());
    EXPECT_TRUE(all_meshes.empty());
    EXPECT_TRUE(time_controls.empty());
    EXPECT_TRUE(medium_groups.empty());
    EXPECT_TRUE(boundary_condition_groups.empty());
    EXPECT_TRUE(source_term_groups.empty());
}

using ProcessCreateDeathTest = ProcessCreate;

TEST_F(ProcessCreateDeathTest, Refusals)
{
    // No time control at all.
    AddLineMesh();
    AddProcess(LIQUID_FLOW);
    PMX_EXPECT_FATAL(RunConfigAndCreate(),
                     "Error in CNQProcess::Create: no time control for LIQUID_FLOW (the model has "
                     "no #TIME_STEPPING block)");
    process_test::ResetRunState();

    // Restart values are read instead of the initial conditions.
    AddLineMesh();
    AddTimeControl("LIQUID_FLOW");
    AddProcess(LIQUID_FLOW, "$RELOAD\n2\n");
    model_base_name = "nosuch/m";
    PMX_EXPECT_FATAL(RunConfigAndCreate(),
                     "->Config NOD values\nReloading the primary variables... \n"
                     "Failure to open file: nosuch/m_LIQUID_FLOW_PRESSURE1_primary_value.asc\n");
    model_base_name.clear();
    process_test::ResetRunState();

    // Deformation processes bypass the restart values here (their stresses
    // come from the stress file at their set-up, after every process exists).
    AddQuadMesh();
    AddTimeControl("DEFORMATION");
    AddProcess(DEFORMATION, "$RELOAD\n2\n");
    testing::internal::CaptureStdout();
    RunConfigAndCreate();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "->Config NOD values\nRELOAD is set to be 2. So, bypassing IC's\n"),
              std::string::npos);
}
}  // namespace
