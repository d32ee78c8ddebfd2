// The flux-corrected transport pass on hand-built 1-D systems: the matrix,
// consistent-mass entries, lumped masses and right-hand side filled as the
// element loop of the pass fills them, for Galerkin advection with v = 1 on
// elements of length 1 (element matrices v/2 [[-1, 1], [-1, 1]], mass
// 1/6 [[2, 1], [1, 2]], lumped 1/2 per node) and dt = 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "conditions/boundary_condition_group.h"
#include "control/known_system_support.h"
#include "processes/process_test_support.h"
#include "solvers/dense_matrix.h"
#include "solvers/sparse_matrix_dok.h"
#include "test_support.h"

namespace
{
using pmx_test::KnownSystemProcess;

class FluxCorrection : public pmx_test::KnownSystemTest
{
protected:
    // A process on n nodes with the old level u_old and the predictor u,
    // the element loop's terms in place: A = the advection matrix, the mass
    // entries, the lumped masses, b = M_L u_old / dt.
    KnownSystemProcess& Pass(const std::vector<double>& u_old, const std::vector<double>& u,
                             double theta = 1.0, unsigned limiter = 0, double alpha = -1.0)
    {
        const long n = static_cast<long>(u.size());
        KnownSystemProcess& p = Add(MASS_TRANSPORT, std::vector<double>(u.size(), 0.0));
        p.numerics->time_theta = theta;
        p.numerics->fct_prelimiter = limiter;
        p.numerics->fct_alpha = alpha;
        p.fct_matrix = std::make_unique<Math_Group::SparseMatrixDOK>(n, n);
        for (auto& vector : p.fct_vectors)
            vector = std::make_unique<Math_Group::Matrix>(static_cast<int>(n), 1);
        for (long k = 0; k < n; ++k)
        {
            p.StoreNodeValue(k, 0, u_old[static_cast<std::size_t>(k)]);
            p.StoreNodeValue(k, 1, u[static_cast<std::size_t>(k)]);
        }
        ZeroLinearSolver(p.equation_system);
        for (long e = 0; e + 1 < n; ++e)
        {
            AddAdvection(e);
            p.fct_matrix->At(e, e + 1) += 1.0 / 6.0;
            p.fct_matrix->At(e + 1, e) += 1.0 / 6.0;
            p.fct_vectors[0]->At(static_cast<int>(e)) += 0.5;
            p.fct_vectors[0]->At(static_cast<int>(e + 1)) += 0.5;
        }
        for (long k = 0; k < n; ++k)
            p.equation_system->b[static_cast<std::size_t>(k)] =
                p.fct_vectors[0]->At(static_cast<int>(k)) * u_old[static_cast<std::size_t>(k)];
        return p;
    }
    static void AddAdvection(long e)
    {
        matrix_add_entry(e, e, -0.5);
        matrix_add_entry(e, e + 1, 0.5);
        matrix_add_entry(e + 1, e, -0.5);
        matrix_add_entry(e + 1, e + 1, 0.5);
    }
    static std::vector<std::vector<double>> Matrix(long n)
    {
        std::vector<std::vector<double>> a(n, std::vector<double>(n));
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j)
                a[i][j] = CurrentMatrixGet(i, j);
        return a;
    }
    static std::vector<double> RightHandSide(const CNQProcess& p)
    {
        return p.equation_system->b;
    }
};

using Rows = std::vector<std::vector<double>>;

// Two nodes, u_old = (1, 0), predictor (0.8, 0.3): mass flux (1/6)(0.5 - 1)
// = -1/12, diffusion d = min(0, -1/2, 1/2) = -1/2, so the low-order operator
// is the upwind one [[0, 0], [-1, 1]] and the raw flux -1/12 + (1/2)(theta
// 0.5 + (1 - theta) 1).
TEST_F(FluxCorrection, ThetaWeightsTheOperator)
{
    struct Case
    {
        double theta;
        Rows matrix;
        std::vector<double> b;  // before any flux: M_L u_old - (1 - theta) L u_old
        double flux;
    };
    const Case cases[] = {
        {1.0, {{0.5, 0.0}, {-1.0, 1.5}}, {0.5, 0.0}, 1.0 / 6.0},
        {0.5, {{0.5, 0.0}, {-0.5, 1.0}}, {0.5, 0.5}, -1.0 / 12.0 + 0.375},
        {0.0, {{0.5, 0.0}, {0.0, 0.5}}, {0.5, 1.0}, -1.0 / 12.0 + 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.theta);
        Reset();
        KnownSystemProcess& p = Pass({1.0, 0.0}, {0.8, 0.3}, c.theta, 0, 0.0);
        p.ApplyFluxCorrection();
        const Rows a = Matrix(2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_DOUBLE_EQ(a[i][j], c.matrix[i][j]) << i << j;
        // alpha_fix = 0: the pure low-order system.
        EXPECT_DOUBLE_EQ(RightHandSide(p)[0], c.b[0]);
        EXPECT_DOUBLE_EQ(RightHandSide(p)[1], c.b[1]);
        EXPECT_DOUBLE_EQ(p.fct_matrix->At(0, 1), c.flux);
        EXPECT_DOUBLE_EQ(p.fct_matrix->At(1, 0), c.flux);
    }
}

// The limited fluxes: Zalesak's factors are 0 here (node 0 has no rise to
// its neighbour, node 1 no fall), so nothing is added; held nodes take
// R = 1 on both sides; alpha_fix = 1 adds the flux unlimited, into node 0
// and out of node 1.
TEST_F(FluxCorrection, LimitedAndFixedCorrection)
{
    KnownSystemProcess& p = Pass({1.0, 0.0}, {0.8, 0.3});
    p.ApplyFluxCorrection();
    EXPECT_EQ(RightHandSide(p), (std::vector<double>{0.5, 0.0}));
    // P+ = 1/6 with Q+ = 0 at node 0, P- = -1/6 with Q- = 0 at node 1.
    EXPECT_EQ(p.fct_vectors[1]->At(0), 0.0);
    EXPECT_EQ(p.fct_vectors[2]->At(1), 0.0);
    // One-sided fluxes: the empty side has R = 0.
    EXPECT_EQ(p.fct_vectors[2]->At(0), 0.0);
    EXPECT_EQ(p.fct_vectors[1]->At(1), 0.0);

    Reset();
    KnownSystemProcess& held = Pass({1.0, 0.0}, {0.8, 0.3});
    process_test::AddDirichlet(held, 0, 1.0);
    process_test::AddDirichlet(held, 1, 0.0);
    held.ApplyFluxCorrection();
    EXPECT_DOUBLE_EQ(RightHandSide(held)[0], 0.5 + 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(RightHandSide(held)[1], -1.0 / 6.0);

    Reset();
    KnownSystemProcess& fixed = Pass({1.0, 0.0}, {0.8, 0.3}, 1.0, 0, 1.0);
    fixed.ApplyFluxCorrection();
    EXPECT_DOUBLE_EQ(RightHandSide(fixed)[0], 0.5 + 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(RightHandSide(fixed)[1], -1.0 / 6.0);
}

// Zalesak's factors where the fluxes meet room: three nodes with the
// middle one between its neighbours.
TEST_F(FluxCorrection, FactorsFromTheRoomToTheNeighbours)
{
    // u_old = u: no mass flux; d = -1/2 on both pairs, f = (1/2) Delta.
    KnownSystemProcess& p = Pass({1.0, 0.5, 0.0}, {1.0, 0.5, 0.0}, 1.0, 3);
    p.ApplyFluxCorrection();
    // Node 1: flux +0.25 from pair (1, 2) and -0.25 into it from pair
    // (0, 1); room Q+ = 0.5, Q- = -0.5; m = 1: R+ = R- = min(1, 0.5/0.25).
    EXPECT_EQ(p.fct_vectors[1]->At(1), 1.0);
    EXPECT_EQ(p.fct_vectors[2]->At(1), 1.0);
    // Node 0 receives +0.25 with no room above: R+ = 0; node 2 loses 0.25
    // with no room below: R- = 0.
    EXPECT_EQ(p.fct_vectors[1]->At(0), 0.0);
    EXPECT_EQ(p.fct_vectors[2]->At(2), 0.0);
    // Every flux touches node 0 or 2 on its limited side: b stays.
    EXPECT_EQ(RightHandSide(p), (std::vector<double>{0.5, 0.5, 0.0}));
}

// The prelimiter by its number on two pairs: one whose flux runs against
// the gradient (f Delta < 0) and one whose flux is smaller than -d Delta.
TEST_F(FluxCorrection, Prelimiters)
{
    struct Case
    {
        unsigned limiter;
        double against;  // the flux stored for the pair against the gradient
        double along;    // for the pair along it
    };
    // Pair against: u_old (1, 0), u (0.55, 0.5): f = (1/6)(0.05 - 1) +
    // 0.5 0.05 with -d Delta = 0.025. Pair along: (1, 0) to (0.8, 0.3):
    // f = 1/6, -d Delta = 0.25.
    const double against = (1.0 / 6.0) * (0.05 - 1.0) + 0.025;
    const Case cases[] = {
        {0, 0.0, 1.0 / 6.0},   // drops f with f Delta < 0
        {1, 0.0, 1.0 / 6.0},   // minmod(f, 0.25): the smaller
        {2, 0.0, 0.25},        // superbee: max(min(0.25, 2/6), min(1/6, 0.5))
        {7, against, 1.0 / 6.0},  // any other number keeps f
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limiter);
        Reset();
        KnownSystemProcess& a = Pass({1.0, 0.0}, {0.55, 0.5}, 1.0, c.limiter);
        a.ApplyFluxCorrection();
        EXPECT_NEAR(a.fct_matrix->At(0, 1), c.against, 1e-15);
        EXPECT_NEAR(a.fct_matrix->At(1, 0), c.against, 1e-15);
        Reset();
        KnownSystemProcess& b = Pass({1.0, 0.0}, {0.8, 0.3}, 1.0, c.limiter);
        b.ApplyFluxCorrection();
        EXPECT_DOUBLE_EQ(b.fct_matrix->At(0, 1), c.along);
    }
}

// Without an operator between two nodes the pair's flux is its mass flux
// in both rows (the row of the higher node must not keep the mass entry).
TEST_F(FluxCorrection, PairWithoutOperator)
{
    KnownSystemProcess& p = Pass({1.0, 0.0}, {0.8, 0.3});
    ZeroLinearSolver(p.equation_system);
    p.ApplyFluxCorrection();
    EXPECT_DOUBLE_EQ(p.fct_matrix->At(0, 1), -1.0 / 12.0);
    EXPECT_DOUBLE_EQ(p.fct_matrix->At(1, 0), -1.0 / 12.0);
}

using FluxCorrectionDeathTest = FluxCorrection;

TEST_F(FluxCorrectionDeathTest, Failures)
{
    KnownSystemProcess& p = Pass({1.0, 0.0}, {0.8, 0.3});
    time_step_size = 1e-17;
    PMX_EXPECT_FATAL(p.ApplyFluxCorrection(),
                     "Error in CNQProcess::ApplyFluxCorrection: the time step 1e-17 of "
                     "MASS_TRANSPORT is below the machine epsilon\n");
    time_step_size = 1.0;
    process_test::AddDirichlet(p, 2, 1.0);
    PMX_EXPECT_FATAL(p.ApplyFluxCorrection(),
                     "Error in CNQProcess::ApplyFluxCorrection: the Dirichlet node 2 of "
                     "MASS_TRANSPORT lies outside its 2 nodes\n");
    p.fct_matrix.reset();
    PMX_EXPECT_FATAL(p.ApplyFluxCorrection(),
                     "Error in CNQProcess::ApplyFluxCorrection: MASS_TRANSPORT has no "
                     "flux-corrected transport arrays ($FEM_FCT)\n");
}

// One implicit step of a front: 41 nodes, u = 1 for x <= 10 and 0 beyond,
// u = 1 held at node 0, the consistent-mass Galerkin step as predictor.
// The low-order step stays within [0, 1], the limited one within
// [-0.01, 1.01]; the unlimited correction overshoots.
TEST_F(FluxCorrection, FrontStaysWithinItsBounds)
{
    const long n = 41;
    std::vector<double> u_old(n, 0.0);
    for (long k = 0; k <= 10; ++k)
        u_old[static_cast<std::size_t>(k)] = 1.0;
    // Predictor: (M + K) u = M u_old, u_0 = 1.
    const auto predictor = [&]()
    {
        KnownSystemProcess& p = Pass(u_old, u_old);
        ZeroLinearSolver(p.equation_system);
        std::vector<double>& b = p.equation_system->b;
        for (long e = 0; e + 1 < n; ++e)
        {
            AddAdvection(e);
            const double m[2][2] = {{2.0 / 6.0, 1.0 / 6.0}, {1.0 / 6.0, 2.0 / 6.0}};
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                {
                    matrix_add_entry(e + i, e + j, m[i][j]);
                    b[static_cast<std::size_t>(e + i)] += m[i][j] * u_old[static_cast<std::size_t>(e + j)];
                }
        }
        MXRandbed(0, 1.0, b.data());
        p.ExecuteLinearSolver();
        std::vector<double> u = p.equation_system->x;
        Reset();
        return u;
    };
    const std::vector<double> u = predictor();
    const auto corrected = [&](double alpha)
    {
        KnownSystemProcess& p = Pass(u_old, u, 1.0, 0, alpha);
        process_test::AddDirichlet(p, 0, 1.0);
        p.ApplyFluxCorrection();
        MXRandbed(0, 1.0, p.equation_system->b.data());
        p.ExecuteLinearSolver();
        std::vector<double> result = p.equation_system->x;
        Reset();
        return result;
    };
    const std::vector<double> low = corrected(0.0);
    const std::vector<double> limited = corrected(-1.0);
    const std::vector<double> unlimited = corrected(1.0);
    // The solver's tolerance for the low-order bounds.
    EXPECT_GE(*std::min_element(low.begin(), low.end()), -1e-12);
    EXPECT_LE(*std::max_element(low.begin(), low.end()), 1.0 + 1e-12);
    EXPECT_GE(*std::min_element(limited.begin(), limited.end()), -0.01);
    EXPECT_LE(*std::max_element(limited.begin(), limited.end()), 1.01);
    EXPECT_GT(*std::max_element(unlimited.begin(), unlimited.end()), 1.05);
    // The correction sharpens the front: the limited step differs from the
    // low-order one.
    double change = 0.0;
    for (long k = 0; k < n; ++k)
        change = std::max(change, std::abs(limited[k] - low[k]));
    EXPECT_GT(change, 1e-3);
}
}  // namespace
