// Process creation: progress words, time controls and their units, value
// tables, element matrix storage, restart settings, and the destruction of
// all processes.
#include <fstream>

#include "conditions/boundary_condition.h"
#include "conditions/source_term.h"
#include "control/program_entry.h"
#include "materials/medium_group.h"
#include "process_test_support.h"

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
              "->Create MMP\n->Create NUM\n->Create EQS\n->Create TIM\n->Create BC\n"
              "Warning: no boundary conditions specified for LIQUID_FLOW\n->Create ST\n"
              "->Config ELE values\n->Config NOD values\n->Assign IC\n");
    ASSERT_EQ(medium_groups.size(), 1u);
    EXPECT_EQ(medium_groups[0]->name, "LIQUID_FLOW");
    ASSERT_EQ(boundary_condition_groups.size(), 1u);
    EXPECT_EQ(boundary_condition_groups[0]->pcs_pv_name, "PRESSURE1");
    ASSERT_EQ(source_term_groups.size(), 1u);
    EXPECT_EQ(source_term_groups[0]->pcs_pv_name, "PRESSURE1");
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
    EXPECT_EQ(p.node_values, std::vector<double>(33, 0.0));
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
    EXPECT_EQ(flow.node_values.size(),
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

// $MEMORY_TYPE keeps one matrix store per active element; the element matrix
// file is emptied at creation.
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
    ASSERT_EQ(p.element_matrices.size(), 1u);  // the second element is switched off
    EXPECT_TRUE(p.element_matrices[0]->mass);  // storage mode 0: mass, laplace, rhs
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
    PMX_EXPECT_FATAL(RunConfigAndCreate(),
                     "->Config NOD values\nReloading the primary variables... \n"
                     "Error in CNQProcess::ReadPrimaryValues: this build of pmx cannot read the "
                     "primary values of LIQUID_FLOW ($RELOAD 2) yet");
    process_test::ResetRunState();

    // Deformation processes bypass the restart values here; their set-up is
    // not built yet.
    AddQuadMesh();
    AddTimeControl("DEFORMATION");
    AddProcess(DEFORMATION, "$RELOAD\n2\n");
    PMX_EXPECT_FATAL(RunConfigAndCreate(),
                     "->Config NOD values\nRELOAD is set to be 2. So, bypassing IC's\n"
                     "Error in process::CNQProcessDeformation::Setup: this build of pmx cannot set "
                     "up DEFORMATION processes yet");
}
}  // namespace
