// The step-error control of the PI step-size control (PI_AUTO_STEP_SIZE):
// the primary variables kept before a step, the step's error against the
// tolerances after it, and the next step length or the rejection. Also the
// restore before a step that the SELF_ADAPTIVE control repeats.
//
// Equation layout: with P primary variables and n corner nodes, variable j
// at equation position i is entry j n + i; the mesh's node_numbers gives the
// node of each position.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"

namespace
{
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
// Rejections of a process that has never accepted a step that end the run.
constexpr int kMaxRejectionsWithoutAcceptance = 100;

// The bounds of the step factor g = dt / h: f_max the largest reduction,
// f_min the largest growth (as its reciprocal), from the control's ratios.
struct FactorLimits
{
    double f_max;
    double f_min;
};

FactorLimits LimitsOf(const CTimeDiscretization& control)
{
    FactorLimits f{5.0, 1.0 / 6.0};
    if (control.min_step_ratio >= kSmallestNormal)
        f.f_max = 1.0 / control.min_step_ratio;
    if (control.max_step_ratio >= kSmallestNormal)
        f.f_min = 1.0 / control.max_step_ratio;
    if (f.f_max < 1.0)
        f.f_max = 5.0;
    if (f.f_min > 1.0)
        f.f_min = 1.0 / 6.0;
    return f;
}

double Clamp(double g, const FactorLimits& f)
{
    return std::max(std::min(g, f.f_max), f.f_min);
}

CTimeDiscretization& ControlOf(const CNQProcess& process, const char* caller)
{
    if (!process.time_control)
        ExitWithError(std::string("Error in ") + caller + ": " + process.TypeName() +
                      " has no time control");
    return *process.time_control;
}

// The P n entries of the equation layout, with the mesh and the system
// checked against the buffer.
long LayoutSize(const CNQProcess& process, std::size_t buffer_size, const char* caller)
{
    if (!process.mesh || !process.equation_system)
        ExitWithError(std::string("Error in ") + caller + ": " + process.TypeName() +
                      " has no mesh or equation system");
    const long n = process.mesh->corner_node_count;
    const long size = static_cast<long>(process.primary_names.size()) * n;
    if (static_cast<std::size_t>(size) > buffer_size ||
        static_cast<std::size_t>(size) > process.equation_system->x.size() ||
        static_cast<std::size_t>(n) > process.mesh->node_numbers.size())
        ExitWithError(std::string("Error in ") + caller + ": the step buffer of " +
                      std::to_string(buffer_size) + " values is shorter than the " +
                      std::to_string(size) + " equations of " + process.TypeName());
    return size;
}
}  // namespace

void CNQProcess::SaveSolutionForTimeControl(std::vector<double>& buffer)
{
    const char* caller = "CNQProcess::SaveSolutionForTimeControl";
    LayoutSize(*this, buffer.size(), caller);
    const std::array<int, kMaxPrimaryVariables> columns = PrimaryNewColumns(caller);
    const long n = mesh->corner_node_count;
    for (std::size_t j = 0; j < primary_names.size(); ++j)
        for (long i = 0; i < n; ++i)
            buffer[j * n + i] =
                FetchNodeValue(mesh->node_numbers[static_cast<std::size_t>(i)], columns[j]);
}

void CNQProcess::EstimateTimeStepError(const std::vector<double>& buffer)
{
    const char* caller = "CNQProcess::EstimateTimeStepError";
    CTimeDiscretization& control = ControlOf(*this, caller);
    control.BeginStepEstimate();
    const double dt = time_step_size;
    const FactorLimits f = LimitsOf(control);
    const double h_max = control.max_step >= kSmallestNormal
                             ? control.max_step
                             : std::abs(control.end_time - current_time);

    // E = sqrt(S / N), S the sum of ((a - x) / (m e_rel + e_abs))^2 over all
    // equations: a the step's result, x the iterate before it, m the larger
    // of |a| and the value u before the step.
    const long N = LayoutSize(*this, buffer.size(), caller);
    const std::array<int, kMaxPrimaryVariables> columns = PrimaryNewColumns(caller);
    const long n = mesh->corner_node_count;
    const std::vector<double>& x = equation_system->x;
    double S = 0.0;
    for (std::size_t j = 0; j < primary_names.size(); ++j)
        for (long i = 0; i < n; ++i)
        {
            const std::size_t k = j * n + i;
            const double a =
                FetchNodeValue(mesh->node_numbers[static_cast<std::size_t>(i)], columns[j]);
            const double m = std::max(std::abs(buffer[k]), std::abs(a));
            const double r = (a - x[k]) / (m * control.relative_tolerance + control.absolute_tolerance);
            S += r * r;
        }
    const double E = N > 0 ? std::sqrt(S / static_cast<double>(N)) : 0.0;

    // h = dt / g, g = E^(1/4) / 0.9 within the factor limits; a non-finite
    // error takes the largest reduction.
    const double g = std::isfinite(E) ? Clamp(std::pow(E, 0.25) / 0.9, f) : f.f_max;
    double h = dt / g;
    if (!(E <= 1.0))
    {
        RejectStepWithLength(h);
        return;
    }
    ++accepted_steps;
    if (control.adaptive_kind == 2)
    {
        // The PI form from the second accepted step on.
        if (accepted_steps > 1)
        {
            const double f2 = std::pow(E * E / control.previous_error, 0.25) *
                              (control.previous_step_length / dt) / 0.9;
            h = dt / std::max(g, Clamp(f2, f));
        }
        control.KeepAcceptedError(E > 0.01 ? E : 0.01, dt);
    }
    if (std::abs(h) > h_max)
        h = h_max;
    // No growth right after a rejected step.
    if (control.previous_step_rejected)
        h = std::min(std::abs(h), dt);
    step_accepted = true;
    control.ProposeNextStep(std::abs(h), false);
}

void CNQProcess::RejectNonFiniteStep()
{
    RejectFailedStep("non-finite solution");
}

void CNQProcess::RejectFailedStep(const std::string& failure)
{
    const std::string text = "Error in CNQProcess::RunNonlinearLoop: " + failure + " of " +
                             TypeName() + " in step " + std::to_string(time_step_number) +
                             " at time " + DoubleText(current_time);
    CTimeDiscretization* control = time_control;
    if (!control || control->adaptive_kind < 1)
        ExitWithError(text);
    // The PI control has no error estimate for this step: it is rejected
    // and retried with the control's largest reduction, dt / f_max.
    std::cout << text << std::endl;
    control->BeginStepEstimate();
    RejectStepWithLength(time_step_size / LimitsOf(*control).f_max);
}

void CNQProcess::RejectStepWithLength(double h)
{
    ++rejected_steps;
    step_accepted = false;
    ControlOf(*this, "CNQProcess::EstimateTimeStepError").ProposeNextStep(h, true);
    if (rejected_steps > kMaxRejectionsWithoutAcceptance && accepted_steps == 0)
    {
        std::cout << "!!! More than 100 steps rejected and none of steps accepted. Quit the "
                     "simulation now"
                  << std::endl;
        ExitFatal();
    }
}

void CNQProcess::RestoreAfterRejectedStep()
{
    // The repeated step did not converge but was accepted, so its result is
    // the current level; no backup of an earlier level is kept.
    std::string column;
    if (GetPcsType() == MASS_TRANSPORT)
        column = "CONC_BACK_" + std::to_string(component_index);
    else if (GetPcsType() == RICHARDS_FLOW)
        column = "STORAGE_P";
    if (column.empty() || restore_warning_given)
        return;
    restore_warning_given = true;
    std::cout << "Warning in CNQProcess::RestoreAfterRejectedStep: " << TypeName()
              << " keeps no backup column " << column
              << "; the repeated step starts from the values of the step before" << std::endl;
}
