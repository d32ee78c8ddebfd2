#include "particles/particle_tracker.h"

#include "control/base/messages.h"

int ParticleTracker::ReadVelocityFile(const std::string& base_path)
{
    ExitNotBuilt("ParticleTracker::ReadVelocityFile", "read the particle velocity file " +
                                                          base_path + ".vel");
}

void ParticleTracker::BuildGrid()
{
    ExitNotBuilt("ParticleTracker::BuildGrid", "build the background grid of the particle tracker");
}

void ParticleTracker::AdvanceTimeStep(double, int)
{
    ExitNotBuilt("ParticleTracker::AdvanceTimeStep", "move random-walk particles");
}

void ParticleTracker::WriteOutput(double, int)
{
    ExitNotBuilt("ParticleTracker::WriteOutput", "write the particle output");
}

void DestroyParticleTracker(ParticleTracker* tracker)
{
    delete tracker;
}
