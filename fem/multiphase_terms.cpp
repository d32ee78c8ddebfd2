// Element terms of the flow kinds with two unknowns and two fluids:
// MULTI_PHASE_FLOW and DEFORMATION_H2 (kind 11: capillary pressure
// PRESSURE1 and gas pressure PRESSURE2), PS_GLOBAL (kind 12: liquid pressure
// PRESSURE1 and gas saturation SATURATION2). Block 2i + j couples equation i
// (0 liquid, 1 gas) with unknown j. The coefficients of a point are
// computed once (MultiPhaseAt, PSGlobalAt) and shared by its blocks.
//
// Kind 11 writes both mass balances divided by the liquid density:
//   liquid: n dS/dpc dpc/dt - div(k_r,w/mu_w K grad(p_g - p_c)) = 0,
//   gas:    -n rho_ga/rho_w dS/dpc dpc/dt
//           - div(rho_ga/rho_w k_r,g/mu_g K grad p_g) = 0,
// with water vapour in the gas (its diffusion and storage) when the medium
// diffuses vapour ($DIFFUSION 273) and a heat process is coupled.
// Kind 12 writes each balance divided by its phase's reference density:
//   liquid: n Sw c_w dp/dt - n dS2/dt - div(k_r,w/mu_w K grad p) = 0,
//   gas:    n S2 c_g dp/dt + n dS2/dt - div(k_r,g/mu_g K grad(p + p_c)) = 0.
#include <algorithm>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/fluid_state.h"
#include "fem/scalar_element.h"
#include "materials/vapour.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/element.h"
#include "solvers/numerics.h"

namespace FiniteElement
{

CFluidProperties& CFiniteElementStd::GasFluid(const char* caller) const
{
    if (!gas_fluid)
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": " +
                      process->TypeName() +
                      " needs a gas fluid, but the fluid file gives no fluid of $FLUID_TYPE GAS");
    return *gas_fluid;
}

double CFiniteElementStd::CoupledTemperature(const double* values, double shift,
                                             double without) const
{
    return coupled_process ? InterpolateNodalValues(values) + shift : without;
}

void CFiniteElementStd::SetScaledPermeability(double c)
{
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, false);
    const int d = coordinate_dimension;
    const double f = c * time_unit_factor;
    for (int k = 0; k < d * d; ++k) mat[k] = K[k] * f;
}

bool CFiniteElementStd::NewMultiPhasePoint()
{
    MultiPhasePoint& s = multiphase_point_;
    if (s.generation == geometry_generation && s.point == local_point) return false;
    s = MultiPhasePoint{};
    s.generation = geometry_generation;
    s.point = local_point;
    return true;
}

const CFiniteElementStd::MultiPhasePoint& CFiniteElementStd::MultiPhaseAt(const char* who)
{
    MultiPhasePoint& s = multiphase_point_;
    if (!NewMultiPhasePoint()) return s;
    CMediumProperties& m = Medium(who);
    CFluidProperties& liquid = Fluid(who);
    CFluidProperties& gas = GasFluid(who);
    const double theta = process->numerics->time_theta;
    // p_c and p_g at the point; T of a coupled heat process in kelvin
    gp_pressure = InterpolateNodalValues(node_values_new.data());
    gp_pressure2 = InterpolateNodalValues(pressure2_values.data());
    s.vapour = VapourDiffusion() && coupled_process;
    s.T = CoupledTemperature(coupled_values_new.data(), 273.15, 293.15);
    gp_temperature = s.T;
    s.S = m.SaturationCapillaryPressureFunction(gp_pressure, 0);
    s.n = m.Porosity(element_index, theta);
    s.rho_w = FluidPropertyAt(liquid, &CFluidProperties::Density, gp_pressure, s.T, element_index);
    s.mu_w = FluidPropertyAtReference(liquid, &CFluidProperties::Viscosity, element_index);
    s.mu_g = FluidPropertyAtReference(gas, &CFluidProperties::Viscosity, element_index);
    s.kr_w = m.PermeabilitySaturationFunction(s.S, 0);
    s.kr_g = m.PermeabilitySaturationFunction(s.S, 1);
    if (s.vapour)
    {
        // the vapour of the liquid at p_c, and its pressure p_v = rho_v R T / M_w
        s.rho_v = VapourDensity(s.T, gp_pressure, s.rho_w);
        s.p_v = s.rho_v * kGasConstant * s.T / kWaterMolarMass;
        const double tau = m.Tortuosity(element_index, local_point.data(), theta, this);
        s.Dv = VapourDiffusivity(s.T, s.S, s.n, tau);
    }
    // the gas without vapour at p_g - p_v
    s.rho_ga = FluidPropertyAt(gas, &CFluidProperties::Density, gp_pressure2 - s.p_v, s.T, element_index);
    s.rho_g = s.rho_ga + s.rho_v;
    // x = (rho_ga / M_g + rho_v / M_w) / rho_g
    s.x = (s.rho_ga / gas.molar_mass + s.rho_v / kWaterMolarMass) / s.rho_g;
    gp_saturation = s.S;
    gp_porosity = s.n;
    gp_density = s.rho_w;
    gp_vapour_density = s.rho_v;
    gp_vapour_pressure = s.p_v;
    gp_gas_density = s.rho_ga;
    gp_gas_phase_density = s.rho_g;
    return s;
}

// The volumetric strain rate stores liquid by S (with vapour also the vapour
// in the gas space, (1 - S) rho_v / rho_w) and gas by (1 - S) rho_ga / rho_w.
double CFiniteElementStd::CalCoefStrainCouplingMultiPhase(int phase)
{
    const MultiPhasePoint& s = MultiPhaseAt("CalCoefStrainCouplingMultiPhase");
    switch (phase)
    {
        case 0:
            return s.vapour ? s.S + (1.0 - s.S) * s.rho_v / s.rho_w : s.S;
        case 1:
            return (1.0 - s.S) * s.rho_ga / s.rho_w;
        default:
            return 0.0;
    }
}

double CFiniteElementStd::CalCoefMassMultiPhase(int block)
{
    if (process->numerics->mass_lumping) EvaluateShapeFunctions(1);
    MultiPhaseAt("CalCoefMassMultiPhase");
    MultiPhasePoint& s = multiphase_point_;
    if ((block == 0 || block == 2) && !s.has_derivative)
    {
        // D = dS/dpc (negative)
        s.D = -Medium("CalCoefMassMultiPhase")
                   .SaturationCapillaryPressureDerivative(s.S, s.rho_w,
                                                          process->numerics->time_theta);
        s.has_derivative = true;
        gp_saturation_derivative = s.D;
    }
    const double M_g = GasFluid("CalCoefMassMultiPhase").molar_mass;
    const double RT = kGasConstant * s.T;
    switch (block)
    {
        case 0:
            // n D, with vapour n D - rho_v n D / rho_w - rho_v n (1 - S) M_w / (rho_w^2 R T)
            if (!s.vapour) return s.n * s.D;
            return s.n * s.D - s.rho_v * s.n * s.D / s.rho_w -
                   s.rho_v * s.n * (1.0 - s.S) * kWaterMolarMass / (s.rho_w * s.rho_w * RT);
        case 2:
            // -n rho_ga D / rho_w, with vapour n ((1 - S) M_w rho_v / (rho_w^2 R T) - rho_ga D / rho_w)
            if (!s.vapour) return -s.n * s.rho_ga * s.D / s.rho_w;
            return s.n * ((1.0 - s.S) * kWaterMolarMass * s.rho_v / (s.rho_w * s.rho_w * RT) -
                          s.rho_ga * s.D / s.rho_w);
        case 3:
            // the vapour-free gas stored by its pressure: (1 - S) n M_g / (T R rho_w)
            return s.vapour ? (1.0 - s.S) * s.n * M_g / (RT * s.rho_w) : 0.0;
        default:
            return 0.0;
    }
}

void CFiniteElementStd::CalCoefLaplaceMultiPhase(int mode, int block)
{
    mat.fill(0.0);
    const MultiPhasePoint& s = MultiPhaseAt("CalCoefLaplaceMultiPhase");
    const double M_g = GasFluid("CalCoefLaplaceMultiPhase").molar_mass;
    const double p2 = gp_pressure2;
    const int d = coordinate_dimension;
    // The diffusive vapour flux x^2 D_v M_w M_g rho_g / rho_w on the diagonal.
    const double diffusion =
        s.vapour ? s.x * s.x * s.Dv * kWaterMolarMass * M_g * s.rho_g / s.rho_w : 0.0;
    auto add_to_diagonal = [&](double value)
    {
        for (int i = 0; i < d; ++i) mat[i * d + i] += value;
    };
    const double f_t = time_unit_factor;
    switch (block)
    {
        case 0:
            // -(k_r,w / mu_w) K f_t, less the vapour diffusion by p_c
            SetScaledPermeability(-s.kr_w / s.mu_w);
            if (mode == 0 && s.vapour) add_to_diagonal(-f_t * s.rho_v / (s.rho_w * p2) * diffusion);
            return;
        case 1:
        {
            // (k_r,w / mu_w + k_r,g rho_v / (mu_g rho_w)) K f_t, less the
            // vapour diffusion by p_g
            double c = s.kr_w / s.mu_w;
            if (s.vapour)
            {
                const double gas = s.kr_g * s.rho_v / (s.mu_g * s.rho_w);
                c += mode == 0 ? gas : gas * s.rho_g / s.rho_w;
            }
            SetScaledPermeability(c);
            if (mode == 0 && s.vapour) add_to_diagonal(-diffusion * f_t * s.p_v / (p2 * p2));
            return;
        }
        case 2:
            // the vapour diffusion by p_c in the gas equation
            if (s.vapour) add_to_diagonal(diffusion * s.rho_v * f_t / (s.rho_w * p2));
            return;
        case 3:
        {
            // k_r,g rho_ga / (mu_g rho_w) K f_t (times rho_ga / rho_w for gravity)
            double c = s.kr_g * s.rho_ga / (s.mu_g * s.rho_w);
            if (mode != 0) c *= s.rho_ga / s.rho_w;
            SetScaledPermeability(c);
            if (mode == 0 && s.vapour) add_to_diagonal(f_t * diffusion * s.p_v / (p2 * p2));
            return;
        }
        case 4:
            // the gas mobility of the gas velocity
            SetScaledPermeability(s.kr_g / s.mu_g);
            return;
        default:
            return;
    }
}

const CFiniteElementStd::MultiPhasePoint& CFiniteElementStd::PSGlobalAt(const char* who)
{
    MultiPhasePoint& s = multiphase_point_;
    if (!NewMultiPhasePoint()) return s;
    CMediumProperties& m = Medium(who);
    CFluidProperties& liquid = Fluid(who);
    CFluidProperties& gas = GasFluid(who);
    gp_pressure = InterpolateNodalValues(node_values_new.data());
    s.S = 1.0 - InterpolateNodalValues(saturation2_values.data());
    s.n = m.Porosity(element_index, process->numerics->time_theta);
    s.T = CoupledTemperature(coupled_values_new.data(), 0.0, gas.reference_temperature);
    s.pc = m.CapillaryPressureFunction(element_index, local_point.data(), 1.0, 0, s.S);
    s.rho_w = FluidPropertyAtReference(liquid, &CFluidProperties::Density, element_index);
    s.rho_g = FluidPropertyAtReference(gas, &CFluidProperties::Density, element_index);
    s.mu_w = FluidPropertyAtReference(liquid, &CFluidProperties::Viscosity, element_index);
    s.mu_g = FluidPropertyAtReference(gas, &CFluidProperties::Viscosity, element_index);
    s.mu_g_pc = FluidPropertyAt(gas, &CFluidProperties::Viscosity, gp_pressure + s.pc, s.T, element_index);
    s.kr_w = m.PermeabilitySaturationFunction(s.S, 0);
    s.kr_g = m.PermeabilitySaturationFunction(s.S, 1);
    gp_saturation = s.S;
    gp_porosity = s.n;
    return s;
}

double CFiniteElementStd::CalCoefMassPSGlobal(int block)
{
    if (process->numerics->mass_lumping) EvaluateShapeFunctions(1);
    const MultiPhasePoint& s = PSGlobalAt("CalCoefMassPSGlobal");
    switch (block)
    {
        case 0:
        {
            // n Sw (drho_w/dp) / rho_w
            CFluidProperties& liquid = Fluid("CalCoefMassPSGlobal");
            const double T = CoupledTemperature(coupled_values_new.data(), 0.0,
                                                liquid.reference_temperature);
            return s.n * s.S * liquid.DensityPressureDerivative(gp_pressure, T) / s.rho_w;
        }
        case 1:
            return -s.n;
        case 2:
            // n (1 - Sw) (drho_g/dp at p + p_c) / rho_g
            return s.n * (1.0 - s.S) *
                   GasFluid("CalCoefMassPSGlobal").DensityPressureDerivative(gp_pressure + s.pc, s.T) /
                   s.rho_g;
        case 3:
            return s.n;
        default:
            return 0.0;
    }
}

double CFiniteElementStd::PSGlobalWettingSaturation()
{
    const CNumericalSettings& N = *process->numerics;
    if (N.upwinding_parameter != 1.0) return PSGlobalAt("CalCoefLaplacePSGlobal").S;
    // full upwinding: 1 - S2 at the node of the lowest liquid pressure
    return 1.0 - saturation2_values[UpwindElement(N.upwinding_method, 0)];
}

double CFiniteElementStd::PSGlobalGasSaturation()
{
    const CNumericalSettings& N = *process->numerics;
    double S2 = N.upwinding_parameter == 1.0
                    ? saturation2_values[UpwindElement(N.upwinding_method, 1)]
                    : InterpolateNodalValues(saturation2_values.data());
    const double Sr = Medium("CalCoefLaplacePSGlobal").residual_saturation[1];
    return std::clamp(S2, Sr, 1.0);
}

void CFiniteElementStd::CalCoefLaplacePSGlobal(int mode, int block)
{
    mat.fill(0.0);
    const MultiPhasePoint& s = PSGlobalAt("CalCoefLaplacePSGlobal");
    CMediumProperties& m = Medium("CalCoefLaplacePSGlobal");
    const bool upwind = process->numerics->upwinding_parameter == 1.0;
    // k_r,g / mu_g at (p + p_c(Sw), T) for the wetting saturation Sw
    auto gas_mobility = [&](double Sw)
    {
        if (!upwind && Sw == s.S) return s.kr_g / s.mu_g_pc;
        const double pc = m.CapillaryPressureFunction(element_index, local_point.data(), 1.0, 0, Sw);
        const double mu = FluidPropertyAt(GasFluid("CalCoefLaplacePSGlobal"), &CFluidProperties::Viscosity,
                             gp_pressure + pc, s.T, element_index);
        return m.PermeabilitySaturationFunction(Sw, 1) / mu;
    };
    switch (block)
    {
        case 0:
        {
            // k_r,w(Sw) / mu_w K f_t
            const double Sw = PSGlobalWettingSaturation();
            SetScaledPermeability((upwind ? m.PermeabilitySaturationFunction(Sw, 0) : s.kr_w) /
                                  s.mu_w);
            return;
        }
        case 2:
        {
            // k_r,g(Sw) / mu_g K f_t (times rho_g / rho_w for gravity)
            double c = gas_mobility(PSGlobalWettingSaturation());
            if (mode != 0) c *= s.rho_g / s.rho_w;
            SetScaledPermeability(c);
            return;
        }
        case 3:
        {
            // -(k_r,g / mu_g) dp_c/dSw K f_t: the gas flux of the capillary
            // pressure by the saturation gradient
            if (!capillary_saturation_gradient) return;
            const double Sw = 1.0 - PSGlobalGasSaturation();
            const double dpc = m.capillary_pressure_parameter < 2.220446e-16
                                   ? 0.0
                                   : m.CapillaryPressureSaturationDerivative(Sw, 1000.0, 1.0);
            SetScaledPermeability(-gas_mobility(Sw) * dpc);
            return;
        }
        case 4:
            // the gas mobility of the gas velocity
            SetScaledPermeability(m.PermeabilitySaturationFunction(1.0 - PSGlobalGasSaturation(), 1) /
                                  s.mu_g);
            return;
        default:
            return;
    }
}

void CFiniteElementStd::AssembleBlockMass(double (CFiniteElementStd::*coefficient)(int),
                                          bool lumped)
{
    const int n = corner_node_count;
    const int b = 2 * n;
    double* M = DenseData(*mass2);
    if (!M)
        ExitWithError("Error in CFiniteElementStd::AssembleBlockMass: the block mass matrix of " +
                      process->TypeName() + " is not stored in full");
    double C[4];
    if (lumped)
    {
        // mass2(a + i n, a + j n) = C_(2i+j) V / n, C at the element centre
        const double V = LumpedVolume();
        SetCenterPoint();
        EvaluateShapeFunctions(1);
        for (int k = 0; k < 4; ++k)
        {
            C[k] = (this->*coefficient)(k);
            process->stability_coefficient = C[k];
        }
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int a = 0; a < n; ++a)
                    M[(a + i * n) * b + a + j * n] = C[2 * i + j] * V / n;
        return;
    }
    // mass2(a + i n, c + j n) += ∫ C_(2i+j) N_a N_c dΩ
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        for (int k = 0; k < 4; ++k) C[k] = (this->*coefficient)(k) * w;
        const double* N = shape_linear.data();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                const double c = C[2 * i + j];
                if (c == 0.0) continue;
                for (int a = 0; a < n; ++a)
                    for (int e = 0; e < n; ++e) M[(a + i * n) * b + e + j * n] += N[a] * N[e] * c;
            }
    }
}

void CFiniteElementStd::AssembleBlockMassMultiPhase()
{
    AssembleBlockMass(&CFiniteElementStd::CalCoefMassMultiPhase, false);
}

void CFiniteElementStd::AssembleLumpedBlockMassMultiPhase()
{
    AssembleBlockMass(&CFiniteElementStd::CalCoefMassMultiPhase, true);
}

void CFiniteElementStd::AssembleBlockMassPSGlobal()
{
    AssembleBlockMass(&CFiniteElementStd::CalCoefMassPSGlobal, false);
}

void CFiniteElementStd::AssembleLumpedBlockMassPSGlobal()
{
    AssembleBlockMass(&CFiniteElementStd::CalCoefMassPSGlobal, true);
}

double CFiniteElementStd::CalCoefPSGlobalRHS(int block)
{
    if (block != 1) return 0.0;
    // -(drho_g/dT at (p + p_c, T)) (1 - Sw) n / rho_g
    const MultiPhasePoint& s = PSGlobalAt("CalCoefPSGlobalRHS");
    return -GasFluid("CalCoefPSGlobalRHS").DensityTemperatureDerivative(gp_pressure + s.pc, s.T) *
           (1.0 - s.S) * s.n / s.rho_g;
}

// r(n + a) = ∫ C_1 (T - T°) / dt N_a dΩ into the gas rows
void CFiniteElementStd::AssemblePSGlobalRHS()
{
    if (!coupled_process) return;
    RequireTimeStep(*process);
    const int n = corner_node_count;
    double r[kNodeBuffer] = {};
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        const double dT = InterpolateNodalValues(coupled_values_new.data()) -
                          InterpolateNodalValues(coupled_values_old.data());
        if (dT == 0.0) continue;
        const double f = CalCoefPSGlobalRHS(1) * dT / time_step_size * w;
        for (int a = 0; a < n; ++a) r[a] += f * shape_linear[a];
    }
    const long o = equation_offsets[BlockSlot() + 1];
    double* element_rhs = rhs->Data();
    for (int a = 0; a < n; ++a)
    {
        global_rhs[o + equation_numbers[a]] += r[a];
        element_rhs[n + a + rhs_row_offset] += r[a];
    }
}

void CFiniteElementStd::CalCoefCapillaryGradient(int block)
{
    mat.fill(0.0);
    // k_r,g(Sw) / mu_g K f_t for block 2; block 3 is 0
    if (block != 2) return;
    const MultiPhasePoint& s = PSGlobalAt("CalCoefCapillaryGradient");
    SetScaledPermeability(s.kr_g / s.mu_g);
}

// r(n + a) = ∫ ∇N_a · T ∇N_b dΩ P_b with P = -p_c, into the gas rows
void CFiniteElementStd::AssembleCapillaryPressureRHS()
{
    if (capillary_pressure_index < 0)
        ExitWithError("Error in CFiniteElementStd::AssembleCapillaryPressureRHS: " +
                      process->TypeName() + " has no PRESSURE_CAP column");
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    // The capillary pressures in a buffer of their own; the later terms
    // read the primary values.
    double* P = extra_buffer_1.data();
    GatherColumn(*process, capillary_pressure_index, P);
    for (int b = 0; b < n; ++b) P[b] = -P[b];
    double r[kNodeBuffer] = {};
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        for (int block = 2; block <= 3; ++block)
        {
            CalCoefCapillaryGradient(block);
            // T grad P
            double g[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < d; ++k)
                for (int l = 0; l < d; ++l)
                {
                    double dP = 0.0;
                    for (int b = 0; b < n; ++b) dP += grad_linear[l * n + b] * P[b];
                    g[k] += mat[k * d + l] * dP;
                }
            for (int a = 0; a < n; ++a)
                for (int k = 0; k < d; ++k) r[a] += w * grad_linear[k * n + a] * g[k];
        }
    }
    const long o = equation_offsets[BlockSlot() + 1];
    double* element_rhs = rhs->Data();
    for (int a = 0; a < n; ++a)
    {
        global_rhs[o + equation_numbers[a]] += r[a];
        element_rhs[n + a + rhs_row_offset] += r[a];
    }
}
}  // namespace FiniteElement
