// Tortuosity of a medium, and the molecular diffusion plus mechanical
// dispersion of a transported component at a Gauss point.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "processes/process.h"

// Ignores all its arguments: the result depends only on the model and on members of the medium.
// Model 1 stores the first tensor entry in last_tortuosity, which model 0 and unknown models
// return unchanged.
double CMediumProperties::Tortuosity(long, const double*, double, MaterialEvaluationPoint*)
{
    switch (tortuosity_model)
    {
        case 0:
            return last_tortuosity;
        case 1:
            last_tortuosity = tortuosity_tensor[0];
            return last_tortuosity;
        default:
            // The flag limits the message to one per medium, since this runs for each evaluation
            // of the dispersion tensor.
            if (!tortuosity_warned_)
            {
                MsgLine("Unknown tortuosisty model!");
                tortuosity_warned_ = true;
            }
            return last_tortuosity;
    }
}

// Fills the first d * d entries row by row and leaves the rest of the nine at zero, so a reader
// must index with i * d + j, not i * 3 + j.
std::array<double, 9> CMediumProperties::MassDispersionTensorNew(int g, int phase_code)
{
    const ElementBinding b = BoundElement("MassDispersionTensorNew");
    MaterialEvaluationPoint& point = *element_object;
    const long e = point.ElementIndex();
    CNQProcess* transport = b.process;
    CompProperties* component = transport ? ComponentOfIndex(transport->component_index) : nullptr;
    if (!component)
        ExitWithError("Error in CMediumProperties::MassDispersionTensorNew: medium " + name +
                      " is evaluated for a process without a transported component");
    const double theta = point.TimeWeight(nullptr);
    const int d = ProblemDimension("MassDispersionTensorNew");
    // Dm = D tau n s, s the saturation of the phase
    const double tau = Tortuosity(e, nullptr, theta, &point);
    const double S = FlowNodeValueForTransport(e, transport->flow_type_code, "SATURATION1", 1);
    // Phase 10 takes the share of the pores the other phase leaves: S = 0.7 gives 0.3.
    const double s = phase_code == 10 ? 1.0 - S : S;
    const double Dm = component->DiffusionCoefficient(e, process) * tau * Porosity(e, theta) * s;
    std::array<double, 9> D{};
    const bool anisotropic = !tortuosity_tensor_type_name.empty() &&
                             tortuosity_tensor_type_name[0] == 'A' && (d == 2 || d == 3);
    // In two dimensions the diagonal sits at entries 0 and 3. An anisotropic medium then
    // overwrites the whole block, diagonal included.
    for (int i = 0; i < d; ++i) D[i * d + i] = Dm;
    if (anisotropic)
        for (int i = 0; i < d * d; ++i) D[i] = tortuosity_tensor[i] * Dm;
    // The velocity of the phase, or the component's bubble velocity.
    double v[3] = {0.0, 0.0, 0.0};
    point.GaussPointVelocity(g, phase_code, v);
    auto norm = [&] { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    double speed = norm();
    // The bubble velocity replaces the phase velocity entirely, so speed must be computed again.
    if (component->bubble_velocity_model == 1)
    {
        for (int i = 0; i < 3; ++i) v[i] = component->bubble_velocity[i];
        speed = norm();
        if (e == 100)
            std::cout << " Bubble velocity in MassDispersionTensorNew(): " << v[0] << ", " << v[1]
                      << ", " << v[2] << ", " << speed << std::endl;
    }
    double aL = mass_dispersion_longitudinal;
    double aT = mass_dispersion_transverse;
    if (grid_peclet_limit > 0.0)
    {
        // Dispersivities at least l / P, l the square root of the area of a
        // planar element
        double l = 0.0;
        // For other element types or an index outside the mesh l stays 0, and the limit then
        // leaves non-negative dispersivities unchanged. A planar element of area 4 with a limit of
        // 2 gives l = 2 and raises both to at least 1.
        if (process && process->mesh && e >= 0 &&
            e < static_cast<long>(process->mesh->element_list.size()))
        {
            const Mesh_Group::CElem& element =
                *process->mesh->element_list[static_cast<std::size_t>(e)];
            if (element.type == MshElemType::QUAD || element.type == MshElemType::TRI)
                l = std::sqrt(element.volume);
        }
        const double limit = l / grid_peclet_limit;
        const bool raised = limit > aL || limit > aT;
        aL = std::max(aL, limit);
        aT = std::max(aT, limit);
        if (raised && time_step_number == 1 && component->index == 0 && g == 0)
            std::cout << "element " << e << " " << l << " " << aL << " " << aT << std::endl;
    }
    // Without flow only diffusion remains, and returning here avoids dividing by zero speed below.
    if (!(speed > DBL_EPSILON)) return D;
    if (d == 1)
    {
        // Uses the length of the full velocity vector, so a line element inclined in space gets
        // its whole longitudinal dispersion.
        D[0] = Dm + aL * speed;
        return D;
    }
    // + aT |v| delta_ij + (aL - aT) v_i v_j / |v|
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            D[i * d + j] += (i == j ? aT * speed : 0.0) + (aL - aT) * v[i] * v[j] / speed;
    return D;
}
