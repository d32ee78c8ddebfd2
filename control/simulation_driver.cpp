#include "control/simulation_driver.h"

#include "control/messages.h"

CSimulationDriver* simulation_driver = nullptr;

CSimulationDriver::CSimulationDriver(const std::string& base_path) : base_path_(base_path) {}

CSimulationDriver::~CSimulationDriver() = default;

void CSimulationDriver::RunTimeLoop()
{
    // Model input, process creation and the time loop are not part of this
    // build yet; refuse instead of pretending to have run the model.
    ExitWithError("Error in CSimulationDriver::RunTimeLoop: this build of pmx does not read models "
                  "or run time steps yet (" + base_path_ + ")");
}
