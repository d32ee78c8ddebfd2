// Fluid density models, the IAPWS-IF97 water density, the phase-transition
// lookup and the density derivatives.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/curves.h"
#include "control/base/functions.h"
#include "control/base/messages.h"
#include "materials/fluid_properties.h"
#include "materials/real_gas_eos.h"
#include "materials/water_if97.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

namespace
{
// Universal gas constant in J/(kmol K), with molar masses in kg/kmol.
constexpr double kGasConstant = 8314.41;
// Tolerance of the density root search of model 13, kg/m^3.
constexpr double kDensitySearchTolerance = 1.0e-8;
}  // namespace

// Evaluates one model from explicit arguments; both paths of Density end here. The meaning of C
// depends on the model: a concentration for the linear models, an element number for the mixture.
// The phase-transition model has no case here, so callers must branch it off before, or the run
// ends.
double CFluidProperties::DensityAt(int model, double p, double T, double C)
{
    const double rho0 = density;
    int valid = 0;
    switch (model)
    {
        case DENSITY_CURVE:
            return CurveValue(0, 0, p, valid);
        case DENSITY_CONSTANT:
            return rho0;
        // rho0 (1 + beta_p (p+ - p0))
        case DENSITY_LINEAR_PRESSURE:
            // The clamp acts on p itself, not on the difference to p0, so densities below rho0
            // remain possible. With rho0 = 1000, beta_p = 5e-10 and p0 = 1e5, a pressure of -2000
            // counts as 0 and gives 999.95.
            return rho0 *
                   (1.0 + density_pressure_coefficient * (std::max(p, 0.0) - reference_pressure));
        // rho0 (1 + beta_C (C+ - C0))
        case DENSITY_LINEAR_CONCENTRATION:
            return rho0 * (1.0 + density_concentration_coefficient *
                                     (std::max(C, 0.0) - reference_concentration));
        // rho0 (1 + beta_T (T+ - T0))
        case DENSITY_LINEAR_TEMPERATURE:
            return rho0 * (1.0 + density_temperature_coefficient *
                                     (std::max(T, 0.0) - reference_temperature));
        case DENSITY_LINEAR_CONCENTRATION_TEMPERATURE:
            // Both changes are added in one bracket, without a cross term: +0.02 from the
            // concentration and -0.01 from the temperature give the factor 1.01, not 1.02 * 0.99 =
            // 1.0098.
            return rho0 *
                   (1.0 +
                    density_concentration_coefficient *
                        (std::max(C, 0.0) - reference_concentration) +
                    density_temperature_coefficient * (std::max(T, 0.0) - reference_temperature));
        case DENSITY_LINEAR_PRESSURE_TEMPERATURE:
            return rho0 *
                   (1.0 + density_pressure_coefficient * (std::max(p, 0.0) - reference_pressure) +
                    density_temperature_coefficient * (std::max(T, 0.0) - reference_temperature));
        // ideal gas: M p / (R T)
        case DENSITY_IDEAL_GAS:
            // Unlike the linear models, p and T enter unclamped, and T must be absolute and not 0.
            // For M = 28.96, p = 101325 and T = 293.15 the result is about 1.204.
            return molar_mass * p / (kGasConstant * T);
        case DENSITY_WATER_IF97:
            return WaterDensityIF97(p, T, C);
        case DENSITY_FUNCTION_TABLE:
            // The table, the two cubic equations of state and the root search take temperature
            // before pressure, the reverse of this function's own order.
            return FunctionTableValue2D(T, p, fluid_name, valid);
        case DENSITY_REDLICH_KWONG:
            return RedlichKwongDensityOfFluid(T, p, fluid_id);
        case DENSITY_PENG_ROBINSON:
            return PengRobinsonDensityOfFluid(T, p, fluid_id);
        case DENSITY_FREE_ENERGY:
            return zbrent(T, p, fluid_id, kDensitySearchTolerance);
        // component mixture at the element C: M_mix p / (z R T)
        case DENSITY_MIXTURE:
        {
            // The element number travels as a double in the concentration argument, so 41.0
            // becomes element 41 again.
            const long e = static_cast<long>(C);
            return ComponentMixtureProperty(5, e, p, T) * p /
                   (MixturePengRobinsonCompressibility(e, p, T) * kGasConstant * T);
        }
        // Peng-Robinson with the molar mass of "$SUPER_COMPRESSIBILITY": M p / (z R T)
        case DENSITY_PENG_ROBINSON_SUPERCOMPRESSIBLE:
            return super_compressibility[4] * p /
                   (PengRobinsonCompressibility(p, T) * kGasConstant * T);
        default:
            break;
    }
    // Every case above returns, so only a model number without a case gets here.
    ExitWithError("Error in CFluidProperties::Density: no valid model " + std::to_string(model) +
                  " for fluid " + fluid_type);
}

// A null pointer selects the node values of the bound variables. Otherwise values needs three
// writable slots in the fixed order p, T, C, and the caller's array may be changed: slot 1 or slot
// 2 is overwritten for some models. For the phase-transition model slots 0 and 1 hold the element
// and the point instead.
double CFluidProperties::Density(double* values)
{
    if (!values) return DensityFromPrimaryVariables(LoadPrimaryVariableValues(density_variables));
    switch (density_model)
    {
        case DENSITY_FUNCTION_TABLE:
        case DENSITY_REDLICH_KWONG:
        case DENSITY_PENG_ROBINSON:
            // Isothermal runs evaluate at the reference temperature.
            if (!heat_transport_present) values[1] = reference_temperature;
            break;
        case DENSITY_PHASE_TRANSITION:
            values[2] = phase;
            // A negative point in slot 1 asks for the mean over the element's corners, any other
            // for the value at the current Gauss point. The last argument 0 selects the density.
            return PhaseTransitionValue(static_cast<long>(values[0]), static_cast<long>(values[1]),
                                        phase, 0);
        default:
            break;
    }
    return DensityAt(density_model, values[0], values[1], values[2]);
}

// The slots of primary_variable follow the variable list of the model, not p, T, C, so each case
// puts them in their places: the concentration-temperature model has C in slot 0 and T in slot 1.
// The check before an evaluation ends the run rather than computing a density from a slot that was
// not loaded.
double CFluidProperties::DensityFromPrimaryVariables(int loaded)
{
    const std::array<double, 10>& x = primary_variable;
    // A model reads its variables in the order of its list; temperatures
    // that are node values only with heat transport fall back to T0.
    const double T_or_T0 = heat_transport_present ? x[1] : reference_temperature;
    // Added to the number of required variables: with heat transport a pressure-temperature model
    // needs two, without it only the pressure, as T0 stands in for the second.
    const int heat = heat_transport_present ? 1 : 0;
    auto who = [&] { return Who("Density", "density", density_model); };
    switch (density_model)
    {
        case DENSITY_CURVE:
        case DENSITY_CONSTANT:
            return DensityAt(density_model, x[0], 0.0, 0.0);
        case DENSITY_LINEAR_PRESSURE:
            RequireLoadedVariables(who, density_variables, loaded, 1);
            return DensityAt(DENSITY_LINEAR_PRESSURE, x[0], 0.0, 0.0);
        case DENSITY_LINEAR_CONCENTRATION:
            RequireLoadedVariables(who, density_variables, loaded, 1);
            return DensityAt(DENSITY_LINEAR_CONCENTRATION, 0.0, 0.0, x[0]);
        case DENSITY_LINEAR_TEMPERATURE:
            RequireLoadedVariables(who, density_variables, loaded, 1);
            return DensityAt(DENSITY_LINEAR_TEMPERATURE, 0.0, x[0], 0.0);
        case DENSITY_LINEAR_CONCENTRATION_TEMPERATURE:
            RequireLoadedVariables(who, density_variables, loaded, 2);
            return DensityAt(DENSITY_LINEAR_CONCENTRATION_TEMPERATURE, 0.0, x[1], x[0]);
        case DENSITY_LINEAR_PRESSURE_TEMPERATURE:
            RequireLoadedVariables(who, density_variables, loaded, 2);
            return DensityAt(DENSITY_LINEAR_PRESSURE_TEMPERATURE, x[0], x[1], 0.0);
        case DENSITY_IDEAL_GAS:
        case DENSITY_FUNCTION_TABLE:
            RequireLoadedVariables(who, density_variables, loaded, 1 + heat);
            return DensityAt(density_model, x[0], T_or_T0, 0.0);
        case DENSITY_WATER_IF97:
            // Two variables are required even without heat transport, since this model has no
            // fallback to T0. The third slot need not be loaded, because WaterDensityIF97 ignores
            // that argument.
            RequireLoadedVariables(who, density_variables, loaded, 2);
            return DensityAt(DENSITY_WATER_IF97, x[0], x[1], x[2]);
        case DENSITY_REDLICH_KWONG:
        case DENSITY_PENG_ROBINSON:
        case DENSITY_FREE_ENERGY:
        case DENSITY_PENG_ROBINSON_SUPERCOMPRESSIBLE:
            RequireLoadedVariables(who, density_variables, loaded, 1 + heat);
            return DensityAt(density_model, x[0], T_or_T0, 0.0);
        case DENSITY_MIXTURE:
            // The mixture at the current element of the bound element object.
            RequireLoadedVariables(who, density_variables, loaded, 1 + heat);
            return DensityAt(DENSITY_MIXTURE, x[0], T_or_T0, BoundElementIndex("Density"));
        case DENSITY_PHASE_TRANSITION:
            // Point 0 only selects interpolation at the current Gauss point of the bound element;
            // it is not the number of that point.
            return PhaseTransitionValue(BoundElementIndex("Density"), 0, phase, 0);
        default:
            // All models that DensityAt knows have a case above, so this call ends the run with
            // its message.
            return DensityAt(density_model, x[0], x[1], x[2]);
    }
}

double CFluidProperties::WaterDensityIF97(double p, double T, double) const
{
    // For this model reference_concentration is a constant offset added to the density, and the
    // concentration argument has no effect.
    return WaterRegion1Density(p, T) + reference_concentration;
}

namespace
{
// The MULTI_PHASE_FLOW process with the phase transition switched on, which
// the models 18 read; ends the run without it.
const CNQProcess& PhaseTransitionProcess()
{
    const CNQProcess* process = FindProcessByType(MULTI_PHASE_FLOW);
    if (!process || process->phase_transition != 1)
    {
        std::cout << "The Phase_Transition_Model should be used together with the density and "
                     "viscosity model 18 !"
                  << std::endl;
        std::cout << "The run is terminated now ..." << std::endl;
        ExitFatal();
    }
    return *process;
}

// Phase 0 reads the names ending in 1, any other phase those ending in 2; property 0 is the
// density, any other the viscosity. A missing name ends the run here, before a negative column can
// be used for a read.
int PhaseTransitionColumn(const CNQProcess& process, int phase, int property)
{
    const char* name = phase == 0 ? (property == 0 ? "DENSITY1" : "VISCOSITY1")
                                  : (property == 0 ? "DENSITY2" : "VISCOSITY2");
    int column = process.GetNodeValueIndex(name);
    if (column < 0)
        ExitWithError(std::string("Error in CFluidProperties::PhaseTransitionValue: the "
                                  "MULTI_PHASE_FLOW process has no node value ") +
                      name);
    return column;
}
}  // namespace

// The sign of point selects the mode: from 0 on, interpolation at the current Gauss point, below
// 0, a mean over the corner nodes. Element numbers refer to the first mesh.
double CFluidProperties::PhaseTransitionValue(long element, long point, int phase_, int property)
{
    const CNQProcess& process = PhaseTransitionProcess();
    const int column = PhaseTransitionColumn(process, phase_, property);
    if (all_meshes.empty() || element < 0 ||
        static_cast<std::size_t>(element) >= all_meshes[0]->element_list.size())
        ExitWithError("Error in CFluidProperties::PhaseTransitionValue: element " +
                      std::to_string(element) + " is not an element of the mesh");
    const Mesh_Group::CElem& e = *all_meshes[0]->element_list[element];
    if (point >= 0)
    {
        // An unmarked element gives 0 in this mode, even with no element object bound; the corner
        // mean does not look at the mark.
        if (!e.mark) return 0.0;
        if (!this->element)
            ExitWithError("Error in CFluidProperties::PhaseTransitionValue: fluid " + fluid_type +
                          " is evaluated at a Gauss point, but no element is bound to it");
        // The bound object interpolates on its own current element. The element argument serves
        // only for the range and mark checks, so it must name that same element.
        return this->element->InterpolateProcessVariable(column, process);
    }
    // Mean over the corner nodes weighted by the inverse distance to the
    // element centroid.
    double weighted = 0.0;
    double weights = 0.0;
    for (int k = 0; k < e.corner_node_count; ++k)
    {
        const Mesh_Group::CNode& n = *e.nodes[k];
        const double dx = n.x - e.centroid[0], dy = n.y - e.centroid[1], dz = n.z - e.centroid[2];
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double value = process.FetchNodeValue(e.node_indices[k], column);
        // A corner on the centroid would have an infinite weight, so its value alone is the
        // result.
        if (distance == 0.0) return value;
        // Values 10 and 20 at distances 1 and 2 add up to 20 with weights of 1.5, which gives
        // 13.33, nearer to the closer corner.
        weighted += value / distance;
        weights += 1.0 / distance;
    }
    // Without corner nodes both sums stay 0, and the result is 0 instead of 0 / 0.
    return weights > 0.0 ? weighted / weights : 0.0;
}

// Reads the value directly at a mesh node, so neither a bound element nor a mesh lookup is needed.
// The phase is the fluid's own.
double CFluidProperties::PhaseTransitionNodeValue(long node_, int property)
{
    const CNQProcess& process = PhaseTransitionProcess();
    return process.FetchNodeValue(node_, PhaseTransitionColumn(process, phase, property));
}

namespace
{
// By the compressibility model: 1 the step itself as a constant derivative,
// 3 (rho(x + h/2) - rho(x - h/2)) / h with given values, where slot 0 is the
// pressure and slot 1 the temperature and the concentration slot holds the
// given value; 0 otherwise and for p < 0.
double CompressibilityDerivative(CFluidProperties& fluid, int model, int step, double p, double T,
                                 int slot, double concentration)
{
    if (p < 0.0) return 0.0;
    if (model == 1) return step;
    if (model != 3) return 0.0;
    const double h = step;
    // Each evaluation gets its own array because Density may write to it. In runs without heat
    // transport the table, Redlich-Kwong and Peng-Robinson models reset slot 1 to the reference
    // temperature in both arrays, so their temperature derivative comes out as 0.
    double plus[3] = {p, T, concentration};
    double minus[3] = {p, T, concentration};
    plus[slot] += 0.5 * h;
    minus[slot] -= 0.5 * h;
    // For p = 2e5 and a step of 100 the densities at 200050 and 199950 are compared. The linear
    // pressure model with rho0 = 1000 and beta_p = 5e-10 gives 5e-5 / 100 = 5e-7, which is rho0
    // beta_p. The step must not be 0.
    return (fluid.Density(plus) - fluid.Density(minus)) / h;
}
}  // namespace

double CFluidProperties::DensityPressureDerivative(double p, double T)
{
    const int model = compressibility_pressure_model;
    // The element slot is fetched only for model 3, the one that evaluates the density; the
    // mixture model reads it back as its element number.
    return CompressibilityDerivative(
        *this, model, compressibility_pressure_step, p, T, 0,
        model == 3 ? MixtureElementSlot("DensityPressureDerivative") : 0.0);
}

// Shifts slot 1 instead of slot 0. The early return still tests the pressure, so a negative p
// makes this derivative 0 too.
double CFluidProperties::DensityTemperatureDerivative(double p, double T)
{
    const int model = compressibility_temperature_model;
    return CompressibilityDerivative(
        *this, model, compressibility_temperature_step, p, T, 1,
        model == 3 ? MixtureElementSlot("DensityTemperatureDerivative") : 0.0);
}
