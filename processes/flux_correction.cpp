// The flux correction of the second assembly of a flux-corrected transport
// iteration ($FEM_FCT): algebraic flux correction with Zalesak's limiter.
//
// After the element loop of the pass the current matrix A holds the
// element matrices, fct_matrix the off-diagonal consistent-mass entries m_ij
// (both (i, j) and (j, i)) and the first column of fct_vectors the lumped
// masses m_i. The pass makes A a low-order operator by adding artificial
// diffusion D, forms the theta-scheme left-hand side with the lumped mass,
// and adds the limited antidiffusive fluxes to the right-hand side. u is the
// new level (the low-order predictor of the first solve), u_old the old
// level; Delta_ij = u_i - u_j. The pass works on the mesh's n corner nodes,
// node number = equation row.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "conditions/boundary_condition.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The flux into node i of the pair (i, j) as the row of i holds it: the pair
// flux is stored at (i, j) and (j, i) and counts into the lower node.
inline double FluxInto(long i, long j, double entry)
{
    return i < j ? entry : -entry;
}
}  // namespace

void CNQProcess::ApplyFluxCorrection()
{
    const char* who = "Error in CNQProcess::ApplyFluxCorrection: ";
    if (!fct_matrix || !fct_vectors[0] || !fct_vectors[1] || !fct_vectors[2] || !numerics ||
        !mesh || !equation_system)
        ExitWithError(std::string(who) + TypeName() +
                      " has no flux-corrected transport arrays ($FEM_FCT)");
    const double dt = time_step_size;
    if (dt < kEpsilon)
        ExitWithError(std::string(who) + "the time step " + DoubleText(dt) + " of " + TypeName() +
                      " is below the machine epsilon");
    const long n = mesh->corner_node_count;
    if (fct_matrix->Rows() < n || fct_vectors[0]->Rows() < n || fct_vectors[1]->Rows() < n ||
        fct_vectors[2]->Rows() < n || static_cast<long>(equation_system->b.size()) < n ||
        node_values.Columns() < 2 || static_cast<long>(node_values.Rows()) < n)
        ExitWithError(std::string(who) + "the arrays of " + TypeName() + " are smaller than its " +
                      std::to_string(n) + " nodes");
    ActivateLinearSolverRecord(equation_system);
    const double theta = numerics->time_theta;
    const unsigned limiter = numerics->fct_prelimiter;
    const double alpha_fix = numerics->fct_alpha;
    Math_Group::SparseMatrixDOK& F = *fct_matrix;
    const double* lumped = fct_vectors[0]->Data();
    double* plus = fct_vectors[1]->Data();
    double* minus = fct_vectors[2]->Data();
    double* b = equation_system->b.data();
    // u_old and u: the first two node-value columns.
    const double* old_values = node_values.Values(0);
    const double* new_values = node_values.Values(1);
    const auto u_old = [&](long k) { return old_values ? old_values[k] : 0.0; };
    const auto u = [&](long k) { return new_values ? new_values[k] : 0.0; };
    const auto column_inside = [&](long i, long j)
    {
        if (j < 0 || j >= n)
            ExitWithError(std::string(who) + "the mass entry (" + std::to_string(i) + ", " +
                          std::to_string(j) + ") of " + TypeName() + " lies outside its " +
                          std::to_string(n) + " nodes");
    };

    for (long i = 0; i < n; ++i)
        for (auto& [j, entry] : F.RowEntries(i))
        {
            if (j <= i)
                continue;
            column_inside(i, j);
            // Mass flux m_ij (Delta_ij - Delta_old_ij) / dt.
            const double delta = u(i) - u(j);
            const double delta_old = u_old(i) - u_old(j);
            entry *= (delta - delta_old) / dt;
            // Diffusion d = min(0, -a_ij, -a_ji) and the raw flux
            // f = mass flux - d (theta Delta + (1 - theta) Delta_old).
            const double a_ij = CurrentMatrixGet(i, j);
            const double a_ji = CurrentMatrixGet(j, i);
            if (a_ij == 0.0 && a_ji == 0.0)
            {
                // Without an operator between the nodes the pair's flux is
                // its mass flux, counted into both rows alike.
                F.At(j, i) = entry;
                continue;
            }
            const double d = std::min({0.0, -a_ij, -a_ji});
            double f = entry - d * (theta * delta + (1.0 - theta) * delta_old);
            switch (limiter)
            {
            case 0:
                if (f * delta < 0.0)
                    f = 0.0;
                break;
            case 1:
                f = MMinmodLimiter(f, -d * delta);
                break;
            case 2:
                f = MSuperbeeLimiter(f, -d * delta);
                break;
            default:
                break;
            }
            entry = f;
            F.At(j, i) = f;
            CurrentMatrixInc(i, j, d);
            CurrentMatrixInc(j, i, d);
            CurrentMatrixInc(i, i, -d);
            CurrentMatrixInc(j, j, -d);
        }

    // Explicit part: b -= (1 - theta) L u_old.
    std::fill(plus, plus + n, 0.0);
    std::fill(minus, minus + n, 0.0);
    if (1.0 - theta > 0.0)
        for (long i = 0; i < n; ++i)
        {
            plus[i] = u_old(i);
            double sum = 0.0;
            auto add = [&](long j, double a)
            {
                if (j < n)
                    sum += a * u_old(j);
            };
            CurrentMatrixVisitRow(i, add);
            minus[i] = sum;
            b[i] -= (1.0 - theta) * sum;
        }
    // Implicit weight theta on the operator.
    if (theta != 1.0)
        for (long i = 0; i < n; ++i)
        {
            auto weigh = [&](long j, double)
            {
                if (j >= n)
                    return;
                if (theta == 0.0)
                    CurrentMatrixSet(i, j, 0.0);
                else
                    CurrentMatrixMul(i, j, theta);
            };
            CurrentMatrixVisitRow(i, weigh);
        }
    // The lumped mass: A + M_L / dt.
    for (long i = 0; i < n; ++i)
        CurrentMatrixInc(i, i, lumped[i] / dt);

    // Zalesak: the sums of the fluxes into each node P+ and P-, the
    // largest rise and fall to its neighbours Q+ and Q-, and the factors
    // R+ = min(1, m_i Q+ / (dt P+)), R- = min(1, m_i Q- / (dt P-)).
    for (long i = 0; i < n; ++i)
    {
        double p_plus = 0.0, p_minus = 0.0, q_plus = 0.0, q_minus = 0.0;
        for (const auto& [j, entry] : F.RowEntries(i))
        {
            if (j == i)
                continue;
            column_inside(i, j);
            const double f = FluxInto(i, j, entry);
            p_plus += std::max(f, 0.0);
            p_minus += std::min(f, 0.0);
            const double q = u(j) - u(i);
            q_plus = std::max(q_plus, q);
            q_minus = std::min(q_minus, q);
        }
        plus[i] = p_plus == 0.0 ? 0.0 : std::min(1.0, lumped[i] * q_plus / (dt * p_plus));
        minus[i] = p_minus == 0.0 ? 0.0 : std::min(1.0, lumped[i] * q_minus / (dt * p_minus));
    }
    // Fluxes at held nodes are not limited.
    for (const auto& record : bc_nodes)
    {
        const long k = record->geo_node_number;
        if (k < 0 || k >= n)
            ExitWithError(std::string(who) + "the Dirichlet node " + std::to_string(k) + " of " +
                          TypeName() + " lies outside its " + std::to_string(n) + " nodes");
        plus[k] = minus[k] = 1.0;
    }
    // b_i += alpha_ij f_ij, alpha the limiter of the receiving side (or
    // the fixed factor).
    for (long i = 0; i < n; ++i)
        for (const auto& [j, entry] : F.RowEntries(i))
        {
            if (j == i)
                continue;
            const double f = FluxInto(i, j, entry);
            double alpha = f > 0.0 ? std::min(plus[i], minus[j]) : std::min(plus[j], minus[i]);
            if (alpha_fix >= 0.0)
                alpha = alpha_fix;
            b[i] += alpha * f;
        }
}
