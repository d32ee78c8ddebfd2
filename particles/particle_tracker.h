// The random-walk particle tracker as the random-walk step function drives
// it: the operations of a step and the three settings the step function
// writes. The first mesh owns the tracker (CFEMesh::particle_tracker), which
// the particle file reader creates.
//
// This build moves no particles: it reads no particle file (ReadParticleFile
// refuses one), and the operations end the run with a message naming what
// is missing.
#pragma once

#include <string>

class ParticleTracker
{
public:
    ParticleTracker() = default;
    virtual ~ParticleTracker() = default;
    ParticleTracker(const ParticleTracker&) = delete;
    ParticleTracker& operator=(const ParticleTracker&) = delete;

    // Reads the velocity file (base path + ".vel", three components per
    // node) into the node velocities of the FLUID_MOMENTUM process.
    virtual int ReadVelocityFile(const std::string& base_path);
    // Builds the background grid of the velocity interpolation.
    virtual void BuildGrid();
    // Moves the particles over the step in sub_steps equal sub-steps.
    virtual void AdvanceTimeStep(double step_length, int sub_steps);
    // Writes the particle file of the particle output when it is due.
    virtual void WriteOutput(double time, int step);

    // Random-walk mode 0 to 5 (advection, dispersion and drift switched by
    // the $NUM_TYPE word of the RANDOM_WALK process).
    int mode = 0;
    // 0 node velocities of the FLUID_MOMENTUM process, 1 the same read from
    // the velocity file every step, 2 the background grid.
    int velocity_source = 0;
    // 1 once the background grid is built.
    int grid_built = 0;
};

// Destroys a tracker through the mesh's deleter (ParticleTrackerPtr).
void DestroyParticleTracker(ParticleTracker* tracker);
