// The scalar coefficients of the time-derivative (mass), decay (storage),
// saturation-change (content) and advection terms at the current Gauss point,
// by assembly kind. The terms whose models this build does not have yet (the
// poroelastic storage of a deformation, vapour diffusion) refuse with a
// message naming what is missing.
#include <algorithm>
#include <cfloat>
#include <string>

#include "control/base/messages.h"
#include "fem/scalar_element.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
namespace
{
[[noreturn]] void NoValidKind(const char* routine)
{
    ExitWithError(std::string("Fatal error in ") + routine + ": No valid PCS type");
}

// "compute the <what> of <type> (<needs>)"
[[noreturn]] void LaterModel(const char* routine, const CNQProcess& p, const char* what,
                             const char* needs)
{
    ExitNotBuilt(std::string("CFiniteElementStd::") + routine, std::string("compute the ") + what +
                                                                   " of " + p.TypeName() + " (" +
                                                                   needs + ")");
}
}  // namespace

double CFiniteElementStd::CalCoefMass()
{
    const CNumericalSettings& N = *process->numerics;
    if (N.mass_lumping) EvaluateShapeFunctions(1);
    const double theta = N.time_theta;
    const long e = element_index;
    // S plus the poroelastic term of a coupled deformation, which needs the
    // solid's Biot constant and bulk modulus.
    auto storage_with_deformation = [&](CMediumProperties& m)
    {
        const double S = m.Storativity(e, local_point.data(), theta);
        if (deformation_code > 0)
        {
            const double rho = Fluid("CalCoefMass").Density();
            if (rho > DBL_EPSILON)
                LaterModel("CalCoefMass", *process, "poroelastic storage",
                           "Biot constant and bulk modulus of the solid");
        }
        return S;
    };
    switch (AssemblyKind)
    {
        case 0:
            // (S + B) / u
            return storage_with_deformation(Medium("CalCoefMass")) / time_unit_factor;
        case 1:
        case 4:
            return 0.0;
        case 2:
        {
            CMediumProperties& m = Medium("CalCoefMass");
            // Unconfined: the porosity; confined: the storativity (no 1/u).
            return m.unconfined_flag > 0 ? m.Porosity(e, theta)
                                         : m.Storativity(e, local_point.data(), theta);
        }
        case 3:
        {
            const int phase = process->list_position;
            if (phase == 0)
            {
                if (!coupled_process) return 0.0;
                saturation1_index_new = coupled_index_new;
                GatherColumn(*coupled_process, coupled_index_new, saturation_values.data());
                // max(0, 1 - S_n) (S + B)
                gp_saturation = 1.0 - InterpolateNodalValues(saturation_values.data());
                return std::max(0.0, gp_saturation) *
                       storage_with_deformation(Medium("CalCoefMass"));
            }
            if (phase == 1)
            {
                CMediumProperties& m = Medium("CalCoefMass");
                return m.Porosity(e, theta) * m.geo_area;
            }
            return 0.0;
        }
        case 5:
        {
            // heat capacity of the medium / u
            RequireSolid("CalCoefMass");
            gp_temperature = InterpolateNodalValues(node_values_new.data());
            return Medium("CalCoefMass").HeatCapacity(e, theta, this) / time_unit_factor;
        }
        case 6:
        {
            // n s R
            CMediumProperties& m = Medium("CalCoefMass");
            CompProperties& c = Component("CalCoefMass");
            return m.Porosity(e, theta) * PhaseSaturation(c, 1) * c.SorptionCoefficient(e, process);
        }
        case 7:
        case 9:
            return 1.0;
        case 8:
        {
            CMediumProperties& m = Medium("CalCoefMass");
            if (m.diffusion_model == 273)
                LaterModel("CalCoefMass", *process, "vapour storage",
                           "the vapour diffusion of $DIFFUSION 273");
            // S S_w + S_w n beta_p + n dS/dpc
            const double S = m.Storativity(e, local_point.data(), theta);
            gp_pressure = InterpolateNodalValues(node_values_new.data());
            gp_saturation = m.SaturationCapillaryPressureFunction(-gp_pressure, 0);
            CFluidProperties& f = Fluid("CalCoefMass");
            gp_density = f.Density();
            gp_saturation_derivative =
                m.SaturationCapillaryPressureDerivative(gp_saturation, gp_density, theta);
            gp_porosity = m.Porosity(e, theta);
            double value = S * gp_saturation + gp_porosity * gp_saturation_derivative;
            if (gp_density > 0.0)
                value += gp_saturation * gp_porosity * f.density_pressure_coefficient;
            return value;
        }
        case 10:
            // porosity over gas pressure
            return Medium("CalCoefMass").Porosity(e, theta) / GasPressure("CalCoefMass");
        default:
            NoValidKind("CalCoefMass");
    }
}

double CFiniteElementStd::CalCoefStorage()
{
    if (AssemblyKind > 10 || AssemblyKind < 0) NoValidKind("CalCoefStorage");
    if (AssemblyKind != 6) return 0.0;
    // n s lambda R
    const long e = element_index;
    CMediumProperties& m = Medium("CalCoefStorage");
    CompProperties& c = Component("CalCoefStorage");
    const double lambda = c.DecayRate(e, process);
    if (lambda == 0.0) return 0.0;
    return m.Porosity(e, process->numerics->time_theta) * PhaseSaturation(c, 1) * lambda *
           c.SorptionCoefficient(e, process);
}

double CFiniteElementStd::CalCoefContent()
{
    if (AssemblyKind > 10 || AssemblyKind < 0) NoValidKind("CalCoefContent");
    if (AssemblyKind != 6) return 0.0;
    // n times the change of the phase's saturation over the step
    const long e = element_index;
    CompProperties& c = Component("CalCoefContent");
    const int code = process->flow_type_code;
    const double s0 = FlowNodeValueForTransport(e, code, "SATURATION1", 0);
    const double s1 = FlowNodeValueForTransport(e, code, "SATURATION1", 1);
    const double change = c.transport_phase == 10 ? (1.0 - s1) - (1.0 - s0) : s1 - s0;
    return Medium("CalCoefContent").Porosity(e, process->numerics->time_theta) * change;
}

double CFiniteElementStd::PhaseSaturation(const CompProperties& c, int level) const
{
    if (c.transport_phase != 0 && c.transport_phase != 10) return 1.0;
    const double s =
        FlowNodeValueForTransport(element_index, process->flow_type_code, "SATURATION1", level);
    return c.transport_phase == 10 ? 1.0 - s : s;
}

double CFiniteElementStd::GasPressure(const char* caller)
{
    const double p = InterpolateNodalValues(node_values_new.data());
    if (!(p > 0.0))
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": the gas pressure " +
                      DoubleText(p) + " at a Gauss point of element " +
                      std::to_string(element_index) + " of " + process->TypeName() +
                      " is not positive");
    return p;
}

double CFiniteElementStd::CalCoefAdvection()
{
    switch (AssemblyKind)
    {
        case 5:
        {
            // c rho of the fluid, at the coupled pressure and the element's
            // temperature for the vapour model of density model 14
            CFluidProperties& f = Fluid("CalCoefAdvection");
            if (f.density_model == 14 && Medium("CalCoefAdvection").diffusion_model == 273 &&
                coupled_process)
            {
                const double p = InterpolateNodalValues(coupled_values_new.data());
                const double T = InterpolateNodalValues(node_values_new.data()) + 273.15;
                double c_values[3] = {p, T, static_cast<double>(element_index)};
                double rho_values[3] = {p, T, static_cast<double>(element_index)};
                return f.SpecificHeatCapacity(c_values) * f.Density(rho_values);
            }
            return f.SpecificHeatCapacity() * f.Density();
        }
        case 6:
            return time_unit_factor;
        case 7:
            return 1.0;
        case 10:
            // 1 / p
            return 1.0 / GasPressure("CalCoefAdvection");
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
            return 0.0;
        default:
            NoValidKind("CalCoefAdvection");
    }
}
}  // namespace FiniteElement
