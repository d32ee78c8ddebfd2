// The stiff integrator over the nodes of a reaction step: 10^4 nodes, each
// integrating the three-component stiff kinetics
//   y1' = -0.04 y1 + 1e4 y2 y3
//   y2' =  0.04 y1 - 1e4 y2 y3 - 3e7 y2^2
//   y3' =  3e7 y2^2
// over one step of length 10 from its own start values (relative tolerance
// 1e-6, first trial 1e-4), against the derivative and Jacobian callbacks
// alone, called as often as the integration called them.
//
// Counters: "derivs/node" and "jacobians/node" the callback calls per node,
// "steps/node" the accepted steps; the ratio of the two times is the cost of
// the integrator relative to the callbacks it drives.
//
//   build-rel/bench/pmx_bench --benchmark_filter='Stiff'
#include <benchmark/benchmark.h>

#include "solvers/stiff_ode.h"

namespace
{
constexpr int kNodes = 10000;
constexpr int kComponents = 3;
constexpr double kStepLength = 10.0;

long derivs_calls = 0;
long jacobian_calls = 0;

void KineticsDerivs(double, const OdeVector& y, OdeVector& dydx, int, long)
{
    ++derivs_calls;
    const double slow = 0.04 * y[1];
    const double exchange = 1e4 * y[2] * y[3];
    const double fast = 3e7 * y[2] * y[2];
    dydx[1] = -slow + exchange;
    dydx[2] = slow - exchange - fast;
    dydx[3] = fast;
}

void KineticsJacobian(double, const OdeVector& y, OdeVector& dfdx, OdeMatrix& dfdy, int, long)
{
    ++jacobian_calls;
    dfdx[1] = dfdx[2] = dfdx[3] = 0.0;
    dfdy(1, 1) = -0.04;
    dfdy(1, 2) = 1e4 * y[3];
    dfdy(1, 3) = 1e4 * y[2];
    dfdy(2, 1) = 0.04;
    dfdy(2, 2) = -1e4 * y[3] - 6e7 * y[2];
    dfdy(2, 3) = -1e4 * y[2];
    dfdy(3, 1) = 0.0;
    dfdy(3, 2) = 6e7 * y[2];
    dfdy(3, 3) = 0.0;
}

// Start values of a node: most of the mass in y1, some already converted.
void StartValues(long node, OdeVector& y)
{
    const double converted = 0.5 * static_cast<double>(node) / kNodes;
    y[1] = 1.0 - converted;
    y[2] = 0.0;
    y[3] = converted;
}

void BM_StiffOdeintNodes(benchmark::State& state)
{
    OdeVector y(1, kComponents);
    long steps = 0;
    derivs_calls = jacobian_calls = 0;
    for (auto _ : state)
    {
        for (long node = 0; node < kNodes; ++node)
        {
            StartValues(node, y);
            double hnext = 0.0;
            int nok = 0, nbad = 0;
            odeint(y, kComponents, 0.0, kStepLength, 1e-6, 1e-4, 0.0, hnext, nok, nbad,
                   KineticsDerivs, KineticsJacobian, stifbs, node);
            steps += nok + nbad;
            benchmark::DoNotOptimize(y[3]);
        }
    }
    const double sweeps = static_cast<double>(state.iterations()) * kNodes;
    state.counters["derivs/node"] = derivs_calls / sweeps;
    state.counters["jacobians/node"] = jacobian_calls / sweeps;
    state.counters["steps/node"] = steps / sweeps;
}
BENCHMARK(BM_StiffOdeintNodes)->Unit(benchmark::kMillisecond);

// The callbacks alone, as many calls per node as one integration sweep made.
void BM_StiffCallbacksAlone(benchmark::State& state)
{
    OdeVector y(1, kComponents), dydx(1, kComponents), dfdx(1, kComponents);
    OdeMatrix dfdy(1, kComponents, 1, kComponents);
    derivs_calls = jacobian_calls = 0;
    for (long node = 0; node < kNodes; ++node)
    {
        StartValues(node, y);
        double hnext = 0.0;
        int nok = 0, nbad = 0;
        odeint(y, kComponents, 0.0, kStepLength, 1e-6, 1e-4, 0.0, hnext, nok, nbad, KineticsDerivs,
               KineticsJacobian, stifbs, node);
    }
    const long derivs_per_sweep = derivs_calls;
    const long jacobians_per_sweep = jacobian_calls;
    for (auto _ : state)
    {
        long d = 0, j = 0;
        for (long node = 0; node < kNodes; ++node)
        {
            StartValues(node, y);
            y[2] = 1e-5;
            const long d_end = derivs_per_sweep * (node + 1) / kNodes;
            const long j_end = jacobians_per_sweep * (node + 1) / kNodes;
            for (; d < d_end; ++d)
            {
                KineticsDerivs(0.0, y, dydx, kComponents, node);
                benchmark::DoNotOptimize(dydx[2]);
                y[2] += 1e-12 * dydx[2];
            }
            for (; j < j_end; ++j)
            {
                KineticsJacobian(0.0, y, dfdx, dfdy, kComponents, node);
                benchmark::DoNotOptimize(dfdy(2, 2));
            }
        }
    }
    state.counters["derivs/node"] = static_cast<double>(derivs_per_sweep) / kNodes;
    state.counters["jacobians/node"] = static_cast<double>(jacobians_per_sweep) / kNodes;
}
BENCHMARK(BM_StiffCallbacksAlone)->Unit(benchmark::kMillisecond);
}  // namespace
