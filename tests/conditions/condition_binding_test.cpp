// Which process a boundary condition, an initial condition or a source term
// reaches: the process of its type that owns its primary variable, also when
// the type has two processes (the pressure and the saturation process of
// TWO_PHASE_FLOW), and the transport process of a component that a
// condition names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conditions/boundary_condition.h"
#include "conditions/condition_binding.h"
#include "conditions/initial_condition.h"
#include "conditions/source_term.h"
#include "flow_model_support.h"
#include "processes/process.h"
#include "test_support.h"

namespace
{
using pmx_test::FlowModel;
using pmx_test::LineMesh;
using pmx_test::NodeColumn;
using pmx_test::Numerics;
using pmx_test::PointCondition;
using pmx_test::TimeSteps;

constexpr double kHeldSaturation = 0.5, kStartSaturation = 0.3;
constexpr double kInflowPressure = 2e5, kOutflowPressure = 1e5;
constexpr int kSteps = 3;  // as the two-phase line runs

// The two-phase line with the pressure held at both ends and the saturation
// SATURATION2 of the second process held at the inflow end, both given at
// the start over the domain; the saturation and the pressure are written at
// every step.
std::map<std::string, std::string> TwoPhaseColumn()
{
    // The saturation comes first: the file order decides nothing.
    std::map<std::string, std::string> files = pmx_test::TwoPhaseLine(
        PointCondition("TWO_PHASE_FLOW", "SATURATION2", "LEFT", kHeldSaturation) +
            PointCondition("TWO_PHASE_FLOW", "PRESSURE1", "LEFT", kInflowPressure) +
            PointCondition("TWO_PHASE_FLOW", "PRESSURE1", "RIGHT", kOutflowPressure),
        pmx_test::TwoPhaseDomainValue("SATURATION2", kStartSaturation) +
            pmx_test::TwoPhaseDomainValue("PRESSURE1", 1.5e5));
    // Without a process type each value comes from the process that has it.
    files["m.out"] = "#OUTPUT\n $NOD_VALUES\n  SATURATION2\n  PRESSURE1\n $TIM_TYPE\n  STEPS 1\n"
                     "#STOP\n";
    return files;
}

// The node rows (x, y, z, values...) of every zone of a Tecplot domain file.
std::vector<std::vector<std::vector<double>>> Zones(const std::string& text, int nodes)
{
    std::vector<std::vector<std::vector<double>>> zones;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("ZONE", 0) != 0) continue;
        zones.emplace_back();
        for (int i = 0; i < nodes && std::getline(in, line); ++i)
        {
            std::istringstream row(line);
            std::vector<double> values;
            for (double v; row >> v;) values.push_back(v);
            zones.back().push_back(values);
        }
    }
    return zones;
}

// The saturation held at the inflow end reaches the second process: its
// value there is the held one after every step, while the first process
// keeps its pressures at both ends; the initial saturation is the second
// process's start everywhere. Neither process is without conditions.
TEST(TwoPhaseColumn, HeldSaturationReachesTheSaturationProcessAtEveryStep)
{
    const FlowModel model(std::string(), TwoPhaseColumn());
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    EXPECT_EQ(r.output.find("no boundary conditions specified"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("reaches no process"), std::string::npos) << r.output;

    const auto zones = Zones(pmx_test::ReadFile(model.Path() + "/m_domain_line.tec"), 11);
    ASSERT_EQ(zones.size(), static_cast<std::size_t>(kSteps + 1));
    for (const auto& row : zones.front())
    {
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[3], kStartSaturation);
        EXPECT_EQ(row[4], 1.5e5);
    }
    for (std::size_t step = 1; step < zones.size(); ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(zones[step].size(), 11u);
        EXPECT_EQ(zones[step].front()[3], kHeldSaturation);
        EXPECT_EQ(zones[step].front()[4], kInflowPressure);
        EXPECT_EQ(zones[step].back()[4], kOutflowPressure);
    }
}

// Each process of the pair holds the records of its own variable, and a
// source term on SATURATION2 goes to the saturation process only.
TEST(TwoPhaseColumn, RecordsOfEachVariableGoToTheProcessOwningIt)
{
    std::map<std::string, std::string> files = TwoPhaseColumn();
    files["m.st"] = "#SOURCE_TERM\n$PCS_TYPE\nTWO_PHASE_FLOW\n$PRIMARY_VARIABLE\nSATURATION2\n"
                    "$GEO_TYPE\nPOINT RIGHT\n$DIS_TYPE\nCONSTANT 1e-6\n#STOP\n";
    FlowModel(std::string(), files)
        .SetUpDriver(
            [&](CSimulationDriver&, const std::string& out)
            {
                EXPECT_EQ(out.find("no boundary conditions specified"), std::string::npos) << out;
                ASSERT_EQ(process_list.size(), 2u);
                const CNQProcess& pressure = *process_list[0];
                const CNQProcess& saturation = *process_list[1];
                ASSERT_EQ(pressure.bc_nodes.size(), 2u);
                for (const auto& record : pressure.bc_nodes)
                    EXPECT_EQ(record->pcs_pv_name, "PRESSURE1");
                EXPECT_EQ(pressure.bc_nodes[0]->geo_node_number, 0);
                EXPECT_EQ(pressure.bc_nodes[1]->geo_node_number, 10);
                ASSERT_EQ(saturation.bc_nodes.size(), 1u);
                EXPECT_EQ(saturation.bc_nodes[0]->pcs_pv_name, "SATURATION2");
                EXPECT_EQ(saturation.bc_nodes[0]->geo_node_number, 0);
                EXPECT_EQ(saturation.bc_nodes[0]->node_value, kHeldSaturation);

                EXPECT_TRUE(pressure.st_nodes.empty());
                ASSERT_EQ(saturation.st_nodes.size(), 1u);
                EXPECT_EQ(saturation.st_nodes[0]->geo_node_number, 10);
                EXPECT_EQ(saturation.st_nodes[0]->node_value, 1e-6);

                // The conditions themselves name their process.
                ASSERT_EQ(source_terms.size(), 1u);
                EXPECT_EQ(source_terms[0]->GetPcs(), &saturation);
                ASSERT_EQ(boundary_conditions.size(), 3u);
                EXPECT_EQ(boundary_conditions[0]->GetPcs(), &saturation);
                EXPECT_EQ(boundary_conditions[1]->GetPcs(), &pressure);
                ASSERT_EQ(initial_conditions.size(), 2u);
                EXPECT_EQ(initial_conditions[0]->GetPcs(), &saturation);
                EXPECT_EQ(initial_conditions[1]->GetPcs(), &pressure);
                for (double s : NodeColumn(saturation, "SATURATION2", 0))
                    EXPECT_EQ(s, kStartSaturation);
            });
}

// Each process of the pair writes its own condition node listing and
// source-term records, named by its first variable, and reads its own
// records back with $ST_RHS 2.
TEST(TwoPhaseColumn, EachProcessOfThePairKeepsItsOwnConditionFiles)
{
    std::map<std::string, std::string> files = TwoPhaseColumn();
    files["m.st"] = "#SOURCE_TERM\n$PCS_TYPE\nTWO_PHASE_FLOW\n$PRIMARY_VARIABLE\nSATURATION2\n"
                    "$GEO_TYPE\nPOINT RIGHT\n$DIS_TYPE\nCONSTANT 1e-6\n#STOP\n";
    const auto pair = [](int st_rhs)
    {
        const std::string process = "#PROCESS\n$PCS_TYPE\nTWO_PHASE_FLOW\n"
                                    "$BOUNDARY_CONDITION_OUTPUT\n$ST_RHS\n" +
                                    std::to_string(st_rhs) + "\n";
        return process + process + "#STOP\n";
    };
    files["m.pcs"] = pair(1);
    const FlowModel model(std::string(), files);
    model.SetUpDriver([](CSimulationDriver&, const std::string&) {});
    const std::string base = model.Path() + "/m_TWO_PHASE_FLOW_";
    EXPECT_FALSE(std::filesystem::exists(base + "BC_ST.asc"));
    EXPECT_FALSE(std::filesystem::exists(base + "ST_RHS.asc"));
    const std::string pressure = pmx_test::ReadFile(base + "PRESSURE1_BC_ST.asc");
    const std::string saturation = pmx_test::ReadFile(base + "SATURATION2_BC_ST.asc");
    EXPECT_NE(pressure.find("#Total BC nodes  2\n"), std::string::npos) << pressure;
    EXPECT_EQ(pressure.find("SATURATION2"), std::string::npos) << pressure;
    EXPECT_EQ(pressure.find("#Total ST nodes"), std::string::npos) << pressure;
    EXPECT_NE(saturation.find("#Total BC nodes  1\n"), std::string::npos) << saturation;
    EXPECT_NE(saturation.find("\n0  SATURATION2 "), std::string::npos) << saturation;
    EXPECT_NE(saturation.find("#Total ST nodes  1\n"), std::string::npos) << saturation;
    EXPECT_EQ(pmx_test::ReadFile(base + "SATURATION2_ST_RHS.asc"),
              "$PCS_TYPE  \nTWO_PHASE_FLOW\ngeo_node_number  msh_node_number  CurveIndex "
              "node_value \n1\n10  10  -1  1.00000000000000e-06  \n");

    // Read back without the .st file, each process gets the records it wrote.
    std::map<std::string, std::string> copied;
    for (const auto& entry : std::filesystem::directory_iterator(model.Path()))
        copied[entry.path().filename().string()] = pmx_test::ReadFile(entry.path().string());
    copied.erase("m.st");
    copied["m.pcs"] = pair(2);
    FlowModel(std::string(), copied)
        .SetUpDriver(
            [](CSimulationDriver&, const std::string&)
            {
                ASSERT_EQ(process_list.size(), 2u);
                EXPECT_TRUE(process_list[0]->st_nodes.empty());
                ASSERT_EQ(process_list[1]->st_nodes.size(), 1u);
                EXPECT_EQ(process_list[1]->st_nodes[0]->msh_node_number, 10);
                EXPECT_EQ(process_list[1]->st_nodes[0]->node_value, 1e-6);
            });
}

// A groundwater line with one transport component C.
std::map<std::string, std::string> FlowWithComponent(const std::string& ic, const std::string& bc)
{
    return {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIM_TYPE\nSTEADY\n"
                  "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#STOP\n"},
        {"m.msh", LineMesh(4, 4.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 4 0 0 $NAME RIGHT\n#STOP\n"},
        {"m.bc", bc + "#STOP\n"},
        {"m.ic", ic + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.25\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 2e-3\n$TORTUOSITY\n1 1.0\n#STOP\n"},
        {"m.mcp", "#COMPONENT_PROPERTIES\n$NAME\nC\n$MOBILE\n1\n$DIFFUSION\n1 0\n#STOP\n"},
        {"m.num", Numerics("GROUNDWATER_FLOW") + Numerics("MASS_TRANSPORT", 0.5) + "#STOP\n"},
        {"m.tim", TimeSteps("GROUNDWATER_FLOW", 1, 1.0) + TimeSteps("MASS_TRANSPORT", 1, 1.0) +
                      "#STOP\n"},
    };
}

// An initial condition that names its component with $COMP_NAME is for the
// component's transport process whatever process type the block gives,
// also when a process of that type is created before the transport.
TEST(ComponentConditions, ComponentNameBindsWhateverTheProcessType)
{
    const std::string ic = "#INITIAL_CONDITION\n$PCS_TYPE\nGROUNDWATER_FLOW\n$COMP_NAME\nC\n"
                           "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 0.7\n";
    const std::string bc = PointCondition("GROUNDWATER_FLOW", "HEAD", "LEFT", 1.0) +
                           PointCondition("MASS_TRANSPORT", "C", "LEFT", 1.0);
    FlowModel(std::string(), FlowWithComponent(ic, bc))
        .SetUpDriver(
            [&](CSimulationDriver&, const std::string& out)
            {
                EXPECT_EQ(out.find("reaches no process"), std::string::npos) << out;
                const CNQProcess* flow = FindProcessByType(GROUNDWATER_FLOW);
                const CNQProcess* transport = FindProcessByType(MASS_TRANSPORT);
                ASSERT_TRUE(flow && transport);
                ASSERT_EQ(initial_conditions.size(), 1u);
                EXPECT_EQ(initial_conditions[0]->GetPcs(), transport);
                for (int level : {0, 1})
                    for (double c : NodeColumn(*transport, "C", level))
                        EXPECT_EQ(c, 0.7) << "level " << level;
                for (double h : NodeColumn(*flow, "HEAD", 1))
                    EXPECT_EQ(h, 0.0);
                ASSERT_EQ(transport->bc_nodes.size(), 1u);
                ASSERT_EQ(flow->bc_nodes.size(), 1u);
            });
}

// Conditions of a type that the model has no process of are reported once
// each, with their file and variable.
TEST(ComponentConditions, ConditionsWithoutProcessAreReportedOnce)
{
    const std::string bc = PointCondition("GROUNDWATER_FLOW", "HEAD", "LEFT", 1.0) +
                           PointCondition("HEAT_TRANSPORT", "TEMPERATURE1", "LEFT", 300.0);
    const std::string ic = "#INITIAL_CONDITION\n$PCS_TYPE\nLIQUID_FLOW\n$PRIMARY_VARIABLE\n"
                           "PRESSURE1\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 1\n";
    std::map<std::string, std::string> files = FlowWithComponent(ic, bc);
    files["m.pcs"] = "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIM_TYPE\nSTEADY\n#STOP\n";
    files.erase("m.mcp");
    files["m.st"] = "#SOURCE_TERM\n$PCS_TYPE\nHEAT_TRANSPORT\n$PRIMARY_VARIABLE\nTEMPERATURE1\n"
                    "$GEO_TYPE\nPOINT RIGHT\n$DIS_TYPE\nCONSTANT 1\n#STOP\n";
    files["m.tim"] = TimeSteps("GROUNDWATER_FLOW", 1, 1.0) + "#STOP\n";
    files["m.num"] = Numerics("GROUNDWATER_FLOW") + "#STOP\n";
    const FlowModel model(std::string(), files);
    model.SetUpDriver(
        [&](CSimulationDriver&, const std::string& out)
        {
            const std::string base = model.Path() + "/m";
            const std::vector<std::string> lines = {
                "Warning: " + base + ".bc: the boundary condition on TEMPERATURE1 of "
                                     "HEAT_TRANSPORT reaches no process and is not applied\n",
                "Warning: " + base + ".ic: the initial condition on PRESSURE1 of LIQUID_FLOW "
                                     "reaches no process and is not applied\n",
                "Warning: " + base + ".st: the source term on TEMPERATURE1 of HEAT_TRANSPORT "
                                     "reaches no process and is not applied\n",
            };
            std::string reports;
            for (std::size_t at = out.find("Warning: " + base); at != std::string::npos;
                 at = out.find("Warning: " + base, at + 1))
                reports += out.substr(at, out.find('\n', at) + 1 - at);
            EXPECT_EQ(reports, lines[0] + lines[1] + lines[2]) << out;
            ASSERT_EQ(process_list.size(), 1u);
            EXPECT_EQ(process_list[0]->bc_nodes.size(), 1u);
            EXPECT_TRUE(process_list[0]->st_nodes.empty());
        });
}
}  // namespace
