// Flow values that transport coefficients read per element, and the means
// of the capillary pressure at a node.
#include "process_test_support.h"

namespace
{
class FlowValuesForTransport : public process_test::ProcessTest
{
protected:
    // A process of the type on the line mesh whose node values are the
    // columns named, filled with column c, node k -> 10 c + k.
    CNQProcess& AddValues(ProcessTypeId type, const std::vector<std::string>& columns)
    {
        process_list.push_back(std::make_unique<CNQProcess>());
        CNQProcess& p = *process_list.back();
        p.SetPcsType(type);
        p.process_number = p.list_position = static_cast<int>(process_list.size()) - 1;
        p.mesh = all_meshes.front().get();
        p.node_value_names = columns;
        p.node_value_count = static_cast<int>(columns.size());
        p.node_values.assign(3 * columns.size(), 0.0);
        for (long k = 0; k < 3; ++k)
            for (int c = 0; c < p.node_value_count; ++c)
                p.StoreNodeValue(k, c, 10.0 * c + k);
        return p;
    }
};

TEST_F(FlowValuesForTransport, ElementMeans)
{
    AddLineMesh();
    // Without the process asked for: 1.0.
    for (int code : {12, 22, 1212, 3})
        EXPECT_EQ(FlowNodeValueForTransport(0, code, "SATURATION1", 0), 1.0) << code;

    AddValues(RICHARDS_FLOW, {"PRESSURE1", "PRESSURE1", "SATURATION1", "SATURATION1"});
    // Element 1 has nodes 1 and 2; the offset selects the new level.
    EXPECT_EQ(FlowNodeValueForTransport(1, 22, "SATURATION1", 0), 21.5);
    EXPECT_EQ(FlowNodeValueForTransport(1, 22, "SATURATION1", 1), 31.5);
    EXPECT_EQ(FlowNodeValueForTransport(0, 1212, "SATURATION1", 0), 1.0);
    EXPECT_EQ(FlowNodeValueForTransport(0, 5, "SATURATION1", 0), 1.0);
    // An element outside the mesh has no value.
    EXPECT_EQ(FlowNodeValueForTransport(2, 22, "SATURATION1", 0), 1.0);
}

// Two-phase flow: the values come from the partner phase next to the first
// TWO_PHASE_FLOW process in the list.
TEST_F(FlowValuesForTransport, TwoPhasePartner)
{
    AddLineMesh();
    CNQProcess& first = AddValues(TWO_PHASE_FLOW, {"PRESSURE1", "PRESSURE1"});
    AddValues(TWO_PHASE_FLOW, {"SATURATION2", "SATURATION2"});
    EXPECT_EQ(FlowNodeValueForTransport(0, 12, "SATURATION2", 1), 10.5);
    // The second phase first in the list: its partner would stand before
    // the start of the list.
    first.list_position = 1;
    EXPECT_EQ(FlowNodeValueForTransport(0, 12, "SATURATION2", 1), 1.0);
}

using FlowValuesForTransportDeathTest = FlowValuesForTransport;

TEST_F(FlowValuesForTransportDeathTest, CapillaryPressureMeans)
{
    CNQProcess p;
    EXPECT_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(0, 0, 0.5), 0.0);
    EXPECT_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(0, 1, 0.5), 0.0);
    PMX_EXPECT_FATAL(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(0, 3, 0.5),
                     "Please define the option for various means!\n"
                     "The code stops at GetCapillaryPressureOnNodeByNeighobringElementPatches "
                     "function!\n");
}
}  // namespace
