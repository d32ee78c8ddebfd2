// Step-length proposals of the time controls and the test whether a control
// takes part in a driver step.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/messages.h"
#include "control/base/names.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "fem/element_gp_velocity.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace
{
constexpr double eps = CTimeDiscretization::epsilon;
constexpr double m = CTimeDiscretization::smallest_normal;
}  // namespace

// Builds the length in three layers: the listed value or the last length, then the rule named by
// control_name, which overrides it, and last the cut at a critical time, which applies to every
// rule. A control name without a branch keeps the first layer.
double CTimeDiscretization::NextStepLength(double x)
{
    // A reference to the member: each assignment below is kept for the next call, and the helper
    // functions read and change the same value.
    double& dt = time_step_length;

    // Listed step lengths; an index past the end of the list gives its first
    // entry. Without a list the length of the driver's last step stays.
    if (!step_lengths.empty())
    {
        // With lengths 1, 5, 10, index 1 gives 5 and index 3 gives 1 again. StepIfDue treats the
        // end of the list differently and stays at the last entry.
        dt = step_lengths.front();
        if (step_index >= 0 && static_cast<std::size_t>(step_index) < step_lengths.size())
            dt = step_lengths[static_cast<std::size_t>(step_index)];
    }

    if (control_name == "NEUMANN" || control_name == "SELF_ADAPTIVE")
    {
        // A repeated first step must not come back to the estimate, which would not take the
        // rejection into account. With repeat_step set, the regular rule runs instead, even at
        // time zero.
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
        // With N = 3, index 0 takes the file's step, indices 1 to 3 compute and keep a new one,
        // and from index 4 on the one kept at index 3 is used. The index counts due steps of this
        // control, not driver steps.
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
            // From x = 10 with dt = 4, a critical time of 12 gives dt = 2. A time no more than eps
            // ahead counts as reached, since a step of that size would hardly move the clock. The
            // loop ends at the first hit, so critical_times must be in ascending order for the
            // nearest one to be found.
            if (std::abs(c - x) > eps)
                dt = c - x;
            std::cout << "Time step set to " << dt << " in order to match critical times!"
                      << std::endl;
            break;
        }
    // A cut length also stays in the member. Rules that scale the last length, and controls
    // without a list, go on from the shortened value.
    return dt;
}

// Opens the collection of step proposals for the current step index. Several processes may call it
// within one step: the first call does the work and the later ones return, so they do not wipe out
// what was already proposed.
void CTimeDiscretization::BeginStepEstimate()
{
    if (estimate_step_index == step_index)
        return;
    if (estimate_step_index >= 0)
    {
        // What was collected under the earlier index becomes the history. There is none while
        // estimate_step_index is negative, as before the first step.
        previous_step_rejected = estimate_rejects;
        // The previous error and length move on only after a step without a rejection and with an
        // error on record. A rejected step leaves the older pair standing, so the history
        // describes accepted steps.
        if (!estimate_rejects && kept_error >= 0.0)
        {
            previous_error = kept_error;
            previous_step_length = kept_length;
        }
    }
    estimate_step_index = step_index;
    estimate_count = 0;
    estimate_rejects = false;
    // -1 marks that no error has been kept yet, as real errors are not negative.
    kept_error = -1.0;
}

// Keeps the smallest proposal of the step, so the most demanding process decides. Proposals of 4,
// 6 and 3 append 4, ignore 6 and turn the entry into 3. BeginStepEstimate has to come first,
// because its reset of the count is what makes the first proposal open a new entry.
void CTimeDiscretization::ProposeNextStep(double h, bool rejects)
{
    if (estimate_count == 0)
    {
        // After the first step the list still has no entry for the length just used. Adding it
        // first puts the new proposal behind it, in the place of the following step.
        if (!rejects && step_index == 1)
            step_lengths.push_back(time_step_length);
        step_length = h;
        step_lengths.push_back(h);
    }
    else if (h < step_length)
    {
        step_length = h;
        // Replacing the last entry, not adding one, keeps the list at one proposal per step, which
        // its use by step index depends on.
        step_lengths.back() = h;
    }
    ++estimate_count;
    // One rejection holds for the whole step, whatever the other processes propose before or after
    // it.
    estimate_rejects = estimate_rejects || rejects;
}

void CTimeDiscretization::KeepAcceptedError(double error, double length)
{
    // The largest error of the step is kept. The first call replaces the -1 left by
    // BeginStepEstimate.
    kept_error = std::max(kept_error, error);
    kept_length = length;
}

double CTimeDiscretization::StepIfDue(double t, double dt)
{
    // A lone control sets the driver's pace, so it is due at every step, and the bookkeeping below
    // is not touched.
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
        // The base moves on by the own step and not to t. The overshoot of a late step is thus
        // made up in the next interval, and the lengths handed out still add up to the time that
        // has passed.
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

    // An own step longer than the run takes the control out altogether: this overrides a due
    // answer from above and drops the time saved up.
    if (end_time < own)
    {
        accumulated_time = 0.0;
        step_length = 0.0;
        return 0.0;
    }
    // 0.0 stands for "not due"; a positive answer is the length that the process has to integrate
    // over, including the driver steps it sat out.
    return due ? step_length : 0.0;
}

double CTimeDiscretization::NeumannStep()
{
    double& dt = time_step_length;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        // neumann_limit is the smallest limit gathered during the Richards assembly. Other types
        // only give the message and leave dt unchanged, so without a Richards process the last
        // length is used again.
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
        // The rejected solution is undone before the iteration counts are judged. It is done here,
        // while the new length is being found, and for the one process that the name lookup
        // returns.
        if (CNQProcess* process = FindProcessByTypeName(pcs_type_name))
            process->RestoreAfterRejectedStep();
    }

    const ProcessTypeId type = convertProcessType(pcs_type_name);
    const std::vector<int>& thr = adaptive_iterations;
    const std::vector<double>& mul = adaptive_multipliers;
    const std::size_t n = thr.size();
    // The switch below reads thr[1] and both ends of the tables without further tests. This check
    // makes those accesses valid and ensures that each threshold has its multiplier.
    if (n < SelfAdaptiveRowsNeeded(type) || mul.size() != n)
        ExitWithError("Error in CTimeDiscretization::SelfAdaptiveStep: the SELF_ADAPTIVE table of the " +
                      pcs_type_name + " time control has too few rows");

    // flag 0: too many iterations, shrink; 2: few iterations, grow; 1: keep.
    int flag = 1;
    int maxit = 1;
    int count = 0;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        // Processes of other types have no say in this control's length, and they are not counted
        // in the final message.
        if (process->GetPcsType() != type)
            continue;
        ++count;
        const int it = process->linear_iterations;
        // -1: the linear solver reached its iteration limit.
        const bool limit_hit = it == -1;
        switch (type)
        {
        case GROUNDWATER_FLOW:
            // Each groundwater process sets flag anew, so with several of them the last in the
            // list decides. In the two cases below, a shrink once found is not taken back.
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
            // Richards flow compares with the last row of the table, where the other types use row
            // 1, so its table may have more than two rows.
            if (flag != 0 && (limit_hit || it >= thr[n - 1]))
            {
                flag = 0;
                dt *= mul[n - 1];
            }
            else if (flag == 1 && it <= thr[0])
            {
                flag = 2;
                // With a multiplier of 1.5 a length of 2 becomes 3 here and 4.5 after the second
                // multiplication below the loop. The test flag == 1 keeps a further process with
                // few iterations from enlarging it once more.
                dt *= mul[0];
            }
            break;
        case MASS_TRANSPORT:
            maxit = std::max(maxit, it);
            // With thresholds 10 and 50, components needing 8, 30 and 60 iterations take flag from
            // 1 to 2, leave it there, and then set it to 0. The slowest component wins over one
            // that would allow growth.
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

    // The lower limit is applied last and therefore wins if the two limits contradict each other.
    dt = std::max(std::min(dt, max_step), min_step);
    std::cout << "Self_Adaptive Time Step: " << " imflag " << flag << " dr " << dt
              << " max iterations: " << maxit << " number of evaluated processes: " << count
              << std::endl;
    return dt;
}

namespace
{
// The mean of a node-value column over the corner nodes of an element: the
// value at its centre for the linear shape functions.
double CornerMean(const CNQProcess& process, const Mesh_Group::CElem& element, int column)
{
    // Nodes beyond the corners, as on quadratic elements, are left out of the mean. The size of
    // the index list bounds the count, so a short list is not read past its end.
    const int n = std::min(element.corner_node_count, static_cast<int>(element.node_indices.size()));
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += process.FetchNodeValue(element.node_indices[static_cast<std::size_t>(i)], column);
    return sum / n;
}

// Turns a missing mesh into a message that names the rule and the process, and lets the callers
// work with a reference.
const CFEMesh& MeshOf(const CNQProcess& process, const char* rule)
{
    if (!process.mesh)
        ExitWithError(std::string("Error in CTimeDiscretization::") + rule + ": " +
                      process.TypeName() + " has no mesh");
    return *process.mesh;
}

const CNumericalSettings& NumericsOf(const CNQProcess& process, const char* rule)
{
    if (!process.numerics)
        ExitWithError(std::string("Error in CTimeDiscretization::") + rule + ": " +
                      process.TypeName() + " has no numerics");
    return *process.numerics;
}
}  // namespace

double CTimeDiscretization::FirstTimeStepEstimate()
{
    double& dt = time_step_length;
    // The last process decides.
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        // Reset for every process, so nothing carries over: a Richards estimate is lost when a
        // transport process follows it in the list, and min_step is used.
        dt = min_step;
        switch (process->GetPcsType())
        {
        case GROUNDWATER_FLOW:
        case MASS_TRANSPORT:
            break;
        case RICHARDS_FLOW:
        {
            CFluidProperties* liquid = MFPGetByFluidType("LIQUID");
            if (!liquid)
                ExitWithError("Error in CTimeDiscretization::FirstTimeStepEstimate: the first step "
                              "of RICHARDS_FLOW needs a fluid of type LIQUID");
            dt = RichardsFirstStep(*process, liquid->Density());
            break;
        }
        default:
            std::cout << "CTimeDiscretization::FirstTimeStepEstimate default case" << std::endl;
            break;
        }
    }
    return dt;
}

double CTimeDiscretization::RichardsFirstStep(CNQProcess& process, double density)
{
    const char* rule = "FirstTimeStepEstimate";
    double& dt = time_step_length;
    if (medium_properties.empty() || fluid_properties.empty())
        ExitWithError("Error in CTimeDiscretization::FirstTimeStepEstimate: the first step of " +
                      process.TypeName() + " needs a medium and a fluid");
    // The column is taken without the + 1, so the estimate rests on the old saturation, the state
    // from which the first step starts.
    const int c = process.NodeValueColumn("SATURATION1", "CTimeDiscretization::FirstTimeStepEstimate");
    const double theta = NumericsOf(process, rule).time_theta;
    const double viscosity = fluid_properties.front()->Viscosity();
    // dt = min over the elements of 0.5 V^2 |dS/dpc| (mu phi / k) / f; an
    // inactive element keeps the medium of the element before it.
    dt = 1e10;
    CMediumProperties* medium = medium_properties.back().get();
    for (const auto& element : MeshOf(process, rule).element_list)
    {
        if (element->mark)
        {
            const int group = element->material_group;
            if (group < 0 || group >= static_cast<int>(medium_properties.size()))
                ExitWithError("Error in CTimeDiscretization::FirstTimeStepEstimate: element " +
                              std::to_string(element->index) + " of " + process.TypeName() +
                              " has material group " + std::to_string(group) +
                              ", for which there is no medium");
            medium = medium_properties[static_cast<std::size_t>(group)].get();
            medium->process = &process;
        }
        const double S = CornerMean(process, *element, c);
        // With V = 2 and a derivative of 1e-5, A is 2e-5. For viscosity 1e-3, porosity 0.4,
        // permeability 1e-12 and a time factor of 1, the second factor is 4e8 and the element
        // allows 8000.
        const double A = 0.5 * element->volume * element->volume *
                         medium->SaturationCapillaryPressureDerivative(S, density, theta);
        const double r = A * (viscosity * medium->porosity / medium->permeability_tensor[0]) /
                         process.time_unit_factor;
        dt = std::min(dt, r);
    }
    // One element whose saturation does not change with capillary pressure has a derivative of 0
    // and pulls the whole minimum to 0. The fallback keeps the run from starting with a step that
    // does not advance.
    if (dt < eps)
    {
        std::cout << "Warning : Time Control Step Wrong, dt = 0.0 " << std::endl;
        dt = 1e-6;
    }
    std::cout << "Neumann Time Step: " << dt << std::endl;
    // Opens the limit for the assembly of this step, so that the following NeumannStep finds a
    // value gathered from it alone.
    neumann_limit = 1e10;
    dt = std::min(dt, max_step);
    return dt;
}

double CTimeDiscretization::ErrorControlInitialStep()
{
    const char* rule = "ErrorControlInitialStep";
    double& dt = time_step_length;
    // One largest pressure over all processes, from 1e-10.
    double e = 1e-10;
    const CNumericalSettings* first = numerics_list.empty() ? nullptr : numerics_list.front().get();
    if (!first && !process_list.empty())
        first = process_list.front()->numerics;
    if (!first)
        ExitWithError("Error in CTimeDiscretization::ErrorControlInitialStep: no numerics for the "
                      "tolerance of the first ERROR_CONTROL_ADAPTIVE step");
    // One tolerance serves all processes of the first step: that of the first numerics entry or,
    // without a list, of the first process. Later steps use each process's own.
    const double tol0 = first->nonlinear_tolerance;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        switch (process->GetPcsType())
        {
        case GROUNDWATER_FLOW:
        case MASS_TRANSPORT:
            dt = min_step;
            break;
        case RICHARDS_FLOW:
        {
            const int c =
                process->NodeValueColumn("PRESSURE1", "CTimeDiscretization::ErrorControlInitialStep") + 1;
            // e is not reset between processes, so a second Richards process is also held back by
            // the largest pressure of the first. A pressure of 1e4 with tolerance 1e-4 gives
            // sqrt(1e-8) * 5 = 5e-4.
            for (const auto& element : MeshOf(*process, rule).element_list)
                e = std::max(std::abs(CornerMean(*process, *element, c)), e);
            // dt = min(1e10, sqrt(tol0 / e) 5 / f)
            dt = std::min(1e10, std::sqrt(tol0 / e) * 5.0 / process->time_unit_factor);
            if (dt < eps)
            {
                std::cout << "Warning : Time Control Step Wrong, dt = 0.0 " << std::endl;
                dt = 1e-8;
            }
            std::cout << "Error Control Time Step: " << dt << std::endl;
            break;
        }
        default:
            break;
        }
    }
    return dt;
}

double CTimeDiscretization::ErrorControlAdaptiveStep()
{
    double& dt = time_step_length;
    // The factor is applied to dt once for each Richards process, so with two of them the factors
    // multiply.
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        if (process->GetPcsType() != RICHARDS_FLOW)
        {
            std::cout << "Fatal error: No valid PCS type" << std::endl;
            continue;
        }
        // x = 0.8 sqrt(tol / last error); at least 0.5 when the step is
        // repeated, at most 5 otherwise. Without a last error: 5.
        const double tol = NumericsOf(*process, "ErrorControlAdaptiveStep").nonlinear_tolerance;
        // A tolerance of 1e-3 and an error of 4e-3 give 0.8 * 0.5 = 0.4, raised to 0.5 for a
        // repeated step. An error of 1e-5 gives 8, cut to 5 after an accepted one. The 0.8 aims a
        // little below the tolerance.
        const double x =
            last_nonlinear_error > 0.0 ? 0.8 * std::sqrt(tol / last_nonlinear_error) : 5.0;
        dt *= repeat_step ? std::max(x, 0.5) : std::min(x, 5.0);
        std::cout << "Error_Self_Adaptive Time Step: " << dt << std::endl;
    }
    return dt;
}

double CTimeDiscretization::CourantStep()
{
    double& dt = time_step_length;
    const CFEMesh* mesh = MSHFindByProcessName(pcs_type_name);
    if (!mesh)
        ExitWithError("Error in CTimeDiscretization::CourantStep: the COURANT control of " +
                      pcs_type_name + " finds no mesh");
    // Velocity records are found by the element's position in this mesh, so there must be at least
    // one for every element. The check comes before the loop because the access there is
    // unchecked.
    if (mesh->element_list.size() > gp_velocity_store.size())
        ExitWithError("Error in CTimeDiscretization::CourantStep: the COURANT control of " +
                      pcs_type_name + " has a mesh of " + std::to_string(mesh->element_list.size()) +
                      " elements but only " + std::to_string(gp_velocity_store.size()) +
                      " Gauss-point velocity records");
    // c = min over the elements of L factor / |v|, L the element's extent
    // along the flow; an element at rest sets no limit.
    bool limited = false;
    // This value survives only if no element moves. The first moving element replaces it even by a
    // larger one, which is what limited is for; from then on the smallest counts.
    double c = courant_step;
    for (std::size_t k = 0; k < mesh->element_list.size(); ++k)
    {
        const Mesh_Group::CElem& element = *mesh->element_list[k];
        double v[3] = {0.0, 0.0, 0.0};
        gp_velocity_store[k].AverageVelocity(v);
        const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Elements at rest are left out before the divisions by speed, which would have no finite
        // result for them.
        if (speed == 0.0)
            continue;
        // The largest squared coordinate differences over the node pairs.
        double extent[3] = {0.0, 0.0, 0.0};
        const std::size_t nodes = element.nodes.size();
        for (std::size_t i = 0; i < nodes; ++i)
            for (std::size_t j = i + 1; j < nodes; ++j)
            {
                const Mesh_Group::CNode& a = *element.nodes[i];
                const Mesh_Group::CNode& b = *element.nodes[j];
                const double d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
                for (int x = 0; x < 3; ++x)
                    extent[x] = std::max(extent[x], d[x] * d[x]);
            }
        double L = 0.0;
        // Each extent is weighted by the share of the velocity in its direction. An element 2 by 1
        // with v = (3, 4, 0) has speed 5 and L = 2 * 0.6 + 1 * 0.8 = 2; with a factor of 1 its
        // limit is 2 / 5 = 0.4.
        for (int x = 0; x < 3; ++x)
            L += std::sqrt(extent[x]) * std::abs(v[x]) / speed;
        const double ck = L * courant_factor / speed;
        if (!limited || ck < c)
            c = ck;
        limited = true;
    }
    dt = c;
    // Very fast flow or tiny elements can push the limit under eps. The replacement value is also
    // what NextStepLength then stores in courant_step while it is still updating.
    if (dt < eps)
    {
        std::cout << "Fatal error: Courant time step is less than machine tolerance, setting dt = 1.e-6"
                  << std::endl;
        dt = 1e-6;
    }
    return dt;
}
