// The kinetic step: the reaction system of every active node integrated over
// the mass-transport step, the NAPL values of each node, the adaptation of
// the first trial step and the automatic node deactivation.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <utility>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_rates.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "control/program_entry.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "solvers/stiff_ode.h"

namespace
{
// Steps of this length or less integrate nothing.
constexpr double kNoStep = 1e-20;
// A concentration below this enters the integration as 0.
constexpr double kNoConcentration = 1e-19;
// The smallest bacteria concentration kept.
constexpr double kBacteriaFloor = 1e-30;
// The interfacial area of a node without NAPL.
constexpr double kNoArea = 1e-20;

const CFEMesh& FirstMesh()
{
    // Callers use the reference without a check of their own, so a missing mesh has to end the run
    // here.
    if (all_meshes.empty() || !all_meshes.front())
        ExitWithError("Error in CKinReactData::ExecuteKineticReactions: no mesh");
    return *all_meshes.front();
}

int ComponentCount()
{
    return static_cast<int>(component_properties.size());
}

// The process of component k and its new-level concentration column; null
// for a component without a process.
CNQProcess* ComponentProcess(const CKinReactData& d, int k, int& column)
{
    // The column must be at least 1 because the old time level is read from the column just before
    // it; column 0 would lead to column -1. An index beyond the table counts as a component
    // without a process.
    const CompProperties* c = ComponentOfIndex(k);
    column = k < static_cast<int>(d.species_value_index.size())
                 ? d.species_value_index[static_cast<std::size_t>(k)]
                 : -1;
    return c && column >= 1 ? c->GetPcs() : nullptr;
}

// The component's concentration at the node, at the new level (level 0) or
// the old one (level -1); 0 without a process.
double Concentration(const CKinReactData& d, int k, long node, int level)
{
    int column = -1;
    // Level is added to the column: with the new level in column 5, level -1 reads column 4.
    const CNQProcess* process = ComponentProcess(d, k, column);
    return process ? process->FetchNodeValue(node, column + level) : 0.0;
}

// A value for a component without a process is dropped silently, so callers can loop over all
// components.
void StoreConcentration(const CKinReactData& d, int k, long node, double value)
{
    int column = -1;
    if (CNQProcess* process = ComponentProcess(d, k, column))
        process->StoreNodeValue(node, column, value);
}

// The first node-value name of the component's process (the debug file's
// column names); the component's name without a process.
std::string ColumnName(int k)
{
    const CompProperties* c = ComponentOfIndex(k);
    if (c && c->GetPcs() && !c->GetPcs()->node_value_names.empty())
        return c->GetPcs()->node_value_names.front();
    return c ? c->name : std::string();
}

CFluidProperties& NaplFluid()
{
    if (fluid_properties.empty() || !fluid_properties.front())
        ExitWithError("Error in CKinReactData::IntegrateNode: NAPL dissolution needs the density, "
                      "viscosity and phase diffusion coefficient of a fluid, but no fluid is "
                      "given");
    return *fluid_properties.front();
}
}  // namespace

double KineticNextStepProposal(int nok, int nbad, double h_next, double usedt)
{
    // Both counts are converted before the division, which would otherwise truncate to 0. With no
    // steps at all the ratio is 0/0, every test below fails and the last line decides.
    const double ratio =
        static_cast<double>(nbad) / (static_cast<double>(nok) + static_cast<double>(nbad));
    // The order of the tests matters: one bad step in 2000 gives 0.0005 and is handled here, while
    // one in 10 reaches the next test. With usedt = 10 and h_next = 4, a run without bad steps
    // proposes 15.
    if (ratio < 0.001)
        return h_next > usedt ? std::max(h_next, 2.0 * usedt) : 1.5 * usedt;
    if (nbad == 1)
        return std::max(h_next, 1.1 * usedt);
    if (nok > 2 * nbad)
        return std::max(h_next, 1.01 * usedt);
    // Many bad steps let the proposal shrink, but not below a fifth: nok = 3, nbad = 2, usedt = 10
    // and h_next = 1 give 2.
    return std::max(h_next, usedt / 5.0);
}

// Works through the nodes one after another with the same usedt, which changes only after the
// loop. Deactivation is decided before the loop, and the corrections of the deactivated nodes and
// the decay follow it, since they work on the values the integration has stored.
void CKinReactData::ExecuteKineticReactions()
{
    std::cout << " ExecuteKineticReactions" << std::endl;
    if (debug_output)
    {
        // Closing a stream that has no open file sets its fail state, hence the clear before the
        // open. Truncation leaves only the output of the latest call in the file.
        debug_file.close();
        debug_file.clear();
        debug_file.open(debug_file_name, std::ios::out | std::ios::trunc);
        if (!debug_file)
            std::cout << "Warning: the kinetic debug file " << debug_file_name
                      << " cannot be written" << std::endl;
    }
    step_length = time_step_size;
    const double dt = step_length;
    if (dt > kNoStep && time_step_number != 0)
    {
        const CFEMesh& mesh = FirstMesh();
        const long nodes = static_cast<long>(mesh.node_list.size());
        // The start value lies far above a usual proposal. If no node is integrated it survives,
        // and usedt becomes the full step dt below.
        double smallest = 1e30;
        long smallest_node = 0;
        int smallest_nok = 0, smallest_nbad = 0;
        if (number_reactions > 0)
        {
            // The check needs concentrations kept from before, so it first runs in step 3.
            if (reaction_deactivation && time_step_number > 2)
                CheckNodeDeactivation(nodes);
            long counted = 0, isolated = 0;
            for (long node = 0; node < nodes; ++node)
            {
                const std::size_t j = static_cast<std::size_t>(node);
                // The no-reaction table may be shorter than the node list, or empty. The
                // deactivation table is indexed directly and must hold an entry for every node
                // once deactivation is on.
                if ((j < no_reaction_node.size() && no_reaction_node[j]) ||
                    (reaction_deactivation && node_deactivated[j]))
                    continue;
                // A node outside every element has no phase volumes.
                if (mesh.node_list[j]->connected_elements.empty())
                {
                    ++isolated;
                    continue;
                }
                double next = 0.0;
                int nok = 0, nbad = 0;
                IntegrateNode(node, relative_error, min_timestep, next, nok, nbad);
                ++counted;
                // The smallest proposal of all nodes governs the next step. The strict comparison
                // keeps the first node on a tie.
                if (next < smallest)
                {
                    smallest = next;
                    smallest_nok = nok;
                    smallest_nbad = nbad;
                    smallest_node = node;
                }
            }
            if (isolated > 0 && !isolated_nodes_reported)
            {
                std::cout << "Warning: " << isolated
                          << " nodes belong to no element; their kinetic reactions are not "
                             "integrated"
                          << std::endl;
                isolated_nodes_reported = true;
            }
            if (reaction_deactivation)
            {
                std::cout << "    Kinetic reactions executed at " << counted << " of " << nodes
                          << " nodes." << std::endl;
                // The reset must precede the decay: it writes the old-level values back and would
                // undo the decay at the deactivated nodes.
                if (deactivation_mode == 2)
                    ResetDeactivatedNodes(nodes);
                AromaticumDecay(nodes);
            }
        }
        if (smallest < usedt)
            std::cout << std::endl
                      << "Kinetics in node " << smallest_node
                      << " limit integration step - nok: " << smallest_nok
                      << " nbad: " << smallest_nbad << std::endl;
        // The upper limit is applied last, so dt wins even over min_timestep. With min_timestep =
        // 1e-10 and dt = 5, a proposal of 1e-12 becomes 1e-10 and one of 20 becomes 5.
        usedt = std::min(std::max(smallest, min_timestep), dt);
    }
    if (debug_output)
        debug_file.close();
    if (reaction_deactivation && write_deactivated_nodes == 1)
        WriteDeactivatedNodes();
}

// Loads the concentrations into the work vector, sets the NAPL values the reactions need,
// integrates the vector in place and stores it back. The blob areas are updated last, from the
// volumes before and after the integration.
void CKinReactData::IntegrateNode(long node, double eps, double hmin, double& next, int& nok,
                                  int& nbad)
{
    const double dt = step_length;
    const int n = ComponentCount();
    OdeVector& c = node_concentrations;
    // The integrator counts from 1: component i lies in c[i + 1] throughout this method.
    c.Resize(1, n);
    for (int i = 0; i < n; ++i)
    {
        const double value = Concentration(*this, i, node, 0);
        // The absolute value is tested, so only tiny values of either sign become 0. Larger
        // negative values enter as they are, which is why the NAPL sums below guard against them.
        c[i + 1] = std::fabs(value) < kNoConcentration ? 0.0 : value;
    }
    if (debug_output)
    {
        debug_file << "Biodegradation node timestep ";
        for (int i = 0; i < n; ++i)
            debug_file << ColumnName(i) << " ";
        debug_file << "baditerations" << std::endl;
        debug_file << " " << node << " " << time_step_number << " ";
        for (int i = 1; i <= n; ++i)
            debug_file << c[i] << " ";
        debug_file << "-" << std::endl;
    }

    // NAPL: the saturation concentration by each species' share of its blob
    // class, the Sherwood mass-transfer coefficient and the interfacial area.
    for (const std::unique_ptr<CKinBlob>& blob : kinetic_blobs)
        blob->Mass = blob->Volume = 0.0;
    bool napl = false;
    // The first pass must finish before the second, since a species' share needs the total of its
    // class. Concentrations 1 and 3 give Mass = 4; with a solubility of 8 each, the saturation
    // concentrations become 2 and 6.
    ForEachReactionAt(node, &CKinReact::typeflag_napldissolution, [&](const CKinReact& r) {
        napl = true;
        const double cN = c[r.exSpecies[0] + 1];
        CKinBlob& blob = *kinetic_blobs[static_cast<std::size_t>(r.blob_ID)];
        if (cN > 0.0)
        {
            blob.Mass += cN;
            blob.Volume += cN / ComponentOfIndex(r.exSpecies[0])->molar_density.value;
        }
    });
    double velocity = 0.0;
    ForEachReactionAt(node, &CKinReact::typeflag_napldissolution, [&](CKinReact& r) {
        const double cN = c[r.exSpecies[0] + 1];
        const double solubility = ComponentOfIndex(r.exSpecies[0])->max_solubility.value;
        const CKinBlob& blob = *kinetic_blobs[static_cast<std::size_t>(r.blob_ID)];
        // A class without NAPL would divide by zero, so the full solubility is used. A negative
        // concentration in a class that has mass gives 0.
        r.current_Csat = blob.Mass > 0.0 ? solubility * std::max(cN, 0.0) / blob.Mass : solubility;
    });
    // Velocity and fluid are needed only with NAPL dissolution, so a model without it runs without
    // a fluid.
    if (napl)
    {
        velocity = CKinReact::GetPoreVelocityAtNode(node);
        CFluidProperties& fluid = NaplFluid();
        const double D = fluid.diffusion_coefficient, rho = fluid.Density(),
                     mu = fluid.Viscosity();
        // Written as a negated conjunction so that a NaN is refused too. D and rho are divisors
        // below.
        if (!(D > 0.0 && rho > 0.0 && mu > 0.0))
            ExitWithError("Error in CKinReactData::IntegrateNode: NAPL dissolution needs a "
                          "positive density, viscosity and phase diffusion coefficient of the "
                          "first fluid");
        for (const std::unique_ptr<CKinBlob>& blob : kinetic_blobs)
        {
            // Sh = a Re^b Sc^c with Sc = mu / (D rho), Re = rho v d50 / mu; k = Sh D / d50.
            const double Sc = mu / (D * rho);
            // With rho = 1000, mu = 1e-3, D = 1e-9, v = 1e-5 and d50 = 1e-3, Sc is 1000 and Re is
            // 0.01. At zero velocity a positive Re exponent gives Sh = 0 and thus no mass
            // transfer.
            const double Re = rho * velocity * blob->d50 / mu;
            const double Sh =
                blob->Sh_factor * std::pow(Re, blob->Re_expo) * std::pow(Sc, blob->Sc_expo);
            blob->Masstransfer_k = Sh * D / blob->d50;
        }
    }
    for (const std::unique_ptr<CKinBlob>& blob : kinetic_blobs)
        blob->current_Interfacial_area = blob->interfacial_area[static_cast<std::size_t>(node)];

    // The reactions over the step just taken.
    PrepareKineticNode(node);
    double h_next = 0.0;
    // c carries the start values in and the result out. The interval ends at current_time because
    // the transport step has already been taken; usedt is the first trial step and hmin the
    // smallest allowed.
    odeint(c, n, current_time - dt, current_time, eps, usedt, hmin, h_next, nok, nbad,
           KineticDerivatives, KineticJacobian, stifbs, node);
    next = KineticNextStepProposal(nok, nbad, h_next, usedt);

    // Back into the processes; the bacteria never vanish.
    for (int i = 0; i < n; ++i)
    {
        // A bacteria concentration of 0 or below is raised to the floor as well. Other components
        // are stored as integrated, even when negative.
        if (static_cast<std::size_t>(i) < is_a_bacterium.size() &&
            is_a_bacterium[static_cast<std::size_t>(i)] && c[i + 1] < kBacteriaFloor)
            c[i + 1] = kBacteriaFloor;
        StoreConcentration(*this, i, node, c[i + 1]);
    }
    if (debug_output)
    {
        debug_file << " " << node << " " << time_step_number << " ";
        for (int i = 1; i <= n; ++i)
            debug_file << c[i] << " ";
        // The last column is the share of reduced steps, for example 0.25 for nok = 3 and nbad =
        // 1; the row written before the integration has a dash there.
        debug_file << static_cast<double>(nbad) / (nok + nbad) << std::endl;
    }

    // The interfacial area shrinks with the NAPL volume: A' = (V' / V)^g A.
    if (kinetic_blobs.empty())
        return;
    blob_volume_after.assign(kinetic_blobs.size(), 0.0);
    // Summed as blob.Volume was, with negative concentrations left out, so the ratio of the two
    // volumes compares like with like.
    ForEachReactionAt(node, &CKinReact::typeflag_napldissolution, [&](const CKinReact& r) {
        blob_volume_after[static_cast<std::size_t>(r.blob_ID)] +=
            std::max(c[r.exSpecies[0] + 1], 0.0) / ComponentOfIndex(r.exSpecies[0])->molar_density.value;
    });
    for (std::size_t b = 0; b < kinetic_blobs.size(); ++b)
    {
        CKinBlob& blob = *kinetic_blobs[b];
        const double after = blob_volume_after[b];
        // A volume falling from 8 to 1 with an exponent of 2/3 leaves a quarter of the area. The
        // result is the starting area of the node's next integration, so the shrinkage
        // accumulates. A class with no volume before or after gets the tiny area.
        blob.interfacial_area[static_cast<std::size_t>(node)] =
            after > 0.0 && blob.Volume > 0.0
                ? std::pow(after / blob.Volume, blob.Geometry_expo) * blob.current_Interfacial_area
                : kNoArea;
    }
}

// Runs before the reactions of the step, so the new-level values seen here are those the transport
// left. The flags are set anew for each node, so a node can also come back before the next tenth
// step.
void CKinReactData::CheckNodeDeactivation(long node_count)
{
    const int n = ComponentCount();
    auto keep_new = [&](long j) {
        std::vector<double>& row = node_previous_concentration[static_cast<std::size_t>(j)];
        for (int k = 0; k < n && k < static_cast<int>(row.size()); ++k)
            row[static_cast<std::size_t>(k)] = Concentration(*this, k, j, 0);
    };
    // The summed change of the concentrations, against the old level or the
    // previous check.
    auto change = [&](long j, bool against_old) {
        const std::vector<double>& row = node_previous_concentration[static_cast<std::size_t>(j)];
        double sum = 0.0;
        for (int k = 0; k < n && k < static_cast<int>(row.size()); ++k)
            sum += std::fabs(Concentration(*this, k, j, 0) -
                             (against_old ? Concentration(*this, k, j, -1)
                                          : row[static_cast<std::size_t>(k)]));
        return sum;
    };
    if (time_step_number % 10 == 0)
    {
        // Every tenth step all nodes take part again.
        for (long j = 0; j < node_count; ++j)
        {
            node_deactivated[static_cast<std::size_t>(j)] = false;
            // Mode 3 compares the two time levels directly and does not need the kept values.
            if (deactivation_mode != 3)
                keep_new(j);
        }
    }
    else
    {
        // The sums of all nodes must be complete before the loop below adds them up over
        // neighbours, which may have higher node numbers. The kept row holds values from before
        // the reactions of the step it was taken in.
        if (deactivation_mode == 1)
            for (long j = 0; j < node_count; ++j)
            {
                // sum_k |c_previous - c_old| / dt
                const std::vector<double>& row =
                    node_previous_concentration[static_cast<std::size_t>(j)];
                double sum = 0.0;
                for (int k = 0; k < n && k < static_cast<int>(row.size()); ++k)
                    sum += std::fabs(row[static_cast<std::size_t>(k)] -
                                     Concentration(*this, k, j, -1));
                // The step is above 1e-20 here, because the caller checks it before calling.
                node_change_sum[static_cast<std::size_t>(j)] = sum / step_length;
                keep_new(j);
            }
        for (long j = 0; j < node_count; ++j)
        {
            double measure = 0.0;
            switch (deactivation_mode)
            {
                case 1:
                    // The list includes the node itself, so a quiet node stays active as long as
                    // its surroundings change enough.
                    for (long m : node_neighbours[static_cast<std::size_t>(j)])
                        measure += node_change_sum[static_cast<std::size_t>(m)];
                    break;
                case 2:
                    // The comparison must come before the update; the other way round the change
                    // would be 0 and a positive threshold would deactivate every node.
                    measure = change(j, false);
                    keep_new(j);
                    break;
                case 3:
                    measure = change(j, true);
                    break;
                default:
                    break;
            }
            // The comparison is strict and the measure is not negative, so a threshold of 0
            // deactivates nothing. An unknown mode leaves the measure at 0, and then any positive
            // threshold deactivates all nodes.
            node_deactivated[static_cast<std::size_t>(j)] = deactivation_threshold > measure;
        }
    }
    if (deactivation_mode == 1)
        std::fill(node_change_sum.begin(), node_change_sum.end(), 0.0);
}

void CKinReactData::ResetDeactivatedNodes(long node_count)
{
    const int n = ComponentCount();
    // Copying the old level over the new one also takes back what the transport changed at these
    // nodes in this step.
    for (long j = 0; j < node_count; ++j)
        if (node_deactivated[static_cast<std::size_t>(j)])
            for (int k = 0; k < n; ++k)
                StoreConcentration(*this, k, j, Concentration(*this, k, j, -1));
}

void CKinReactData::AromaticumDecay(long node_count)
{
    // Without the component, or without a process for it, the concentrations stay untouched.
    const auto it = component_indices.find("Aromaticum");
    if (it == component_indices.end())
        return;
    const int k = it->second;
    const CompProperties* component = ComponentOfIndex(k);
    int column = -1;
    CNQProcess* process = ComponentProcess(*this, k, column);
    if (!component || !process)
        return;
    // c exp(-lambda dt)
    const double factor = std::exp(-component->decay_values[0] * step_length);
    for (long j = 0; j < node_count; ++j)
        process->StoreNodeValue(j, column, process->FetchNodeValue(j, column) * factor);
}

void CKinReactData::WriteDeactivatedNodes()
{
    if (number_reactions <= 0)
        return;
    const CFEMesh& mesh = FirstMesh();
    const std::string path = model_base_name + "_Deactivated_nodes.tec";
    // Step 1 (or the first write of the run) starts the file.
    const bool start = time_step_number == 1 || !deactivated_nodes_written;
    std::ofstream out(path, start ? std::ios::out | std::ios::trunc : std::ios::app);
    if (!out)
    {
        std::cout << "Warning: the deactivated-nodes file " << path << " cannot be written"
                  << std::endl;
        return;
    }
    // Set only once the file is open, so after a failed attempt the next call still starts a new
    // file.
    deactivated_nodes_written = true;
    // The Tecplot element type; a later count replaces an earlier one.
    const std::pair<long CFEMesh::*, const char*> types[] = {
        {&CFEMesh::line_count, "QUADRILATERAL"}, {&CFEMesh::quad_count, "QUADRILATERAL"},
        {&CFEMesh::hex_count, "BRICK"},          {&CFEMesh::tri_count, "QUADRILATERAL"},
        {&CFEMesh::tet_count, "TETRAHEDRON"},    {&CFEMesh::prism_count, "BRICK"},
    };
    std::string type;
    // The table order decides for mixed meshes: quads together with tetrahedra give TETRAHEDRON,
    // and any prism gives BRICK.
    for (const auto& [count, name] : types)
        if (mesh.*count > 0)
            type = name;
    out << "VARIABLES = \"x\" \"y\" \"z\"\"active\"\n";
    // N and E announce how many node rows and connectivity rows follow, so the two loops below
    // must write exactly one row per node and one entry per element, nodes first.
    out << "ZONE T=\"aktueller_zeitschritt=" << time_step_number << "\", N=" << mesh.node_list.size()
        << ", E=" << mesh.element_list.size() << " F=FEPOINT, ET=" << type << "\n";
    for (std::size_t j = 0; j < mesh.node_list.size(); ++j)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[j];
        // Both tables are checked for length, since this also runs when no node has been
        // integrated.
        const bool off = (j < no_reaction_node.size() && no_reaction_node[j]) ||
                         (j < node_deactivated.size() && node_deactivated[j]);
        out << node.x << " " << node.y << " " << node.z << " " << (off ? 0 : 1) << "\n";
    }
    for (const auto& element : mesh.element_list)
        element->PrintTecplotConnectivity(out);
}
