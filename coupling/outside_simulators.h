// The outside reservoir simulators as the processes see them: the few
// operations that the step functions and the element velocity code call.
//
// A flow process whose $SIMULATOR is "ECLIPSE" or "DUMUX" hands its steps to
// one of these objects; the step function makes the object the first time
// the process steps and the process keeps it for the rest of the run. A
// process that already holds one (a test's stand-in) keeps it.
//
// This build has neither coupling: their runs and transfers end the run
// with a message naming what is missing.
#pragma once

class CNQProcess;

class EclipseCoupling
{
public:
    EclipseCoupling() = default;
    virtual ~EclipseCoupling() = default;
    EclipseCoupling(const EclipseCoupling&) = delete;
    EclipseCoupling& operator=(const EclipseCoupling&) = delete;

    // One coupled time step of the process with ECLIPSE; step is the step
    // index of the process's time control (1 in the first coupled step).
    // False when the run failed.
    virtual bool RunEclipse(int step, CNQProcess* process);
    // The velocities of the phase at the nodes of the element, from the
    // flows over the faces of the ECLIPSE block that holds it: one entry per
    // element node, in the element's node order, in each of vx, vy, vz.
    virtual void CalcNodeVelocitiesFromFaces(long element, double* vx, double* vy, double* vz,
                                             int phase);
};

class DuMuxCoupling
{
public:
    DuMuxCoupling() = default;
    virtual ~DuMuxCoupling() = default;
    DuMuxCoupling(const DuMuxCoupling&) = delete;
    DuMuxCoupling& operator=(const DuMuxCoupling&) = delete;

    // One coupled time step of the process with DuMux (step as for
    // RunEclipse); false when the run failed.
    virtual bool RunDuMux(int step, CNQProcess* process);
};
