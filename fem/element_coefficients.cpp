// The scalar coefficients of the time-derivative (mass), decay (storage),
// saturation-change (content) and advection terms at the current Gauss point:
// those of the kind's row, one function per kind and term.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "fem/scalar_element.h"
#include "materials/vapour.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
namespace
{
// Common exit for a kind without the wanted coefficient. ExitWithError must not return, or the
// [[noreturn]] promise that KindCoefficient relies on is broken.
[[noreturn]] void NoValidKind(const char* routine)
{
    ExitWithError(std::string("Fatal error in ") + routine + ": No valid PCS type");
}
}  // namespace

// The argument term picks one slot of the kind's coefficient row, and the slot holds a pointer to
// the member function that computes the value on this element. An empty slot ends the run instead
// of counting as a zero coefficient, so a kind whose contribution vanishes needs a function that
// returns 0.0.
double CFiniteElementStd::KindCoefficient(
    AssemblyKindRow::Coefficient AssemblyKindRow::Coefficients::*term, const char* routine)
{
    const AssemblyKindRow::Coefficient coefficient = Kind(routine).coefficients.*term;
    if (!coefficient) NoValidKind(routine);
    return (this->*coefficient)();
}

double CFiniteElementStd::CalCoefMass()
{
    // With mass lumping the shape functions are evaluated before the dispatch, because several of
    // the mass functions interpolate nodal values at the point.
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

// Gives S alone unless deformation_code is positive and the fluid has a positive density;
// otherwise S + B. With b = 0.8, phi = 0.2, K = 1e10 and beta_p = 5e-10, the fluid part is 1e-10
// and the solid part 0.6 * 0.2 / 1e10 = 1.2e-11, so B = 1.12e-10.
double CFiniteElementStd::StorageWithDeformation(CMediumProperties& m)
{
    const double S =
        m.Storativity(element_index, local_point.data(), process->numerics->time_theta);
    if (deformation_code <= 0) return S;
    CFluidProperties& f = Fluid("CalCoefMass");
    const double rho = f.Density();
    // Written as a negated comparison so that a NaN density also falls back to S.
    if (!(rho > DBL_EPSILON)) return S;
    // B = (b - phi)(1 - b) / K + phi beta_p, with K the solid's bulk modulus
    // now (beta_p is the fluid's relative compressibility in 1/Pa)
    CSolidProperties& solid_of_element = RequireSolid("CalCoefMass");
    const double b = solid_of_element.biot_constant;
    const double phi = m.Porosity(element_index, process->numerics->time_theta);
    double B = phi * f.density_pressure_coefficient;
    // At b = 1 the factor (1 - b) removes the solid's share, so no bulk modulus is asked for and a
    // solid that gives none is still accepted.
    if (b != 1.0)
    {
        // Has to run before bulk_modulus is read, so that K belongs to the present state of the
        // solid.
        solid_of_element.ComputeLameConstants();
        const double K = solid_of_element.bulk_modulus;
        // Stops on zero, negative and NaN values alike, since K is the divisor below.
        if (!(K > 0.0))
            ExitWithError("Error in CFiniteElementStd::CalCoefMass: the poroelastic storage of " +
                          process->TypeName() + " needs the bulk modulus of the solid, but the " +
                          solid_of_element.BlockName() + " gives " + DoubleText(K) +
                          " (YOUNGS_MODULUS model " +
                          std::to_string(solid_of_element.youngs_modulus_model) + ")");
        B += (b - phi) * (1.0 - b) / K;
    }
    return S + B;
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

// Tells whether one mass coefficient serves all Gauss points of the element. It recognises the
// kind by the function in its mass slot, and its test of unconfined_flag mirrors the branch in
// GroundwaterFlowMass: a change to that branch, or another function in the slot, must be followed
// up here. Without a medium the answer is false.
bool CFiniteElementStd::MassCoefficientIsElementConstant() const
{
    // The storativity of a confined aquifer reads no point and no process
    // value; the porosity of an unconfined one may.
    return Kind("CalCoefMass").coefficients.mass == &CFiniteElementStd::GroundwaterFlowMass &&
           medium && medium->unconfined_flag <= 0 && !process->numerics->mass_lumping;
}

double CFiniteElementStd::TwoPhaseFlowMass()
{
    // The place in the process list decides the phase: 0 takes the storage scaled by the
    // saturation, 1 the porosity times geo_area, and later places contribute nothing.
    const int phase = process->list_position;
    if (phase == 0)
    {
        if (!coupled_process) return 0.0;
        // The column index, the nodal saturations and gp_saturation stay behind in members. For
        // S_n = 0.3 the factor is 0.7; for an overshoot of 1.05, gp_saturation keeps -0.05 while
        // the returned coefficient is cut off at 0.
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
    // heat capacity of the medium / u
    RequireSolid("CalCoefMass");
    // Set before HeatCapacity, which is handed this element and can read the temperature from it.
    gp_temperature = InterpolateNodalValues(node_values_new.data());
    return Medium("CalCoefMass").HeatCapacity(element_index, process->numerics->time_theta, this) /
           time_unit_factor;
}

double CFiniteElementStd::MassTransportMass()
{
    // n s R
    CMediumProperties& m = Medium("CalCoefMass");
    CompProperties& c = Component("CalCoefMass");
    return m.Porosity(element_index, process->numerics->time_theta) * PhaseSaturation(c, 1) *
           c.SorptionCoefficient(element_index, process);
}

// The gp_ members are filled in order of need: pressure, saturation, density, then the derivative,
// which takes both saturation and density. The vapour part reuses them, so the order has to stay.
double CFiniteElementStd::RichardsFlowMass()
{
    CMediumProperties& m = Medium("CalCoefMass");
    const double theta = process->numerics->time_theta;
    // S S_w + S_w n beta_p + n dS/dpc
    const double S = m.Storativity(element_index, local_point.data(), theta);
    gp_pressure = InterpolateNodalValues(node_values_new.data());
    // The function expects the capillary pressure, which is the negative of the water pressure: p
    // = -5000 gives 5000.
    gp_saturation = m.SaturationCapillaryPressureFunction(-gp_pressure, 0);
    CFluidProperties& f = Fluid("CalCoefMass");
    gp_density = f.Density();
    gp_saturation_derivative =
        m.SaturationCapillaryPressureDerivative(gp_saturation, gp_density, theta);
    gp_porosity = m.Porosity(element_index, theta);
    double value = S * gp_saturation + gp_porosity * gp_saturation_derivative;
    // The compressibility share is left out when the density is not positive.
    if (gp_density > 0.0) value += gp_saturation * gp_porosity * f.density_pressure_coefficient;
    if (m.diffusion_model != DIFFUSION_VAPOUR) return value;
    // The vapour stored in the gas-filled pores, E = exp(p / (T 461.5 rho)):
    // rho_vs E (1 - S_w) n / (rho^2 461.5 T) + value - rho_vs E n dS/dp / rho
    gp_temperature = CoupledValueOrReference(coupled_values_old.data(), 273.15, f);
    // This temperature comes from the coupled values of the old level, whereas the pressure above
    // is from the new one.
    const double T = gp_temperature;
    const double rho = gp_density;
    // At p = 0 the factor is 1, and suction lowers it: p = -1e7, T = 293.15 and rho = 1000 give
    // exp(-0.0739), about 0.929.
    const double E = std::exp(gp_pressure / (T * kVapourGasConstant * rho));
    const double rho_vs = SaturatedVapourDensity(T);
    return rho_vs * E * (1.0 - gp_saturation) * gp_porosity / (rho * rho * kVapourGasConstant * T) +
           value - rho_vs * E * gp_porosity * gp_saturation_derivative / rho;
}

// GasPressure ends the run unless the pressure is positive, so the division never meets zero.
double CFiniteElementStd::AirFlowMass()
{
    // porosity over gas pressure
    return Medium("CalCoefMass").Porosity(element_index, process->numerics->time_theta) /
           GasPressure("CalCoefMass");
}

double CFiniteElementStd::MassTransportStorage()
{
    // n s lambda R
    CMediumProperties& m = Medium("CalCoefStorage");
    CompProperties& c = Component("CalCoefStorage");
    // Read first, so that a component without decay returns before porosity, saturation and
    // sorption are evaluated. Otherwise the result is the factor n s R of MassTransportMass times
    // lambda: 0.25 * 0.8 * 2 * 1e-6 = 4e-7.
    const double lambda = c.DecayRate(element_index, process);
    if (lambda == 0.0) return 0.0;
    return m.Porosity(element_index, process->numerics->time_theta) * PhaseSaturation(c, 1) *
           lambda * c.SorptionCoefficient(element_index, process);
}

double CFiniteElementStd::MassTransportContent()
{
    // n times the change of the phase's saturation over the step
    CompProperties& c = Component("CalCoefContent");
    const int code = process->flow_type_code;
    const double s0 = FlowNodeValueForTransport(element_index, code, "SATURATION1", 0);
    const double s1 = FlowNodeValueForTransport(element_index, code, "SATURATION1", 1);
    // Phase 10 fills what SATURATION1 leaves free, so its change has the opposite sign: from 0.4
    // to 0.5 gives 0.1 for phase 0 and -0.1 for phase 10. The change is not divided by the step
    // length here.
    const double change = c.transport_phase == 10 ? (1.0 - s1) - (1.0 - s0) : s1 - s0;
    return Medium("CalCoefContent").Porosity(element_index, process->numerics->time_theta) *
           change;
}

// Phases 0 and 10 share the pores, with saturations that add up to 1. For other phase codes the
// factor is 1.0 and drops out of the products.
double CFiniteElementStd::PhaseSaturation(const CompProperties& c, int level) const
{
    if (c.transport_phase != 0 && c.transport_phase != 10) return 1.0;
    const double s =
        FlowNodeValueForTransport(element_index, process->flow_type_code, "SATURATION1", level);
    return c.transport_phase == 10 ? 1.0 - s : s;
}

// Interpolates the new nodal values of the process itself. The caller's name only goes into the
// message, and the negated test also rejects NaN.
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
        // The order is pressure, absolute temperature, element index; a nodal 20 becomes 293.15.
        // Each call gets its own array, so a change made to one cannot reach the other.
        double c_values[3] = {p, T, static_cast<double>(element_index)};
        double rho_values[3] = {p, T, static_cast<double>(element_index)};
        return f.SpecificHeatCapacity(c_values) * f.Density(rho_values);
    }
    return f.SpecificHeatCapacity() * f.Density();
}

double CFiniteElementStd::AirFlowAdvection()
{
    // 1 / p
    return 1.0 / GasPressure("CalCoefAdvection");
}
}  // namespace FiniteElement
