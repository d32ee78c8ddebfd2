// Heat transport, mass transport, Richards flow and air flow models run by
// the driver in the test, against exact answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "control/simulation_driver.h"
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

// 1-D heat conduction in a bar of 100 elements of 1 m, T = 1 held at x = 0,
// 0 at the start; kappa = lambda / (rho c) = 1 / (1000 1000) = 1e-6 m^2/s.
// The fluid and the porosity of the files take no part without a flow.
std::map<std::string, std::string> HeatBar(int steps, double theta = 1.0)
{
    return {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nHEAT_TRANSPORT\n#STOP\n"},
        {"m.msh", LineMesh(100, 100.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n#STOP\n"},
        {"m.bc", PointCondition("HEAT_TRANSPORT", "TEMPERATURE1", "LEFT", 1.0) + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$SPECIFIC_HEAT_CAPACITY\n1 4200\n"
                  "$HEAT_CONDUCTIVITY\n1 0.6\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.4\n#STOP\n"},
        {"m.msp", "#SOLID_PROPERTIES\n$DENSITY\n1 1000\n$THERMAL\nEXPANSION: 0\nCAPACITY:\n"
                  "1 1000\nCONDUCTIVITY:\n1 1.0\n#STOP\n"},
        {"m.num", Numerics("HEAT_TRANSPORT", theta) + "#STOP\n"},
        {"m.tim", TimeSteps("HEAT_TRANSPORT", steps, 2.5e5) + "#STOP\n"},
    };
}

TEST(HeatTransport, ConductionInABarAgainstErfc)
{
    for (int steps : {25, 100})
    {
        const double t = steps * 2.5e5;
        FlowModel(std::string(), HeatBar(steps))
            .RunDriver(
                [&](CSimulationDriver&)
                {
                    ASSERT_EQ(process_list.size(), 1u);
                    const std::vector<double> T = NodeColumn(*process_list[0], "TEMPERATURE1", 1);
                    // erfc(x / (2 sqrt(kappa t))) within 0.01: the implicit
                    // steps of kappa dt / dx^2 = 0.25 are first order in time
                    double worst = 0.0;
                    for (int i = 0; i <= 100; ++i)
                        worst = std::max(worst, std::fabs(T[i] - std::erfc(i / (2.0 * std::sqrt(1e-6 * t)))));
                    EXPECT_LT(worst, 0.01) << "t = " << t;
                });
    }
}

TEST(HeatTransport, FirstStepIsTheElementEquationOfTheScheme)
{
    // (M/dt + theta K) T1 = (M/dt - (1 - theta) K) T0 with the consistent
    // mass rho c h/6 (2 1; 1 2) and the conductance lambda/h (1 -1; -1 1),
    // T0 = 0 and T = 1 at node 0, solved here by elimination.
    const double theta = 0.5, dt = 2.5e5, h = 1.0, m = 1e6 * h / 6.0, k = 1.0 / h;
    const int n = 101;
    std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0), r(n, 0.0);
    for (int e = 0; e < n - 1; ++e)
    {
        // element (e, e + 1): diagonal 2m/dt + theta k, off m/dt - theta k
        b[e] += 2 * m / dt + theta * k;
        b[e + 1] += 2 * m / dt + theta * k;
        c[e] += m / dt - theta * k;
        a[e + 1] += m / dt - theta * k;
    }
    // T1[0] = 1 moves into the right-hand side of row 1.
    r[1] -= a[1] * 1.0;
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    // Thomas elimination over rows 1 .. n-1
    for (int i = 2; i < n; ++i)
    {
        const double f = a[i] / b[i - 1];
        b[i] -= f * c[i - 1];
        r[i] -= f * r[i - 1];
    }
    x[n - 1] = r[n - 1] / b[n - 1];
    for (int i = n - 2; i >= 1; --i) x[i] = (r[i] - c[i] * x[i + 1]) / b[i];
    FlowModel(std::string(), HeatBar(1, theta))
        .RunDriver(
            [&](CSimulationDriver&)
            {
                const std::vector<double> T = NodeColumn(*process_list[0], "TEMPERATURE1", 1);
                for (int i = 0; i < n; ++i)
                    EXPECT_NEAR(T[i], x[i], 1e-12 + 1e-9 * std::fabs(x[i])) << i;
            });
}

// A steady groundwater flow of Darcy flux q = 1e-5 m/s (K = 2e-3 m/s, head
// 1 at x = 0 and 0 at x = 200) through a 200 m line of 1 m elements,
// porosity 0.25 (pore velocity u = 4e-5 m/s), and a MASS_TRANSPORT component
// C held at 1 at x = 0: alpha_L = 1 m is the element length (element Peclet
// number 0.5), dt = 12500 s gives the Courant number 0.5.
std::map<std::string, std::string> PlumeModel(int steps, double dt, const std::string& isotherm,
                                              const std::string& solid = "")
{
    std::map<std::string, std::string> files = {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIM_TYPE\nSTEADY\n"
                  "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#STOP\n"},
        {"m.msh", LineMesh(200, 200.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 200 0 0 $NAME RIGHT\n#STOP\n"},
        {"m.bc", PointCondition("GROUNDWATER_FLOW", "HEAD", "LEFT", 1.0) +
                     PointCondition("GROUNDWATER_FLOW", "HEAD", "RIGHT", 0.0) +
                     PointCondition("MASS_TRANSPORT", "C", "LEFT", 1.0) + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.25\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 2e-3\n$TORTUOSITY\n1 1.0\n"
                  "$MASS_DISPERSION\n1 1.0 0.1\n#STOP\n"},
        {"m.mcp", "#COMPONENT_PROPERTIES\n$NAME\nC\n$MOBILE\n1\n$DIFFUSION\n1 0\n" + isotherm +
                      "#STOP\n"},
        // The inflow concentration from the start, as the exact solution
        // has it for t > 0.
        {"m.ic", "#INITIAL_CONDITION\n$PCS_TYPE\nMASS_TRANSPORT\n$PRIMARY_VARIABLE\nC\n"
                 "$GEO_TYPE\nPOINT LEFT\n$DIS_TYPE\nCONSTANT 1\n#STOP\n"},
        {"m.num", Numerics("GROUNDWATER_FLOW") + Numerics("MASS_TRANSPORT", 0.5) + "#STOP\n"},
        {"m.tim", TimeSteps("GROUNDWATER_FLOW", steps, dt) + TimeSteps("MASS_TRANSPORT", steps, dt) +
                      "#STOP\n"},
    };
    if (!solid.empty()) files["m.msp"] = solid;
    return files;
}

// The concentrations of the component after the run.
std::vector<double> RunConcentrations(const std::map<std::string, std::string>& files)
{
    std::vector<double> c;
    FlowModel(std::string(), files)
        .RunDriver(
            [&](CSimulationDriver&)
            {
                const CNQProcess* transport = FindProcessByType(MASS_TRANSPORT);
                ASSERT_NE(transport, nullptr);
                c = NodeColumn(*transport, "C", 1);
            });
    return c;
}

TEST(MassTransport, AdvectionDispersionAgainstOgataBanks)
{
    const int steps = 100;
    const double dt = 12500.0, t = steps * dt, u = 4e-5, D = 1.0 * u;
    const std::vector<double> c = RunConcentrations(PlumeModel(steps, dt, ""));
    ASSERT_EQ(c.size(), 201u);
    // c/c0 = (erfc((x - ut)/(2 sqrt(Dt))) + exp(ux/D) erfc((x + ut)/(2 sqrt(Dt)))) / 2,
    // within 0.01 absolute (Crank-Nicolson steps of Courant number 0.5)
    const double w = 2.0 * std::sqrt(D * t);
    double worst = 0.0;
    for (int i = 0; i <= 200; ++i)
    {
        const double x = i;
        const double exact =
            0.5 * (std::erfc((x - u * t) / w) + std::exp(u * x / D) * std::erfc((x + u * t) / w));
        worst = std::max(worst, std::fabs(c[i] - exact));
    }
    EXPECT_LT(worst, 0.01);
    // The front has moved: half the inflow concentration near x = ut = 50.
    EXPECT_NEAR(c[50], 0.5, 0.05);
}

TEST(MassTransport, LinearSorptionRetardsTime)
{
    // R = 1 + k1 (1 - n) rho_s / n = 1 + 1e-4 0.75 2000 / 0.25 = 1.6: the run
    // with sorption and steps R dt gives the node values of the run
    // without sorption and steps dt, after every number of steps.
    const double R = 1.6, dt = 12500.0;
    const std::string solid = "#SOLID_PROPERTIES\n$DENSITY\n1 2000\n#STOP\n";
    for (int steps : {1, 3, 8})
    {
        const std::vector<double> plain = RunConcentrations(PlumeModel(steps, dt, ""));
        const std::vector<double> sorbing =
            RunConcentrations(PlumeModel(steps, R * dt, "$ISOTHERM\n1 1e-4\n", solid));
        ASSERT_EQ(plain.size(), sorbing.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_NEAR(sorbing[i], plain[i], 1e-9)  // relative to the inflow value 1
                << "steps " << steps << ", node " << i;
        EXPECT_GT(plain[2], 0.0);
    }
}

// A component without flow in a line of 50 elements of 0.1 m: porosity
// 0.25, tortuosity 0.5, diffusion coefficient 1e-9 m^2/s.
std::map<std::string, std::string> DiffusionModel(int steps, double dt, double theta,
                                                  const std::string& component,
                                                  const std::string& conditions, double c0)
{
    return {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#STOP\n"},
        {"m.msh", LineMesh(50, 5.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n#STOP\n"},
        {"m.bc", conditions},
        {"m.ic", "#INITIAL_CONDITION\n$PCS_TYPE\nMASS_TRANSPORT\n$PRIMARY_VARIABLE\nC\n"
                 "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT " +
                     Text(c0) + "\n#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.25\n"
                  "$TORTUOSITY\n1 0.5\n#STOP\n"},
        {"m.mcp", "#COMPONENT_PROPERTIES\n$NAME\nC\n$DIFFUSION\n1 1e-9\n" + component + "#STOP\n"},
        {"m.num", Numerics("MASS_TRANSPORT", theta) + "#STOP\n"},
        {"m.tim", TimeSteps("MASS_TRANSPORT", steps, dt) + "#STOP\n"},
    };
}

TEST(MassTransport, DiffusionWithTortuosityAgainstErfc)
{
    // c = erfc(x / (2 sqrt(D tau t))); tau D dt / h^2 = 0.25, implicit steps
    const double D = 1e-9 * 0.5, dt = 0.25 * 0.01 / D;
    const int steps = 100;
    const std::vector<double> c =
        RunConcentrations(DiffusionModel(steps, dt, 1.0, "",
                                         PointCondition("MASS_TRANSPORT", "C", "LEFT", 1.0) +
                                             "#STOP\n",
                                         0.0));
    ASSERT_EQ(c.size(), 51u);
    double worst = 0.0;
    for (int i = 0; i <= 50; ++i)
        worst = std::max(worst, std::fabs(c[i] - std::erfc(0.1 * i / (2.0 * std::sqrt(D * steps * dt)))));
    EXPECT_LT(worst, 0.01);
}

TEST(MassTransport, FirstOrderDecayOfAUniformConcentration)
{
    // c_n = c_0 ((1 - (1 - theta) lambda dt) / (1 + theta lambda dt))^n in a
    // closed domain, relative 1e-12.
    const double lambda = 1e-6, dt = 2e5, c0 = 2.0;
    for (double theta : {1.0, 0.5})
        for (int steps : {1, 6})
        {
            const std::vector<double> c = RunConcentrations(
                DiffusionModel(steps, dt, theta, "$DECAY\n1 1e-6 1\n", "#STOP\n", c0));
            const double exact =
                c0 * std::pow((1.0 - (1.0 - theta) * lambda * dt) / (1.0 + theta * lambda * dt),
                              steps);
            ASSERT_EQ(c.size(), 51u);
            for (double value : c) EXPECT_NEAR(value, exact, 1e-12 * exact) << theta << " " << steps;
        }
}

// A vertical column of 1 m in 100 elements of 1 cm: van Genuchten medium
// (alpha = 2 1/m, m = 0.5, Sr = 0.1), permeability 1e-11 m^2, water of 1000
// kg/m^3; saturated at the start (p = 0), p = 0 held at the bottom. Picard
// iterations; the steps grow to 1e4 s. With a component, a MASS_TRANSPORT
// process of C = 1 everywhere rides on the draining water.
std::map<std::string, std::string> RichardsColumn(const std::string& pcs_extra, bool component)
{
    std::string steps = "#TIME_STEPPING\n$PCS_TYPE\nRICHARDS_FLOW\n$TIME_START\n0\n$TIME_END\n"
                        "2.01e5\n$TIME_STEPS\n10 100\n9 1000\n19 1e4\n";
    std::map<std::string, std::string> files = {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nRICHARDS_FLOW\n" + pcs_extra +
                      (component ? "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n" : "") + "#STOP\n"},
        {"m.msh", LineMesh(100, 1.0, true)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME BOTTOM\n1 0 0 1 $NAME TOP\n#STOP\n"},
        {"m.bc", PointCondition("RICHARDS_FLOW", "PRESSURE1", "BOTTOM", 0.0) + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-11\n$PERMEABILITY_SATURATION\n4 0.1 1 0.5\n"
                  "$CAPILLARY_PRESSURE\n4 2\n$TORTUOSITY\n1 1\n$MASS_DISPERSION\n1 0.01 0.001\n"
                  "#STOP\n"},
        {"m.num", "#NUMERICS\n$PCS_TYPE\nRICHARDS_FLOW\n$NON_LINEAR_SOLVER\nPICARD 1e-9 60 1.0\n"
                  "$LINEAR_SOLVER\n1 1 1e-16 100 1.0 1 2\n" +
                      Numerics("MASS_TRANSPORT", 0.5) + "#STOP\n"},
        {"m.tim", steps + (component ? TimeSteps("MASS_TRANSPORT", 1, 1.0) : std::string()) + "#STOP\n"},
    };
    if (component)
    {
        // The transport takes the flow's steps.
        files["m.tim"] = steps + "#TIME_STEPPING\n$PCS_TYPE\nMASS_TRANSPORT\n$TIME_START\n0\n"
                                 "$TIME_END\n2.01e5\n$TIME_STEPS\n10 100\n9 1000\n19 1e4\n#STOP\n";
        files["m.mcp"] = "#COMPONENT_PROPERTIES\n$NAME\nC\n$DIFFUSION\n1 1e-9\n#STOP\n";
        files["m.ic"] = "#INITIAL_CONDITION\n$PCS_TYPE\nMASS_TRANSPORT\n$PRIMARY_VARIABLE\nC\n"
                        "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 1\n#STOP\n";
    }
    return files;
}

// The van Genuchten saturation of the column's medium at capillary pressure pc.
double ColumnSaturation(double pc)
{
    if (pc <= 0.0) return 1.0;
    const double x = 2.0 * pc / (1000.0 * 9.81);
    return 0.1 + 0.9 / std::sqrt(1.0 + x * x);
}

TEST(RichardsFlow, ColumnDrainsToHydrostaticPressure)
{
    for (const bool exact_saturation : {false, true})
        FlowModel(std::string(), RichardsColumn(exact_saturation ? "$SATURATION_SWITCH\n" : "", false))
            .RunDriver(
                [&](CSimulationDriver&)
                {
                    const CNQProcess& p = *process_list[0];
                    const std::vector<double> pressure = NodeColumn(p, "PRESSURE1", 1);
                    const std::vector<double> S = NodeColumn(p, "SATURATION1", 1);
                    ASSERT_EQ(pressure.size(), 101u);
                    for (int i = 0; i <= 100; ++i)
                    {
                        // p = -rho g z, relative 1e-6
                        const double hydrostatic = -1000.0 * 9.81 * 0.01 * i;
                        EXPECT_NEAR(pressure[i], hydrostatic, 1e-6 * std::fabs(hydrostatic) + 1e-9) << i;
                        // The node saturation: extrapolated from the Gauss
                        // points (1e-3 on 1 cm elements) or computed at the
                        // node (exact).
                        EXPECT_NEAR(S[i], ColumnSaturation(-pressure[i]),
                                    exact_saturation ? 1e-12 : 1e-3)
                            << i;
                    }
                });
}

TEST(RichardsFlow, UniformConcentrationStaysInADrainingColumn)
{
    FlowModel(std::string(), RichardsColumn("", true))
        .RunDriver(
            [&](CSimulationDriver&)
            {
                const CNQProcess* transport = FindProcessByType(MASS_TRANSPORT);
                ASSERT_NE(transport, nullptr);
                const std::vector<double> c = NodeColumn(*transport, "C", 1);
                for (double value : c) EXPECT_NEAR(value, 1.0, 1e-10);
                // The column did drain.
                const std::vector<double> S = NodeColumn(*process_list[0], "SATURATION1", 1);
                EXPECT_LT(S.back(), 0.6);
            });
}

TEST(AirFlow, HorizontalColumnReachesTheSteadyProfile)
{
    // p(x) = sqrt(p0^2 + (pL^2 - p0^2) x / L) between 2e5 and 1e5 Pa, L = 20
    // m in 20 elements; relative 1e-4.
    const std::string steps = "$TIME_START\n0\n$TIME_END\n1e9\n$TIME_STEPS\n10 100\n10 1000\n"
                              "10 1e4\n40 1e5\n";
    FlowModel(std::string(),
              {
                  {"m.pcs", "#PROCESS\n$PCS_TYPE\nAIR_FLOW\n#STOP\n"},
                  {"m.msh", LineMesh(20, 20.0)},
                  {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 20 0 0 $NAME RIGHT\n#STOP\n"},
                  {"m.bc", PointCondition("AIR_FLOW", "PRESSURE1", "LEFT", 2e5) +
                               PointCondition("AIR_FLOW", "PRESSURE1", "RIGHT", 1e5) + "#STOP\n"},
                  {"m.ic", "#INITIAL_CONDITION\n$PCS_TYPE\nAIR_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                           "$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT 1e5\n#STOP\n"},
                  {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$VISCOSITY\n1 1.8e-5\n#STOP\n"},
                  {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                            "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n#STOP\n"},
                  {"m.num", "#NUMERICS\n$PCS_TYPE\nAIR_FLOW\n$LINEAR_SOLVER\n1 1 1e-16 100 1.0 1 2\n"
                            "#STOP\n"},
                  {"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nAIR_FLOW\n" + steps + "#STOP\n"},
              })
        .RunDriver(
            [&](CSimulationDriver&)
            {
                const std::vector<double> p = NodeColumn(*process_list[0], "PRESSURE1", 1);
                ASSERT_EQ(p.size(), 21u);
                for (int i = 0; i <= 20; ++i)
                {
                    const double exact = std::sqrt(4e10 + (1e10 - 4e10) * i / 20.0);
                    EXPECT_NEAR(p[i], exact, 1e-4 * exact) << i;
                }
            });
}

// Steady advection-dispersion of an element Peclet number |v| h / (2 D) = 5:
// q = 1e-5 m/s from a steady groundwater flow along 10 elements of 1 m,
// alpha_L = 0.1 m, C = 1 at x = 0 and 0 at x = 10.
std::vector<double> SteadyTransport(const std::string& supg)
{
    return RunConcentrations({
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIM_TYPE\nSTEADY\n"
                  "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n$TIM_TYPE\nSTEADY\n#STOP\n"},
        {"m.msh", LineMesh(10, 10.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 10 0 0 $NAME RIGHT\n#STOP\n"},
        {"m.bc", PointCondition("GROUNDWATER_FLOW", "HEAD", "LEFT", 1.0) +
                     PointCondition("GROUNDWATER_FLOW", "HEAD", "RIGHT", 0.0) +
                     PointCondition("MASS_TRANSPORT", "C", "LEFT", 1.0) +
                     PointCondition("MASS_TRANSPORT", "C", "RIGHT", 0.0) + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.25\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-4\n$TORTUOSITY\n1 1.0\n"
                  "$MASS_DISPERSION\n1 0.1 0.01\n#STOP\n"},
        {"m.mcp", "#COMPONENT_PROPERTIES\n$NAME\nC\n$DIFFUSION\n1 0\n#STOP\n"},
        {"m.num", "#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$LINEAR_SOLVER\n1 1 1e-16 100 1.0 1 2\n"
                  "#NUMERICS\n$PCS_TYPE\nMASS_TRANSPORT\n$LINEAR_SOLVER\n1 1 1e-16 100 1.0 1 2\n" +
                      supg + "#STOP\n"},
        {"m.tim", TimeSteps("GROUNDWATER_FLOW", 1, 1.0) + TimeSteps("MASS_TRANSPORT", 1, 1.0) +
                      "#STOP\n"},
    });
}

TEST(MassTransport, SupgGivesTheExactSteadyNodeValues)
{
    // c(x) = (e^(Pe_L) - e^(x/aL)) / (e^(Pe_L) - 1), Pe_L = L / aL = 100
    const std::vector<double> supg = SteadyTransport("$ELE_SUPG\n1 0 0\n");
    ASSERT_EQ(supg.size(), 11u);
    for (int i = 0; i <= 10; ++i)
    {
        const double exact = (std::exp(100.0) - std::exp(10.0 * i)) / (std::exp(100.0) - 1.0);
        EXPECT_NEAR(supg[i], exact, 1e-9) << i;
    }
    // The Galerkin solution of the same model oscillates out of [0, 1].
    const std::vector<double> galerkin = SteadyTransport("");
    const auto [low, high] = std::minmax_element(galerkin.begin(), galerkin.end());
    EXPECT_TRUE(*low < 0.0 || *high > 1.0) << *low << " " << *high;
}

// The worked case of two time controls: LIQUID_FLOW in 25 steps of 4,
// HEAT_TRANSPORT in 10 steps of 10 to the same end; with the fluid and
// solid files both processes assemble.
TEST(HeatTransport, TwoTimeControlsOfLiquidFlowAndHeat)
{
    pmx_test::TempDir dir;
    const std::map<std::string, std::string> files = {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n#PROCESS\n$PCS_TYPE\nHEAT_TRANSPORT\n#STOP\n"},
        {"m.msh", LineMesh(2, 2.0)},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.2\n$STORAGE\n1 1e-4\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n#STOP\n"},
        {"m.msp", "#SOLID_PROPERTIES\n$DENSITY\n1 2000\nCAPACITY\n1 800\nCONDUCTIVITY\n1 2.0\n"
                  "#STOP\n"},
        {"m.out", "#OUTPUT\n$NOD_VALUES\nTEMPERATURE1\n$GEO_TYPE\nDOMAIN\n$DAT_TYPE\nTECPLOT\n"
                  "$TIM_TYPE\nSTEPS 1\n#STOP\n"},
        {"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_START\n0\n$TIME_END\n100\n"
                  "$TIME_STEPS\n25 4\n#TIME_STEPPING\n$PCS_TYPE\nHEAT_TRANSPORT\n$TIME_START\n0\n"
                  "$TIME_END\n100\n$TIME_STEPS\n10 10\n#STOP\n"},
    };
    for (const auto& [name, text] : files) dir.Write(name, text);
    const ProgramResult r = pmx_test::RunPmxProgram({"m"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Step by step: the heat transport runs in steps 3, 5, 8, 10, ...
    std::vector<int> heat_steps;
    int step = 0, liquid_steps = 0;
    std::size_t at = 0;
    for (;;)
    {
        const std::size_t next = r.output.find("Time step: ", at);
        const std::string chunk = r.output.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (step > 0)
        {
            if (chunk.find("    ->Process 0: LIQUID_FLOW") != std::string::npos) ++liquid_steps;
            if (chunk.find("    ->Process 1: HEAT_TRANSPORT") != std::string::npos)
                heat_steps.push_back(step);
        }
        if (next == std::string::npos) break;
        at = next + 1;
        ++step;
    }
    EXPECT_EQ(step, 25);
    EXPECT_EQ(liquid_steps, 25);
    EXPECT_EQ(heat_steps, (std::vector<int>{3, 5, 8, 10, 13, 15, 18, 20, 23, 25}));
    EXPECT_NE(r.output.find("|Acccepted step times |25  |Rejected step times |0"), std::string::npos);
    // Output at step 0 and after the ten heat steps.
    const std::string tec = pmx_test::ReadFile(dir / "m_domain_line.tec");
    std::size_t zones = 0;
    for (std::size_t k = tec.find("ZONE"); k != std::string::npos; k = tec.find("ZONE", k + 1)) ++zones;
    EXPECT_EQ(zones, 11u);
}

TEST(NodeProperties, PermeabilityAndPorosityOfTwoMedia)
{
    // Two quadrilaterals of two media side by side; the shared nodes take
    // the mean of their elements' values, the outer nodes those of their
    // element.
    FlowModel(std::string(),
              {
                  {"m.pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n#STOP\n"},
                  {"m.msh", "#FEM_MSH\n$NODES\n6\n0 0 0 0\n1 1 0 0\n2 2 0 0\n3 0 1 0\n4 1 1 0\n"
                            "5 2 1 0\n$ELEMENTS\n2\n0 0 quad 0 1 4 3\n1 1 quad 1 2 5 4\n#STOP\n"},
                  {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n2\n$POROSITY\n1 0.1\n"
                            "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n"
                            "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n2\n$POROSITY\n1 0.3\n"
                            "$PERMEABILITY_TENSOR\nISOTROPIC 1e-11\n#STOP\n"},
                  {"m.out", "#OUTPUT\n$NOD_VALUES\nHEAD\nPERMEABILITY_X1\nPOROSITY\n$GEO_TYPE\n"
                            "DOMAIN\n$DAT_TYPE\nTECPLOT\n#STOP\n"},
                  {"m.num", Numerics("GROUNDWATER_FLOW") + "#STOP\n"},
                  {"m.tim", TimeSteps("GROUNDWATER_FLOW", 1, 1.0) + "#STOP\n"},
              })
        .RunDriver(
            [&](CSimulationDriver&)
            {
                const CNQProcess& p = *process_list[0];
                EXPECT_EQ(p.heterogeneous_output_mode, 2);
                const std::vector<double> kx = NodeColumn(p, "PERMEABILITY_X1", 0);
                const std::vector<double> ky = NodeColumn(p, "PERMEABILITY_Y1", 0);
                const std::vector<double> n = NodeColumn(p, "POROSITY", 0);
                ASSERT_EQ(kx.size(), 6u);
                const double expected_k[3] = {1e-12, 5.5e-12, 1e-11};
                const double expected_n[3] = {0.1, 0.2, 0.3};
                for (int i = 0; i < 6; ++i)
                {
                    EXPECT_NEAR(kx[i], expected_k[i % 3], 1e-14 * expected_k[i % 3]) << i;
                    EXPECT_NEAR(ky[i], expected_k[i % 3], 1e-14 * expected_k[i % 3]) << i;
                    EXPECT_NEAR(n[i], expected_n[i % 3], 1e-14) << i;
                }
            });
}

TEST(MassTransport, ComponentsThatDoNotFitTheProcessesEndTheRun)
{
    // Two components for one MASS_TRANSPORT process, and a model that asks
    // for a diffusion model without a formula: each ends with its message.
    struct Case
    {
        std::string component_file;
        const char* message;
    };
    const Case cases[] = {
        {"#COMPONENT_PROPERTIES\n$NAME\nA\n#COMPONENT_PROPERTIES\n$NAME\nB\n#STOP\n",
         "Mass transport components and Mass transport processes do not fit!"},
        {"#COMPONENT_PROPERTIES\n$NAME\nC\n$DIFFUSION\n3 1e-9\n#STOP\n",
         "Unknown diffusion model!\nError in CompProperties::DiffusionCoefficient: diffusion model 3 "
         "of component C has no formula"},
    };
    for (const Case& c : cases)
    {
        std::map<std::string, std::string> files =
            DiffusionModel(1, 1.0, 1.0, "", "#STOP\n", 0.0);
        files["m.mcp"] = c.component_file;
        pmx_test::TempDir dir;
        for (const auto& [name, text] : files) dir.Write(name, text);
        const ProgramResult r = pmx_test::RunPmxProgram({"m"}, "", dir.path());
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}
}  // namespace
