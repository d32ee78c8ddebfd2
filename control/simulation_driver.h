// The one simulation driver of a run: reads the model, creates the processes
// and runs the time loop.
#pragma once

#include <string>

class CSimulationDriver
{
public:
    explicit CSimulationDriver(const std::string& base_path);
    ~CSimulationDriver();

    void RunTimeLoop();

private:
    std::string base_path_;
};

// The driver while it exists; null before and after.
extern CSimulationDriver* simulation_driver;
