// The CO2-water-salt phase transition of a MULTI_PHASE_FLOW process
// ($PHASE_TRANSITION CO2_H2O_NaCl): the node densities and viscosities of
// brine and gas, and after each solve the redistribution of carbon
// dioxide, water and salt between liquid, gas and precipitated salt, node
// by node.
//
// Phase 1 is the liquid (brine), phase 2 the gas. The species are the
// MASS_TRANSPORT processes named by their first primary variable: "H2O"
// (liquid water), "C(4)" or "CO2_w" (dissolved carbon dioxide), "NaCl"
// (dissolved salt), "CO2" (gaseous carbon dioxide), "H2O_gas" (water
// vapour) and the optional "oldC(4)" (a copy of the dissolved carbon
// dioxide); concentrations in mol per m^3 of their phase.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "control/time_control.h"
#include "materials/co2_brine_properties.h"
#include "materials/co2_phase_flash.h"
#include "materials/co2_water_gas_eos.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace
{
constexpr double kLiquidViscosity = 0.00051;  // Pa s
constexpr double kGasViscosity = 0.000055;    // Pa s
constexpr double kResidual = 1e-5;            // saturation kept out of each phase
constexpr double kMobile = 1.0 - 2.0 * kResidual;
constexpr int kMaxDensitySteps = 100;

// A species process and the column of its concentration (old level).
struct Species
{
    CNQProcess* process = nullptr;
    int column = -1;
    double Value(long node, int level) const { return process->FetchNodeValue(node, column + level); }
    void Store(long node, double value) const
    {
        if (process)
            process->StoreNodeValue(node, column + 1, value);
    }
};

// The species of the table, each the last MASS_TRANSPORT process of its
// name; every one but "oldC(4)" must exist.
struct SpeciesTable
{
    Species water, dissolved, salt, gas_co2, vapour, old_dissolved;

    explicit SpeciesTable(const char* caller)
    {
        struct Entry
        {
            const char* name;
            Species* species;
        } entries[] = {{"H2O", &water},      {"C(4)", &dissolved},  {"CO2_w", &dissolved},
                       {"NaCl", &salt},      {"CO2", &gas_co2},     {"H2O_gas", &vapour},
                       {"oldC(4)", &old_dissolved}};
        for (const auto& p : process_list)
        {
            if (p->GetPcsType() != MASS_TRANSPORT || p->primary_names.empty())
                continue;
            for (const Entry& e : entries)
                if (p->primary_names.front() == e.name)
                {
                    e.species->process = p.get();
                    e.species->column = p->NodeValueColumn(e.name, caller);
                }
        }
        for (const Entry& e : entries)
            if (!e.species->process && e.species != &old_dissolved && e.species != &dissolved)
                ExitWithError(std::string("Error in ") + caller +
                              ": the phase transition needs the MASS_TRANSPORT process of " +
                              e.name);
        if (!dissolved.process)
            ExitWithError(std::string("Error in ") + caller +
                          ": the phase transition needs the MASS_TRANSPORT process of C(4) "
                          "or CO2_w");
    }
};

// The node's temperature (K): of the HEAT_TRANSPORT process at the level, or
// the reference temperature of the liquid.
double NodeTemperature(long node, int level, const char* caller)
{
    if (const CNQProcess* heat = FindProcessByType(HEAT_TRANSPORT))
        return heat->FetchNodeValue(node, heat->NodeValueColumn("TEMPERATURE1", caller) + level);
    const CFluidProperties* liquid = MFPGetByFluidType("LIQUID");
    if (!liquid)
        ExitWithError(std::string("Error in ") + caller +
                      ": the phase transition needs the temperature of a HEAT_TRANSPORT process "
                      "or of the fluid of type LIQUID");
    return liquid->reference_temperature;
}

// The node's share of the pore volume of its elements: sum n_e V_e / N_e.
double NodePoreVolume(const CNQProcess& flow, long node, long* last_group, const char* caller)
{
    const CFEMesh& mesh = *flow.mesh;
    const double theta = flow.numerics ? flow.numerics->time_theta : 1.0;
    double volume = 0.0;
    for (long e : mesh.node_list[static_cast<std::size_t>(node)]->connected_elements)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[static_cast<std::size_t>(e)];
        const std::size_t group = static_cast<std::size_t>(element.material_group);
        if (element.material_group < 0 || group >= medium_properties.size())
            ExitWithError(std::string("Error in ") + caller + ": element " + std::to_string(e) +
                          " has material group " + std::to_string(element.material_group) +
                          ", which has no medium");
        volume += medium_properties[group]->Porosity(e, theta) * element.volume /
                  element.corner_node_count;
        if (last_group)
            *last_group = element.material_group;
    }
    return volume;
}

// The models hold from 273.15 to 533.15 K, up to 2000 bar and above the
// vapour pressure of water.
void CheckNodeState(long node, double T, double p, const char* caller)
{
    if (T >= kBrineModelMinTemperature && T <= kBrineModelMaxTemperature &&
        p <= kBrineModelMaxPressure && p > WaterVapourPressure(T))
        return;
    ExitWithError(std::string("Error in ") + caller + ": node " + std::to_string(node) + " at " +
                  DoubleText(T) + " K and " + DoubleText(p) +
                  " bar lies outside the CO2-water-salt models (273.15 to 533.15 K, above the "
                  "vapour pressure of water, " +
                  DoubleText(T >= kBrineModelMinTemperature && T <= kBrineModelMaxTemperature
                                 ? WaterVapourPressure(T)
                                 : 0.0) +
                  " bar, and up to 2000 bar)");
}

// The fixed point rho = f(rho) by bisection on [low, high]: |f - mid| below
// the tolerance ends it, at most 100 evaluations; a negative f ends the run
// with the message.
template <typename Density>
double DensityBisection(double low, double high, double tolerance, const Density& f,
                        const std::string& message)
{
    double rho = -1.0;
    for (int step = 0; step < kMaxDensitySteps; ++step)
    {
        const double mid = 0.5 * (low + high);
        rho = f(mid);
        if (rho < 0.0)
            ExitWithError(message);
        if (std::fabs(rho - mid) < tolerance)
            break;
        if (rho < mid)
            high = mid;
        else
            low = mid;
    }
    return rho;
}

// The four phase columns of the flow process.
struct PhaseColumns
{
    int density1, density2, viscosity1, viscosity2;
    PhaseColumns(const CNQProcess& p, const char* caller)
        : density1(p.NodeValueColumn("DENSITY1", caller)),
          density2(p.NodeValueColumn("DENSITY2", caller)),
          viscosity1(p.NodeValueColumn("VISCOSITY1", caller)),
          viscosity2(p.NodeValueColumn("VISCOSITY2", caller))
    {
    }
};

// The level of the node values of the current step: 0 in the first step of
// the time control, else 1.
int StepLevel(const CNQProcess& p, const char* caller)
{
    if (!p.time_control)
        ExitWithError(std::string("Error in ") + caller + ": " + p.TypeName() +
                      " has no time control");
    return p.time_control->step_index == 1 ? 0 : 1;
}

// The gas's carbon dioxide mole fraction for the water mass fraction Q:
// ((1 - Q)/M_CO2) / ((1 - Q)/M_CO2 + Q/M_H2O).
double GasMoleFraction(double Q)
{
    Q = std::clamp(Q, 0.0, 1.0);
    const double co2 = (1.0 - Q) / kMolarMassCO2;
    return co2 / (co2 + Q / kMolarMassH2O);
}
}  // namespace

void CNQProcess::UpdateNodeDensityViscosity()
{
    const char* caller = "CNQProcess::UpdateNodeDensityViscosity";
    const std::clock_t start = std::clock();
    const SpeciesTable species(caller);
    const PhaseColumns phase(*this, caller);
    const int k = StepLevel(*this, caller);
    const int pressure2 = NodeValueColumn("PRESSURE2", caller) + k;
    const int saturation1 = NodeValueColumn("SATURATION1", caller) + k;
    const long nodes = static_cast<long>(mesh->node_list.size());
    for (long g = 0; g < nodes; ++g)
    {
        const double p = FetchNodeValue(g, pressure2) / 1e5;  // bar
        const double T = NodeTemperature(g, k, caller);
        const double S = FetchNodeValue(g, saturation1);
        CheckNodeState(g, T, p, caller);
        if (S > 0.0)
        {
            // The brine density at the molalities of the trial density:
            // water per m^3 = rho - c_C M_CO2 - c_S M_NaCl.
            const double cC = species.dissolved.Value(g, k);
            const double cS = species.salt.Value(g, k);
            const double rho = DensityBisection(
                800.0, 1800.0, 0.01,
                [&](double mid)
                {
                    const double water = mid - cC * kMolarMassCO2 - cS * kMolarMassNaCl;
                    return water > 0.0 ? CO2BrineDensity(T, p, cS / water, cC / water) : -1.0;
                },
                "Density calculation of water was not possible at node " + std::to_string(g));
            StoreNodeValue(g, phase.density1, rho);
            StoreNodeValue(g, phase.viscosity1, kLiquidViscosity);
        }
        if (1.0 - S > 0.0)
        {
            // The gas density at the water mass fraction of the trial
            // density, Q = c M_H2O / rho.
            const double c = species.vapour.Value(g, k);
            const double rho = DensityBisection(
                0.1, 1000.0, 0.001,
                [&](double mid)
                {
                    const double x = GasMoleFraction(c * kMolarMassH2O / mid);
                    return GasEOSDensity(T, p * 1e5, x, kGasCO2, kGasH2O);
                },
                "Density calculation of gas was not possible at node " + std::to_string(g));
            StoreNodeValue(g, phase.density2, rho);
            StoreNodeValue(g, phase.viscosity2, kGasViscosity);
        }
    }
    std::cout << "        Calculating Density and Viscosity "
              << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << " seconds."
              << std::endl
              << std::endl;
}

void CNQProcess::CO2PhaseTransition(bool before_solve)
{
    const char* caller = "CNQProcess::CO2PhaseTransition";
    const SpeciesTable species(caller);
    const PhaseColumns phase(*this, caller);
    const int k = StepLevel(*this, caller);
    const int pressure1 = NodeValueColumn("PRESSURE1", caller);
    const int pressure2 = NodeValueColumn("PRESSURE2", caller);
    const int saturation1 = NodeValueColumn("SATURATION1", caller);
    // Where the new saturation and pressures go: the old level before the
    // solve, the new one after it.
    const int written = before_solve ? 0 : 1;
    const long nodes = static_cast<long>(mesh->node_list.size());
    for (long g = 0; g < nodes; ++g)
    {
        long group = -1;
        const double Vp = NodePoreVolume(*this, g, &group, caller);
        const double pg = FetchNodeValue(g, pressure2 + 1) / 1e5;  // bar
        const double T = NodeTemperature(g, 1, caller);
        CheckNodeState(g, T, pg, caller);
        if (!(Vp > 0.0))
            continue;  // no pore space: nothing to share
        // Mobile saturations and volumes.
        const double S = FetchNodeValue(g, saturation1);
        double Sl = (S - kResidual) / kMobile;
        double Sg = 0.0;
        if (Sl < 1e-10)
        {
            Sl = 0.0;
            Sg = 1.0;
        }
        else
        {
            Sg = (1.0 - S - kResidual) / kMobile;
            if (Sg < 1e-10)
            {
                Sl = 1.0;
                Sg = 0.0;
            }
        }
        const double Vm = kMobile * Vp;
        const double Vl = Sl * Vm;
        const double Vg = Sg * Vm;
        // The amounts (mol) of the phases.
        PhaseState gas, liquid, solid;
        gas.name = "GAS";
        liquid.name = "LIQUID";
        solid.name = "SOLID";
        liquid.co2 = species.dissolved.Value(g, k) * Vl;
        liquid.salt = species.salt.Value(g, k) * Vl;
        gas.water = species.vapour.Value(g, k) * Vg;
        if (before_solve)
        {
            liquid.water = species.water.Value(g, 1) * Vl;
            gas.co2 = species.gas_co2.Value(g, 1) * Vg;
        }
        else
        {
            // From the phase densities: the mass left to water and to carbon
            // dioxide.
            const double rho_l = FetchNodeValue(g, phase.density1);
            const double rho_g = FetchNodeValue(g, phase.density2);
            liquid.water = std::max(
                0.0, (rho_l * Vl - liquid.co2 * kMolarMassCO2 - liquid.salt * kMolarMassNaCl) /
                         kMolarMassH2O);
            gas.co2 = std::max(0.0, (rho_g * Vg - gas.water * kMolarMassH2O) / kMolarMassCO2);
        }
        // Into the units of the flash: bar, g/cm^3, cm^3, g.
        for (PhaseState* state : {&gas, &liquid, &solid})
        {
            state->temperature = T;
            state->pressure = pg;
        }
        gas.volume = Vg * 1e6;
        liquid.volume = Vl * 1e6;
        CO2PhaseFlashIterate(gas, liquid, solid, 1);
        for (PhaseState* state : {&gas, &liquid, &solid})
        {
            if (state->density > 0.0)
                state->density *= 1000.0;
            state->volume *= 1e-6;
            state->mass *= 1e-3;
            state->pressure *= 1e5;
        }
        // The flash keeps the volume of the phases.
        const double after = gas.volume + liquid.volume;
        if (std::fabs(after - Vm) / Vm > 0.001)
        {
            std::cout << "The volume is not equal before and after the calculation of CO2 phase "
                         "transition! "
                      << std::endl
                      << "Before: " << Vm << " After: " << after << std::endl;
            ExitWithError("Error in CNQProcess::CO2PhaseTransition: node " + std::to_string(g));
        }
        if (liquid.density >= 0.0)
            StoreNodeValue(g, phase.density1, liquid.density);
        if (gas.density >= 0.0)
            StoreNodeValue(g, phase.density2, gas.density);
        if (liquid.viscosity >= 0.0)
            StoreNodeValue(g, phase.viscosity1, liquid.viscosity);
        if (gas.viscosity >= 0.0)
            StoreNodeValue(g, phase.viscosity2, gas.viscosity);
        // Saturation, capillary and gas pressure.
        Sg = std::max(gas.volume / Vm, kResidual);
        Sl = std::max(1.0 - Sg, kResidual);
        StoreNodeValue(g, saturation1 + written, Sl);
        CMediumProperties& medium = *medium_properties[static_cast<std::size_t>(std::max(group, 0L))];
        StoreNodeValue(g, pressure1 + written, medium.CapillaryPressureFunction(0, nullptr, 0.0, 0, Sl));
        StoreNodeValue(g, pressure2 + written, gas.pressure);
        // The concentrations of the phases.
        const bool has_liquid = liquid.volume > 0.0;
        const bool has_gas = gas.volume > 0.0;
        species.water.Store(g, has_liquid ? liquid.water / liquid.volume : 0.0);
        species.dissolved.Store(g, has_liquid ? liquid.co2 / liquid.volume : 0.0);
        species.salt.Store(g, has_liquid ? liquid.salt / liquid.volume : 0.0);
        species.gas_co2.Store(g, has_gas ? gas.co2 / gas.volume : 0.0);
        species.vapour.Store(g, has_gas ? gas.water / gas.volume : 0.0);
        species.old_dissolved.Store(g, has_liquid ? liquid.co2 / liquid.volume : 0.0);
    }
}
