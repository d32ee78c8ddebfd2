// The exchange of water between the two continua of RICHARDS_FLOW (type code
// 22): each continuum's equation gains X (p_own - p_other) / (its volume
// fraction), X_ab = ∫ c N_a N_b dΩ with the exchange coefficient c of the
// two saturations. Both equations live in one system, continuum 0 in the
// first block of rows, continuum 1 in the second; the element assembles
// each continuum in turn.
#include <string>

#include "control/base/messages.h"
#include "fem/fluid_state.h"
#include "fem/scalar_element.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "solvers/storage_models.h"

namespace FiniteElement
{
double CFiniteElementStd::CalCoefExchange()
{
    if (process->type_code != TYPE_CODE_RICHARDS_TWO_CONTINUA) return 0.0;
    // Medium A of continuum 0 and B of continuum 1, whichever continuum is
    // assembled, and the pressures of both at the point.
    const bool first = process->continuum_index == 0;
    CMediumProperties* A = first ? medium : second_medium;
    CMediumProperties* B = first ? second_medium : medium;
    if (!A || !B)
        ExitWithError("Error in CFiniteElementStd::CalCoefExchange: element " +
                      std::to_string(element_index) + " of " + process->TypeName() +
                      " has no medium of both continua");
    const double pA = InterpolateNodalValues(extra_buffer_1.data());
    const double pB = InterpolateNodalValues(extra_buffer_2.data());
    const double SA = A->SaturationCapillaryPressureFunction(-pA, 0);
    const double SB = B->SaturationCapillaryPressureFunction(-pB, 0);
    double e = A->transfer_coefficient;
    double c;
    if (e > 0.0)
        // the mean relative permeability of both saturations
        c = (A->PermeabilitySaturationFunction(SB, 0) + A->PermeabilitySaturationFunction(SA, 0)) /
            2.0;
    else
    {
        // k_r(S_A) times the effective saturation of B
        const double Sr = B->residual_saturation[0];
        const double Smax = B->maximum_saturation[0];
        c = A->PermeabilitySaturationFunction(SA, 0) * (SB - Sr) / (Smax - Sr);
        e = -e;
    }
    // e c / mu_w f_t K_xx
    const double mu =
        FluidPropertyAtReference(Fluid("CalCoefExchange"), &CFluidProperties::Viscosity, element_index);
    return e * c / mu * time_unit_factor * A->PermeabilityTensor(element_index)[0];
}

// X_ab = ∫ c N_a N_b dΩ: laplace += X / a, the cross blocks -X / a into the matrix
void CFiniteElementStd::AssembleContinuumExchange()
{
    CNQProcess& P = *process;
    if (P.type_code != TYPE_CODE_RICHARDS_TWO_CONTINUA) return;
    if (P.medium_continua.size() != 2 || !second_medium)
        ExitWithError("Error in CFiniteElementStd::AssembleContinuumExchange: " + P.TypeName() +
                      " has no two continua");
    const int n = corner_node_count;
    // The new pressures of both continua.
    GatherColumn(P, primary_index_new, extra_buffer_1.data());
    GatherColumn(P, pressure2_index_new, extra_buffer_2.data());
    Math_Group::Matrix& X = *advection;
    X.Fill(0.0);
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        const double c = CalCoefExchange() * w;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) X.At(a, b) += c * shape_linear[a] * shape_linear[b];
    }
    const int k = P.continuum_index;
    const double fraction = P.medium_continua[static_cast<std::size_t>(k)];
    const CMediumProperties& A = k == 0 ? *medium : *second_medium;
    const bool negative = A.transfer_coefficient < 0.0;
    if (k == 0)
    {
        // The cross blocks, both from the first continuum's pass.
        long first[kNodeBuffer], second[kNodeBuffer];
        for (int a = 0; a < n; ++a)
        {
            first[a] = equation_offsets[0] + equation_numbers[a];
            second[a] = equation_offsets[1] + equation_numbers[a];
        }
        double upper[kNodeBuffer * kNodeBuffer], lower[kNodeBuffer * kNodeBuffer];
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
            {
                upper[a * n + b] = -X.At(a, b) / fraction;
                lower[a * n + b] = negative ? -X.At(a, b) : -X.At(a, b) / (1.0 - fraction);
            }
        CurrentMatrixIncBlock(first, n, second, n, upper, n);
        CurrentMatrixIncBlock(second, n, first, n, lower, n);
    }
    // The own block: X / a (X for the second continuum of a negative
    // coefficient).
    const double scale = k == 1 && negative ? 1.0 : 1.0 / fraction;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) laplace->At(a, b) += X.At(a, b) * scale;
}
}  // namespace FiniteElement
