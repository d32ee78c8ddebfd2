// Configuration by process type: type codes, variable tables and the node
// and element value columns that creation makes from them.
#include <functional>

#include "processes/deformation_process.h"
#include "process_test_support.h"

namespace
{
using process_test::ProcessTest;
using Names = std::vector<std::string>;

// Drives a process through configuration, and in some tests on through creation, and compares the
// resulting tables with expected ones. Each test builds its model in the global lists through the
// fixture: a mesh, a time control where creation needs one, and one or more processes.
// Configuration picks the type code, variable names and equation blocks; creation then turns the
// names into value columns, with two neighbouring columns for a primary variable. Tests that go
// through several models call ResetRunState between them, because processes, meshes and mode flags
// live in globals. The refusal cases call Config directly and expect it to end the run with a
// given message.
class ProcessConfig : public ProcessTest
{
};

// One row per process type on a line mesh of three nodes: the type code and
// the column names of both value tables.
TEST_F(ProcessConfig, ValueColumnsByType)
{
    const Names velocities = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
    const Names velocities2 = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1",
                               "VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
    // Joins name lists in the order given. Order and repeats both matter, since the result is
    // compared entry by entry with the column names.
    auto join = [](std::initializer_list<Names> parts)
    {
        Names all;
        for (const Names& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Row
    {
        ProcessTypeId type;
        std::string extra_lines;  // further lines of the #PROCESS block
        int code;
        // A primary variable stands here twice, for its old and its new level. Some secondary
        // names are doubled as well, so a repeated name does not by itself mark a primary
        // variable.
        Names node_columns;
        std::size_t element_columns;
        // Not simply the number of primary variables: heat transport with two continua has
        // TEMPERATURE1 and TEMPERATURE2 but still expects 1, while Richards flow with two continua
        // expects 2.
        int dof_per_node;
    };
    // A type code does not identify a process type: liquid and groundwater flow share 1, fluid
    // momentum and random walk share 55. Richards flow in turn changes from 14 to 22 when its
    // block asks for a second continuum.
    const Row rows[] = {
        {LIQUID_FLOW, "", 1,
         join({{"PRESSURE1", "PRESSURE1", "HEAD"}, velocities}), 12, 1},
        {GROUNDWATER_FLOW, "", 1,
         join({{"HEAD", "HEAD", "FLUX", "WDEPTH", "COUPLING", "COUPLING", "STORE"}, velocities}),
         12, 1},
        {RICHARDS_FLOW, "", 14,
         join({{"PRESSURE1", "PRESSURE1", "SATURATION1", "SATURATION1", "PRESSURE_CAP1", "FLUX",
                "FLUX"},
               velocities,
               {"COUPLING", "COUPLING"}}),
         16, 1},
        {RICHARDS_FLOW, "$MEDIUM_TYPE\nCONTINUUM 0.3\n", 22,
         join({{"PRESSURE1", "PRESSURE1", "PRESSURE2", "PRESSURE2", "SATURATION1", "SATURATION1",
                "SATURATION2", "SATURATION2", "PRESSURE_CAP1", "PRESSURE_CAP2",
                "TOTAL_SATURATION", "TOTAL_SATURATION"},
               velocities2}),
         16, 2},
        {HEAT_TRANSPORT, "", 3, {"TEMPERATURE1", "TEMPERATURE1"}, 0, 1},
        {HEAT_TRANSPORT, "$MEDIUM_TYPE\nCONTINUUM 0.5\n", 3,
         {"TEMPERATURE1", "TEMPERATURE1", "TEMPERATURE2", "TEMPERATURE2"}, 0, 1},
        {AIR_FLOW, "", 5, {"PRESSURE1", "PRESSURE1", "NOD_MASS_FLUX"}, 6, 1},
        {PS_GLOBAL, "", 1313,
         join({{"PRESSURE1", "PRESSURE1", "SATURATION2", "SATURATION2", "PRESSURE2", "PRESSURE_CAP",
                "SATURATION1"},
               velocities2}),
         0, 2},
        {MULTI_PHASE_FLOW, "", 1212,
         join({{"PRESSURE1", "PRESSURE1", "PRESSURE2", "PRESSURE2", "SATURATION1", "SATURATION1",
                "PRESSURE_W"},
               velocities2}),
         0, 2},
        {PTC_FLOW, "", 1111, join({{"PRESSURE1", "PRESSURE1", "TEMPERATURE1", "TEMPERATURE1"}, velocities}),
         0, 2},
        {FLUID_MOMENTUM, "", 55,
         {"VELOCITY1_X", "VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Y", "VELOCITY1_Z", "VELOCITY1_Z"},
         6, 1},
        {RANDOM_WALK, "", 55, {}, 2, 1},
        {OVERLAND_FLOW, "", 66,
         join({{"HEAD", "HEAD", "FLUX", "WDEPTH", "COUPLING", "COUPLING", "STORE"}, velocities}),
         12, 1},
    };
    // Overland flow has to stay the last row, because the check after the loop reads the global
    // dimension index that the last row left behind.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(ProcessTypeName(row.type) + " " + row.extra_lines);
        process_test::ResetRunState();
        const CFEMesh& mesh = AddLineMesh();
        AddTimeControl(ProcessTypeName(row.type));
        CNQProcess& p = AddProcess(row.type, row.extra_lines);
        ConfigureAndCreate();
        EXPECT_EQ(p.type_code, row.code);
        EXPECT_EQ(p.node_value_names, row.node_columns);
        EXPECT_EQ(p.node_value_count, static_cast<int>(row.node_columns.size()));
        // One value for each node and column: liquid flow has 2 pressure, 1 head and 3 velocity
        // columns, so 3 * 6 = 18 values.
        EXPECT_EQ(p.node_values.Size(), 3 * row.node_columns.size());
        EXPECT_EQ(p.element_value_names.size(), row.element_columns);
        // Three nodes in a line make two elements, so liquid flow with 12 element columns holds 24
        // values.
        EXPECT_EQ(p.element_values.Size(), 2 * row.element_columns);
        EXPECT_EQ(p.dof_per_node, row.dof_per_node);
        EXPECT_EQ(p.mesh, &mesh);
    }
    // Overland flow works on a plane whatever the mesh.
    EXPECT_EQ(problem_dimension_index, 1);
}

TEST_F(ProcessConfig, FlowTables)
{
    AddLineMesh();
    AddTimeControl("LIQUID_FLOW");
    CNQProcess& p = AddProcess(LIQUID_FLOW);
    const std::string out = ConfigureAndCreate();
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // output to begin with the configuration line.
    EXPECT_EQ(out.rfind("CNQProcess::Config LIQUID_FLOW\n", 0), 0u) << out;
    EXPECT_EQ(p.primary_units, Names{"Pa"});
    EXPECT_EQ(p.secondary_units, (Names{"m", "m/s", "m/s", "m/s"}));
    EXPECT_EQ(p.element_value_names,
              (Names{"VOLUME", "VOLUME", "VELOCITY1_X", "VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Y",
                     "VELOCITY1_Z", "VELOCITY1_Z", "POROSITY", "POROSITY", "PERMEABILITY",
                     "PERMEABILITY"}));
    // A name that fills two columns is found at the first, the old level; the new level is one
    // further. PRESSURE1 takes columns 0 and 1, which puts HEAD at 2.
    EXPECT_EQ(p.GetNodeValueIndex("PRESSURE1"), 0);
    EXPECT_EQ(p.GetNodeValueIndex("HEAD"), 2);
    EXPECT_EQ(p.GetNodeValueIndex("VELOCITY_X1"), 3);
    testing::internal::CaptureStdout();
    // An unknown name gives a negative index and a printed message but does not end the run, so
    // callers can receive -2.
    EXPECT_EQ(p.GetNodeValueIndex("NOPE"), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error in CNQProcess::GetNodeValueIndex - LIQUID_FLOW, NOPE, NIDX = -2\n");
    // Four names stand before POROSITY, each in two columns, so its first column is 8.
    EXPECT_EQ(p.FindElementValueIndex("POROSITY"), 8);
}

// Richards flow with two continua solves both pressures in one system of
// two blocks of all nodes.
TEST_F(ProcessConfig, RichardsTwoContinua)
{
    AddQuadMesh();
    CNQProcess& p = AddProcess(RICHARDS_FLOW, "$MEDIUM_TYPE\nCONTINUUM 0.3\n");
    // The 0 stops the run before creation, which would end with a fatal error because this model
    // has no time control.
    ConfigureAndCreate(0);
    EXPECT_EQ(p.type_code, 22);
    EXPECT_TRUE(richards_two_continua);
    EXPECT_EQ(p.primary_names, (Names{"PRESSURE1", "PRESSURE2"}));
    // Eight saturation, capillary pressure and total saturation entries plus six velocities. With
    // two columns for each of the two pressures this gives the 18 node columns of the table above.
    EXPECT_EQ(p.secondary_names.size(), 14u);
    EXPECT_EQ(p.equation_offsets[0], 0);
    // The quadrilateral mesh has 6 corner nodes, so PRESSURE1 takes equations 0 to 5 and PRESSURE2
    // starts at 6.
    EXPECT_EQ(p.equation_offsets[1], 6);
}

// The two processes of a two-phase flow, first and second in the list.
TEST_F(ProcessConfig, TwoPhasePair)
{
    AddLineMesh();
    AddTimeControl("TWO_PHASE_FLOW");
    // Both processes are declared alike; only their order in the list makes the first solve for
    // pressure and the second for saturation.
    CNQProcess& pressure = AddProcess(TWO_PHASE_FLOW);
    CNQProcess& saturation = AddProcess(TWO_PHASE_FLOW);
    ConfigureAndCreate();
    EXPECT_EQ(pressure.type_code, 12);
    EXPECT_EQ(pressure.primary_names, Names{"PRESSURE1"});
    // Two columns for the single primary variable and twelve secondary ones.
    EXPECT_EQ(pressure.node_value_count, 14);
    EXPECT_EQ(saturation.primary_names, Names{"SATURATION2"});
    EXPECT_EQ(saturation.secondary_names[0], "SATURATION1");
    EXPECT_EQ(saturation.secondary_names[4], "DENSITY2");
    EXPECT_EQ(saturation.element_names[0], "VELOCITY2_X");
}

TEST_F(ProcessConfig, MultiPhaseBlocks)
{
    AddQuadMesh();
    CNQProcess& p = AddProcess(MULTI_PHASE_FLOW);
    ConfigureAndCreate(0);
    EXPECT_EQ(p.nodes_per_variable, (std::vector<long>{6, 6}));
    EXPECT_EQ(p.equation_offsets[1], 6);
}

// Deformation: quadratic middle nodes, displacement blocks of all nodes and
// the pressure block of the corner nodes.
TEST_F(ProcessConfig, Deformation)
{
    struct Row
    {
        const char* lines;
        bool three_d;
        int code;
        Names primaries;
        std::size_t secondaries;
    };
    const Row rows[] = {
        {"DEFORMATION\n", false, 4, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"}, 9},
        {"DEFORMATION\n", true, 4, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"}, 13},
        {"DEFORMATION\nLIQUID_FLOW\n", false, 41,
         {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "PRESSURE1"}, 9},
        {"DEFORMATION_H2\n", false, 42,
         {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "PRESSURE1", "PRESSURE2"}, 18},
        {"DEFORMATION_DYNAMIC\n", false, 4, {"ACCELERATION_X1", "ACCELERATION_Y1", "PRESSURE_RATE1"}, 14},
        {"DEFORMATION_DYNAMIC\n", true, 4,
         {"ACCELERATION_X1", "ACCELERATION_Y1", "ACCELERATION_Z1", "PRESSURE_RATE1"}, 20},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.lines);
        process_test::ResetRunState();
        CFEMesh& mesh = row.three_d ? AddHexMesh() : AddQuadMesh();
        // Corner nodes are counted before configuration and all nodes after it, since configuring
        // a deformation process adds the middle nodes.
        const long n = mesh.corner_node_count;
        ReadProcessFile(std::string("#PROCESS\n$PCS_TYPE\n") + row.lines + "#STOP\n");
        CNQProcess& p = *process_list.front();
        ConfigureAndCreate(0);
        const long N = mesh.total_node_count;
        EXPECT_GT(N, n);
        EXPECT_EQ(p.type_code, row.code);
        EXPECT_EQ(p.primary_names, row.primaries);
        EXPECT_EQ(p.secondary_names.size(), row.secondaries);
        const int d = row.three_d ? 3 : 2;
        EXPECT_EQ(deformation_dimension, d);
        std::vector<long> nodes(d, N);
        // A dry dynamic solid has its pressure rate on all nodes after the
        // accelerations.
        const bool dynamic = std::string(row.lines).find("DYNAMIC") != std::string::npos;
        // The dynamic rows share code 4 with plain deformation, so only the text of the block
        // tells them apart.
        if (dynamic)
            nodes.push_back(N);
        if (row.code == 41)
            nodes.push_back(n);
        if (row.code == 42)
            nodes.insert(nodes.end(), {n, n});
        EXPECT_EQ(p.nodes_per_variable, nodes);
        for (int i = 0; i < d; ++i)
            EXPECT_EQ(p.equation_offsets[i], i * N);
        if (row.code == 41 || row.code == 42 || dynamic)
        {
            EXPECT_EQ(p.equation_offsets[d], d * N);
        }
        if (row.code == 42)
        {
            // The second pressure follows a first one that covers corner nodes only. In the plane
            // case it starts at 2 * N + 6, not at 3 * N.
            EXPECT_EQ(p.equation_offsets[d + 1], d * N + n);
        }
        EXPECT_EQ(p.new_level_columns.size(), row.primaries.size());
        EXPECT_EQ(p.cpl_type_name, row.code == 4 ? "PARTITIONED" : "MONOLITHIC");
        // This mode is a global, not a member of the process. Code 4 leaves it at 1, the coupled
        // codes 41 and 42 set it to 11.
        EXPECT_EQ(deformation_coupling_mode, row.code == 4 ? 1 : 11);
    }
}

// A monolithic deformation-flow process takes over every time control.
TEST_F(ProcessConfig, MonolithicDeformationBindsTimeControls)
{
    AddQuadMesh();
    AddTimeControl("LIQUID_FLOW");
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nDEFORMATION\nLIQUID_FLOW\n#STOP\n");
    ConfigureAndCreate(0);
    EXPECT_EQ(time_controls.front()->pcs_type_name, "DEFORMATION_FLOW");
}

// Material groups listed in $DEACTIVATED_SUBDOMAIN are switched off.
TEST_F(ProcessConfig, DeactivatedSubdomains)
{
    CFEMesh& mesh = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "1 line 1 2"});
    AddProcess(LIQUID_FLOW, "$DEACTIVATED_SUBDOMAIN\n1 1\n");
    ConfigureAndCreate(0);
    EXPECT_TRUE(mesh.element_list[0]->mark);
    EXPECT_FALSE(mesh.element_list[1]->mark);
    // Switching off the second element also removes it from its nodes' lists: node 2 belonged to
    // it alone and ends up empty, while the shared node 1 keeps element 0.
    EXPECT_EQ(mesh.node_list[2]->connected_elements, std::vector<long>{});
    EXPECT_EQ(mesh.node_list[1]->connected_elements, std::vector<long>{0});
}

using ProcessConfigDeathTest = ProcessConfig;

TEST_F(ProcessConfigDeathTest, Refusals)
{
    // No mesh.
    AddProcess(LIQUID_FLOW);
    PMX_EXPECT_FATAL(process_list[0]->Config(), "Error in CNQProcess::Config - no MSH data\n");
    // Without this the refused process would stay at index 0, and the next case would configure it
    // instead of its own.
    process_test::ResetRunState();

    // Transport without component properties.
    AddLineMesh();
    AddProcess(MASS_TRANSPORT);
    PMX_EXPECT_FATAL(process_list[0]->Config(),
                     "Error in CNQProcess::ConfigMassTransport - not enough MCP data\n");
    process_test::ResetRunState();

    // Two-phase flow needs its pair at the first two positions.
    AddLineMesh();
    AddProcess(LIQUID_FLOW);
    AddProcess(TWO_PHASE_FLOW);
    AddProcess(TWO_PHASE_FLOW);
    // Config is called directly here, so the test sets the position that the message quotes.
    // Position 1 is fine for the second of a pair, but here liquid flow holds position 0 and the
    // pair sits at 1 and 2.
    process_list[1]->list_position = 1;
    PMX_EXPECT_FATAL(process_list[1]->Config(),
                     "Error in CNQProcess::Config: TWO_PHASE_FLOW takes two processes, the first "
                     "and the second of the process file (the process at position 1 is refused)");
    process_test::ResetRunState();

    // Five primary variables do not fit.
    AddHexMesh();
    // Three displacements and two pressures make five; on a plane mesh the same type needs 2 + 2 =
    // 4, which just fits.
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nDEFORMATION_H2\n#STOP\n");
    PMX_EXPECT_FATAL(process_list[0]->Config(),
                     "Error in CNQProcess::SetupDeformation: DEFORMATION_H2 on a three-dimensional "
                     "mesh needs five primary variables; a process holds at most 4");
}
}  // namespace
