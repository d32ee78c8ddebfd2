// Node and element value tables of a process and the lookups by variable.
#include <gtest/gtest.h>

#include <cmath>

#include "processes/process.h"
#include "test_support.h"

namespace
{
class ProcessValues : public testing::Test
{
protected:
    void SetUp() override { process_list.clear(); }
    void TearDown() override { process_list.clear(); }

    CNQProcess& Add(ProcessTypeId type, std::vector<std::string> primaries,
                    std::vector<std::string> secondaries, long nodes)
    {
        auto p = std::make_unique<CNQProcess>();
        p->SetPcsType(type);
        p->primary_names = primaries;
        p->secondary_names = secondaries;
        for (const std::string& name : primaries)
            p->node_value_names.insert(p->node_value_names.end(), {name, name});
        for (const std::string& name : secondaries) p->node_value_names.push_back(name);
        p->node_value_count = static_cast<int>(p->node_value_names.size());
        p->node_values.Reset(static_cast<std::size_t>(nodes), p->node_value_names.size());
        process_list.push_back(std::move(p));
        return *process_list.back();
    }
};

TEST_F(ProcessValues, ColumnsAndLookups)
{
    CNQProcess& flow = Add(LIQUID_FLOW, {"PRESSURE1"}, {"HEAD", "VELOCITY_X1"}, 3);
    CNQProcess& heat = Add(HEAT_TRANSPORT, {"TEMPERATURE1"}, {"HEAD"}, 3);
    EXPECT_EQ(flow.GetNodeValueIndex("PRESSURE1"), 0);
    EXPECT_EQ(flow.GetNodeValueIndex("HEAD"), 2);
    EXPECT_EQ(flow.GetNodeValueIndex("VELOCITY_X1"), 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(flow.GetNodeValueIndex("SATURATION1"), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error in CNQProcess::GetNodeValueIndex - LIQUID_FLOW, SATURATION1, NIDX = -2\n");

    EXPECT_EQ(FindProcessByVariableName("HEAD"), &flow);
    EXPECT_EQ(FindProcessByVariableName("TEMPERATURE1"), &heat);
    EXPECT_EQ(FindProcessByVariableName("CONCENTRATION1"), nullptr);
    EXPECT_EQ(FindProcessByType(HEAT_TRANSPORT), &heat);
    EXPECT_EQ(FindProcessByTypeName("MASS_TRANSPORT"), nullptr);

    flow.StoreNodeValue(2, 3, 4.5);
    EXPECT_DOUBLE_EQ(flow.FetchNodeValue(2, 3), 4.5);
    PMX_EXPECT_FATAL(flow.FetchNodeValue(3, 0),
                     "Error in CNQProcess::FetchNodeValue: node 3, column 0 "
                     "lies outside the node values of the LIQUID_FLOW process");
    PMX_EXPECT_FATAL(flow.StoreNodeValue(0, -2, 1.0), "node 0, column -2 lies outside");

    flow.element_value_names = {"PERMEABILITY", "PERMEABILITY"};
    flow.element_values.Reset(2, 2);
    EXPECT_EQ(flow.FindElementValueIndex("PERMEABILITY"), 0);
    EXPECT_EQ(flow.FindElementValueIndex("POROSITY"), -1);
    flow.StoreElementValue(1, 1, 2.0);
    EXPECT_DOUBLE_EQ(flow.FetchElementValue(1, 1), 2.0);
    PMX_EXPECT_FATAL(flow.FetchElementValue(2, 0), "element 2, column 0 lies outside");

    // With a fluid-momentum process a missing name is not reported.
    Add(FLUID_MOMENTUM, {"VELOCITY1_X"}, {}, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(flow.GetNodeValueIndex("SATURATION1"), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
}  // namespace

namespace
{
using ProcessLookups = ProcessValues;

TEST_F(ProcessLookups, TypeAndVariable)
{
    CNQProcess& first = Add(MASS_TRANSPORT, {"C1"}, {"MASS_FLUX_0"}, 1);
    Add(MASS_TRANSPORT, {"C1"}, {}, 1);
    CNQProcess& other = Add(MASS_TRANSPORT, {"C2"}, {}, 1);
    CNQProcess& flow = Add(TWO_PHASE_FLOW, {"PRESSURE1"}, {}, 1);
    // Two transport processes of one component: no single answer.
    EXPECT_EQ(FindProcessByTypeNameAndVariable("MASS_TRANSPORT", "C1"), nullptr);
    EXPECT_EQ(FindProcessByTypeNameAndVariable("MASS_TRANSPORT", "C2"), &other);
    EXPECT_EQ(FindProcessByTypeNameAndFirstVariable("MASS_TRANSPORT", "C1"), &first);
    EXPECT_EQ(FindProcessByTypeAndFirstVariable(MASS_TRANSPORT, "C3"), nullptr);
    EXPECT_EQ(FindFirstFlowProcess(), &flow);
    EXPECT_EQ(FindProcessByVariableName("MASS_FLUX_0"), &first);
}

// The process of a type that owns a primary variable: the first whose first
// variable it is comes before one that merely has it; a type whose processes
// all lack it gives its first process; a type without process gives none.
TEST_F(ProcessLookups, OwningVariable)
{
    CNQProcess& liquid = Add(LIQUID_FLOW, {"PRESSURE1"}, {}, 1);
    CNQProcess& pressure = Add(TWO_PHASE_FLOW, {"PRESSURE1"}, {"SATURATION2"}, 1);
    CNQProcess& saturation = Add(TWO_PHASE_FLOW, {"SATURATION2"}, {}, 1);
    CNQProcess& both = Add(RICHARDS_FLOW, {"PRESSURE1", "PRESSURE2"}, {}, 1);
    CNQProcess& second = Add(RICHARDS_FLOW, {"PRESSURE2"}, {}, 1);
    CNQProcess& holder = Add(HEAT_TRANSPORT, {"TEMPERATURE1", "TEMPERATURE2"}, {}, 1);
    Add(HEAT_TRANSPORT, {"TEMPERATURE1"}, {}, 1);
    const struct
    {
        ProcessTypeId type;
        const char* variable;
        const CNQProcess* expected;
    } cases[] = {
        {TWO_PHASE_FLOW, "PRESSURE1", &pressure},
        {TWO_PHASE_FLOW, "SATURATION2", &saturation},  // a secondary value is not owned
        {TWO_PHASE_FLOW, "HEAD", &pressure},
        {LIQUID_FLOW, "SATURATION2", &liquid},
        {RICHARDS_FLOW, "PRESSURE2", &second},  // first variable before holding
        {RICHARDS_FLOW, "PRESSURE1", &both},
        {HEAT_TRANSPORT, "TEMPERATURE2", &holder},  // held, first of none
        {MASS_TRANSPORT, "CONCENTRATION1", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindProcessOwningVariable(c.type, c.variable), c.expected)
            << ProcessTypeName(c.type) << " " << c.variable;
}

TEST_F(ProcessLookups, FlowTypeCode)
{
    CNQProcess& transport = Add(MASS_TRANSPORT, {"C1"}, {}, 1);
    // Without a flow process nothing changes.
    CopyFlowTypeCodeToAllProcesses();
    EXPECT_EQ(transport.flow_type_code, 0);
    CNQProcess& flow = Add(RICHARDS_FLOW, {"PRESSURE1"}, {}, 1);
    flow.type_code = 14;
    CopyFlowTypeCodeToAllProcesses();
    EXPECT_EQ(transport.flow_type_code, 14);
    EXPECT_EQ(flow.flow_type_code, 14);
}

TEST_F(ProcessLookups, OldSwitches)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetNQProcessDensityFlow(), 0);
    EXPECT_EQ(GetNQProcessDensityFlow(), 0);
    EXPECT_EQ(GetNQProcessProcessingAndActivation("MT"), 0);
    EXPECT_EQ(GetNQProcessProcessingAndActivation(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "GetNQProcessDensityFlow - to be removed\n"
              "GetNQProcessProcessingAndActivation - to be removed\n"
              "GetNQProcessProcessingAndActivation - to be removed\n");
    // No process: the medium data check answers false.
    EXPECT_FALSE(CheckProcessMediumData());
}

using ProcessLookupsDeathTest = ProcessValues;

TEST_F(ProcessLookupsDeathTest, ElementMatricesOfUnknownCode)
{
    CNQProcess& p = Add(LIQUID_FLOW, {"PRESSURE1"}, {}, 1);
    for (int code : {1, 2, 3, 5, 11, 12, 13, 66})
    {
        p.type_code = code;
        p.CalculateElementMatrices();
    }
    p.type_code = 14;
    PMX_EXPECT_FATAL(p.CalculateElementMatrices(),
                     "CalculateElementMatrices: no CalculateElementMatrices specified");
    PMX_EXPECT_FATAL(p.NodeValueColumn("NOPE", "Caller"),
                     "Error in Caller: LIQUID_FLOW has no node value NOPE");
}
}  // namespace

// A column takes memory with its first value that is not +0 and reads 0 until
// then; -0 is a value of its own (the result files print its sign). Copies of
// a column that reads 0 leave an unallocated column so and clear an
// allocated one, as the loop of fetches and stores would.
TEST_F(ProcessValues, ColumnsTakeMemoryWithTheirFirstValue)
{
    CNQProcess& flow = Add(GROUNDWATER_FLOW, {"HEAD"}, {"FLUX", "VELOCITY_X1"}, 4);
    const ValueTable& table = flow.node_values;
    EXPECT_EQ(table.AllocatedBytes(), 0u);
    for (long n = 0; n < 4; ++n) flow.StoreNodeValue(n, 2, 0.0);
    EXPECT_EQ(table.Values(2), nullptr);
    EXPECT_EQ(flow.FetchNodeValue(3, 2), 0.0);

    flow.StoreNodeValue(1, 3, -0.0);
    ASSERT_NE(table.Values(3), nullptr);
    EXPECT_TRUE(std::signbit(flow.FetchNodeValue(1, 3)));
    EXPECT_FALSE(std::signbit(flow.FetchNodeValue(0, 3)));
    EXPECT_EQ(table.AllocatedBytes(), 4 * sizeof(double));

    // New level into old: HEAD 1 -> 0 for three of the four nodes.
    flow.StoreNodeValue(2, 1, 7.5);
    flow.CopyNodeValueColumn(1, 0, 3);
    EXPECT_EQ(table.RowMajor(), (std::vector<double>{0, 0, 0, -0.0, 0, 0, 0, 0, 7.5, 7.5, 0, 0,
                                                     0, 0, 0, 0}));
    flow.CopyNodeValueColumn(2, 0, 4);  // FLUX reads 0: HEAD's old level is cleared
    EXPECT_EQ(flow.FetchNodeValue(2, 0), 0.0);
    flow.CopyNodeValueColumn(2, 3, 4);
    EXPECT_FALSE(std::signbit(flow.FetchNodeValue(1, 3)));
    EXPECT_EQ(table.AllocatedBytes(), 3 * 4 * sizeof(double));

    // Rows beyond the table are reported at the first of them; a column
    // outside it at the first row.
    PMX_EXPECT_FATAL(flow.CopyNodeValueColumn(1, 0, 5),
                     "Error in CNQProcess::FetchNodeValue: node 4, column 1 "
                     "lies outside the node values of the GROUNDWATER_FLOW process");
    PMX_EXPECT_FATAL(flow.CopyNodeValueColumn(1, 4, 2),
                     "Error in CNQProcess::StoreNodeValue: node 0, column 4 lies outside");
}
