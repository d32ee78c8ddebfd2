// The phases of a run, as a profile of the whole program reports them: a
// recorder (the benchmarks install one) is told every change of phase and
// takes the wall time and the memory of each. Without a recorder a change
// of phase costs one test.
//
// Phases nest: a scope enters its phase and gives the one it interrupted
// back when it ends, so the time of the Dirichlet elimination inside the
// assembly counts for the elimination alone.
#pragma once

enum class RunPhase : int
{
    Other,      // everything outside the phases below (banners, the step loop)
    Input,      // the model files other than the mesh
    MeshRead,   // the mesh file
    Topology,   // the topology of the meshes
    SetUp,      // processes, equation systems, conditions, output requests
    Assembly,   // element matrices, source terms and the global system
    Dirichlet,  // the elimination of the Dirichlet conditions
    Solve,      // the linear solver
    Secondary,  // velocities and other secondary values
    Output,     // result files
    Teardown,   // from the driver's end to the end of the program
};
constexpr int kRunPhaseCount = static_cast<int>(RunPhase::Teardown) + 1;

// The phase's name as the reports print it ("mesh read", "Dirichlet", ...).
const char* RunPhaseName(RunPhase phase);

// The recorder: called with the phase that starts, after the one that ends
// (null: none; the default).
using RunPhaseRecorder = void (*)(RunPhase starting);
void SetRunPhaseRecorder(RunPhaseRecorder recorder);

// The phase running now.
RunPhase CurrentRunPhase();
// Switches to the phase for the rest of the run (the teardown).
void EnterRunPhase(RunPhase phase);

class RunPhaseScope
{
public:
    explicit RunPhaseScope(RunPhase phase);
    ~RunPhaseScope();
    RunPhaseScope(const RunPhaseScope&) = delete;
    RunPhaseScope& operator=(const RunPhaseScope&) = delete;

private:
    RunPhase interrupted_;
};
