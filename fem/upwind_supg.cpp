// Stabilisation of advection-dominated element equations: the upwind node of
// full upwinding, the streamline shift of the two-phase mass matrix, and the
// streamline-upwind Petrov-Galerkin (SUPG) parameter and weights of heat and
// mass transport.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/assembly_kinds.h"
#include "fem/element_gp_velocity.h"
#include "fem/scalar_element.h"
#include "geometry/vector_arithmetic.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/edge.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
namespace
{
// The starting minimum of the search in UpwindElement. A pressure has to be below it to be chosen,
// so infinity and NaN are not accepted.
constexpr double kNoMinimum = 4.49423283715579e307;  // 2^1022

// Ends UpwindElement both for an unsupported method and for a search that found no node. Both
// cases print kNoMinimum as Pmin, so the message alone does not tell them apart.
[[noreturn]] void NoUpwindNode(double minimum)
{
    std::ostringstream os;
    os << "UpwindElement is failed. Impossible node index!!!\nPmin = " << minimum;
    ExitWithError(os.str());
}
}  // namespace

int CFiniteElementStd::UpwindElement(int method, int phase)
{
    if (method != 1) NoUpwindNode(kNoMinimum);
    if (phase != 0 && phase != 1) ExitWithError("Phase number is wrong in UpwindElement.");
    const CNQProcess& P = *process;
    // The columns the set-up bound, else those of the names.
    const bool bound = capillary_pressure_index >= 0;
    // capillary_pressure_index decides the source of both columns, even for phase 0, which reads
    // only p1. The lookup by name adds 1 to the PRESSURE1 column but takes PRESSURE_CAP as it is.
    const int p1 = bound ? primary_index_new
                         : P.NodeValueColumn("PRESSURE1", "CFiniteElementStd::UpwindElement") + 1;
    // The -1 for phase 0 is not used as a column, because the loop reads pc for phase 1 only.
    const int pc = phase != 1 ? -1
                   : bound    ? capillary_pressure_index
                              : P.NodeValueColumn("PRESSURE_CAP", "CFiniteElementStd::UpwindElement");
    // The first node of the smallest phase pressure (ties keep the earlier).
    double minimum = kNoMinimum;
    int upwind = -1;
    for (int i = 0; i < corner_node_count; ++i)
    {
        const long node = node_indices[i];
        double value = P.FetchNodeValue(node, p1);
        // The pressure of phase 1 is the sum of both columns: 2.0e5 and 3.0e4 are compared as
        // 2.3e5.
        if (phase == 1) value += P.FetchNodeValue(node, pc);
        if (value < minimum)
        {
            minimum = value;
            upwind = i;
        }
    }
    // Reached with -1 when there are no corner nodes or when no value compared below kNoMinimum,
    // for example if all are NaN.
    if (upwind < 0) NoUpwindNode(minimum);
    return upwind;
}

// Turns the summed velocity of the two phases into a shift in local coordinates, directed against
// the flow, for CalcUpwindWeights. The caller must have put the local point at the centre first,
// and shift needs room for three values.
void CFiniteElementStd::CalcUpwindDirection(double* shift)
{
    // The centre velocities of both two-phase entries of the element.
    const long elements = static_cast<long>(process->mesh->element_list.size());
    const ElementGPVelocity& first = VelocityRecord(element_index, "CalcUpwindDirection");
    // The records of the second phase follow those of the first, offset by the number of elements
    // in the mesh.
    const ElementGPVelocity& second =
        VelocityRecord(element_index + elements, "CalcUpwindDirection");
    double v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = (first.CenterVelocity()[k] + second.CenterVelocity()[k]) * time_unit_factor;
    // w = J^-1 v at the current local point (the centre)
    EvaluateJacobian(1);
    const int ed = element_dimension;
    // Components from element_dimension upwards stay zero, so the norm and the shift are also
    // right for lines and plane elements.
    double w[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < ed; ++i)
        for (int j = 0; j < ed; ++j) w[i] += inverse_jacobian[i * ed + j] * v[j];
    const double norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // -w upwinding_parameter / (|w| + eps)
    const double a = process->numerics->upwinding_parameter;
    // Gives a shift of length upwinding_parameter whatever the speed: w = (3, 4, 0) with a = 0.5
    // has norm 5 and yields (-0.3, -0.4, 0). Without flow there is no direction, and the shift is
    // zero.
    for (int k = 0; k < 3; ++k) shift[k] = norm > 2.220446e-16 ? -(w[k] * a) / (norm + 2.220446e-16) : 0.0;
}

void CFiniteElementStd::CalcUpwindWeights(int g, int r, int s, int t, const double* shift,
                                          double* weights)
{
    // Called to move local_point to Gauss point g, which the derivatives below are taken at; the
    // returned integration weight is not needed.
    GetGaussData(g, r, s, t);
    // W_i = sum_j dN_i/dr_j shift_j with the local derivatives at the point
    std::array<double, 3 * 8> dN{};
    grad_function_linear(dN.data(), local_point.data());
    const int n = corner_node_count;
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        // dN holds one row of n derivatives per local direction, hence the index j * n + i.
        for (int j = 0; j < element_dimension; ++j) sum += dN[j * n + i] * shift[j];
        weights[i] = sum;
    }
}

// Gives the length that CalcSUPGCoefficient puts into its Peclet number and time scales. Lines use
// their volume as the length and ignore the mode, so mode 3 stops the run only for elements of
// dimension 2 and 3.
double CFiniteElementStd::SUPGElementLength() const
{
    if (element_dimension == 1) return mesh_element->volume;
    if (element_dimension != 2 && element_dimension != 3) return 0.0;
    const int mode = process->numerics->ele_supg_method_length;
    if (mode == 3)
        ExitWithError("***Error: ele_supg_method_length <3> has not been supported yet.\n(SUPG of " +
                      process->TypeName() + ", $ELE_SUPG)");
    const std::vector<Mesh_Group::CEdge*>& edges = mesh_element->edges;
    // edges.front() below needs at least one edge.
    if (edges.empty())
        ExitWithError("Error in CFiniteElementStd::SUPGElementLength: element " +
                      std::to_string(element_index) + " has no edges");
    // Shortest (mode 1), mean (mode 2) or longest edge; ties keep the
    // earlier edge.
    double shortest = edges.front()->ComputeLength(), longest = shortest, sum = 0.0;
    for (const Mesh_Group::CEdge* edge : edges)
    {
        const double l = edge->ComputeLength();
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
        sum += l;
    }
    if (mode == 1) return shortest;
    if (mode == 2) return sum / static_cast<double>(edges.size());
    // Modes other than 1, 2 and 3 end here. Edges of 3, 4 and 5 give 3 in mode 1, 4 in mode 2 and
    // 5 here.
    return longest;
}

// Computes tau in three steps: a diffusivity tensor chosen by the assembly kind, its reduction to
// one scalar, and the formula selected by supg_method.
double CFiniteElementStd::CalcSUPGCoefficient(const double* v, int g)
{
    const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Method 1 divides by the speed, so an element at rest leaves early with no stabilisation.
    if (speed == 0.0) return 0.0;
    const double L = SUPGElementLength();
    CMediumProperties& m = Medium("CalcSUPGCoefficient");
    // The diffusivity tensor of the kind.
    std::array<double, 9> D{};
    const AssemblyKindRow& kind = Kind("CalcSUPGCoefficient");
    const bool conduction = kind.Has(AssemblyKindRow::SUPG_CONDUCTION);
    if (conduction)
        D = m.HeatConductivityTensor(element_index);
    else if (kind.Has(AssemblyKindRow::SUPG_DISPERSION))
        D = m.MassDispersionTensorNew(g, 0);
    else
        ExitWithError("Error in CFiniteElementStd::CalcSUPGCoefficient: SUPG weights heat and mass "
                      "transport only, not " +
                      process->TypeName());
    // Its scalar: the smallest entry, the root of the squared diagonal, or
    // the largest entry.
    const int d = coordinate_dimension;
    const CNumericalSettings& N = *process->numerics;
    double diffusivity = 0.0;
    if (N.supg_diffusivity_option == 2)
    {
        // The tensor is packed with d entries per row, so D[i * d + i] is the diagonal. Diagonal
        // entries 3 and 4 give 5.
        for (int i = 0; i < d; ++i) diffusivity += D[i * d + i] * D[i * d + i];
        diffusivity = std::sqrt(diffusivity);
    }
    else
    {
        diffusivity = D[0];
        for (int k = 0; k < d * d; ++k)
            diffusivity = N.supg_diffusivity_option == 1 ? std::min(diffusivity, D[k])
                                                         : std::max(diffusivity, D[k]);
    }
    if (conduction)
    {
        // A thermal diffusivity: over c rho of the fluid.
        CFluidProperties& f = Fluid("CalcSUPGCoefficient");
        if (f.density_model == DENSITY_MIXTURE)
        {
            const double p = InterpolateNodalValues(coupled_values_new.data());
            // The node temperatures are shifted by 273.15, from Celsius to Kelvin, before they
            // enter the property functions.
            const double T = InterpolateNodalValues(node_values_new.data()) + 273.15;
            double c_values[3] = {p, T, static_cast<double>(element_index)};
            double rho_values[3] = {p, T, static_cast<double>(element_index)};
            diffusivity /= f.SpecificHeatCapacity(c_values) * f.Density(rho_values);
        }
        else
            diffusivity /= f.SpecificHeatCapacity() * f.Density();
    }
    switch (N.supg_method)
    {
        case 1:
        {
            // L / (2 |v|) (coth(Pe) - 1/Pe), Pe = |v| L / (2 D)
            const double Pe = speed * L / (2.0 * diffusivity);
            // With |v| = 2, L = 1 and D = 0.5, Pe is 2, the bracket is 1.0373 - 0.5 = 0.5373 and
            // tau is 0.134. For large Pe tau approaches L / (2 |v|).
            return L / (2.0 * speed) * MLangevinFunction(Pe);
        }
        case 2:
        {
            // 1 / sqrt((2|v|/L)^2 + (2/dt)^2 + (4D/L^2)^2)
            const double a = 2.0 * speed / L, b = 2.0 / time_step_size,
                         c = 4.0 * diffusivity / (L * L);
            // The largest of the three rates dominates, so tau stays below the shortest time
            // scale. With |v| = 1, L = 2, dt = 2 and D = 1 each rate is 1 and tau is 0.577.
            return 1.0 / std::sqrt(a * a + b * b + c * c);
        }
        default:
            return 0.0;
    }
}

// Delivers tau and the unscaled weights separately; tau is not multiplied into the weights. The
// caller must have evaluated the global derivatives at point g beforehand, since only tau is
// computed from g here.
void CFiniteElementStd::CalcSUPGWeightingFunction(const double* v, int g, double& tau,
                                                  double* weights)
{
    if (process->numerics->supg_method == 0)
    {
        std::cout << "***Warning in CFiniteElementStd::CalcSUPGWeightingFunction(): SUPG option "
                     "is not selected"
                  << std::endl;
        // tau and weights are left untouched on this path, so the caller has to initialise them.
        return;
    }
    tau = CalcSUPGCoefficient(v, g);
    // W_i = grad N_i . v (the global derivatives last evaluated)
    const int n = corner_node_count;
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        // grad_linear holds n derivatives per direction. A node with gradient (0.5, 0) in a
        // velocity (2, 7) gets the weight 1.
        for (int k = 0; k < coordinate_dimension; ++k) sum += grad_linear[k * n + i] * v[k];
        weights[i] = sum;
    }
}
}  // namespace FiniteElement
