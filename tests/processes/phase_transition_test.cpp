// The CO2-water-salt phase transition of a MULTI_PHASE_FLOW process on
// hand-made node records: the node densities and viscosities of brine and
// gas, and the node-by-node redistribution of the three species between
// the phases, with its failures.
#include <cmath>

#include "fem/assembly_test_support.h"
#include "flow_model_support.h"
#include "control/base/messages.h"
#include "materials/co2_brine_properties.h"
#include "materials/co2_water_gas_eos.h"
#include "materials/component_properties.h"

namespace
{
using assembly_test::AssemblyTest;

// The species in the order of their MASS_TRANSPORT processes.
const char* const kSpecies[] = {"H2O", "C(4)", "NaCl", "CO2", "H2O_gas", "oldC(4)"};

class PhaseTransition : public AssemblyTest
{
protected:
    // One unit square of porosity 0.3 (pore volume 0.075 m^3 per node),
    // brine at 323.15 K, the flow process and the processes of the species
    // (all of kSpecies unless fewer are given).
    CNQProcess& Model(int species = 6)
    {
        AddSquare();
        ReadMaterials("#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$TEMPERATURE\n323.15\n"
                      "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n#STOP\n",
                      assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.3\n$CAPILLARY_PRESSURE\n1 0\n"));
        AddProcess(MULTI_PHASE_FLOW, "$PHASE_TRANSITION\nCO2_H2O_NaCl\n");
        AddTimeControl("MULTI_PHASE_FLOW");
        for (int k = 0; k < species; ++k)
        {
            auto c = std::make_unique<CompProperties>();
            c->name = kSpecies[k];
            c->index = k;
            component_indices[c->name] = k;
            component_properties[k] = std::move(c);
            // The k-th transport process carries component k.
            AddProcess(MASS_TRANSPORT).component_index = k - 1;
            AddTimeControl("MASS_TRANSPORT");
        }
        testing::internal::CaptureStdout();
        RunConfigAndCreate();
        for (const auto& p : process_list) MMPAssignProcess(p.get());
        for (const auto& p : process_list) p->ConfigureFiniteElementObject();
        testing::internal::GetCapturedStdout();
        CNQProcess& flow = *process_list.front();
        flow.time_control->step_index = 1;
        return flow;
    }
    static CNQProcess& Species(const char* name)
    {
        for (const auto& p : process_list)
            if (p->GetPcsType() == MASS_TRANSPORT && p->primary_names.front() == name)
                return *p;
        throw std::runtime_error(name);
    }
    // Both levels of a column at every node.
    static void SetAll(CNQProcess& p, const std::string& name, double value)
    {
        const int column = p.GetNodeValueIndex(name);
        for (long k = 0; k < 4; ++k)
        {
            p.StoreNodeValue(k, column, value);
            p.StoreNodeValue(k, column + 1, value);
        }
    }
    static double Value(const CNQProcess& p, const std::string& name, int level, long node = 0)
    {
        return p.FetchNodeValue(node, p.GetNodeValueIndex(name) + level);
    }
};

// The brine density is the fixed point of the density at the molalities it
// implies (within the bisection's 0.01 kg/m^3), the gas density that of the
// gas equation at the mole fraction its water concentration implies (within
// 0.001 kg/m^3); the viscosities are fixed.
TEST_F(PhaseTransition, NodeDensitiesAndViscosities)
{
    CNQProcess& flow = Model();
    const double T = 323.15, p = 100.0;  // K, bar
    SetAll(flow, "PRESSURE2", p * 1e5);
    SetAll(flow, "SATURATION1", 0.6);
    SetAll(Species("C(4)"), "C(4)", 800.0);
    SetAll(Species("NaCl"), "NaCl", 1000.0);
    SetAll(Species("H2O_gas"), "H2O_gas", 100.0);
    testing::internal::CaptureStdout();
    flow.UpdateNodeDensityViscosity();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("        Calculating Density and Viscosity "), std::string::npos);
    EXPECT_NE(out.find(" seconds.\n\n"), std::string::npos);
    for (long g = 0; g < 4; ++g)
    {
        const double rho_l = Value(flow, "DENSITY1", 0, g);
        const double water = rho_l - 800.0 * kMolarMassCO2 - 1000.0 * kMolarMassNaCl;
        EXPECT_NEAR(rho_l, CO2BrineDensity(T, p, 1000.0 / water, 800.0 / water), 0.01);
        EXPECT_GT(rho_l, 1000.0);  // salt and carbon dioxide make it denser than water
        const double rho_g = Value(flow, "DENSITY2", 0, g);
        const double Q = 100.0 * kMolarMassH2O / rho_g;
        const double x = ((1.0 - Q) / kMolarMassCO2) / ((1.0 - Q) / kMolarMassCO2 + Q / kMolarMassH2O);
        EXPECT_NEAR(rho_g, GasEOSDensity(T, p * 1e5, x, kGasCO2, kGasH2O), 0.001);
        EXPECT_EQ(Value(flow, "VISCOSITY1", 0, g), 0.00051);
        EXPECT_EQ(Value(flow, "VISCOSITY2", 0, g), 0.000055);
    }
}

// Node totals (mol) of carbon dioxide, water and salt as the transition
// reads them before the flash (mode 1: from the concentrations), and after
// it from what it wrote.
struct Totals
{
    double co2 = 0.0, water = 0.0, salt = 0.0;
};

Totals ReadTotals(const CNQProcess& flow, long g, int s_level, int c_level, double Vp)
{
    auto c = [&](const char* name, int level)
    {
        for (const auto& p : process_list)
            if (p->GetPcsType() == MASS_TRANSPORT && p->primary_names.front() == name)
                return p->FetchNodeValue(g, p->GetNodeValueIndex(name) + level);
        return 0.0;
    };
    const double S = flow.FetchNodeValue(g, flow.GetNodeValueIndex("SATURATION1") + s_level);
    const double Vm = 0.99998 * Vp;
    const double Vl = std::clamp((S - 1e-5) / 0.99998, 0.0, 1.0) * Vm;
    const double Vg = Vm - Vl;
    Totals t;
    t.co2 = c("C(4)", c_level) * Vl + c("CO2", 1) * Vg;
    t.water = c("H2O", 1) * Vl + c("H2O_gas", c_level) * Vg;
    t.salt = c("NaCl", c_level) * Vl;
    return t;
}

// The totals after a call: its concentrations in the phase volumes that its
// saturation S' (the liquid's share of the mobile pore volume) gives.
Totals WrittenTotals(const CNQProcess& flow, long g, int s_level, double Vp)
{
    auto c = [&](const char* name)
    {
        for (const auto& p : process_list)
            if (p->GetPcsType() == MASS_TRANSPORT && p->primary_names.front() == name)
                return p->FetchNodeValue(g, p->GetNodeValueIndex(name) + 1);
        return 0.0;
    };
    const double S = flow.FetchNodeValue(g, flow.GetNodeValueIndex("SATURATION1") + s_level);
    const double Vm = 0.99998 * Vp;
    const double Vl = S * Vm, Vg = (1.0 - S) * Vm;
    Totals t;
    t.co2 = c("C(4)") * Vl + c("CO2") * Vg;
    t.water = c("H2O") * Vl + c("H2O_gas") * Vg;
    t.salt = c("NaCl") * Vl;
    return t;
}

// The relative tolerance of the totals read back through the saturation:
// the phases fill the pore volume only as closely as the pressure iteration
// gets, and the gas volume is a step function of the pressure at about
// 1e-5 (the gas equation's root tolerance |r| < 1e-5); a saturation held
// at 1e-5 from its bounds moves the phase volumes by that fraction too.
constexpr double kTotalsTolerance = 1e-4;

// Before the solve (mode 1) the transition keeps each node's totals, puts
// the liquid saturation in [1e-5, 1 - 1e-5], the gas pressure where the
// phases fill the pore volume and the capillary pressure (0 here) into the
// old level; the dissolved carbon dioxide is saturated, its copy follows.
TEST_F(PhaseTransition, RedistributionKeepsTheTotals)
{
    CNQProcess& flow = Model();
    SetAll(flow, "PRESSURE2", 100e5);
    // Brine of salt molality b holding the fraction f of the carbon dioxide
    // it can dissolve at 100 bar (node 3: 5 mol/kg of salt, more than it
    // can hold), its water filling the liquid volume; a gas of carbon
    // dioxide and vapour.
    struct State
    {
        double S, f, b, gas, vapour;
        double water = 0.0, dissolved = 0.0, salt = 0.0;  // mol per m^3 of liquid
    } nodes[] = {{0.6, 0.9, 1.0, 5000.0, 6.0},
                 {0.99, 0.995, 0.5, 5000.0, 6.0},
                 {0.2, 0.5, 1.0, 5000.0, 6.0},
                 {0.8, 0.9, 5.0, 3000.0, 4.0}};
    for (State& n : nodes)
    {
        const double b = std::min(n.b, 4.5);
        const double m = n.f * CO2Solubility(323.15, 100.0, b);
        // water per m^3 = rho / (1 + b M_NaCl + m M_CO2)
        const double w = CO2BrineDensity(323.15, 100.0, b, m) /
                         (1.0 + b * kMolarMassNaCl + m * kMolarMassCO2);
        n.water = w / kMolarMassH2O;
        n.dissolved = m * w;
        n.salt = n.b * w;
    }
    for (long g = 0; g < 4; ++g)
        for (int level : {0, 1})
        {
            auto store = [&](const char* name, double v)
            {
                CNQProcess& p = std::string(name) == "SATURATION1" ? flow : Species(name);
                p.StoreNodeValue(g, p.GetNodeValueIndex(name) + level, v);
            };
            store("SATURATION1", nodes[g].S);
            store("H2O", nodes[g].water);
            store("C(4)", nodes[g].dissolved);
            store("NaCl", nodes[g].salt);
            store("CO2", nodes[g].gas);
            store("H2O_gas", nodes[g].vapour);
        }
    flow.time_control->step_index = 2;
    const double Vp = 0.3 * 1.0 / 4.0;
    std::vector<Totals> before;
    for (long g = 0; g < 4; ++g)
        before.push_back(ReadTotals(flow, g, 0, 1, Vp));
    flow.CO2PhaseTransition(true);
    for (long g = 0; g < 4; ++g)
    {
        // The new saturation stands in the old level, the concentrations in
        // the new one.
        const double S = Value(flow, "SATURATION1", 0, g);
        const double tolerance = kTotalsTolerance;
        const Totals after = WrittenTotals(flow, g, 0, Vp);
        EXPECT_NEAR(after.co2, before[g].co2, tolerance * before[g].co2) << g;
        EXPECT_NEAR(after.water, before[g].water, tolerance * before[g].water) << g;
        // Salt beyond 4.5 mol/kg precipitates and leaves the node values.
        if (g < 3)
        {
            EXPECT_NEAR(after.salt, before[g].salt, tolerance * before[g].salt) << g;
        }
        EXPECT_GE(S, 1e-5);
        EXPECT_LE(S, 1.0 - 1e-5);
        EXPECT_EQ(Value(flow, "PRESSURE1", 0, g), 0.0);
        const double p = Value(flow, "PRESSURE2", 0, g) / 1e5;
        const double dissolved = Value(Species("C(4)"), "C(4)", 1, g);
        EXPECT_EQ(Value(Species("oldC(4)"), "oldC(4)", 1, g), dissolved);
        // A liquid that holds gas next to it is saturated at the new pressure.
        if (Value(Species("CO2"), "CO2", 1, g) > 0.0)
        {
            const double water = Value(Species("H2O"), "H2O", 1, g) * kMolarMassH2O;
            const double salt = Value(Species("NaCl"), "NaCl", 1, g) / water;
            EXPECT_NEAR(dissolved / water, CO2Solubility(323.15, p, salt), 1e-3 * dissolved / water) << g;
        }
        EXPECT_GT(Value(flow, "DENSITY2", 0, g), 0.0);
    }
    // The strong brine of node 3 keeps 4.5 mol/kg.
    const double water = Value(Species("H2O"), "H2O", 1, 3) * kMolarMassH2O;
    EXPECT_NEAR(Value(Species("NaCl"), "NaCl", 1, 3) / water, 4.5, 1e-9);

    // After the solve (mode 0) the amounts come from the phase densities:
    // the densities the first pass left keep the totals again.
    std::vector<Totals> mode0;
    for (long g = 0; g < 4; ++g)
    {
        // The liquid water and gas carbon dioxide that mode 0 reads.
        const double S = Value(flow, "SATURATION1", 0, g);
        flow.StoreNodeValue(g, flow.GetNodeValueIndex("SATURATION1"), S);
        const double Vm = 0.99998 * Vp;
        const double Vl = (S - 1e-5) / 0.99998 * Vm, Vg = Vm - Vl;
        const double cC = Value(Species("C(4)"), "C(4)", 1, g), cS = Value(Species("NaCl"), "NaCl", 1, g);
        const double cW = Value(Species("H2O_gas"), "H2O_gas", 1, g);
        Totals t;
        const double water = std::max(0.0, (Value(flow, "DENSITY1", 0, g) * Vl -
                                             cC * Vl * kMolarMassCO2 - cS * Vl * kMolarMassNaCl) /
                                                kMolarMassH2O);
        const double gas = std::max(
            0.0, (Value(flow, "DENSITY2", 0, g) * Vg - cW * Vg * kMolarMassH2O) / kMolarMassCO2);
        t.co2 = cC * Vl + gas;
        t.water = water + cW * Vg;
        mode0.push_back(t);
        flow.StoreNodeValue(g, flow.GetNodeValueIndex("PRESSURE2") + 1,
                            Value(flow, "PRESSURE2", 0, g));
    }
    flow.CO2PhaseTransition(false);
    for (long g = 0; g < 4; ++g)
    {
        const double tolerance = kTotalsTolerance;
        const Totals after = WrittenTotals(flow, g, 1, Vp);
        EXPECT_NEAR(after.co2, mode0[g].co2, tolerance * mode0[g].co2) << g;
        EXPECT_NEAR(after.water, mode0[g].water, tolerance * mode0[g].water) << g;
    }
}

using PhaseTransitionDeathTest = PhaseTransition;

// States outside the models, missing species, a liquid density that cannot
// be found and phases that do not fit the pore volume end the run.
TEST_F(PhaseTransitionDeathTest, Failures)
{
    CNQProcess& flow = Model();
    SetAll(flow, "PRESSURE2", 100e5);
    SetAll(flow, "SATURATION1", 0.5);
    SetAll(flow, "PRESSURE2", 0.1e5);
    PMX_EXPECT_FATAL(flow.UpdateNodeDensityViscosity(),
                     "Error in CNQProcess::UpdateNodeDensityViscosity: node 0 at 323.15 K and 0.1 "
                     "bar lies outside the CO2-water-salt models");
    SetAll(flow, "PRESSURE2", 2500e5);
    PMX_EXPECT_FATAL(flow.CO2PhaseTransition(false),
                     "Error in CNQProcess::CO2PhaseTransition: node 0 at 323.15 K and 2500 bar lies "
                     "outside the CO2-water-salt models");
    SetAll(flow, "PRESSURE2", 100e5);
    // More salt than a cubic metre of brine up to 1800 kg can hold.
    SetAll(Species("NaCl"), "NaCl", 40000.0);
    PMX_EXPECT_FATAL(flow.UpdateNodeDensityViscosity(),
                     "Density calculation of water was not possible at node 0");
    SetAll(Species("NaCl"), "NaCl", 100.0);
    // A gas denser than any pressure of the bracket can make it.
    SetAll(Species("CO2"), "CO2", 2e5);
    SetAll(Species("H2O"), "H2O", 50000.0);
    flow.time_control->step_index = 2;
    PMX_EXPECT_FATAL(flow.CO2PhaseTransition(true),
                     "The volume is not equal before and after the calculation of CO2 phase "
                     "transition! \nBefore: ");
}

TEST_F(PhaseTransitionDeathTest, SpeciesWithoutProcess)
{
    CNQProcess& flow = Model(4);  // no H2O_gas, no oldC(4)
    PMX_EXPECT_FATAL(flow.CO2PhaseTransition(true),
                     "Error in CNQProcess::CO2PhaseTransition: the phase transition needs the "
                     "MASS_TRANSPORT process of H2O_gas");
}
}  // namespace

// --- A whole run ------------------------------------------------------------

namespace
{
// One unit square of brine (1 mol/kg of salt, 323.15 K) and a gas of carbon
// dioxide at 100 bar, closed, with the MASS_TRANSPORT processes of the
// species; three steps of 100 s.
std::map<std::string, std::string> OneElementModel(double gas_pressure = 100e5)
{
    const char* gas_species[] = {"CO2", "H2O_gas"};
    const std::map<std::string, double> start = {{"H2O", 54000.0}, {"C(4)", 500.0},
                                                 {"NaCl", 1000.0}, {"CO2", 5000.0},
                                                 {"H2O_gas", 6.0}, {"oldC(4)", 500.0}};
    std::string pcs = "#PROCESS\n$PCS_TYPE\nMULTI_PHASE_FLOW\n$PHASE_TRANSITION\nCO2_H2O_NaCl\n";
    std::string mcp, ic;
    auto initial = [](const char* type, const std::string& variable, double value)
    {
        return std::string("#INITIAL_CONDITION\n$PCS_TYPE\n") + type + "\n$PRIMARY_VARIABLE\n" +
               variable + "\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT " + DoubleText(value) + "\n";
    };
    ic = initial("MULTI_PHASE_FLOW", "PRESSURE1", 1e4) + initial("MULTI_PHASE_FLOW", "PRESSURE2", gas_pressure);
    for (const char* name : kSpecies)
    {
        const bool gas = std::string(name) == gas_species[0] || std::string(name) == gas_species[1];
        pcs += "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n";
        mcp += std::string("#COMPONENT_PROPERTIES\n$NAME\n") + name + "\n$MOBILE\n1\n$TRANSPORT_PHASE\n" +
               (gas ? "10" : "0") + "\n$DIFFUSION\n1 1e-9\n";
        ic += initial("MASS_TRANSPORT", name, start.at(name));
    }
    std::string tim;
    for (const char* type : {"MULTI_PHASE_FLOW", "MASS_TRANSPORT"})
        tim += std::string("#TIME_STEPPING\n$PCS_TYPE\n") + type +
               "\n$TIME_START\n0\n$TIME_END\n300\n$TIME_STEPS\n3 100\n";
    return {
        {"m.msh", "#FEM_MSH\n$NODES\n4\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n$ELEMENTS\n1\n"
                  "0 0 quad 0 1 2 3\n#STOP\n"},
        {"m.pcs", pcs + "#STOP\n"},
        {"m.mcp", mcp + "#STOP\n"},
        {"m.ic", ic + "#STOP\n"},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME CORNER\n#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n18\n$VISCOSITY\n18\n"
                  "$TEMPERATURE\n323.15\n#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n18\n"
                  "$VISCOSITY\n18\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n2\n$POROSITY\n1 0.3\n$TORTUOSITY\n"
                  "1 1.0\n$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n$CAPILLARY_PRESSURE\n6 5000\n"
                  "$PERMEABILITY_SATURATION\n6 0.1 1 2\n66 0.05 1 2\n#STOP\n"},
        {"m.tim", tim + "#STOP\n"},
        // The transport shares the flow's larger system, whose rows beyond
        // its own stay empty: no diagonal preconditioner there.
        {"m.num", "#NUMERICS\n$PCS_TYPE\nMULTI_PHASE_FLOW\n$NON_LINEAR_SOLVER\nPICARD 1e-8 20 0.0\n"
                  "$LINEAR_SOLVER\n2 1 1e-12 1000 1.0 1 2\n#NUMERICS\n$PCS_TYPE\nMASS_TRANSPORT\n"
                  "$LINEAR_SOLVER\n2 1 1e-12 1000 1.0 0 2\n#STOP\n"},
    };
}

// Three steps with the phase transition: the liquid saturation stays in
// [1e-5, 1 - 1e-5]; on the state the run leaves, a further transition keeps
// the node totals and the node densities agree with the gas equation.
TEST(PhaseTransitionRun, OneElementThreeSteps)
{
    pmx_test::FlowModel("", OneElementModel()).RunDriver([](CSimulationDriver& driver) {
        EXPECT_EQ(driver.time_now, 300.0);
        CNQProcess& flow = *process_list.front();
        for (long g = 0; g < 4; ++g)
            for (int level : {0, 1})
            {
                const double S = flow.FetchNodeValue(g, flow.GetNodeValueIndex("SATURATION1") + level);
                EXPECT_GE(S, 1e-5) << g;
                EXPECT_LE(S, 1.0 - 1e-5) << g;
            }
        const double Vp = 0.3 / 4.0;
        // Mode 0 reads the liquid water and the gas carbon dioxide from the
        // phase densities.
        std::vector<Totals> before;
        for (long g = 0; g < 4; ++g)
        {
            const double S = flow.FetchNodeValue(g, flow.GetNodeValueIndex("SATURATION1"));
            const double Vm = 0.99998 * Vp;
            const double Vl = (S - 1e-5) / 0.99998 * Vm, Vg = Vm - Vl;
            auto c = [&](const char* name) {
                for (const auto& p : process_list)
                    if (p->GetPcsType() == MASS_TRANSPORT && p->primary_names.front() == name)
                        return p->FetchNodeValue(g, p->GetNodeValueIndex(name) + 1);
                return 0.0;
            };
            const double rho_l = flow.FetchNodeValue(g, flow.GetNodeValueIndex("DENSITY1"));
            const double rho_g = flow.FetchNodeValue(g, flow.GetNodeValueIndex("DENSITY2"));
            Totals t;
            t.co2 = c("C(4)") * Vl + (rho_g * Vg - c("H2O_gas") * Vg * kMolarMassH2O) / kMolarMassCO2;
            t.water = (rho_l * Vl - c("C(4)") * Vl * kMolarMassCO2 - c("NaCl") * Vl * kMolarMassNaCl) /
                          kMolarMassH2O +
                      c("H2O_gas") * Vg;
            t.salt = c("NaCl") * Vl;
            before.push_back(t);
        }
        testing::internal::CaptureStdout();
        flow.CO2PhaseTransition(false);
        testing::internal::GetCapturedStdout();
        // The gas takes Vg/Vm as its saturation, the liquid the rest; its
        // concentrations are its amounts over its own volume. Near the
        // critical point (100 bar, 323 K) the gas equation resolves the gas
        // volume to about 1.3e-4 of it, so gas and liquid volumes miss the
        // mobile pore volume by up to about 1e-4 of it, and the liquid
        // species read back through the saturation by what that volume
        // holds of them.
        const double Vm = 0.99998 * Vp;
        for (long g = 0; g < 4; ++g)
        {
            const Totals after = WrittenTotals(flow, g, 1, Vp);
            auto liquid = [&](const char* name) {
                for (const auto& p : process_list)
                    if (p->GetPcsType() == MASS_TRANSPORT && p->primary_names.front() == name)
                        return p->FetchNodeValue(g, p->GetNodeValueIndex(name) + 1) * 2e-4 * Vm;
                return 0.0;
            };
            EXPECT_NEAR(after.co2, before[g].co2, kTotalsTolerance * before[g].co2 + liquid("C(4)"))
                << g;
            EXPECT_NEAR(after.water, before[g].water,
                        kTotalsTolerance * before[g].water + liquid("H2O"))
                << g;
            EXPECT_NEAR(after.salt, before[g].salt, kTotalsTolerance * before[g].salt + liquid("NaCl"))
                << g;
        }
        testing::internal::CaptureStdout();
        flow.UpdateNodeDensityViscosity();
        testing::internal::GetCapturedStdout();
        const int k = 1;  // the step index is past the first step
        for (long g = 0; g < 4; ++g)
        {
            const double T = 323.15;
            const double p = flow.FetchNodeValue(g, flow.GetNodeValueIndex("PRESSURE2") + k);
            const double rho = flow.FetchNodeValue(g, flow.GetNodeValueIndex("DENSITY2"));
            const CNQProcess* vapour = nullptr;
            for (const auto& q : process_list)
                if (q->GetPcsType() == MASS_TRANSPORT && q->primary_names.front() == "H2O_gas")
                    vapour = q.get();
            const double Q = vapour->FetchNodeValue(g, vapour->GetNodeValueIndex("H2O_gas") + k) *
                             kMolarMassH2O / rho;
            const double x = ((1.0 - Q) / kMolarMassCO2) / ((1.0 - Q) / kMolarMassCO2 + Q / kMolarMassH2O);
            EXPECT_NEAR(rho, GasEOSDensity(T, p, x, kGasCO2, kGasH2O), 0.001) << g;
        }
    });
}

// A gas pressure below the vapour pressure of water ends the run at the
// first node densities, naming the node and its state.
TEST(PhaseTransitionRun, StateOutsideTheModelsEndsTheRun)
{
    const pmx_test::FlowModel model("", OneElementModel(0.1e5));
    const ProgramResult result = model.RunProgram();
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find(" The Viscosity is not calculated yet!!!"), std::string::npos);
    EXPECT_NE(result.output.find("Error in CNQProcess::UpdateNodeDensityViscosity: node 0 at 323.15 K and "
                        "0.1 bar lies outside the CO2-water-salt models"),
              std::string::npos)
        << result.output << result.errors;
}
}  // namespace
