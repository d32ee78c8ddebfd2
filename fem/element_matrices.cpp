// The element matrices of the scalar processes: integrals over the current
// element of shape functions, their global derivatives and a coefficient,
// and the mass-matrix and flux-corrected-transport terms that go straight
// into the global system.
#include <algorithm>
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/element_gp_velocity.h"
#include "fem/lane_pair.h"
#include "fem/lane_quad.h"
#include "fem/scalar_element.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace FiniteElement
{
namespace
{
// L(i, j) += w sum_kl dN_i/dx_k mat_kl dN_j/dx_l over the n nodes (N when
// fixed at compile time), rows of L stride apart, the derivatives
// direction-major. L must not overlap the operands.
template <int D, int N = 0>
void AddConductance(const double* __restrict dN, int node_count, const double* __restrict tensor,
                    double w, double* __restrict L, int stride)
{
    constexpr int kMax = CFiniteElementStd::kNodeBuffer;
    const int n = N > 0 ? N : node_count;
    // G_kj = w sum_l mat_kl dN_j/dx_l
    double G[D * kMax];
    for (int k = 0; k < D; ++k)
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            for (int l = 0; l < D; ++l) sum += tensor[k * D + l] * dN[l * n + j];
            G[k * n + j] = w * sum;
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < D; ++k) sum += dN[k * n + i] * G[k * n + j];
            L[i * stride + j] += sum;
        }
}

// The kernel for the dimension, with the node counts of the common linear
// elements fixed.
void AddConductanceOf(int d, const double* dN, int n, const double* tensor, double w, double* L,
                      int stride)
{
    if (d == 3 && n == 8)
        AddConductance<3, 8>(dN, n, tensor, w, L, stride);
    else if (d == 3 && n == 4)
        AddConductance<3, 4>(dN, n, tensor, w, L, stride);
    else if (d == 3 && n == 6)
        AddConductance<3, 6>(dN, n, tensor, w, L, stride);
    else if (d == 2 && n == 4)
        AddConductance<2, 4>(dN, n, tensor, w, L, stride);
    else if (d == 2 && n == 3)
        AddConductance<2, 3>(dN, n, tensor, w, L, stride);
    else if (d == 1)
        AddConductance<1>(dN, n, tensor, w, L, stride);
    else if (d == 2)
        AddConductance<2>(dN, n, tensor, w, L, stride);
    else
        AddConductance<3>(dN, n, tensor, w, L, stride);
}

// The points of a batch of the Laplace kernels.
constexpr int kLaplaceBatch = 8;

// The conductance of the points of a batch added to L (N x N, rows N
// apart), the N nodes fixed, with the lanes of V (Pair or Quad; N a
// multiple of their count). Point p has the derivatives dN[p], the weight
// w[p] and the tensor at tensor + p tensor_stride (stride 0: one tensor for
// all). First the fluxes of each shape function at each point, G_kj = w
// sum_l mat_kl dN_j/dx_l, the sums in the order of l; then L(i, j) +=
// sum_k dN_i/dx_k G_kj for the points in turn, a row of L in registers over
// the points. Each entry takes the operations of AddConductance in the same
// order but the leading 0 + of its sums: that changes at most the sign of a
// zero sum, and L, which starts at +0, never holds -0, so L + sum is the
// same. Every lane does the operations of one entry, so every lane count
// gives the same bits.
template <class V, int D, int N>
[[gnu::always_inline]] inline void AddPointConductances(const double* const* dN, const double* w,
                                                        const double* tensor, int tensor_stride,
                                                        int points, double* __restrict L)
{
    constexpr int kLanes = sizeof(V) / sizeof(double);
    static_assert(N % kLanes == 0, "the columns go in whole registers");
    constexpr int H = N / kLanes;
    double G[kLaplaceBatch * D * N];
    for (int p = 0; p < points; ++p)
    {
        const double* t = tensor + p * tensor_stride;
        const double* d = dN[p];
        for (int k = 0; k < D; ++k)
            for (int j = 0; j < N; j += kLanes)
            {
                V x;
                LoadLanes(x, d + j);
                V sum = x * t[k * D];
                for (int l = 1; l < D; ++l)
                {
                    LoadLanes(x, d + l * N + j);
                    sum += x * t[k * D + l];
                }
                StoreLanes(G + (p * D + k) * N + j, sum * w[p]);
            }
    }
    for (int i = 0; i < N; ++i)
    {
        V row[H];
        for (int h = 0; h < H; ++h) LoadLanes(row[h], L + i * N + h * kLanes);
        const double* g = G;
        for (int p = 0; p < points; ++p, g += D * N)
        {
            const double* d = dN[p] + i;
            for (int h = 0; h < H; ++h)
            {
                V x;
                LoadLanes(x, g + h * kLanes);
                V sum = x * d[0];
                for (int k = 1; k < D; ++k)
                {
                    LoadLanes(x, g + k * N + h * kLanes);
                    sum += x * d[k * N];
                }
                row[h] += sum;
            }
        }
        for (int h = 0; h < H; ++h) StoreLanes(L + i * N + h * kLanes, row[h]);
    }
}

template <int D, int N>
void AddPointConductancesPairs(const double* const* dN, const double* w, const double* tensor,
                               int tensor_stride, int points, double* L)
{
    AddPointConductances<Pair, D, N>(dN, w, tensor, tensor_stride, points, L);
}

template <int D, int N>
[[gnu::target("avx")]] void AddPointConductancesQuads(const double* const* dN, const double* w,
                                                      const double* tensor, int tensor_stride,
                                                      int points, double* L)
{
    AddPointConductances<Quad, D, N>(dN, w, tensor, tensor_stride, points, L);
}

}  // namespace

// The single-unknown Laplace integral for D dimensions and N nodes, the
// points taken in batches: each point is made current and its tensor asked
// for in turn as the point loop does, its derivatives, weight and tensor
// kept, and the batch then added to L point after point.
template <int D, int N>
void CFiniteElementStd::AddSingleLaplace(double* L, bool thickness,
                                         AssemblyKindRow::Tensor point_free)
{
    constexpr int kPoint = D * N;
    constexpr int kTensor = D * D;
    // The points' derivatives (the cached ones, or copies of grad_linear),
    // weights and tensors.
    const double* dN[kLaplaceBatch];
    double copies[kLaplaceBatch * kPoint];
    double weights[kLaplaceBatch];
    double tensors[kLaplaceBatch * kTensor];
    // A tensor that reads nothing at the point takes each point's
    // derivatives from the cache without making the point current; the last
    // point is made current at the end, as the point loop leaves it.
    const bool from_cache = point_free && !thickness;
    // A groundwater conductance whose permeability is a constant of the
    // element is the same at every point: it is asked for at the first, and
    // every point of the element takes it from mat.
    const bool element_tensor = from_cache &&
                                point_free == &CFiniteElementStd::GroundwaterFlowTensor &&
                                PermeabilityIsElementConstant();
    const int tensor_stride = element_tensor ? 0 : kTensor;
    const double* tensor = element_tensor ? mat.data() : tensors;
    // Four columns at a time where the processor can.
    void (*add)(const double* const*, const double*, const double*, int, int, double*) =
        AddPointConductancesPairs<D, N>;
    if constexpr (N % 4 == 0)
        if (element_kernels_use_avx) add = AddPointConductancesQuads<D, N>;
    gauss_point = 0;
    while (gauss_point < gauss_point_count)
    {
        int points = 0;
        for (; points < kLaplaceBatch && gauss_point < gauss_point_count; ++points, ++gauss_point)
        {
            // (Point 0 checks the cache against the element; the points
            // after it that are kept need no second look.)
            if (from_cache && ((gauss_point > 0 && gauss_point < GaussPointCache::kPoints &&
                                gauss_cache_.ready[gauss_point]) ||
                               CacheGaussPoint(gauss_point)))
            {
                weights[points] = gauss_cache_.weight[gauss_point];
                dN[points] = gauss_cache_.gradient[gauss_point].data();
                if (element_tensor && gauss_point > 0) continue;
                (this->*point_free)(0, 0);
                std::copy_n(mat.data(), kTensor, tensors + points * kTensor);
                continue;
            }
            double w = GaussPoint(gauss_point);
            if (thickness)
            {
                // e = sum_i N_i (h_i - z_i)
                double e = 0.0;
                for (int i = 0; i < N; ++i) e += shape_linear[i] * (node_values_new[i] - Z[i]);
                w *= e;
            }
            if (point_free)
                (this->*point_free)(0, 0);
            else
                LaplaceCoefficientTensor(0, 0);
            double* d = copies + points * kPoint;
            for (int k = 0; k < kPoint; ++k) d[k] = grad_linear[k];
            dN[points] = d;
            weights[points] = w;
            std::copy_n(mat.data(), kTensor, tensors + points * kTensor);
        }
        add(dN, weights, tensor, tensor_stride, points, L);
    }
    // (mat holds the last point's tensor already.)
    if (from_cache && gauss_point_count > 0) GaussPoint(gauss_point_count - 1);
}

// The mass matrix of the kind: consistent, or lumped when the numerics ask.
void CFiniteElementStd::BuildKindMassMatrix()
{
    const AssemblyKindRow::Matrices& m = Kind("BuildKindMassMatrix").matrices;
    AssemblyKindRow::Step build = m.mass;
    if (process->numerics->mass_lumping) build = m.lumped_mass;
    (this->*build)();
}

double CFiniteElementStd::LumpedVolume()
{
    // the element's measure (times its area factor), or the integral of the
    // radius for an axisymmetric element
    if (!axisymmetric) return mesh_element->area * mesh_element->volume;
    double V = 0.0;
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point) V += GaussPoint(gauss_point);
    return V;
}

// mass(i,i) = c V / n, c at the element centre, V = ∫ dΩ
void CFiniteElementStd::BuildLumpedMassMatrix()
{
    const int n = corner_node_count;
    mass->Fill(0.0);
    const double V = LumpedVolume();
    SetCenterPoint();
    const double c = CalCoefMass();
    process->stability_coefficient = c;
    // diagonal c V / n
    for (int i = 0; i < n; ++i) mass->At(i, i) = c * V / n;
}

// mass(i,j) = ∫ c (N_i + W_i) N_j dΩ, W the upwind or SUPG weights (none: 0)
void CFiniteElementStd::BuildMassMatrix()
{
    const int n = corner_node_count;
    const CNumericalSettings& N = *process->numerics;
    const bool two_phase = Kind("BuildMassMatrix").Has(AssemblyKindRow::UPWIND_MASS);
    const bool upwind = two_phase && N.upwinding_method > 0;
    const bool supg = supg_;
    double shift[3] = {0.0, 0.0, 0.0};
    if (upwind)
    {
        CalcCenterVelocity();
        CalcUpwindDirection(shift);
    }
    // A coefficient that is the same at every point and vanishes (a
    // confined aquifer without storage; it reads no point) adds nothing at
    // any point: mass is 0, and the last point is left current as the loop
    // leaves it.
    if (!two_phase && !supg && gauss_point_count > 0 && MassCoefficientIsElementConstant() &&
        CalCoefMass() == 0.0)
    {
        int r = 0, s = 0, t = 0;
        gauss_point = gauss_point_count;
        SetGaussPoint(gauss_point_count - 1, r, s, t);
        GaussPointShapeFunctions(gauss_point_count - 1);
        if (double* d = DenseData(*mass))
            std::fill_n(d, n * n, 0.0);
        else
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) mass->At(i, j) = 0.0;
        return;
    }
    // The integral, accumulated in full storage, then written into mass
    // (which may be the packed matrix of a store).
    double M[kNodeBuffer * kNodeBuffer];
    double W[kNodeBuffer];
    std::fill_n(M, n * n, 0.0);
    std::fill_n(W, n, 0.0);
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        // The coefficient first, at the point with its shape functions: a
        // vanishing one (no storage) adds nothing and needs no Jacobian.
        int r = 0, s = 0, t = 0;
        SetGaussPoint(gauss_point, r, s, t);
        GaussPointShapeFunctions(gauss_point);
        const double coefficient = CalCoefMass();
        if (coefficient == 0.0) continue;
        double w;
        if (upwind)
        {
            w = GetGaussData(gauss_point, r, s, t);
            GaussPointShapeFunctions(gauss_point);
        }
        else
            w = GaussPoint(gauss_point);
        const double f = coefficient * w;
        const double* Np = shape_linear.data();
        if (two_phase)
        {
            if (upwind) CalcUpwindWeights(gauss_point, r, s, t, shift, W);
            // (N_i + W_i) f N_j
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) M[i * n + j] += (Np[i] + W[i]) * f * Np[j];
            continue;
        }
        // N_i f N_j, the lower triangle unless SUPG weights the rows
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= (supg ? n - 1 : i); ++j) M[i * n + j] += Np[i] * f * Np[j];
        if (supg)
        {
            double v[3];
            VelocityRecord(element_index, "BuildMassMatrix").GetGPVelocity(gauss_point, v);
            double tau = 0.0;
            CalcSUPGWeightingFunction(v, gauss_point, tau, supg_weights.data());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) M[i * n + j] += supg_weights[i] * tau * f * Np[j];
        }
    }
    if (!two_phase && !supg)
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) M[i * n + j] = M[j * n + i];
    if (double* d = DenseData(*mass))
        for (int k = 0; k < n * n; ++k) d[k] = M[k];
    else
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) mass->At(i, j) = M[i * n + j];
}

// m(i,j) += ∫ c N_i N_j dΩ, c from the coefficient routine
void CFiniteElementStd::AddCoefficientMass(Math_Group::Matrix& m,
                                           double (CFiniteElementStd::*coefficient)())
{
    const int n = corner_node_count;
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        // f N_i N_j
        const double f = w * (this->*coefficient)();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) m.At(i, j) += f * shape_linear[i] * shape_linear[j];
    }
}

// storage(i,j) += ∫ c_decay N_i N_j dΩ
void CFiniteElementStd::BuildStorageMatrix()
{
    AddCoefficientMass(*storage, &CFiniteElementStd::CalCoefStorage);
}

// content(i,j) += ∫ c_content N_i N_j dΩ
void CFiniteElementStd::BuildContentMatrix()
{
    AddCoefficientMass(*content, &CFiniteElementStd::CalCoefContent);
}

// laplace(a n + i, b n + j) += ∫ e ∇N_i · K_ab ∇N_j dΩ, e the saturated thickness or 1
void CFiniteElementStd::BuildLaplaceMatrix()
{
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const AssemblyKindRow& kind = Kind("BuildLaplaceMatrix");
    const int m = kind.unknowns;
    const int b = m * n;
    // The batched kernels of one unknown on the common linear elements add
    // the points' conductances straight into a laplace stored in full; else
    // the integral is accumulated here and added to laplace at the end.
    const bool batched = m == 1 && ((d == 3 && (n == 8 || n == 4 || n == 6)) || (d == 2 && n == 4));
    double* dense = batched ? DenseData(*laplace) : nullptr;
    double buffer[kDoubleBuffer * kDoubleBuffer];
    double* L = dense ? dense : buffer;
    if (!dense) std::fill_n(L, b * b, 0.0);
    // The saturated thickness of a two-dimensional unconfined aquifer.
    const bool thickness = kind.Has(AssemblyKindRow::SATURATED_THICKNESS) &&
                           element_dimension == 2 && medium && medium->unconfined_flag == 1 &&
                           !process->mesh->IsCrossSectionMesh();
    // A tensor that reads nothing at the point is asked for straight from
    // the kind: GaussPoint has left the point's shape functions in
    // shape_linear, which LaplaceCoefficientTensor would evaluate again.
    const AssemblyKindRow::Tensor point_free = kind.Has(AssemblyKindRow::POINT_FREE_CONDUCTANCE)
                                                   ? kind.coefficients.conductance
                                                   : nullptr;
    if (batched && d == 3 && n == 8)
        AddSingleLaplace<3, 8>(L, thickness, point_free);
    else if (batched && d == 3 && n == 4)
        AddSingleLaplace<3, 4>(L, thickness, point_free);
    else if (batched && d == 3 && n == 6)
        AddSingleLaplace<3, 6>(L, thickness, point_free);
    else if (batched && d == 2 && n == 4)
        AddSingleLaplace<2, 4>(L, thickness, point_free);
    else
        for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
        {
            double w = GaussPoint(gauss_point);
            if (thickness)
            {
                // e = sum_i N_i (h_i - z_i)
                double e = 0.0;
                for (int i = 0; i < n; ++i) e += shape_linear[i] * (node_values_new[i] - Z[i]);
                w *= e;
            }
            for (int a = 0; a < m; ++a)
                for (int c = 0; c < m; ++c)
                {
                    if (point_free)
                        (this->*point_free)(0, 2 * a + c);
                    else
                        LaplaceCoefficientTensor(0, 2 * a + c);
                    // laplace(a n + i, c n + j) += w dN_i/dx . mat dN_j/dx
                    AddConductanceOf(d, grad_linear.data(), n, mat.data(), w, L + a * n * b + c * n, b);
                }
        }
    if (dense) return;
    double* target = laplace->Data();
    int k = 0;
    for (; k + 1 < b * b; k += 2) StorePair(target + k, LoadPair(target + k) + LoadPair(L + k));
    for (; k < b * b; ++k) target[k] += L[k];
}

// advection(i,j) = ∫ N_i c v · ∇N_j dΩ + ∫ τ c W_i W_j dΩ (SUPG weights W)
void CFiniteElementStd::BuildAdvectionMatrix()
{
    const int code = process->type_code;
    if (!coupled_process && code != TYPE_CODE_MASS_TRANSPORT && code != TYPE_CODE_AIR_FLOW) return;
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const ElementGPVelocity V = VelocityRecord(element_index, "BuildAdvectionMatrix");
    const bool multiphase =
        coupled_process && coupled_process->type_code == TYPE_CODE_MULTI_PHASE_FLOW;
    if (multiphase) gas_fluid = MFPGetByFluidType("GAS");
    // Element velocities of a fluid momentum process replace the Gauss-point
    // ones.
    const CNQProcess* momentum = FindProcessByType(FLUID_MOMENTUM);
    std::array<double, 3> momentum_velocity{};
    if (momentum)
    {
        const char* names[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
        for (int k = 0; k < 3; ++k)
        {
            const int column = momentum->FindElementValueIndex(names[k]);
            if (column < 0)
                ExitWithError(std::string("Error in CFiniteElementStd::BuildAdvectionMatrix: "
                                          "FLUID_MOMENTUM has no element value ") +
                              names[k]);
            momentum_velocity[k] = momentum->FetchElementValue(current_element_index, column + 1);
        }
    }
    const bool supg = supg_;
    // A component of the gas phase moves with the second phase.
    const bool gas_component = component && component->transport_phase == 10;
    advection->Fill(0.0);
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        double c = CalCoefAdvection();
        double v[3];
        V.GetGPVelocity(gauss_point, v);
        // U = c v, or c q of the second phase for a gas component
        double U[3] = {c * v[0], c * v[1], c * v[2]};
        if (gas_component)
        {
            double q[3];
            GaussPointVelocity(gauss_point, 10, q);
            for (int k = 0; k < 3; ++k) U[k] = c * q[k];
        }
        if (multiphase)
        {
            // Vapour enthalpy carried by the gas phase.
            CFluidProperties& f = Fluid("BuildAdvectionMatrix");
            if (!gas_fluid || fluid_properties.size() < 2)
                ExitWithError("Error in CFiniteElementStd::BuildAdvectionMatrix: the coupled "
                              "MULTI_PHASE_FLOW needs a GAS fluid as the second fluid");
            gp_pressure2 = InterpolateNodalValues(pressure2_values.data());
            gp_pressure = InterpolateNodalValues(coupled_values_new.data());
            gp_temperature = InterpolateNodalValues(node_values_new.data()) + 273.15;
            gp_density = f.Density();
            // rho_v = exp(-p_c M_w / (rho_w R T)) rho_vs(T)
            gp_vapour_density =
                std::exp(-gp_pressure * 18.016 / (gp_density * 8314.41 * gp_temperature)) *
                SaturatedVapourDensity(gp_temperature);
            gp_vapour_pressure = gp_vapour_density * 8314.41 * gp_temperature / 18.016;
            double values[3] = {gp_pressure2 - gp_vapour_pressure, gp_temperature, 0.0};
            gp_gas_phase_density = gas_fluid->Density(values) + gp_vapour_density;
            c = fluid_properties[1]->SpecificHeatCapacity() * gp_gas_phase_density;
            double q[3];
            V.GetPhaseGPVelocity(gauss_point, 10, q);
            for (int k = 0; k < 3; ++k) U[k] += c * q[k];
        }
        if (momentum)
            for (int k = 0; k < 3; ++k) U[k] = c * momentum_velocity[k];
        // advection_ij += N_i w sum_k U_k dN_j/dx_k
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                double sum = 0.0;
                for (int k = 0; k < d; ++k) sum += U[k] * grad_linear[k * n + j];
                advection->At(i, j) += shape_linear[i] * w * sum;
            }
        if (supg)
        {
            double tau = 0.0;
            CalcSUPGWeightingFunction(momentum ? momentum_velocity.data() : v, gauss_point, tau,
                                      supg_weights.data());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    advection->At(i, j) += supg_weights[i] * (w * c * tau) * supg_weights[j];
        }
    }
}

// mass(i,j) += ∫ N_i N_j dΩ (row sums on the diagonal when lumped), into the system
void CFiniteElementStd::AssembleMassMatrix(int lumping)
{
    if (Kind("AssembleMassMatrix").phases == 2)
        ExitNotBuilt("CFiniteElementStd::AssembleMassMatrix",
                     "assemble the block mass matrix of " + process->TypeName());
    const int n = corner_node_count;
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        // N_i w N_j, summed onto the diagonal when lumped
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                mass->At(i, lumping == 1 ? i : j) += shape_linear[i] * w * shape_linear[j];
    }
    const long o = equation_offsets[deformation_dimension];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            matrix_add_entry(o + equation_numbers[i], o + equation_numbers[j], mass->At(i, j));
}

void CFiniteElementStd::AssembleFCTTerms()
{
    CNQProcess& P = *process;
    if (!P.fct_matrix || !P.fct_vectors[0] || !fct_diagonal)
        ExitWithError("Error in CFiniteElementStd::AssembleFCTTerms: " + P.TypeName() +
                      " has no flux-corrected transport arrays ($FEM_FCT)");
    const int n = corner_node_count;
    const long o = equation_offsets[deformation_dimension];
    for (int i = 0; i < n; ++i)
    {
        // d_i = sum_j mass_ij
        double d = 0.0;
        for (int j = 0; j < n; ++j) d += mass->At(i, j);
        *fct_diagonal->Element(i) = d;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // aux = laplace + advection + storage
            const double a = laplace->At(i, j) + advection->At(i, j) + storage->At(i, j);
            aux_matrix->At(i, j) = a;
            matrix_add_entry(o + equation_numbers[i], o + equation_numbers[j], a);
        }
    Math_Group::Matrix& lumped = *P.fct_vectors[0];
    Math_Group::SparseMatrixDOK& M = *P.fct_matrix;
    for (int i = 0; i < n; ++i)
    {
        const double d = *fct_diagonal->Element(i);
        lumped.At(static_cast<int>(node_indices[i])) += d;
        for (int j = i + 1; j < n; ++j)
        {
            const double mij = mass->At(i, j);
            if (mij == 0.0) continue;
            M.At(node_indices[i], node_indices[j]) += mij;
            M.At(node_indices[j], node_indices[i]) += mij;
        }
        // r_i = d_i / dt u_old_i
        const double r = d / time_step_size * P.FetchNodeValue(node_indices[i], primary_index_old);
        global_rhs[o + equation_numbers[i]] += r;
        rhs->At(i + rhs_row_offset) += r;
    }
}
}  // namespace FiniteElement
