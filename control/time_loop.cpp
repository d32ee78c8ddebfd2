// The time loop of the driver, its coupling loop and the update after an
// accepted step.
#include <cmath>
#include <iostream>
#include <limits>

#include "chemistry/kinetic_reactions.h"
#include "control/base/messages.h"
#include "control/simulation_driver.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "mesh/mesh.h"
#include "output/output_dispatch.h"
#include "processes/deformation_process.h"
#include "processes/process.h"
#include "processes/two_phase_values.h"
#include "solvers/numerics.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
const char* const kRule = "#############################################################";
const char* const kCountRule = "----------------------------------------------------";

CTimeDiscretization& ControlOf(const CNQProcess& process)
{
    if (!process.time_control)
        ExitWithError("Error in CSimulationDriver::RunTimeLoop: " + process.TypeName() +
                      " has no time control");
    return *process.time_control;
}

// The processes that the step function of a slot solves: every component
// of the mass-transport slot, both processes of a two-phase pair, else the
// slot's own process.
template <typename Visit>
void ForEachSlotProcess(const CSimulationDriver& driver, int slot, Visit visit)
{
    CNQProcess* process = driver.slot_process[static_cast<std::size_t>(slot)];
    const std::vector<CNQProcess*>* members = nullptr;
    if (slot == 11)
        members = &driver.mass_transport_processes;
    else if (slot == 3 && process && process->GetPcsType() == TWO_PHASE_FLOW)
        members = &driver.two_phase_processes;
    if (members && !members->empty())
        for (CNQProcess* member : *members)
            visit(*member);
    else if (process)
        visit(*process);
}

const CNumericalSettings& NumericsOf(const CNQProcess& process)
{
    if (!process.numerics)
        ExitWithError("Error in CSimulationDriver::RunCouplingIterations: " + process.TypeName() +
                      " has no numerics");
    return *process.numerics;
}
}  // namespace

void CSimulationDriver::RunTimeLoop()
{
    if (!set_up_complete)
    {
        std::cout << std::endl;
        ExitWithError(
            "Error in CSimulationDriver::RunTimeLoop: the set-up of the model stopped "
            "early; no time step is run");
    }
    time_step_number = 0;
    std::cout << "\n\n***Start time steps\n";
    OUTData(0.0, 0);
    accepted_step_count = 0;
    rejected_step_count = 0;
    int rejections_in_row = 0;
    while (time_now < end_time)
    {
        // The smallest proposal of the occupied slots (switched-off
        // processes propose too), never below the machine epsilon, becomes
        // the step length of every slot's control.
        time_step_size = kEpsilon;
        bool first = true;
        for (int s : active_slots)
        {
            const double proposal = ControlOf(*slot_process[s]).NextStepLength(time_now);
            time_step_size = first ? proposal : std::min(time_step_size, proposal);
            first = false;
            if (time_step_size < minimum_time_step)
                time_step_size = minimum_time_step;
        }
        // A control without listed steps and without a rule keeps the
        // driver's last step; when every control does, there is none.
        if (time_step_size == std::numeric_limits<double>::max())
            ExitWithError("Error in CSimulationDriver::RunTimeLoop: no time control gives a step "
                          "length at time " +
                          DoubleText(time_now) +
                          " (no $TIME_STEPS are listed and no $TIME_CONTROL computes one)");
        if (time_step_size < kEpsilon)
        {
            std::cout << "!!! Too small time step size. Choose smallest number: " << kEpsilon
                      << std::endl;
            time_step_size = kEpsilon;
        }
        for (int s : active_slots)
            ControlOf(*slot_process[s]).time_step_length = time_step_size;

        // The step and its banner.
        ++time_step_number;
        // A step too short for the time to move (or a time that is not
        // finite) would repeat the same time for ever.
        const double before = time_now;
        time_now += time_step_size;
        if (!(time_now > before) || !std::isfinite(time_now))
            ExitWithError("Error in CSimulationDriver::RunTimeLoop: the time " + DoubleText(before) +
                          " does not advance with step " + std::to_string(time_step_number) +
                          " of length " + DoubleText(time_step_size));
        current_time = time_now;
        std::cout << "\n\n"
                  << kRule << "\nTime step: " << static_cast<unsigned>(time_step_number)
                  << "|  Time: " << current_time << "|  Time step size: " << time_step_size << "\n";

        // Accept, or take the step back.
        if (RunCouplingIterations())
        {
            std::cout << "This step is accepted." << std::endl;
            UpdateAfterAcceptedStep();
            if (all_due)
                OUTData(time_now, time_step_number);
            ++accepted_step_count;
            rejections_in_row = 0;
        }
        else
        {
            time_now -= time_step_size;
            current_time = time_now;
            --time_step_number;
            for (const auto& process : process_list)
                if (!ProcessTypeIsDeformation(process->GetPcsType()))
                    process->CopyTimeLevels(false);
            std::cout << "This step is rejected." << std::endl;
            ++rejected_step_count;
            // A step that cannot get shorter, or that keeps failing, would
            // be retried for ever.
            if (time_step_size <= kEpsilon)
                ExitWithError("Error: time step cannot be reduced further at time " +
                              DoubleText(time_now));
            if (++rejections_in_row >= kMaxRejectionsInRow)
                ExitWithError("Error: time step rejected " + std::to_string(kMaxRejectionsInRow) +
                              " times in a row at time " + DoubleText(time_now));
        }
        std::cout << "\n" << kRule << "\n";
        if (static_cast<unsigned>(time_step_number) >= static_cast<unsigned>(max_time_steps))
            break;
    }
    std::cout << kCountRule << "\n"
              << "|Acccepted step times |" << accepted_step_count << "  |Rejected step times |"
              << rejected_step_count << "\n"
              << kCountRule << "\n";
    std::cout.flush();
}

double CSimulationDriver::RunSlot(int slot)
{
    const double driver_step = time_step_size;
    time_step_size = slot_step_length[static_cast<std::size_t>(slot)];
    const double error = (this->*step_table[static_cast<std::size_t>(slot)])();
    time_step_size = driver_step;
    return error;
}

bool CSimulationDriver::RunCouplingIterations()
{
    // No slot is due yet; the raster files of the step.
    all_due = false;
    for (const auto& process : process_list)
        process->WriteRasterFiles();

    // Due slots. A slot without an active process counts as due for
    // the output: a process that is off never holds back the output of the
    // others.
    std::size_t due_count = 0;
    for (int s = 0; s < kSlotCount; ++s)
    {
        CNQProcess* process = slot_process[s];
        slot_due[s] = false;
        slot_step_length[s] = 0.0;
        if (step_table[s] && process && process->active)
        {
            CTimeDiscretization& control = ControlOf(*process);
            const double length = control.StepIfDue(time_now, time_step_size);
            if (length > kSmallestNormal)
            {
                slot_due[s] = true;
                slot_step_length[s] = length;
                ++due_count;
                ForEachSlotProcess(*this, s, [](CNQProcess& p) { p.step_accepted = true; });
                ++control.step_index;
            }
        }
        else if (process)
            ++due_count;
    }
    if (due_count == active_slots.size())
        all_due = true;

    // The coupling loop from its first iteration.
    coupling_iteration = 0;
    bool accepted = true;
    double last_error = 1e8;
    if (max_coupling_iterations <= 0)
        return true;

    while (true)
    {
        // One sweep over the due slots.
        for (int s : active_slots)
        {
            if (!slot_due[s])
                continue;
            CNQProcess* p = slot_process[s];
            const int q = coupled_slot[s];
            double error = RunSlot(s);
            if (!SlotAccepted(s))
            {
                accepted = false;
                break;
            }
            if (q >= 0 && slot_due[q])
            {
                // Partner and slot alternately until their errors agree.
                CNQProcess* r = slot_process[q];
                const CNumericalSettings& partner = NumericsOf(*r);
                for (int k = 0; k < partner.coupling_max_iterations; ++k)
                {
                    const double partner_error = RunSlot(q);
                    last_error = partner_error;
                    if (!SlotAccepted(q))
                    {
                        accepted = false;
                        break;
                    }
                    if (std::abs(partner_error - error) < partner.coupling_tolerance)
                        break;
                    error = RunSlot(s);
                    if (!SlotAccepted(s))
                    {
                        accepted = false;
                        break;
                    }
                }
                slot_due[q] = false;
                if (!accepted)
                    break;
                continue;
            }
            if (p->type_code == TYPE_CODE_PARTICLES) continue;
            if (std::abs(last_error - error) < coupling_tolerance && coupling_iteration > 0)
                break;
            last_error = error;
        }
        // Converged, rejected, or at the iteration limit: the step ends.
        if (coupling_tolerance > last_error)
            return accepted;
        std::cout << "Coupling loop: " << coupling_iteration + 1 << " of "
                  << max_coupling_iterations << std::endl;
        if (!accepted)
            return false;
        if (++coupling_iteration >= max_coupling_iterations)
            return true;
    }
}

bool CSimulationDriver::SlotAccepted(int slot) const
{
    bool accepted = true;
    ForEachSlotProcess(*this, slot, [&](const CNQProcess& p) { accepted = accepted && p.step_accepted; });
    return accepted;
}

void CSimulationDriver::UpdateAfterAcceptedStep()
{
    // Stresses of the deformation process: a partitioned coupling commits
    // the stresses of its coupling iterations; the node values follow.
    if (auto* deformation = dynamic_cast<process::CNQProcessDeformation*>(slot_process[12]))
    {
        if (flow_or_transport_present && deformation->type_code / 10 != 4)
            deformation->UpdateGaussPointHistory();
        deformation->ExtrapolateStressStrain();
    }
    // The NAPL saturation follows the dissolved NAPL mass.
    if (!mass_transport_processes.empty() && slot_process[3] && HasNAPLDissolution())
        CalcNewNAPLSat(*slot_process[3]);

    // Per process: the switched-off groups, the written primary values,
    // permeability, porosity and node velocities, and the new values
    // becoming the old ones.
    for (const auto& process : process_list)
    {
        if (DeactivatedSubdomainsPresent())
            process->ApplyDeactivatedSubdomains();
        process->WritePrimaryValues();
        process->ComputeNodePermeabilityPorosity();
        if (process->gauss_velocities_ready)
            process->ComputeNodeVelocities();
        if (process->simulator == "ECLIPSE" || process->simulator == "DUMUX")
            process->ComputeNodeVelocities();
        process->CopyTimeLevels(true);
        // The new element values become the old ones.
        if (process->mesh)
            for (const std::string& name : process->element_names)
            {
                const int column = process->FindElementValueIndex(name);
                if (column < 0)
                    continue;
                process->CopyElementValueColumn(column + 1, column);
            }
    }
    // The element velocities of the flow processes.
    UpdateElementVelocities();
}

void CSimulationDriver::UpdateElementVelocities()
{
    // The first letter decides (RANDOM_WALK is taken with RICHARDS_FLOW).
    for (const auto& process : process_list)
    {
        if (!process->active)
            continue;
        const std::string name = process->TypeName();
        if (!name.empty() && std::string("AGLOR").find(name[0]) != std::string::npos)
            process->CalcELEVelocities();
    }
}
