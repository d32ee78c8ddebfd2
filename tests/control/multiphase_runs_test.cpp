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

// --- A horizontal two-phase pair ----------------------------------------------

// The pressure 2e5 and 1e5 Pa and the oil saturation 0.3 held at both
// ends of the two-phase line, the oil saturation 0.3 at the start.
std::map<std::string, std::string> TwoPhasePair()
{
    std::string bc;
    for (const char* point : {"LEFT", "RIGHT"})
        bc += PointCondition("TWO_PHASE_FLOW", "PRESSURE1", point,
                             std::string(point) == "LEFT" ? 2e5 : 1e5) +
              PointCondition("TWO_PHASE_FLOW", "SATURATION2", point, 0.3);
    return pmx_test::TwoPhaseLine(bc, pmx_test::TwoPhaseDomainValue("SATURATION2", 0.3) +
                                          pmx_test::TwoPhaseDomainValue("PRESSURE1", 1.5e5));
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
                        const ElementGPVelocity V = gp_velocity_store[phase * elements + e];
                        for (int g = 0; g < V.Cols(); ++g)
                        {
                            EXPECT_NEAR(V.At(0, g), v[phase], 1e-9 * v[phase])
                                << "phase " << phase << " element " << e;
                            EXPECT_EQ(V.At(1, g), 0.0);
                        }
                    }
            });
}

// --- A gas column of PTC_FLOW -------------------------------------------------

// An ideal gas (Mw 28.96, mu 1.8e-5 Pa s) in a horizontal column of 100
// elements over 100 m, k = 1e-12 m2, porosity 0.3; 2e5 and 1e5 Pa and 20 C
// held at the ends, 1e5 Pa and 20 C at the start.
std::map<std::string, std::string> GasColumn()
{
    std::string bc = PointCondition("PTC_FLOW", "PRESSURE1", "LEFT", 2e5) +
                     PointCondition("PTC_FLOW", "PRESSURE1", "RIGHT", 1e5) +
                     PointCondition("PTC_FLOW", "TEMPERATURE1", "LEFT", 20.0) +
                     PointCondition("PTC_FLOW", "TEMPERATURE1", "RIGHT", 20.0);
    return {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nPTC_FLOW\n#STOP\n"},
        {"m.msh", LineMesh(100, 100.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 100 0 0 $NAME RIGHT\n#STOP\n"},
        {"m.bc", bc + "#STOP\n"},
        {"m.ic", "#INITIAL_CONDITION\n$PCS_TYPE\nPTC_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                 "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 1e5\n"
                 "#INITIAL_CONDITION\n$PCS_TYPE\nPTC_FLOW\n$PRIMARY_VARIABLE\nTEMPERATURE1\n"
                 "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 20\n#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n7\n$VISCOSITY\n1 1.8e-5\n"
                  "$SPECIFIC_HEAT_CAPACITY\n1 1000\n$HEAT_CONDUCTIVITY\n1 0.025\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n#STOP\n"},
        {"m.msp", "#SOLID_PROPERTIES\n$DENSITY\n1 2000\n$THERMAL\nEXPANSION: 0\nCAPACITY:\n"
                  "1 800\nCONDUCTIVITY:\n1 2.0\n#STOP\n"},
        {"m.num", Numerics("PTC_FLOW") + "#STOP\n"},
        {"m.tim", TimeSteps("PTC_FLOW", 30, 1e6) + "#STOP\n"},
    };
}

// The steady isothermal flow of an ideal gas has p^2 linear:
// p(x) = sqrt(p0^2 + (pL^2 - p0^2) x / L), within 0.5 % on 100 elements; the
// temperature stays 20 C.
TEST(PTCFlow, GasColumnReachesTheIsothermalProfile)
{
    FlowModel(std::string(), GasColumn())
        .RunDriver(
            [&](CSimulationDriver&)
            {
                ASSERT_EQ(process_list.size(), 1u);
                const CNQProcess& p = *process_list.front();
                const std::vector<double> pressure = NodeColumn(p, "PRESSURE1", 1);
                const std::vector<double> T = NodeColumn(p, "TEMPERATURE1", 1);
                double worst = 0.0;
                for (std::size_t i = 0; i < pressure.size(); ++i)
                {
                    const double x = p.mesh->node_list[i]->x;
                    const double exact = std::sqrt(4e10 + (1e10 - 4e10) * x / 100.0);
                    worst = std::max(worst, std::fabs(pressure[i] - exact) / exact);
                    EXPECT_NEAR(T[i], 20.0, 1e-9) << i;
                }
                EXPECT_LT(worst, 0.005);
                // a linear profile would be further off
                EXPECT_GT(std::fabs(pressure[50] - 1.5e5) / 1.5e5, 0.03);
            });
}

// --- Richards flow with two continua ------------------------------------------

// A column of 20 elements over 2 m (k = 1e-11 m2, steps of 2e4 s) drained from -1e4 Pa towards a water
// table at its foot (0 Pa) and -2e4 Pa at its top; van Genuchten
// (alpha 2 1/m, m 0.5, residual saturation 0.1). With two continua (volume
// fractions 0.3 and 0.7) both media are the same, the transfer coefficient
// positive, and PRESSURE2 has the conditions of PRESSURE1.
std::map<std::string, std::string> RichardsColumn(int steps, bool two_continua)
{
    std::string medium = "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.35\n"
                         "$STORAGE\n1 1e-7\n$PERMEABILITY_TENSOR\nISOTROPIC 1e-11\n"
                         "$CAPILLARY_PRESSURE\n4 2\n$PERMEABILITY_SATURATION\n4 0.1 1 0.5\n"
                         "$TRANSFER_COEFFICIENT\n0.5\n";
    std::string bc, ic;
    for (const char* variable : {"PRESSURE1", "PRESSURE2"})
    {
        if (!two_continua && std::string(variable) == "PRESSURE2") break;
        bc += PointCondition("RICHARDS_FLOW", variable, "FOOT", 0.0) +
              PointCondition("RICHARDS_FLOW", variable, "TOP", -2e4);
        ic += std::string("#INITIAL_CONDITION\n$PCS_TYPE\nRICHARDS_FLOW\n$PRIMARY_VARIABLE\n") +
              variable + "\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT -1e4\n";
    }
    return {
        {"m.pcs", std::string("#PROCESS\n$PCS_TYPE\nRICHARDS_FLOW\n") +
                      (two_continua ? "$MEDIUM_TYPE\nCONTINUUM 0.3\n" : "") + "#STOP\n"},
        {"m.msh", LineMesh(20, 2.0, true)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME FOOT\n1 0 0 2 $NAME TOP\n#STOP\n"},
        {"m.bc", bc + "#STOP\n"},
        {"m.ic", ic + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#STOP\n"},
        {"m.mmp", (two_continua ? medium + medium : medium) + "#STOP\n"},
        {"m.num", Numerics("RICHARDS_FLOW", 1.0, "$NON_LINEAR_SOLVER\nPICARD 1e-9 60 0.0\n") +
                      "#STOP\n"},
        {"m.tim", TimeSteps("RICHARDS_FLOW", steps, 2e4) + "#STOP\n"},
    };
}

// Two identical continua exchange nothing: each gives, step by step, the
// one-continuum solution of the column (within the nonlinear tolerance), and
// so do their saturations.
TEST(RichardsTwoContinua, IdenticalContinuaFollowTheOneContinuumColumn)
{
    for (int steps : {1, 2, 4})
    {
        SCOPED_TRACE(steps);
        std::vector<double> one, saturation;
        FlowModel(std::string(), RichardsColumn(steps, false))
            .RunDriver(
                [&](CSimulationDriver&)
                {
                    one = NodeColumn(*process_list.front(), "PRESSURE1", 1);
                    saturation = NodeColumn(*process_list.front(), "SATURATION1", 1);
                });
        FlowModel(std::string(), RichardsColumn(steps, true))
            .RunDriver(
                [&](CSimulationDriver&)
                {
                    const CNQProcess& p = *process_list.front();
                    ASSERT_EQ(p.type_code, TYPE_CODE_RICHARDS_TWO_CONTINUA);
                    const std::vector<double> first = NodeColumn(p, "PRESSURE1", 1);
                    const std::vector<double> second = NodeColumn(p, "PRESSURE2", 1);
                    const std::vector<double> s1 = NodeColumn(p, "SATURATION1", 1);
                    const std::vector<double> s2 = NodeColumn(p, "SATURATION2", 1);
                    ASSERT_EQ(first.size(), one.size());
                    for (std::size_t i = 0; i < one.size(); ++i)
                    {
                        EXPECT_NEAR(first[i], one[i], 1e-6) << "node " << i;
                        EXPECT_NEAR(second[i], one[i], 1e-6) << "node " << i;
                        EXPECT_NEAR(s1[i], saturation[i], 1e-9) << "node " << i;
                        EXPECT_NEAR(s2[i], saturation[i], 1e-9) << "node " << i;
                    }
                    // the column drains: the pressures moved
                    EXPECT_GT(std::fabs(first[10] + 1e4), 10.0);
                });
    }
}
}  // namespace
