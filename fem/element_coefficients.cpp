// The scalar coefficients of the time-derivative (mass), decay (storage),
// saturation-change (content) and advection terms at the current Gauss point:
// those of the kind's row, one function per kind and term. The kinds whose
// material models this build does not have yet (heat capacity of the medium,
// capillary pressure and saturation, components, solids) refuse with a
// message naming what is missing.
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

double CFiniteElementStd::KindCoefficient(
    AssemblyKindRow::Coefficient AssemblyKindRow::Coefficients::*term, const char* routine)
{
    const AssemblyKindRow::Coefficient coefficient = Kind(routine).coefficients.*term;
    if (!coefficient) NoValidKind(routine);
    return (this->*coefficient)();
}

double CFiniteElementStd::CalCoefMass()
{
    if (process->numerics->mass_lumping) EvaluateShapeFunctions(1);
    return KindCoefficient(&AssemblyKindRow::Coefficients::mass, "CalCoefMass");
}

double CFiniteElementStd::CalCoefStorage()
{
    return KindCoefficient(&AssemblyKindRow::Coefficients::storage, "CalCoefStorage");
}

double CFiniteElementStd::CalCoefContent()
{
    return KindCoefficient(&AssemblyKindRow::Coefficients::content, "CalCoefContent");
}

double CFiniteElementStd::CalCoefAdvection()
{
    return KindCoefficient(&AssemblyKindRow::Coefficients::advection, "CalCoefAdvection");
}

double CFiniteElementStd::StorageWithDeformation(CMediumProperties& m)
{
    // S plus the poroelastic term of a coupled deformation, which needs the
    // solid's Biot constant and bulk modulus.
    const double S =
        m.Storativity(element_index, local_point.data(), process->numerics->time_theta);
    if (deformation_code > 0)
    {
        const double rho = Fluid("CalCoefMass").Density();
        if (rho > DBL_EPSILON)
            LaterModel("CalCoefMass", *process, "poroelastic storage",
                       "Biot constant and bulk modulus of the solid");
    }
    return S;
}

double CFiniteElementStd::LiquidFlowMass()
{
    // (S + B) / u
    return StorageWithDeformation(Medium("CalCoefMass")) / time_unit_factor;
}

double CFiniteElementStd::GroundwaterFlowMass()
{
    CMediumProperties& m = Medium("CalCoefMass");
    const double theta = process->numerics->time_theta;
    // Unconfined: the porosity; confined: the storativity (no 1/u).
    return m.unconfined_flag > 0 ? m.Porosity(element_index, theta)
                                 : m.Storativity(element_index, local_point.data(), theta);
}

double CFiniteElementStd::TwoPhaseFlowMass()
{
    const int phase = process->list_position;
    if (phase == 0)
    {
        if (!coupled_process) return 0.0;
        saturation1_index_new = coupled_index_new;
        GatherColumn(*coupled_process, coupled_index_new, saturation_values.data());
        // max(0, 1 - S_n) (S + B)
        gp_saturation = 1.0 - InterpolateNodalValues(saturation_values.data());
        return std::max(0.0, gp_saturation) * StorageWithDeformation(Medium("CalCoefMass"));
    }
    if (phase == 1)
    {
        CMediumProperties& m = Medium("CalCoefMass");
        return m.Porosity(element_index, process->numerics->time_theta) * m.geo_area;
    }
    return 0.0;
}

double CFiniteElementStd::HeatTransportMass()
{
    LaterModel("CalCoefMass", *process, "mass coefficient",
               "heat capacity of the medium and the solid");
}

double CFiniteElementStd::MassTransportMass()
{
    LaterModel("CalCoefMass", *process, "mass coefficient",
               "sorption of the transported component");
}

double CFiniteElementStd::RichardsFlowMass()
{
    LaterModel("CalCoefMass", *process, "mass coefficient",
               "capillary pressure and saturation functions");
}

double CFiniteElementStd::AirFlowMass()
{
    // porosity over gas pressure
    return Medium("CalCoefMass").Porosity(element_index, process->numerics->time_theta) /
           InterpolateNodalValues(node_values_new.data());
}

double CFiniteElementStd::MassTransportStorage()
{
    LaterModel("CalCoefStorage", *process, "storage coefficient",
               "decay and sorption of the transported component");
}

double CFiniteElementStd::MassTransportContent()
{
    LaterModel("CalCoefContent", *process, "content coefficient",
               "phase of the transported component");
}

double CFiniteElementStd::HeatTransportAdvection()
{
    // c rho of the fluid, at the coupled pressure and the element's
    // temperature for the vapour model of the mixture density
    CFluidProperties& f = Fluid("CalCoefAdvection");
    if (f.density_model == DENSITY_MIXTURE &&
        Medium("CalCoefAdvection").diffusion_model == DIFFUSION_VAPOUR && coupled_process)
    {
        const double p = InterpolateNodalValues(coupled_values_new.data());
        const double T = InterpolateNodalValues(node_values_new.data()) + 273.15;
        double c_values[3] = {p, T, static_cast<double>(element_index)};
        double rho_values[3] = {p, T, static_cast<double>(element_index)};
        return f.SpecificHeatCapacity(c_values) * f.Density(rho_values);
    }
    return f.SpecificHeatCapacity() * f.Density();
}

double CFiniteElementStd::AirFlowAdvection()
{
    // 1 / p
    return 1.0 / InterpolateNodalValues(node_values_new.data());
}
}  // namespace FiniteElement
