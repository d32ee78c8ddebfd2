// The step-error control of the PI step-size control and the restore of a
// repeated step. This build has neither yet: a model that uses them is
// refused when its first step runs.
#include "control/base/messages.h"
#include "processes/process.h"

void CNQProcess::SaveSolutionForTimeControl(std::vector<double>&)
{
    ExitNotBuilt("CNQProcess::SaveSolutionForTimeControl",
                 "run the PI step-size control (PI_AUTO_STEP_SIZE) of " + TypeName());
}

void CNQProcess::EstimateTimeStepError(const std::vector<double>&)
{
    ExitNotBuilt("CNQProcess::EstimateTimeStepError",
                 "run the PI step-size control (PI_AUTO_STEP_SIZE) of " + TypeName());
}

void CNQProcess::RestoreAfterRejectedStep()
{
    ExitNotBuilt("CNQProcess::RestoreAfterRejectedStep",
                 "restore the values of a repeated " + TypeName() + " step");
}
