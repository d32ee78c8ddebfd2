#include "particles/fluid_momentum.h"

#include "control/base/messages.h"

double CFluidMomentum::RunTimeStep()
{
    ExitNotBuilt("CFluidMomentum::RunTimeStep", "compute fluid momentum");
}
