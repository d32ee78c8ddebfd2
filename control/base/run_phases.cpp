/*
 * Keeps one current phase for the whole program and reports each real change to the recorder;
 * EnterRunPhase and RunPhaseScope both go through Switch.
 */
#include "control/base/run_phases.h"

namespace
{
RunPhaseRecorder recorder = nullptr;
RunPhase current = RunPhase::Other;

void Switch(RunPhase phase)
{
    if (phase == current) return;
    // Set first, so a recorder that asks CurrentRunPhase gets the phase that starts.
    current = phase;
    if (recorder) recorder(phase);
}
}  // namespace

const char* RunPhaseName(RunPhase phase)
{
    static const char* const names[kRunPhaseCount] = {
        "other",     "input", "mesh read", "topology", "set-up",  "assembly",
        "Dirichlet", "solve", "secondary", "output",   "teardown"};
    const int i = static_cast<int>(phase);
    return i >= 0 && i < kRunPhaseCount ? names[i] : "?";
}

void SetRunPhaseRecorder(RunPhaseRecorder r)
{
    recorder = r;
}

RunPhase CurrentRunPhase()
{
    return current;
}

void EnterRunPhase(RunPhase phase)
{
    Switch(phase);
}

RunPhaseScope::RunPhaseScope(RunPhase phase) : interrupted_(current)
{
    // interrupted_ has already taken the old phase in the initializer list.
    Switch(phase);
}

RunPhaseScope::~RunPhaseScope()
{
    Switch(interrupted_);
}
