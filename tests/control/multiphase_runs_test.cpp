// Overland, two-phase, PTC and two-continua flow models run by the driver in
// the test, against exact answers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "control/simulation_driver.h"
#include "fem/element_gp_velocity.h"
#include "flow_model_support.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "test_support.h"

namespace
{
using pmx_test::FlowModel;
using pmx_test::LineMesh;
using pmx_test::NodeColumn;
using pmx_test::Numerics;
using pmx_test::PointCondition;
using pmx_test::Text;
using pmx_test::TimeSteps;

// --- Overland flow in a sloping channel ---------------------------------------

// A channel of 20 line elements over 100 m of plan, its bed falling with the
// slope S0 from z = 1 at x = 0; inflow Q at the top node, the outlet head
// held at the normal depth. Friction a = 5, b = 0.5, p = 2/3, width W = 2.
constexpr double kQ = 0.5, kW = 2.0, kA = 5.0, kB = 0.5, kP = 2.0 / 3.0, kSlope = 0.001;

double NormalDepth()
{
    // Q = W a S0^b d^(p+1)
    return std::pow(kQ / (kW * kA * std::pow(kSlope, kB)), 1.0 / (kP + 1.0));
}

std::string ChannelMesh(int elements, double length)
{
    std::string text = "#FEM_MSH\n$NODES\n" + std::to_string(elements + 1) + "\n";
    for (int i = 0; i <= elements; ++i)
    {
        const double x = length * i / elements;
        text += std::to_string(i) + " " + Text(x) + " 0 " + Text(1.0 - kSlope * x) + "\n";
    }
    text += "$ELEMENTS\n" + std::to_string(elements) + "\n";
    for (int e = 0; e < elements; ++e)
        text += std::to_string(e) + " 0 line " + std::to_string(e) + " " + std::to_string(e + 1) +
                "\n";
    return text + "#STOP\n";
}

std::map<std::string, std::string> Channel(const std::string& method)
{
    const double d = NormalDepth();
    const double outlet = 1.0 - kSlope * 100.0 + d;
    return {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nOVERLAND_FLOW\n#STOP\n"},
        {"m.msh", ChannelMesh(20, 100.0)},
        {"m.gli", "#POINTS\n0 0 0 1 $NAME TOP\n1 100 0 0.9 $NAME OUTLET\n#STOP\n"},
        {"m.bc", PointCondition("OVERLAND_FLOW", "HEAD", "OUTLET", outlet) + "#STOP\n"},
        {"m.st", "#SOURCE_TERM\n$PCS_TYPE\nOVERLAND_FLOW\n$PRIMARY_VARIABLE\nHEAD\n$GEO_TYPE\n"
                 "POINT TOP\n$DIS_TYPE\nCONSTANT " +
                     Text(kQ) + "\n#STOP\n"},
        // a wetter start: twice the normal depth everywhere
        {"m.ic", "#INITIAL_CONDITION\n$PCS_TYPE\nOVERLAND_FLOW\n$PRIMARY_VARIABLE\nHEAD\n"
                 "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nGRADIENT 0 " +
                     Text(2.0 * d) + " -1\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$SURFACE_FRICTION\n" + Text(kA) + " " + Text(kB) + " " +
                      Text(kP) + "\n$WIDTH\n" + Text(kW) + "\n#STOP\n"},
        {"m.num", Numerics("OVERLAND_FLOW", 1.0,
                           "$NON_LINEAR_SOLVER\n" + method + " 1e-11 1e-10 30 0.0\n") +
                      "#STOP\n"},
        {"m.tim", TimeSteps("OVERLAND_FLOW", 12, 2000.0) + "#STOP\n"},
    };
}

// The channel reaches the normal depth d = (Q / (W a S0^b))^(1/(p+1)) at
// every node (the discrete steady state: every segment then carries Q with
// the bed slope), under NEWTON and JFNK alike.
TEST(OverlandChannel, ReachesTheNormalDepth)
{
    const double d = NormalDepth();
    for (const char* method : {"NEWTON", "JFNK"})
    {
        SCOPED_TRACE(method);
        FlowModel(std::string(), Channel(method))
            .RunDriver(
                [&](CSimulationDriver&)
                {
                    ASSERT_EQ(process_list.size(), 1u);
                    const CNQProcess& p = *process_list.front();
                    const std::vector<double> head = NodeColumn(p, "HEAD", 1);
                    for (std::size_t i = 0; i < head.size(); ++i)
                    {
                        const double depth = head[i] - p.mesh->node_list[i]->z;
                        EXPECT_NEAR(depth, d, 1e-6 * d) << "node " << i;
                    }
                });
    }
}
}  // namespace

// --- A horizontal two-phase pair ----------------------------------------------

// Water (1000 kg/m3, 1e-3 Pa s) and oil (800 kg/m3, 5e-3 Pa s) in a
// horizontal line of 10 m, k = 1e-12 m2, no storage and no capillary
// pressure (model 1),
// k_r,w = S_w and k_r,o = 1 - S_w; the pressure 2e5 and 1e5 Pa and the oil
// saturation 0.3 held at both ends, the oil saturation 0.3 at the start.
std::map<std::string, std::string> TwoPhasePair()
{
    std::string bc;
    for (const char* point : {"LEFT", "RIGHT"})
        bc += PointCondition("TWO_PHASE_FLOW", "PRESSURE1", point,
                             std::string(point) == "LEFT" ? 2e5 : 1e5) +
              PointCondition("TWO_PHASE_FLOW", "SATURATION2", point, 0.3);
    return {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nTWO_PHASE_FLOW\n#PROCESS\n$PCS_TYPE\nTWO_PHASE_FLOW\n"
                  "#STOP\n"},
        {"m.msh", LineMesh(10, 10.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 10 0 0 $NAME RIGHT\n#STOP\n"},
        {"m.bc", bc + "#STOP\n"},
        {"m.ic", "#INITIAL_CONDITION\n$PCS_TYPE\nTWO_PHASE_FLOW\n$PRIMARY_VARIABLE\nSATURATION2\n"
                 "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 0.3\n"
                 "#INITIAL_CONDITION\n$PCS_TYPE\nTWO_PHASE_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                 "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 1.5e5\n#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#FLUID_PROPERTIES\n$FLUID_TYPE\nOIL\n$DENSITY\n1 800\n$VISCOSITY\n1 5e-3\n"
                  "#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n$PERMEABILITY_SATURATION\n"
                  "2 0 1\n22 0 1\n$CAPILLARY_PRESSURE\n1 0\n#STOP\n"},
        {"m.num", Numerics("TWO_PHASE_FLOW") + "#STOP\n"},
        {"m.tim", TimeSteps("TWO_PHASE_FLOW", 3, 1000.0) + "#STOP\n"},
    };
}

// The pressure is linear and the saturation stays 0.3; each phase moves with
// Darcy's v = -K k_r / mu grad p at every Gauss point (relative 1e-9), and
// after the steps each process holds the other's values: PRESSURE2 =
// PRESSURE1 + 0, PRESSURE_CAP = 0, SATURATION1 = 0.7.
TEST(TwoPhasePair, HorizontalFlowWithoutCapillaryPressure)
{
    FlowModel(std::string(), TwoPhasePair())
        .RunDriver(
            [&](CSimulationDriver&)
            {
                ASSERT_EQ(process_list.size(), 2u);
                const CNQProcess& pressure = *process_list[0];
                const CNQProcess& saturation = *process_list[1];
                const std::vector<double> p = NodeColumn(pressure, "PRESSURE1", 1);
                const std::vector<double> s = NodeColumn(saturation, "SATURATION2", 1);
                const std::vector<double> p2 = NodeColumn(pressure, "PRESSURE2", 1);
                const std::vector<double> pc = NodeColumn(pressure, "PRESSURE_CAP", 0);
                const std::vector<double> s1 = NodeColumn(saturation, "SATURATION1", 1);
                for (std::size_t i = 0; i < p.size(); ++i)
                {
                    const double x = pressure.mesh->node_list[i]->x;
                    EXPECT_NEAR(p[i], 2e5 - 1e4 * x, 1e-9 * 2e5) << i;
                    EXPECT_NEAR(s[i], 0.3, 1e-12) << i;
                    EXPECT_NEAR(p2[i], p[i], 1e-9 * 2e5) << i;
                    EXPECT_EQ(pc[i], 0.0) << i;
                    EXPECT_NEAR(s1[i], 0.7, 1e-12) << i;
                }
                // water: 1e-12 0.7 / 1e-3 1e4, oil: 1e-12 0.3 / 5e-3 1e4
                const double v[2] = {1e-12 * 0.7 / 1e-3 * 1e4, 1e-12 * 0.3 / 5e-3 * 1e4};
                const std::size_t elements = pressure.mesh->element_list.size();
                ASSERT_EQ(gp_velocity_store.size(), 2 * elements);
                for (int phase = 0; phase < 2; ++phase)
                    for (std::size_t e = 0; e < elements; ++e)
                    {
                        const ElementGPVelocity& V = *gp_velocity_store[phase * elements + e];
                        for (int g = 0; g < V.Cols(); ++g)
                        {
                            EXPECT_NEAR(V.At(0, g), v[phase], 1e-9 * v[phase])
                                << "phase " << phase << " element " << e;
                            EXPECT_EQ(V.At(1, g), 0.0);
                        }
                    }
            });
}
