// Element terms that tie flow to temperature: the blocks of PTC_FLOW
// (pressure and temperature of one gas), and the terms that a flow and a
// heat process add to each other: the vapour diffusion of Richards and
// multiphase flow driven by temperature, the thermal expansion and buoyancy
// of air flow, the pressure work of a mixture and the latent heat of
// evaporation in heat transport.
//
// The right-hand sides r of these terms are subtracted from the global and
// the element right-hand side, unless said otherwise; temperatures of a
// coupled heat process are taken in kelvin (its node values plus 273.15).
#include <algorithm>
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/element_gp_velocity.h"
#include "fem/fluid_state.h"
#include "fem/scalar_element.h"
#include "materials/vapour.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
namespace
{
// The latent heat of evaporation of water, J/kg, with the sign of the
// evaporation terms.
constexpr double kLatentHeat = -2257000.0;
// The state at which the pressure work compares the mixture density.
constexpr double kReferencePressure = 4000000.0;
constexpr double kReferenceTemperature = 393.15;
}  // namespace

bool CFiniteElementStd::VapourDiffusion() const
{
    return medium && medium->diffusion_model == DIFFUSION_VAPOUR;
}

void CFiniteElementStd::AddStorageAndAdvection(double (CFiniteElementStd::*coefficient)(int),
                                               const double* X, double shift, double* r,
                                               const char* caller)
{
    // r_i += ∫ (C_0 / dt + C_1 v · ∇X) N_i dΩ
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const ElementGPVelocity& V = VelocityRecord(element_index, caller);
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        const double c0 = (this->*coefficient)(0) / time_step_size;
        const double c1 = (this->*coefficient)(1);
        double v[3];
        V.GetGPVelocity(gauss_point, v);
        double vX = 0.0;
        for (int j = 0; j < n; ++j)
        {
            double vg = 0.0;
            for (int k = 0; k < d; ++k) vg += v[k] * grad_linear[k * n + j];
            vX += vg * (X[j] + shift);
        }
        for (int i = 0; i < n; ++i) r[i] += w * shape_linear[i] * (c0 + c1 * vX);
    }
}

void CFiniteElementStd::SubtractFromRightHandSide(const double* r)
{
    const long o = SingleRowOffset();
    double* element_rhs = rhs->Data();
    for (int i = 0; i < corner_node_count; ++i)
    {
        global_rhs[o + equation_numbers[i]] -= r[i];
        element_rhs[i + rhs_row_offset] -= r[i];
    }
}

// --- PTC_FLOW ---------------------------------------------------------------

void CFiniteElementStd::PTCState(const char* caller, double& p, double& T) const
{
    p = InterpolateNodalValues(node_values_old.data());
    T = InterpolateNodalValues(temperature_values_old.data());
    if (p > 0.0 && T > 0.0) return;
    ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": the gas pressure " +
                  DoubleText(p) + " Pa or the temperature " + DoubleText(T) +
                  " K at a Gauss point of element " + std::to_string(element_index) + " of " +
                  process->TypeName() + " is not positive");
}

double CFiniteElementStd::PTCDensityLogDerivative(const CFluidProperties& f, int variable,
                                                  double p, double T) const
{
    // rho = p M / (z R T): d(ln rho)/dp = 1/p - (dz/dp)/z,
    // d(ln rho)/dT = -1/T - (dz/dT)/z, z = 1 for an ideal gas
    double correction = 0.0;
    if (f.density_model == DENSITY_PENG_ROBINSON_SUPERCOMPRESSIBLE)
        correction = (variable == 0 ? f.PengRobinsonPressureDerivative(p, T)
                                    : f.PengRobinsonTemperatureDerivative(p, T)) /
                     f.PengRobinsonCompressibility(p, T);
    return (variable == 0 ? 1.0 / p : -1.0 / T) - correction;
}

double CFiniteElementStd::CalCoefMassPTC(int block)
{
    CFluidProperties& f = Fluid("CalCoefMassPTC");
    CMediumProperties& m = Medium("CalCoefMassPTC");
    const double theta = process->numerics->time_theta;
    const double n = m.Porosity(element_index, theta);
    // the old pressure and absolute temperature at the point
    double p, T;
    PTCState("CalCoefMassPTC", p, T);
    const double beta = f.super_compressibility[0];
    switch (block)
    {
        case 0:
        case 1:
            // n d(ln rho)/dp, n d(ln rho)/dT
            return n * PTCDensityLogDerivative(f, block, p, T);
        case 2:
            return beta != 0.0 ? T * beta * n : 0.0;
        case 3:
            gp_temperature = T - 273.15;
            return m.HeatCapacity(element_index, theta, this);
        default:
            return 0.0;
    }
}

void CFiniteElementStd::CalCoefLaplacePTC(int, int block)
{
    mat.fill(0.0);
    const int d = coordinate_dimension;
    if (block == 0)
    {
        // K / mu(p, T), no time factor
        CFluidProperties& f = Fluid("CalCoefLaplacePTC");
        double p, T;
        PTCState("CalCoefLaplacePTC", p, T);
        const double mu = FluidPropertyAt(f, &CFluidProperties::Viscosity, p, T, element_index);
        std::array<double, 9> K;
        PermeabilityInMeshAxes(K, false);
        for (int k = 0; k < d * d; ++k) mat[k] = K[k] / mu;
    }
    else if (block == 3)
    {
        // the heat conductivity of the medium
        const std::array<double, 9>& lambda =
            Medium("CalCoefLaplacePTC").HeatConductivityTensor(element_index);
        for (int k = 0; k < d * d; ++k) mat[k] = lambda[k];
    }
}

double CFiniteElementStd::CalCoefAdvectionPTC(int block)
{
    CFluidProperties& f = Fluid("CalCoefAdvectionPTC");
    double p, T;
    PTCState("CalCoefAdvectionPTC", p, T);
    const double beta = f.super_compressibility[0];
    switch (block)
    {
        case 0:
        case 1:
            // d(ln rho)/dp, d(ln rho)/dT
            return PTCDensityLogDerivative(f, block, p, T);
        case 2:
            return beta != 0.0 ? 1.0 - T * beta : 0.0;
        case 3:
            // rho(p, T) c_p
            return FluidPropertyAt(f, &CFluidProperties::Density, p, T, element_index) *
                   FluidPropertyAtReference(f, &CFluidProperties::SpecificHeatCapacity,
                                            element_index);
        default:
            return 0.0;
    }
}

void CFiniteElementStd::AssembleBlockMassPTC()
{
    AssembleBlockMass(&CFiniteElementStd::CalCoefMassPTC, false);
}

// advection(i n + k, j n + l) += ∫ N_k C_(2i+j) v · ∇N_l dΩ
void CFiniteElementStd::AssembleAdvectionPTC()
{
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const int b = 2 * n;
    double* A = DenseData(*advection);
    if (!A)
        ExitWithError("Error in CFiniteElementStd::AssembleAdvectionPTC: the advection matrix of " +
                      process->TypeName() + " is not stored in full");
    const ElementGPVelocity& V = VelocityRecord(element_index, "AssembleAdvectionPTC");
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        double v[3];
        V.GetGPVelocity(gauss_point, v);
        // v . grad N_l
        double vgrad[kNodeBuffer];
        for (int l = 0; l < n; ++l)
        {
            double sum = 0.0;
            for (int k = 0; k < d; ++k) sum += v[k] * grad_linear[k * n + l];
            vgrad[l] = sum;
        }
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                const double c = CalCoefAdvectionPTC(2 * i + j) * w;
                if (c == 0.0) continue;
                for (int k = 0; k < n; ++k)
                    for (int l = 0; l < n; ++l)
                        A[(i * n + k) * b + j * n + l] += shape_linear[k] * c * vgrad[l];
            }
    }
}

// --- Richards flow with vapour diffusion --------------------------------------

void CFiniteElementStd::AssembleRichardsVapourTerms()
{
    if (!VapourDiffusion() || !coupled_process) return;
    RequireTimeStep(*process);
    CMediumProperties& m = Medium("AssembleRichardsVapourTerms");
    CFluidProperties& f = Fluid("AssembleRichardsVapourTerms");
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const double theta = process->numerics->time_theta;
    const double rho_w = FluidPropertyAtReference(f, &CFluidProperties::Density, element_index);
    // The thermal vapour diffusion L and the vapour storage M of the
    // temperature.
    double L[kNodeBuffer * kNodeBuffer] = {};
    double M[kNodeBuffer * kNodeBuffer] = {};
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        const double T = InterpolateNodalValues(coupled_values_old.data()) + 273.15;
        const double p = InterpolateNodalValues(node_values_new.data());
        const double S = m.SaturationCapillaryPressureFunction(-p, 0);
        const double porosity = m.Porosity(element_index, theta);
        const double tau = m.Tortuosity(element_index, local_point.data(), theta, this);
        const double Ss = m.Storativity(element_index, local_point.data(), theta);
        // K_v = exp(p / (T 461.5 rho_w)), rho_v = rho_vs(T) K_v
        const double Kv = std::exp(p / (T * kVapourGasConstant * rho_w));
        const double rho_v = SaturatedVapourDensity(T) * Kv;
        const double Dv = VapourDiffusivity(T, S, porosity, tau);
        // Theta = (drho_vs/dT K_v - rho_v p / (T^2 rho_w 461.5)) / rho_w
        const double dvdT = (SaturatedVapourDensityDerivative(T) * Kv -
                             rho_v * p / (T * T * rho_w * kVapourGasConstant)) /
                            rho_w;
        const double l = w * dvdT * time_unit_factor * Dv;
        const double s = ((1.0 - S) * dvdT + Ss * porosity * S) * porosity * w;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
            {
                double g = 0.0;
                for (int k = 0; k < d; ++k) g += grad_linear[k * n + i] * grad_linear[k * n + j];
                L[i * n + j] += l * g;
                M[i * n + j] += s * shape_linear[i] * shape_linear[j];
            }
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
        {
            L[i * n + j] = L[j * n + i];
            M[i * n + j] = M[j * n + i];
        }
    // -L T° + M (T - T°) / dt, added
    const long o = SingleRowOffset();
    double* element_rhs = rhs->Data();
    for (int i = 0; i < n; ++i)
    {
        double value = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double T_old = coupled_values_old[j] + 273.15;
            const double T_new = coupled_values_new[j] + 273.15;
            value += -T_old * L[i * n + j] + (T_new - T_old) * M[i * n + j] / time_step_size;
        }
        element_rhs[i + rhs_row_offset] += value;
        global_rhs[o + equation_numbers[i]] += value;
    }
}

// --- Multiphase flow with vapour diffusion ------------------------------------

double CFiniteElementStd::CalCoefThermalMultiPhase(int index)
{
    if (index < 0 || index > 3) return 0.0;
    const char* who = "CalCoefThermalMultiPhase";
    CMediumProperties& m = Medium(who);
    CFluidProperties& liquid = Fluid(who);
    CFluidProperties& gas = GasFluid(who);
    const double theta = process->numerics->time_theta;
    const double p1 = InterpolateNodalValues(node_values_new.data());
    const double p2 = InterpolateNodalValues(pressure2_values.data());
    const double T = InterpolateNodalValues(coupled_values_new.data()) + 273.15;
    const double T_old = InterpolateNodalValues(coupled_values_old.data()) + 273.15;
    const double rho_w = FluidPropertyAtReference(liquid, &CFluidProperties::Density, element_index);
    const double S = m.SaturationCapillaryPressureFunction(p1, 0);
    const double n = m.Porosity(element_index, theta);
    // A = M_w / (rho_w R T); drho_v/dT = exp(-A p1) (drho_vs/dT + rho_vs A p1 / T)
    const double A = kWaterMolarMass / (rho_w * kGasConstant * T);
    const double rho_vs = SaturatedVapourDensity(T);
    const double rho_v = rho_vs * std::exp(-A * p1);
    const double dvdT = std::exp(-A * p1) * (SaturatedVapourDensityDerivative(T) + rho_vs * A * p1 / T);
    // the gas without vapour at p_g - p_v
    const double p_v = rho_v * kGasConstant * T / kWaterMolarMass;
    const double rho_ga =
        FluidPropertyAt(gas, &CFluidProperties::Density, p2 - p_v, T, element_index);
    gp_gas_density = rho_ga;
    // the solid's thermal expansion, where the element has a solid
    const double alpha = solid ? solid->thermal_expansion : 0.0;
    switch (index)
    {
        case 0:
            return ((1.0 - S) * n * dvdT / rho_w -
                    (S + (1.0 - S) * rho_v / rho_w) * (1.0 - n) * alpha) *
                   (T - T_old);
        case 1:
            return (-(1.0 - S) * n * dvdT / rho_w - (1.0 - S) * (1.0 - n) * rho_ga * alpha / rho_w) *
                   (T - T_old);
        default:
        {
            // x^2 D_v rho_g M_w M_g / rho_w drho_v/dT (+-R) T / (p2 M_w) f_t
            const double rho_g = rho_ga + rho_v;
            const double x = (rho_ga / gas.molar_mass + rho_v / kWaterMolarMass) / rho_g;
            const double tau = m.Tortuosity(element_index, local_point.data(), theta, this);
            const double Dv = VapourDiffusivity(T, S, n, tau);
            const double R = index == 2 ? kGasConstant : -kGasConstant;
            return x * x * Dv * rho_g * kWaterMolarMass * gas.molar_mass / rho_w * dvdT * R * T /
                   (p2 * kWaterMolarMass) * time_unit_factor;
        }
    }
}

// r(i n + j) = ∫ C_i / dt N_j + C_(i+2) ∇N_j · ∇T dΩ of each phase i
void CFiniteElementStd::AssembleThermalMultiPhaseRHS()
{
    if (!(coupled_process && VapourDiffusion())) return;
    RequireTimeStep(*process);
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    double r[kDoubleBuffer] = {};
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        // grad T of the coupled new temperature, in kelvin
        double gT[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < d; ++k)
            for (int l = 0; l < n; ++l) gT[k] += grad_linear[k * n + l] * (coupled_values_new[l] + 273.15);
        for (int i = 0; i < 2; ++i)
        {
            const double c = CalCoefThermalMultiPhase(i) * w / time_step_size;
            const double c2 = CalCoefThermalMultiPhase(i + 2) * w;
            for (int j = 0; j < n; ++j)
            {
                double g = 0.0;
                for (int k = 0; k < d; ++k) g += grad_linear[k * n + j] * gT[k];
                r[i * n + j] += c * shape_linear[j] + c2 * g;
            }
        }
    }
    const int s = BlockSlot();
    double* element_rhs = rhs->Data();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < n; ++j)
        {
            global_rhs[equation_offsets[s + i] + equation_numbers[j]] -= r[i * n + j];
            element_rhs[i * n + j + rhs_row_offset] -= r[i * n + j];
        }
}

// --- Air flow with a heat process ---------------------------------------------

double CFiniteElementStd::CalCoefThermalAirFlow(int index)
{
    const double T = InterpolateNodalValues(coupled_values_new.data()) + 273.15;
    switch (index)
    {
        case 0:
        {
            // -(n / T) (T - T°)
            const double T_old = InterpolateNodalValues(coupled_values_old.data()) + 273.15;
            const double n = Medium("CalCoefThermalAirFlow")
                                 .Porosity(element_index, process->numerics->time_theta);
            return -(n / T) * (T - T_old);
        }
        case 1:
            return -1.0 / T;
        default:
            return 0.0;
    }
}

// r_i = ∫ C_0 / dt N_i + N_i C_1 v · ∇T - ρ g ∇N_i · (K/μ) e_z dΩ
void CFiniteElementStd::AssembleThermalAirFlowRHS()
{
    if (!(VapourDiffusion() && coupled_process)) return;
    RequireTimeStep(*process);
    CFluidProperties& f = Fluid("AssembleThermalAirFlowRHS");
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    double r[kNodeBuffer] = {};
    // the thermal expansion and its advection by the temperature in kelvin
    AddStorageAndAdvection(&CFiniteElementStd::CalCoefThermalAirFlow, coupled_values_new.data(),
                           273.15, r, "AssembleThermalAirFlowRHS");
    // buoyancy along a vertical axis: rho g (K / mu) of the last direction
    if (coordinate_code % 10 == 2 || axisymmetric)
    {
        std::array<double, 9> K;
        PermeabilityInMeshAxes(K, false);
        for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
        {
            const double w = GaussPoint(gauss_point);
            const double p = InterpolateNodalValues(node_values_new.data());
            const double T = InterpolateNodalValues(coupled_values_new.data()) + 273.15;
            const double rho = FluidPropertyAt(f, &CFluidProperties::Density, p, T, element_index);
            double values[3] = {p, T, static_cast<double>(element_index)};
            const double mu = f.Viscosity(values);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < d; ++k)
                    r[i] -= grad_linear[k * n + i] * rho * w * gravity_constant * K[k * d + d - 1] / mu;
        }
    }
    SubtractFromRightHandSide(r);
}

// --- Heat transport: pressure work and evaporation ----------------------------

double CFiniteElementStd::CalCoefPressureWork(int index)
{
    if (index != 0 && index != 1) return 0.0;
    CFluidProperties& f = Fluid("CalCoefPressureWork");
    const double p = InterpolateNodalValues(coupled_values_new.data());
    const double T = InterpolateNodalValues(node_values_new.data()) + 273.15;
    // rho / rho_r, rho_r of the element's mixture at 4 MPa and 393.15 K
    const double rho = FluidPropertyAt(f, &CFluidProperties::Density, p, T, element_index);
    const double rho_r = FluidPropertyAt(f, &CFluidProperties::Density, kReferencePressure,
                                         kReferenceTemperature, element_index);
    if (index == 1) return rho / rho_r - 1.0;
    // n (p - p°) rho / rho_r
    const double p_old = InterpolateNodalValues(coupled_values_old.data());
    const double n = Medium("CalCoefPressureWork").Porosity(element_index, process->numerics->time_theta);
    return n * (p - p_old) * rho / rho_r;
}

// r_i = ∫ C_0 / dt N_i + N_i C_1 v · ∇p dΩ
void CFiniteElementStd::AssemblePressureWorkRHS()
{
    if (!(fluid && fluid->density_model == DENSITY_MIXTURE && VapourDiffusion() && coupled_process))
        return;
    RequireTimeStep(*process);
    double r[kNodeBuffer] = {};
    AddStorageAndAdvection(&CFiniteElementStd::CalCoefPressureWork, coupled_values_new.data(), 0.0,
                           r, "AssemblePressureWorkRHS");
    SubtractFromRightHandSide(r);
}

double CFiniteElementStd::CalCoefEvaporation(int index)
{
    if (index == 2 || index == 3) mat.fill(0.0);
    if (index != 0 && index != 2 && index != 3) return 0.0;
    CMediumProperties& m = Medium("CalCoefEvaporation");
    CFluidProperties& f = Fluid("CalCoefEvaporation");
    const double pc = InterpolateNodalValues(coupled_values_new.data());
    const double p2 = InterpolateNodalValues(pressure2_values.data());
    const double T = InterpolateNodalValues(node_values_new.data()) + 273.15;
    const double rho_w = FluidPropertyAt(f, &CFluidProperties::Density, p2 - pc, T, element_index);
    const double S = m.SaturationCapillaryPressureFunction(pc, 0);
    const double L = m.evaporation_model == EVAPORATION_VAPOUR_TRANSPORT ? kLatentHeat : 0.0;
    if (index == 0)
    {
        // rho_w L n D (p_c - p_c°), D = dS/dpc
        const double theta = process->numerics->time_theta;
        const double D = -m.SaturationCapillaryPressureDerivative(S, rho_w, theta);
        const double n = m.Porosity(element_index, theta);
        return rho_w * L * n * D * (pc - InterpolateNodalValues(coupled_values_old.data()));
    }
    // +-f_t k_r(S, 0) rho_w L / mu_w K
    const double mu = FluidPropertyAtReference(f, &CFluidProperties::Viscosity, element_index);
    const double c = m.PermeabilitySaturationFunction(S, 0) * rho_w * L / mu;
    SetScaledPermeability(index == 2 ? c : -c);
    return 0.0;
}

// r_j = ∫ C_0 / dt N_j + ∇N_j · T_2 ∇p_c + ∇N_j · T_3 ∇p_g - ρ_w g ∇N_j · T_2 e_z dΩ
// (the tensors by their diagonal)
void CFiniteElementStd::AssembleEvaporationRHS()
{
    if (!medium || medium->evaporation_model != EVAPORATION_VAPOUR_TRANSPORT) return;
    if (!coupled_process || !(coupled_process->type_code == TYPE_CODE_MULTI_PHASE_FLOW ||
                              coupled_process->type_code == TYPE_CODE_DEFORMATION_H2))
        ExitWithError("Error in CFiniteElementStd::AssembleEvaporationRHS: the evaporation of medium " +
                      medium->name + " ($EVAPORATION 647) needs a MULTI_PHASE_FLOW process "
                      "beside " + process->TypeName() + " for the capillary and gas pressures");
    RequireTimeStep(*process);
    CFluidProperties& f = Fluid("AssembleEvaporationRHS");
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const bool gravity = coordinate_code % 10 == 2 || axisymmetric;
    double r[kNodeBuffer] = {};
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        const double c0 = CalCoefEvaporation(0) * w / time_step_size;
        for (int j = 0; j < n; ++j) r[j] += c0 * shape_linear[j];
        // sum_j sum_d T(d, d) dN_i/dx_d dN_j/dx_d of the capillary and the
        // gas pressures
        for (int index = 2; index <= 3; ++index)
        {
            CalCoefEvaporation(index);
            const double* values = index == 2 ? coupled_values_new.data() : pressure2_values.data();
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    for (int k = 0; k < d; ++k)
                        r[i] += w * mat[k * d + k] * grad_linear[k * n + i] *
                                grad_linear[k * n + j] * values[j];
        }
        if (!gravity) continue;
        CalCoefEvaporation(2);
        const double pc = InterpolateNodalValues(coupled_values_new.data());
        const double p2 = InterpolateNodalValues(pressure2_values.data());
        const double T = InterpolateNodalValues(node_values_new.data()) + 273.15;
        const double rho_w = FluidPropertyAt(f, &CFluidProperties::Density, p2 - pc, T, element_index);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < d; ++k)
                r[i] -= grad_linear[k * n + i] * gravity_constant * rho_w * w * mat[k * d + d - 1];
    }
    SubtractFromRightHandSide(r);
}
}  // namespace FiniteElement
