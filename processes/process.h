// The process object and the list of all processes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/names.h"

// One simulated quantity on one mesh; the process type is held by the
// ProcessInfo base.
class CNQProcess : public ProcessInfo
{
public:
    // Iterations of the last linear solve; -1 when the solver reached its
    // iteration limit.
    int linear_iterations = 0;
    // Set by the time-stepping file for ERROR_CONTROL_ADAPTIVE.
    bool adaptive_error_control = false;

    // Takes the process back to the values kept before a step that the
    // SELF_ADAPTIVE step-length control repeats.
    void RestoreAfterRejectedStep();
};

// All processes in process-file order.
extern std::vector<std::unique_ptr<CNQProcess>> process_list;

// The first process of the type named; null when there is none. A name that
// is no process type keyword ends the run.
CNQProcess* FindProcessByTypeName(const std::string& type_name);
