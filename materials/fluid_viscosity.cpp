// Fluid viscosity models and the viscosity correlations that depend on the
// fluid's reference values.
#include <algorithm>
#include <cmath>

#include "control/base/curves.h"
#include "control/base/messages.h"
#include "materials/fluid_properties.h"
#include "materials/real_gas_eos.h"
#include "processes/process.h"

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
}  // namespace

double CFluidProperties::Viscosity(double* values)
{
    if (values && viscosity_model == 18) values[2] = phase;
    return Evaluate(values, viscosity_variables, true, &CFluidProperties::ViscosityModel);
}

double CFluidProperties::ViscosityModel(ValueSource source, int loaded)
{
    const std::array<double, 10>& x = primary_variable;
    const bool given = source == ValueSource::Given;
    auto who = [&] { return Who("Viscosity", "viscosity", viscosity_model); };
    // On the node path a model reads its variables in list order;
    // temperatures that are node values only with heat transport are T0
    // without it.
    auto need = [&](int count)
    {
        if (!given) RequireLoadedVariables(who, viscosity_variables, loaded, count);
    };
    const int heat = heat_transport_present ? 1 : 0;
    const double T_or_T0 = given || heat_transport_present ? x[1] : reference_temperature;
    int valid = 0;
    switch (viscosity_model)
    {
        case 0:
            return CurveValue(0, 0, x[0], valid);
        case 1:
            return viscosity;
        case 2:
            need(1);
            // mu0 (1 + c (p+ - p0))
            return viscosity * (1.0 + viscosity_pressure_coefficient *
                                          (std::max(x[0], 0.0) - reference_pressure));
        case 3:
        {
            double T = given ? x[1] : x[0];
            if (evaluation_mode == 1)
            {
                // At a node: the new level of the heat-transport temperature.
                const CNQProcess* heat_process = FindProcessByType(HEAT_TRANSPORT);
                if (!heat_process)
                    ExitWithError(
                        who() + " is evaluated at a node, but there is no HEAT_TRANSPORT process");
                int column = heat_process->GetNodeValueIndex("TEMPERATURE1");
                if (column < 0)
                    ExitWithError(who() + ": the HEAT_TRANSPORT process has no TEMPERATURE1");
                T = heat_process->FetchNodeValue(node, column + 1);
            }
            else
                need(1);
            return LiquidViscosityTemperature(T);
        }
        case 4:
            need(1);
            if (!(x[0] > 0.0))
                ExitWithError(who() + " needs a positive pressure, not " + std::to_string(x[0]));
            // 0.00101 ln(p) + 2.285e-5
            return 0.00101 * std::log(x[0]) + 2.285e-5;
        case 5:
            need(1 + heat);
            return GasViscosityPressureTemperature(x[0], T_or_T0);
        case 6:
            need(1 + heat);
            return LiquidViscosityConcentrationTemperature(given ? x[2] : x[0], T_or_T0);
        case 7:
            need(2);
            return BrineViscosity(x[0], x[1], x[2]);
        case 9:
        {
            need(1 + heat);
            // The correlation of the fluid's equation of state at its own
            // density; isothermal runs take the reference temperature.
            const double p = x[0];
            const double T = heat_transport_present ? x[1] : reference_temperature;
            double rho_values[3] = {p, T, MixtureElementSlot("Viscosity")};
            const double rho = Density(rho_values);
            return ViscosityByFluidType(rho, T, p, fluid_id);
        }
        case 10:
            // The mixture viscosity at the element of the concentration slot
            // (the bound element on the node path).
            need(1 + heat);
            return ComponentMixtureProperty(
                8, given ? static_cast<long>(x[2]) : BoundElementIndex("Viscosity"), x[0], T_or_T0);
        case 18:
            return given ? PhaseTransitionValue(static_cast<long>(x[0]), static_cast<long>(x[1]),
                                                phase, 1)
                         : PhaseTransitionValue(BoundElementIndex("Viscosity"), 0, phase, 1);
        default:
            break;
    }
    ExitWithError("Error in CFluidProperties::Viscosity: no valid model " +
                  std::to_string(viscosity_model) + " for fluid " + fluid_type);
}

double CFluidProperties::LiquidViscosityConcentrationTemperature(double C, double T) const
{
    if (density < kEpsilon || reference_temperature < kEpsilon) return 0.0;
    const double e = reference_concentration / density;
    const double c = C / density;
    const double d = (T - reference_temperature) / reference_temperature;
    // mu = 0.001 / ((1 + 1.85 e - 4.1 e^2 + 44.5 e^3) / (1 + 1.85 c - 4.1 c^2 + 44.5 c^3)
    //               + 1 + 0.7063 d - 0.04832 d^3)
    const double ratio = (1.0 + 1.85 * e - 4.1 * e * e + 44.5 * e * e * e) /
                         (1.0 + 1.85 * c - 4.1 * c * c + 44.5 * c * c * c);
    return 0.001 / (ratio + 1.0 + 0.7063 * d - 0.04832 * d * d * d);
}

double CFluidProperties::BrineViscosity(double p, double T, double) const
{
    return BrineViscosityOfSalinity(reference_concentration, p, T, false);
}
