// The kinetic step over 10^4 nodes with six components: the bacteria X in
// the bio-phase, the substrate S, oxygen O2 and nitrate NO3 in water, and
// the sorbed Ssorb and NO3sorb. Two monod reactions of X (aerobic with
// oxygen; denitrification with nitrate, inhibited by oxygen) with
// production stoichiometry, a linear sorption of S with the nodes'
// organic carbon and a Langmuir exchange of NO3. The node values vary from
// node to node; every timed step starts from them again with the usedt of
// the steps before.
//
// BM_KineticStep times ExecuteKineticReactions (stiff extrapolation with
// adaptive steps, relative error 1e-8); BM_KineticStepReference integrates
// the same node systems over the same step by a linearly implicit Euler
// method with 20 fixed steps and a dense LU decomposition with partial
// pivoting, calling the same rate and Jacobian functions. Counters:
// "nodes/s", "derivs/node", "jacobians/node" and "allocations/step".
//
//   build-rel/bench/pmx_bench_kinetics
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "chemistry/kinetic_rates.h"
#include "chemistry/kinetic_settings.h"
#include "control/base/step_state.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "materials/component_properties.h"
#include "memory_use.h"
#include "processes/process.h"
#include "solvers/stiff_ode.h"

namespace
{
constexpr long kNodes = 10000;
constexpr int kComponents = 6;
constexpr double kStep = 1.0;
enum Component
{
    X,
    S,
    O2,
    NO3,
    Ssorb,
    NO3sorb
};

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Writes the model files into a temporary folder and answers the base path.
std::string WriteModel()
{
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("pmx_bench_kinetics_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(dir);
    const std::string base = dir + "/m";
    std::ostringstream mesh;
    mesh << "#FEM_MSH\n$NODES\n" << kNodes << "\n";
    for (long i = 0; i < kNodes; ++i)
        mesh << i << " " << 0.01 * static_cast<double>(i) << " 0 0\n";
    mesh << "$ELEMENTS\n" << kNodes - 1 << "\n";
    for (long e = 0; e + 1 < kNodes; ++e)
        mesh << e << " " << (e < kNodes / 2 ? 0 : 1) << " line " << e << " " << e + 1 << "\n";
    Write(base + ".msh", mesh.str() + "#STOP\n");
    std::string pcs, mcp;
    const char* names[kComponents] = {"X", "S", "O2", "NO3", "Ssorb", "NO3sorb"};
    const int phases[kComponents] = {2, 0, 0, 0, 1, 1};
    for (int i = 0; i < kComponents; ++i)
    {
        pcs += "#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n";
        mcp += "#COMPONENT_PROPERTIES\n$NAME\n" + std::string(names[i]) + "\n$MOBILE\n0\n" +
               "$TRANSPORT_PHASE\n" + std::to_string(phases[i]) + "\n$DIFFUSION\n1 0\n";
    }
    Write(base + ".pcs", pcs + "#STOP\n");
    Write(base + ".mcp", mcp + "#STOP\n");
    const std::string medium = "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                               "$VOL_MAT\n1 0.6\n$VOL_BIO\n1 0.05\n$ORGANIC_CARBON\n";
    Write(base + ".mmp", medium + "0.01\n" + medium + "0.02\n#STOP\n");
    Write(base + ".msp", "#SOLID_PROPERTIES\n$DENSITY\n1 2500\n#STOP\n");
    Write(base + ".mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n#STOP\n");
    Write(base + ".tim", "#TIME_STEPPING\n$PCS_TYPE\nMASS_TRANSPORT\n$TIME_START\n0\n$TIME_END\n"
                         "1\n$TIME_STEPS\n1 1\n#STOP\n");
    Write(base + ".krc",
          "#REACTION\n$NAME\naerobic\n$TYPE\nmonod\n$BACTERIANAME\nX\n$EQUATION\nS + O2 = X\n"
          "$RATECONSTANT\n2.0 1\n$GROWTH\n0\n$MONODTERMS\nS 0.1 1\nO2 0.05 1\n"
          "$PRODUCTIONSTOCH\nS -1\nO2 -3\nX 0.5\n"
          "#REACTION\n$NAME\ndenitrification\n$TYPE\nmonod\n$BACTERIANAME\nX\n$EQUATION\n"
          "S + NO3 = X\n$RATECONSTANT\n1.0 1\n$GROWTH\n0\n$MONODTERMS\nS 0.1 1\nNO3 0.2 1\n"
          "$INHIBITIONTERMS\nO2 0.01 1\n$PRODUCTIONSTOCH\nS -1\nNO3 -0.8\nX 0.4\n"
          "#REACTION\n$NAME\nsorption\n$TYPE\nexchange\n$SORPTION_TYPE\nlinear\n$EQUATION\n"
          "Ssorb = S\n$RATECONSTANT\n1 1\n$EXCHANGE_PARAMETERS\n0.5 2.0\n"
          "#REACTION\n$NAME\nnitrate_exchange\n$TYPE\nexchange\n$SORPTION_TYPE\nlangmuir\n"
          "$EQUATION\nNO3sorb = NO3\n$RATECONSTANT\n1 1\n$EXCHANGE_PARAMETERS\n0.3 0.1 0\n"
          "#KINREACTIONDATA\n$RELATIVE_ERROR\n1e-8\n$MIN_TIMESTEP\n1e-10\n$INITIAL_TIMESTEP\n"
          "1e-4\n$SURFACES\n0 1.0\n#STOP\n");
    return base;
}

// The model, set up once for the program; standard output of the set-up
// and of each kinetic step goes nowhere.
class KineticModel
{
public:
    static KineticModel& Get()
    {
        static KineticModel model;
        return model;
    }
    CKinReactData& settings() { return *kinetic_reaction_data.front(); }

    // The node values every step starts from.
    void Reset()
    {
        for (int k = 0; k < kComponents; ++k)
        {
            CNQProcess& p = *ComponentOfIndex(k)->GetPcs();
            const int column = settings().species_value_index[static_cast<std::size_t>(k)];
            for (long j = 0; j < kNodes; ++j)
                p.StoreNodeValue(j, column, start_[static_cast<std::size_t>(j * kComponents + k)]);
        }
    }
    void Step()
    {
        std::streambuf* out = std::cout.rdbuf(quiet_.rdbuf());
        settings().ExecuteKineticReactions();
        std::cout.rdbuf(out);
        quiet_.str(std::string());
    }
    double Value(int k, long node) const
    {
        return ComponentOfIndex(k)->GetPcs()->FetchNodeValue(
            node, kinetic_reaction_data.front()->species_value_index[static_cast<std::size_t>(k)]);
    }
    void Store(int k, long node, double value)
    {
        ComponentOfIndex(k)->GetPcs()->StoreNodeValue(
            node, settings().species_value_index[static_cast<std::size_t>(k)], value);
    }

private:
    KineticModel()
    {
        const std::string base = WriteModel();
        model_base_name = base;
        model_directory = std::filesystem::path(base).parent_path().string() + "/";
        std::streambuf* out = std::cout.rdbuf(quiet_.rdbuf());
        driver_ = std::make_unique<CSimulationDriver>(&base);
        std::cout.rdbuf(out);
        quiet_.str(std::string());
        std::filesystem::remove_all(std::filesystem::path(base).parent_path());
        // Values varying from node to node.
        start_.resize(static_cast<std::size_t>(kNodes * kComponents));
        for (long j = 0; j < kNodes; ++j)
        {
            const double s = 0.5 + 0.5 * std::sin(0.37 * static_cast<double>(j));
            double* v = &start_[static_cast<std::size_t>(j * kComponents)];
            v[X] = 0.01 + 0.05 * (1.0 + s);
            v[S] = 0.5 + s;
            v[O2] = 0.3 * (1.0 - s) + 0.005;
            v[NO3] = 0.1 + 0.9 * s * s;
            v[Ssorb] = 0.0;
            v[NO3sorb] = 0.05 * s;
        }
        time_step_number = 5;
        time_step_size = kStep;
        current_time = 5.0 * kStep;
        // usedt settles over a few steps.
        for (int k = 0; k < 3; ++k)
        {
            Reset();
            Step();
        }
    }
    std::unique_ptr<CSimulationDriver> driver_;
    std::vector<double> start_;
    std::ostringstream quiet_;
};

long derivs_calls = 0;
long jacobian_calls = 0;
void CountedDerivatives(double t, const OdeVector& c, OdeVector& dcdt, int n, long node)
{
    ++derivs_calls;
    KineticDerivatives(t, c, dcdt, n, node);
}
void CountedJacobian(double t, const OdeVector& c, OdeVector& dfdt, OdeMatrix& dfdc, int n,
                     long node)
{
    ++jacobian_calls;
    KineticJacobian(t, c, dfdt, dfdc, n, node);
}

// Times step() from the model's start values in every iteration; answers
// the heap allocations per step.
template <typename Step>
double TimeSteps(benchmark::State& state, KineticModel& model, Step step)
{
    long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        model.Reset();
        const long before = AllocationCount();
        state.ResumeTiming();
        step();
        state.PauseTiming();
        allocations += AllocationCount() - before;
        state.ResumeTiming();
    }
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kNodes),
                                                   benchmark::Counter::kIsRate);
    return static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_KineticStep(benchmark::State& state)
{
    KineticModel& model = KineticModel::Get();
    CKinReactData& d = model.settings();
    const double allocations = TimeSteps(state, model, [&] { model.Step(); });
    // The calls of one step, counted in a replay of its node integrations.
    model.Reset();
    derivs_calls = jacobian_calls = 0;
    OdeVector c(1, kComponents);
    d.step_length = kStep;
    for (long node = 0; node < kNodes; ++node)
    {
        for (int k = 0; k < kComponents; ++k)
            c[k + 1] = model.Value(k, node);
        PrepareKineticNode(node);
        double h_next = 0.0;
        int nok = 0, nbad = 0;
        odeint(c, kComponents, current_time - kStep, current_time, d.relative_error, d.usedt,
               d.min_timestep, h_next, nok, nbad, CountedDerivatives, CountedJacobian, stifbs, node);
    }
    state.counters["derivs/node"] = static_cast<double>(derivs_calls) / kNodes;
    state.counters["jacobians/node"] = static_cast<double>(jacobian_calls) / kNodes;
    state.counters["allocations/step"] = allocations;
}
BENCHMARK(BM_KineticStep)->Unit(benchmark::kMillisecond)->Iterations(10);

// Solves A x = b in place (b becomes x) by LU decomposition with partial
// pivoting.
void SolveDense(std::array<std::array<double, kComponents>, kComponents>& A,
                std::array<double, kComponents>& b)
{
    for (int k = 0; k < kComponents; ++k)
    {
        int pivot = k;
        for (int i = k + 1; i < kComponents; ++i)
            if (std::fabs(A[i][k]) > std::fabs(A[pivot][k]))
                pivot = i;
        std::swap(A[k], A[pivot]);
        std::swap(b[k], b[pivot]);
        for (int i = k + 1; i < kComponents; ++i)
        {
            const double factor = A[i][k] / A[k][k];
            for (int j = k; j < kComponents; ++j)
                A[i][j] -= factor * A[k][j];
            b[i] -= factor * b[k];
        }
    }
    for (int k = kComponents - 1; k >= 0; --k)
    {
        for (int j = k + 1; j < kComponents; ++j)
            b[k] -= A[k][j] * b[j];
        b[k] /= A[k][k];
    }
}

// The same node systems by 20 linearly implicit Euler steps:
// (I - h J) dc = h f, c += dc.
void BM_KineticStepReference(benchmark::State& state)
{
    KineticModel& model = KineticModel::Get();
    model.settings().step_length = kStep;
    constexpr int kEulerSteps = 20;
    const double h = kStep / kEulerSteps;
    OdeVector c(1, kComponents), f(1, kComponents), dfdt(1, kComponents);
    OdeMatrix J(1, kComponents, 1, kComponents);
    std::array<std::array<double, kComponents>, kComponents> A;
    std::array<double, kComponents> b;
    const double allocations = TimeSteps(state, model, [&] {
        for (long node = 0; node < kNodes; ++node)
        {
            for (int k = 0; k < kComponents; ++k)
                c[k + 1] = model.Value(k, node);
            PrepareKineticNode(node);
            for (int step = 0; step < kEulerSteps; ++step)
            {
                KineticDerivatives(0.0, c, f, kComponents, node);
                KineticJacobian(0.0, c, dfdt, J, kComponents, node);
                for (int i = 0; i < kComponents; ++i)
                {
                    for (int j = 0; j < kComponents; ++j)
                        A[i][j] = (i == j ? 1.0 : 0.0) - h * J(i + 1, j + 1);
                    b[i] = h * f[i + 1];
                }
                SolveDense(A, b);
                for (int i = 0; i < kComponents; ++i)
                    c[i + 1] += b[i];
            }
            for (int k = 0; k < kComponents; ++k)
                model.Store(k, node, c[k + 1]);
        }
    });
    state.counters["derivs/node"] = kEulerSteps;
    state.counters["jacobians/node"] = kEulerSteps;
    state.counters["allocations/step"] = allocations;
}
BENCHMARK(BM_KineticStepReference)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace
