// The scalar coefficients of the time-derivative (mass), decay (storage),
// saturation-change (content) and advection terms at the current Gauss point,
// by assembly kind. The kinds whose material models this build does not have
// yet (heat capacity of the medium, capillary pressure and saturation,
// components, solids) refuse with a message naming what is missing.
#include <algorithm>
#include <cfloat>
#include <string>

#include "control/base/messages.h"
#include "fem/scalar_element.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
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
            LaterModel("CalCoefMass", *process, "mass coefficient",
                       "heat capacity of the medium and the solid");
        case 6:
            LaterModel("CalCoefMass", *process, "mass coefficient",
                       "sorption of the transported component");
        case 7:
        case 9:
            return 1.0;
        case 8:
            LaterModel("CalCoefMass", *process, "mass coefficient",
                       "capillary pressure and saturation functions");
        case 10:
            // porosity over gas pressure
            return Medium("CalCoefMass").Porosity(e, theta) /
                   InterpolateNodalValues(node_values_new.data());
        default:
            NoValidKind("CalCoefMass");
    }
}

double CFiniteElementStd::CalCoefStorage()
{
    if (AssemblyKind == 6)
        LaterModel("CalCoefStorage", *process, "storage coefficient",
                   "decay and sorption of the transported component");
    if (AssemblyKind > 10 || AssemblyKind < 0) NoValidKind("CalCoefStorage");
    return 0.0;
}

double CFiniteElementStd::CalCoefContent()
{
    if (AssemblyKind == 6)
        LaterModel("CalCoefContent", *process, "content coefficient",
                   "phase of the transported component");
    if (AssemblyKind > 10 || AssemblyKind < 0) NoValidKind("CalCoefContent");
    return 0.0;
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
            return 1.0 / InterpolateNodalValues(node_values_new.data());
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
