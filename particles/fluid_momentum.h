// The fluid momentum object as its step function drives it. The fluid
// momentum creation stores it in the first mesh (CFEMesh::fluid_momentum),
// which does not own it.
//
// This build computes no fluid momentum (CreateFluidMomentum refuses a
// FLUID_MOMENTUM process); a step ends the run with a message.
#pragma once

class CFluidMomentum
{
public:
    CFluidMomentum() = default;
    virtual ~CFluidMomentum() = default;
    CFluidMomentum(const CFluidMomentum&) = delete;
    CFluidMomentum& operator=(const CFluidMomentum&) = delete;

    // One time step of the node velocities of the FLUID_MOMENTUM process;
    // the result is not used by the caller.
    virtual double RunTimeStep();
};
