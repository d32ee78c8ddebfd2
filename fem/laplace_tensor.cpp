// The material tensor of the conductance term of each assembly kind, in the
// mesh axes: k/mu for liquid flow, the hydraulic conductivity for groundwater
// flow, heat conduction and dispersion, mass dispersion, k k_r/mu for
// Richards flow, the friction law of overland flow, k/mu(p, T) for air flow.
// The same tensor serves the velocities and the gravity terms; the
// dispersion tensors are those of the current Gauss point.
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
#include "mesh/element.h"
#include "mesh/node.h"
#include "processes/type_code.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
void CFiniteElementStd::PermeabilityInMeshAxes(std::array<double, 9>& K, bool rotate) const
{
    CMediumProperties& m = Medium("LaplaceCoefficientTensor");
    const std::array<double, 9> Km = m.PermeabilityTensor(element_index);
    // The medium's tensor has the stride of its geometry dimension.
    const int gd = m.geo_dimension > 0 ? m.geo_dimension : 1;
    const int cd = coordinate_dimension;
    const int ed = element_dimension;
    K.fill(0.0);
    // A lower-dimensional element takes its own-dimension tensor when asked
    // to, or when the medium has no tensor of the mesh's dimension.
    const bool lower = ed < cd && (rotate || gd < cd);
    const int needed = lower ? ed : cd;
    if (gd < needed)
        ExitWithError("Error in CFiniteElementStd::LaplaceCoefficientTensor: medium " + m.name +
                      " gives a permeability tensor of dimension " + std::to_string(gd) +
                      " ($GEOMETRY_DIMENSION), but element " + std::to_string(element_index) +
                      " of " + process->TypeName() + " needs dimension " +
                      std::to_string(needed));
    if (!lower && gd == cd)
    {
        // Same stride: the medium's tensor as it is (zero beyond cd x cd).
        K = Km;
        return;
    }
    if (!lower)
    {
        for (int i = 0; i < cd; ++i)
            for (int j = 0; j < cd; ++j) K[i * cd + j] = Km[i * gd + j];
        return;
    }
    if (!mesh_element->Transform())
        ExitWithError("Error in CFiniteElementStd::LaplaceCoefficientTensor: element " +
                      std::to_string(element_index) + " has no transform matrix");
    const Mesh_Group::ElementTransform& T = *mesh_element->Transform();
    // The mesh axes in global axes: an x-z plane's second axis is z.
    const int axes[3] = {0, coordinate_code == 22 ? 2 : 1, 2};
    // K = T K_l T^t over the element's own axes
    for (int i = 0; i < cd; ++i)
        for (int j = 0; j < cd; ++j)
        {
            double sum = 0.0;
            for (int a = 0; a < ed; ++a)
                for (int b = 0; b < ed; ++b)
                    sum += T(axes[i], a) * Km[a * gd + b] * T(axes[j], b);
            K[i * cd + j] = sum;
        }
}

bool CFiniteElementStd::PermeabilityIsElementConstant() const
{
    // An isotropic permeability of models 2 to 7 reads or stores process
    // values at each call; the others are the medium's numbers.
    const CMediumProperties* m = medium;
    return m && (m->permeability_tensor_type != 0 || m->permeability_model < 2 ||
                 m->permeability_model > 7);
}

double CFiniteElementStd::CoupledValueOrReference(const double* values, double shift,
                                                  const CFluidProperties& f) const
{
    return CoupledTemperature(values, shift, f.reference_temperature);
}

void CFiniteElementStd::ApplyStressFactors(CMediumProperties& m, std::array<double, 9>& K) const
{
    // The factors of $PERMEABILITY_FUNCTION_STRESS on the diagonal, at the
    // coupled temperature (296 K without a coupled process).
    if (m.stress_permeability_model <= 1) return;
    double factors[3] = {1.0, 1.0, 1.0};
    const double T =
        coupled_process ? InterpolateNodalValues(coupled_values_new.data()) + 273.15 : 296.0;
    m.PermeabilityFunctionStress(factors, T);
    const int d = coordinate_dimension;
    for (int i = 0; i < d && i < 3; ++i) K[i * d + i] *= factors[i];
}

void CFiniteElementStd::LiquidFlowTensor(int, int)
{
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, true);
    const int d = coordinate_dimension;
    CMediumProperties& m = *medium;
    ApplyStressFactors(m, K);
    double mu = 1.0;
    if (!(gravity_constant < DBL_EPSILON || head_form))
    {
        CFluidProperties& f = Fluid("LaplaceCoefficientTensor");
        double values[3] = {InterpolateNodalValues(node_values_new.data()),
                            CoupledValueOrReference(coupled_values_old.data(), 0.0, f), 0.0};
        mu = f.Viscosity(values);
    }
    // k / mu
    for (int k = 0; k < d * d; ++k) mat[k] = K[k] / mu;
}

void CFiniteElementStd::OverlandFlowTensor(int, int)
{
    CMediumProperties& m = Medium("LaplaceCoefficientTensor");
    const int n = corner_node_count;
    // Water depths above the ground, none below it.
    double depth[kNodeBuffer], elevation[kNodeBuffer];
    double mean_depth = 0.0;
    for (int i = 0; i < n; ++i)
    {
        elevation[i] = mesh_element->nodes[i]->z;
        depth[i] = std::fmax(node_values_new[i] - elevation[i], 0.0);
        mean_depth += depth[i] / n;
    }
    const double c = m.permeability_tensor[0];
    if (!(c > 0.0))
        ExitWithError("Error in CFiniteElementStd::LaplaceCoefficientTensor: medium " + m.name +
                      " gives the friction coefficient " + std::to_string(c) +
                      " (the first $PERMEABILITY_TENSOR value) for " + process->TypeName() +
                      "; it must be positive");
    double X = 1.0;
    if (m.conductivity_model == 3)
    {
        if (mean_depth <= 0.0)
            X = 0.0;  // a dry element conducts nothing
        else
        {
            // q = dm^(1/6) / c
            const double q = std::pow(mean_depth, 1.0 / 6.0) / c;
            // s = (G_d + G_z) J^-1 with G = dN/dx times depth and elevation
            double G[3] = {0.0, 0.0, 0.0};
            const int ed = element_dimension;
            for (int k = 0; k < ed; ++k)
                for (int i = 0; i < n; ++i)
                    G[k] += grad_linear[k * n + i] * (depth[i] + elevation[i]);
            double s[2] = {0.0, 0.0};
            for (int k = 0; k < ed && k < 2; ++k)
                for (int j = 0; j < ed; ++j) s[k] += G[j] * inverse_jacobian[j * ed + k];
            // r = ((s1^2 + s0^2) / q^4)^(1/4)
            double r = std::pow((s[1] * s[1] + s[0] * s[0]) / std::pow(q, 4.0), 0.25);
            if (std::fabs(r) < 1e-7) r = 1e-7;
            // X = dm^(5/3) / q^2 / r
            X = std::pow(mean_depth, 5.0 / 3.0) / (q * q) / r;
        }
    }
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, false);
    const int d = coordinate_dimension;
    for (int k = 0; k < d * d; ++k) mat[k] = X * K[k] / c;
}

void CFiniteElementStd::LaplaceCoefficientTensor(int phase, int block)
{
    EvaluateShapeFunctions(1);
    const AssemblyKindRow& kind = Kind("LaplaceCoefficientTensor");
    if (kind.coefficients.conductance) (this->*kind.coefficients.conductance)(phase, block);
}

void CFiniteElementStd::GroundwaterFlowTensor(int, int)
{
    // K u, a hydraulic conductivity
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, false);
    const int d = coordinate_dimension;
    for (int k = 0; k < d * d; ++k) mat[k] = K[k] * time_unit_factor;
}

double CFiniteElementStd::TwoPhaseMobility(double Sn, int k)
{
    if (k < 0 || k >= static_cast<int>(fluid_properties.size()))
        ExitWithError("Error in CFiniteElementStd::LaplaceCoefficientTensor: TWO_PHASE_FLOW needs "
                      "the fluid of phase " +
                      std::to_string(k) + ", but the fluid file gives " +
                      std::to_string(fluid_properties.size()) + " fluids");
    // k_r(1 - S_n, k) u / mu_k
    CFluidProperties& f = *fluid_properties[k];
    f.element = this;
    return Medium("LaplaceCoefficientTensor").PermeabilitySaturationFunction(1.0 - Sn, k) *
           time_unit_factor / f.Viscosity();
}

double CFiniteElementStd::TwoPhaseSaturation()
{
    // The new SATURATION2: the own primary variable of the saturation
    // process, the partner's for the pressure process.
    const int phase = process->list_position;
    if (phase == 1)
    {
        saturation1_index_new = primary_index_new;
        GatherColumn(*process, primary_index_new, saturation_values.data());
    }
    else
    {
        if (!coupled_process)
            ExitWithError("Error in CFiniteElementStd::LaplaceCoefficientTensor: the pressure "
                          "process of TWO_PHASE_FLOW has no saturation process");
        saturation1_index_new = coupled_index_new;
        GatherColumn(*coupled_process, coupled_index_new, saturation_values.data());
    }
    return InterpolateNodalValues(saturation_values.data());
}

void CFiniteElementStd::TwoPhaseFlowTensor(int a, int)
{
    const int phase = process->list_position;
    if (phase != 0 && phase != 1) return;
    const double Sn = TwoPhaseSaturation();
    gp_saturation = 1.0 - Sn;
    // The velocity of the process's phase, or (pressure equation) the total
    // mobility; the capillary right-hand side takes the second fluid's alone.
    double c = 0.0;
    if (phase == 1 || a == 1)
        c = TwoPhaseMobility(Sn, phase);
    else
        for (int v = process->capillary_switch == 1 ? 1 : 0; v < 2; ++v)
            c += TwoPhaseMobility(Sn, v);
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, false);
    const int d = coordinate_dimension;
    for (int k = 0; k < d * d; ++k) mat[k] = K[k] * c;
}

void CFiniteElementStd::CalCoefLaplaceTwoPhase(int k)
{
    // f_t k_r(1 - S2, k) / mu_k K, fluid 1 for the saturation process
    const int phase = process->list_position;
    if (phase != 0 && phase != 1) return;
    const double c = TwoPhaseMobility(TwoPhaseSaturation(), phase == 1 ? 1 : k);
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, false);
    const int d = coordinate_dimension;
    for (int i = 0; i < d * d; ++i) mat[i] = K[i] * c;
}

void CFiniteElementStd::HeatTransportTensor(int, int)
{
    CSolidProperties& s = RequireSolid("LaplaceCoefficientTensor");
    CMediumProperties& m = Medium("LaplaceCoefficientTensor");
    const int d = coordinate_dimension;
    // A scalar conductivity on the diagonal.
    auto diagonal = [&](double lambda)
    {
        mat.fill(0.0);
        for (int i = 0; i < d; ++i) mat[i * d + i] = lambda;
    };
    // The solid's conductivity model decides.
    switch (s.conductivity_model)
    {
        case 1:
            gp_temperature = InterpolateNodalValues(node_values_new.data());
            mat = m.HeatDispersionTensor(gauss_point);
            return;
        case 2:
            gp_temperature = InterpolateNodalValues(node_values_new.data());
            diagonal(s.HeatConductivity(gp_temperature));
            return;
        case 3:
        case 4:
        {
            // The conductivity of the liquid saturation; saturated without
            // a flow, and under a saturated flow without a capillary model.
            const bool saturated =
                !coupled_process ||
                (coupled_process->type_code == TYPE_CODE_FLOW && m.capillary_pressure_model == -1);
            if (saturated)
                gp_saturation = 1.0;
            else
            {
                gp_pressure = InterpolateNodalValues(coupled_values_new.data());
                if (coupled_process->type_code != TYPE_CODE_MULTI_PHASE_FLOW)
                    gp_pressure = -gp_pressure;
                gp_saturation = m.SaturationCapillaryPressureFunction(gp_pressure, 0);
            }
            diagonal(s.HeatConductivity(gp_saturation));
            return;
        }
        default:
            mat = m.HeatConductivityTensor(element_index);
            return;
    }
}

void CFiniteElementStd::MassTransportTensor(int, int)
{
    // D u, the dispersion of the component's phase
    const std::array<double, 9> D =
        Medium("LaplaceCoefficientTensor")
            .MassDispersionTensorNew(gauss_point, Component("LaplaceCoefficientTensor").transport_phase);
    const int d = coordinate_dimension;
    for (int k = 0; k < d * d; ++k) mat[k] = D[k] * time_unit_factor;
}

void CFiniteElementStd::RichardsFlowTensor(int phase, int)
{
    CMediumProperties& m = Medium("LaplaceCoefficientTensor");
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, false);
    const int d = coordinate_dimension;
    ApplyStressFactors(m, K);
    gp_pressure = InterpolateNodalValues(node_values_new.data());
    gp_saturation = m.SaturationCapillaryPressureFunction(-gp_pressure, 0);
    const double kr = m.PermeabilitySaturationFunction(gp_saturation, 0);
    CFluidProperties& f = Fluid("LaplaceCoefficientTensor");
    const double mu = f.Viscosity();
    // K k_r u / mu
    for (int k = 0; k < d * d; ++k) mat[k] = K[k] * kr * time_unit_factor / mu;
    if (m.diffusion_model != DIFFUSION_VAPOUR || phase != 0) return;
    // The vapour diffusion by the pressure on the diagonal:
    // rho_vs u E / (rho_w 461.5 T) D_v / rho_w, E = exp(p / (T 461.5 rho_w))
    const double rho_w = f.Density();
    gp_temperature = CoupledValueOrReference(coupled_values_old.data(), 273.15, f);
    const double T = gp_temperature;
    const double theta = process->numerics->time_theta;
    const double n = m.Porosity(element_index, theta);
    const double tau = m.Tortuosity(element_index, local_point.data(), theta, this);
    const double E = std::exp(gp_pressure / (T * kVapourGasConstant * rho_w));
    const double D = VapourDiffusivity(T, gp_saturation, n, tau);
    const double vapour = SaturatedVapourDensity(T) * time_unit_factor * E /
                          (rho_w * kVapourGasConstant * T) * D / rho_w;
    for (int i = 0; i < d; ++i) mat[i * d + i] += vapour;
}

void CFiniteElementStd::AirFlowTensor(int, int)
{
    std::array<double, 9> K;
    PermeabilityInMeshAxes(K, false);
    CFluidProperties& f = Fluid("LaplaceCoefficientTensor");
    double values[3] = {GasPressure("LaplaceCoefficientTensor"),
                        CoupledValueOrReference(coupled_values_new.data(), 273.15, f),
                        static_cast<double>(element_index)};
    // k / mu(p, T)
    const double mu = f.Viscosity(values);
    const int d = coordinate_dimension;
    for (int k = 0; k < d * d; ++k) mat[k] = K[k] / mu;
}
}  // namespace FiniteElement
