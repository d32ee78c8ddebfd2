// The outside reservoir simulators as the processes see them: the few
// operations that the step functions and the element velocity code call
// (RunEclipse, RunDuMux, EclipseCoupling::CalcNodeVelocitiesFromFaces), all
// virtual so that tests can install stand-ins.
//
// A flow process whose $SIMULATOR is "ECLIPSE" or "DUMUX" hands its steps to
// one of these objects; the step function makes the object the first time
// the process steps and the process keeps it for the rest of the run. A
// process that already holds one (a test's stand-in) keeps it.
#pragma once

#include "coupling/dumux_coupling.h"
#include "coupling/eclipse_coupling.h"
