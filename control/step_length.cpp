// Step-length proposals of the time controls and the test whether a control
// takes part in a driver step.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/messages.h"
#include "control/base/names.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "processes/process.h"

namespace
{
constexpr double eps = CTimeDiscretization::epsilon;
constexpr double m = CTimeDiscretization::smallest_normal;

// A rule whose inputs (meshes, material properties, numerics, velocities)
// this build does not have refuses to guess a step length.
[[noreturn]] void RuleNotAvailable(const std::string& rule, const std::string& control,
                                   const std::string& needs)
{
    ExitWithError("Error in CTimeDiscretization::" + rule + ": this build of pmx cannot compute the " +
                  control + " step length yet (it needs " + needs + ")");
}
}  // namespace

double CTimeDiscretization::NextStepLength(double x)
{
    double& dt = time_step_length;

    // Listed step lengths; an index past the end of the list gives its first
    // entry. Without a list the length of the driver's last step stays.
    if (!step_lengths.empty())
    {
        dt = step_lengths.front();
        if (step_index >= 0 && static_cast<std::size_t>(step_index) < step_lengths.size())
            dt = step_lengths[static_cast<std::size_t>(step_index)];
    }

    if (control_name == "NEUMANN" || control_name == "SELF_ADAPTIVE")
    {
        if (current_time < eps && !repeat_step)
            dt = FirstTimeStepEstimate();
        else
            dt = control_name == "NEUMANN" ? NeumannStep() : SelfAdaptiveStep();
    }
    else if (control_name == "ERROR_CONTROL_ADAPTIVE")
        dt = current_time < eps ? ErrorControlInitialStep() : ErrorControlAdaptiveStep();
    else if (control_name == "PI_AUTO_STEP_SIZE")
        dt = step_length;
    else if (control_name == "COURANT")
    {
        // The file's step first; then recomputed during the first N due
        // steps and kept afterwards (N = 0: recomputed every step, not kept).
        const int n = courant_update_steps;
        if (step_index == 0)
            dt = courant_step;
        else if (n == 0)
            dt = CourantStep();
        else if (step_index < n + 1)
        {
            dt = CourantStep();
            courant_step = dt;
        }
        else
            dt = courant_step;
    }

    // No step passes over a critical time: the first one strictly inside
    // (x, x + dt) ends the step.
    for (double c : critical_times)
        if (c > x && x + dt > c)
        {
            if (std::abs(c - x) > eps)
                dt = c - x;
            std::cout << "Time step set to " << dt << " in order to match critical times!"
                      << std::endl;
            break;
        }
    return dt;
}

double CTimeDiscretization::StepIfDue(double t, double dt)
{
    if (time_controls.size() == 1)
        return dt;

    // The control's own step; past the end of the list its last entry.
    double own = step_length;
    if (!step_lengths.empty())
        own = step_index >= 0 && static_cast<std::size_t>(step_index) < step_lengths.size()
                  ? step_lengths[static_cast<std::size_t>(step_index)]
                  : step_lengths.back();

    bool due = false;
    // D = t - t_base - S: due once the driver has caught up with the own step.
    double d = t - due_base_time - own;
    if (d > 0.0 || std::abs(d) < eps)
    {
        due = true;
        due_base_time += own;
        step_length = accumulated_time + dt;
        accumulated_time = 0.0;
    }
    // A control whose one step spans the whole run is due at its end.
    if (std::abs(own - end_time) < m && std::abs(t - end_time) < m)
    {
        due = true;
        step_length = accumulated_time + dt;
        accumulated_time = 0.0;
    }
    else if (!due)
        accumulated_time += dt;

    if (end_time < own)
    {
        accumulated_time = 0.0;
        step_length = 0.0;
        return 0.0;
    }
    return due ? step_length : 0.0;
}

double CTimeDiscretization::NeumannStep()
{
    double& dt = time_step_length;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        if (process->GetPcsType() == RICHARDS_FLOW)
            dt = neumann_limit;
        else
            std::cout << "Fatal error: No valid PCS type" << std::endl;
    }
    std::cout << "Neumann Time Step: " << dt << std::endl;
    // The global assembly of the next step lowers the limit again.
    neumann_limit = 1e10;
    return dt;
}

double CTimeDiscretization::SelfAdaptiveStep()
{
    double& dt = time_step_length;
    if (repeat_step)
    {
        std::cout << "   TIM step is repeated" << std::endl;
        if (CNQProcess* process = FindProcessByTypeName(pcs_type_name))
            process->RestoreAfterRejectedStep();
    }

    const ProcessTypeId type = convertProcessType(pcs_type_name);
    const std::vector<int>& thr = adaptive_iterations;
    const std::vector<double>& mul = adaptive_multipliers;
    const std::size_t n = thr.size();
    if (n < SelfAdaptiveRowsNeeded(type) || mul.size() != n)
        ExitWithError("Error in CTimeDiscretization::SelfAdaptiveStep: the SELF_ADAPTIVE table of the " +
                      pcs_type_name + " time control has too few rows");

    // flag 0: too many iterations, shrink; 2: few iterations, grow; 1: keep.
    int flag = 1;
    int maxit = 1;
    int count = 0;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        if (process->GetPcsType() != type)
            continue;
        ++count;
        const int it = process->linear_iterations;
        // -1: the linear solver reached its iteration limit.
        const bool limit_hit = it == -1;
        switch (type)
        {
        case GROUNDWATER_FLOW:
            if (limit_hit || it >= thr[1])
            {
                flag = 0;
                std::cout << "Self adaptive time step: to many iterations for Groundwater flow"
                          << std::endl;
            }
            else
            {
                flag = 1;
                if (it <= thr[0])
                    flag = 2;
            }
            break;
        case RICHARDS_FLOW:
            if (flag != 0 && (limit_hit || it >= thr[n - 1]))
            {
                flag = 0;
                dt *= mul[n - 1];
            }
            else if (flag == 1 && it <= thr[0])
            {
                flag = 2;
                dt *= mul[0];
            }
            break;
        case MASS_TRANSPORT:
            maxit = std::max(maxit, it);
            if (flag != 0 && (limit_hit || it >= thr[1]))
            {
                std::cout << "Self adaptive time step: to many iterations for Transport " << it << " "
                          << thr[1] << std::endl;
                flag = 0;
            }
            else if (flag == 1 && it <= thr[0])
                flag = 2;
            break;
        default:
            std::cout << "Fatal error: No valid PCS type" << std::endl;
            break;
        }
    }

    // Richards flow has had its multiplier once already; it gets it again.
    if (flag == 0)
    {
        if (mul[n - 1] * dt > min_step)
            dt = mul[n - 1] * dt;
    }
    else if (flag == 2)
        dt = mul[0] * dt;

    dt = std::max(std::min(dt, max_step), min_step);
    std::cout << "Self_Adaptive Time Step: " << " imflag " << flag << " dr " << dt
              << " max iterations: " << maxit << " number of evaluated processes: " << count
              << std::endl;
    return dt;
}

double CTimeDiscretization::FirstTimeStepEstimate()
{
    RuleNotAvailable("FirstTimeStepEstimate", "first " + control_name,
                     "fluid and medium properties and the meshes of the processes");
}

double CTimeDiscretization::ErrorControlInitialStep()
{
    RuleNotAvailable("ErrorControlInitialStep", "first ERROR_CONTROL_ADAPTIVE",
                     "the numerics settings and the meshes of the processes");
}

double CTimeDiscretization::ErrorControlAdaptiveStep()
{
    RuleNotAvailable("ErrorControlAdaptiveStep", "ERROR_CONTROL_ADAPTIVE",
                     "the numerics settings of the processes");
}

double CTimeDiscretization::CourantStep()
{
    RuleNotAvailable("CourantStep", "COURANT", "the meshes and the element velocities of the processes");
}
