// Flow values that transport coefficients read per element, and the means
// of the capillary pressure at a node.
#include <cmath>

#include "materials/medium_properties.h"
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
        p.node_values.Reset(3, columns.size());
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
    // One continuum (code 14) alike: transport sees the unsaturated flow.
    EXPECT_EQ(FlowNodeValueForTransport(1, 14, "SATURATION1", 1), 31.5);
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
    // Kind 2: the harmonic mean over the node's elements of their media's
    // capillary pressure, here the Brooks-Corey pe S^(-1/2) of entry
    // pressures 1e4 (group 0) and 4e4 (group 1).
    CFEMesh& mesh = AddLineMesh();
    mesh.element_list[1]->material_group = 1;
    for (double pe : {1e4, 4e4})
    {
        medium_properties.push_back(std::make_unique<CMediumProperties>());
        CMediumProperties& m = *medium_properties.back();
        m.capillary_pressure_model = 6;
        m.capillary_pressure_parameter = pe;
        m.saturation_exponent = {2.0, 2.0};
    }
    p.mesh = &mesh;
    const double pc0 = 1e4 / std::sqrt(0.25), pc1 = 4e4 / std::sqrt(0.25);
    EXPECT_DOUBLE_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(1, 2, 0.25),
                     2.0 / (1.0 / pc0 + 1.0 / pc1));
    EXPECT_DOUBLE_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(2, 2, 0.25), pc1);
    // An element without capillary pressure gives the mean's limit 0.
    medium_properties[1]->capillary_pressure_model = 1;
    EXPECT_EQ(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(1, 2, 0.25), 0.0);
    medium_properties.clear();
    PMX_EXPECT_FATAL(p.GetCapillaryPressureOnNodeByNeighobringElementPatches(0, 3, 0.5),
                     "Please define the option for various means!\n"
                     "The code stops at GetCapillaryPressureOnNodeByNeighobringElementPatches "
                     "function!\n");
}
}  // namespace
