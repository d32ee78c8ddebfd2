// One coupled step of a flow process with ECLIPSE: the time of the step, the
// wells and the CO2 surface density, the write-back of the transported
// dissolved CO2, the runs of ECLIPSE until its result file exists, at the
// first step the mapping of its grid onto the mesh, then its results as
// face flows and node values in the processes, and the clean-up of its
// files for the next restart.
#include <cmath>
#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "control/time_control.h"
#include "coupling/dissolved_co2.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_deck_names.h"
#include "coupling/exchange_files.h"
#include "mesh/mesh.h"
#include "processes/process.h"

void EclipseCoupling::AdvanceCouplingTime(int step, double step_length)
{
    // The start of the step: the earlier coupled steps summed as the time
    // loop took them.
    coupling_time = step == 1 ? 0.0 : coupling_time + previous_step_length_;
    previous_step_length_ = step_length;
}

bool EclipseCoupling::RunEclipse(int step, CNQProcess* process)
{
    if (!process) ExitWithError("Error in RunEclipse: no process to couple");
    CNQProcess& p = *process;
    if (!p.time_control)
        ExitWithError("Error in RunEclipse: " + p.TypeName() + " has no time control");
    const std::clock_t step_start = std::clock();
    molar_mass_co2 = 44.009;
    molar_mass_h2o = 18.0148;
    molar_mass_nacl = 58.443;
    wells_read = false;
    if (step != 1 && phase_names.empty())
        ExitWithError("Error in RunEclipse: the coupled step " + std::to_string(step) + " of " +
                      p.TypeName() + " comes before its first step");
    AdvanceCouplingTime(step, p.time_control->time_step_length);

    const std::string& model_path = p.simulator_model_path;
    if (step == 1)
    {
        use_precalculated_files = p.use_precalculated_files;
        windows_paths = model_path.find('\\') != std::string::npos;
    }
    const std::string folder = EclipseFolder(model_path, windows_paths);
    if (!use_precalculated_files) std::cout << "      Delete old result files " << std::endl;

    // The wells are read once and kept for the run.
    if (!p.simulator_well_path.empty())
    {
        wells_read = true;
        if (wells.empty()) ReadWellSection(p.simulator_well_path);
    }
    if (!ReadSurfaceDensityCO2(model_path)) ExitFatal();
    if (!(co2_surface_density > 0.0))
    {
        std::cout << "The CO2 Density at surface conditions was not read properly (rho <= 0!)."
                  << std::endl;
        return false;
    }

    // The dissolved CO2 after transport and reactions into the restart
    // file of the step before.
    if (step > 1 && GetVariableIndex("RS") >= 0)
    {
        if (use_precalculated_files)
            std::cout << "Attention! If you run a simulation with precalculated Files you have no "
                         "interaction between Multiphase Flow and Reactions thus you might get "
                         "wrong Results for dissolved CO2 in liquid!"
                      << std::endl;
        else if (!WriteDataBackToEclipse(&p, folder))
        {
            std::cout << "The WriteDataBackToEclipse funktion was not finished properly! The "
                         "simulation is canceled!"
                      << std::endl;
            return false;
        }
    }

    std::cout << "      RunEclipse() called " << std::endl;
    const std::clock_t trials_start = std::clock();
    std::string root;
    bool found = false;
    for (int trial = 1; trial <= kMaxTrials && !found; ++trial)
    {
        std::cout << trial << ". trial" << std::endl;
        root = ExecuteEclipse(step, &p, folder);
        found = !root.empty() && FileExists(EclipseResultFile(root, step));
    }
    std::cout << "\n  Timestep: " << step
              << "\n        RunEclipse() called                   Time: "
              << ProcessorSecondsSince(trials_start) << " seconds." << std::endl;
    if (!found)
    {
        std::cout << "The Eclipse execution does not work after " << kMaxTrials << " trials!"
                  << std::endl;
        return false;
    }

    if (step == 1)
    {
        ReadEclipseGrid(root + ".FGRID");
        if (!CompareElements())
        {
            std::cout << "The Eclipse grid is not identical to the Harnix grid! Abort Calculations!"
                      << std::endl;
            return false;
        }
        DetermineNeighbourElements(root);
        if (!CreateFaces()) return false;
        ConnectFacesToElements();
        if (radial) CheckRadialColumn();
    }

    ReadEclipseData(EclipseResultFile(root, step));
    if (!is_e100) CalculateRSFromMassFraction();
    BuildNodeData();
    for (int phase = 0; phase < static_cast<int>(phase_names.size()); ++phase)
    {
        GetFlowForFaces(phase);
        InterpolateDataFromBlocksToNodes(&p, folder, phase);
    }
    TransferResultsToProcesses(&p, folder);
    if (!use_precalculated_files) CleanUpResultFiles(folder, root);
    std::cout << "        Time for this timestep: " << ProcessorSecondsSince(step_start)
              << " seconds." << std::endl;
    return true;
}

void EclipseCoupling::CheckRadialColumn()
{
    // The active column: the first block, or with more than one J the last
    // of the blocks at I = 1, K = 1 (up to grid_max_j of them).
    std::size_t column = 0;
    if (grid_max_j > 1)
    {
        int seen = 0;
        for (std::size_t b = 0; b < blocks.size() && seen < grid_max_j; ++b)
            if (blocks[b]->i == 1 && blocks[b]->k == 1)
            {
                ++seen;
                column = b;
            }
        if (seen > 1)
            std::cout << "\n\n Error in definition of radial flow model; Use not more than one "
                         "active column "
                      << std::endl;
    }
    if (blocks.empty()) return;
    // The J faces are left out of the node velocities when the column's I
    // faces lie across the x axis.
    for (int f : blocks[column]->face_indices)
    {
        if (f < 0 || f >= static_cast<int>(faces.size())) continue;
        const BlockFace& face = *faces[f];
        if (face.direction[0] == 'I' && std::fabs(face.plane->normal[0] - 1.0) <= 1e-12)
            skip_j_faces = true;
    }
    if (!skip_j_faces)
        std::cout << "\n Error: I  Face is not perpendicular to coordinate axis " << std::endl;
}

void EclipseCoupling::CalculateRSFromMassFraction()
{
    const char* caller = "CalculateRSFromMassFraction";
    std::cout << "        CalculatePhaseFlux() ";
    const std::clock_t start = std::clock();
    if (GetVariableIndex("DENW") < 0)
        ExitWithError(
            "Not all variables are existing in the eclipse output files that are necessary to "
            "write data back to e300!");
    // RS = XFW2 DENW / rho_CO2,surface: the kg of CO2 per m3 of water as the
    // surface volume of CO2 per volume of water.
    const int rs = RequiredColumn("RS", caller);
    const int xfw2 = RequiredColumn("XFW2", caller);
    const int denw = RequiredColumn("DENW", caller);
    for (auto& block : block_data) block[rs] = block[xfw2] * block[denw] / co2_surface_density;
    std::cout << "                    Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;
}

void EclipseCoupling::TransferResultsToProcesses(CNQProcess* process, const std::string&)
{
    const char* caller = "TransferResultsToProcesses";
    CNQProcess& p = *process;
    const long rows = p.mesh ? static_cast<long>(p.mesh->node_list.size()) : 0;
    if (rows != static_cast<long>(node_data.size()))
        ExitWithError("Error in TransferResultsToProcesses: " + p.TypeName() + " has " +
                      std::to_string(rows) + " nodes for " + std::to_string(node_data.size()) +
                      " ECLIPSE node records");
    const std::size_t phases = phase_names.size();
    if (phases == 1)
    {
        const int pressure = p.NodeValueColumn("PRESSURE1", caller) + 1;
        const int density = p.NodeValueColumn("DENSITY1", caller);
        for (long i = 0; i < rows; ++i)
        {
            p.StoreNodeValue(i, pressure, node_data[i]->pressure);
            p.StoreNodeValue(i, density, node_data[i]->phase_density[0]);
        }
    }
    else
    {
        if (phase_names[0] == "WATER" && phase_names[1] == "GAS" && is_e100)
            ExitWithError("GAS-WATER System can not be considered with ECLIPSE E100 and Harnix");
        if (phases > 3) ExitWithError("There are not more than 3 phases possible!");
        // The wetting phase a and the non-wetting phase b.
        const std::size_t a = phases == 2 ? 0 : 1, b = phases == 2 ? 1 : 2;
        const int pressure1 = p.NodeValueColumn("PRESSURE1", caller) + 1;
        const int pressure2 = p.NodeValueColumn("PRESSURE2", caller) + 1;
        const int saturation1 = p.NodeValueColumn("SATURATION1", caller) + 1;
        const int density1 = p.NodeValueColumn("DENSITY1", caller);
        const int density2 = p.NodeValueColumn("DENSITY2", caller);
        for (long i = 0; i < rows; ++i)
        {
            const EclipseNodeData& r = *node_data[i];
            // The capillary pressure and the non-wetting phase's pressure.
            p.StoreNodeValue(i, pressure1, r.phase_pressure[b] - r.phase_pressure[a]);
            p.StoreNodeValue(i, pressure2, r.phase_pressure[b]);
            p.StoreNodeValue(i, density1, r.phase_density[a]);
            p.StoreNodeValue(i, density2, r.phase_density[b]);
            p.StoreNodeValue(i, saturation1,
                             phases == 3 ? 1.0 - r.phase_saturation[b] : r.phase_saturation[a]);
        }

        // The dissolved CO2 in mol per m3 of water:
        // DIC = RS rho_CO2,surface / (M_CO2 0.001).
        if (GetVariableIndex("RS") >= 0)
        {
            CNQProcess& co2 = DissolvedCo2Process(co2_process_index, node_data.size(), caller);
            const int column = co2.NodeValueColumn(co2.primary_names.front(), caller) + 1;
            for (long i = 0; i < rows; ++i)
            {
                const double rs = node_data[i]->rs;
                const double dic = rs * co2_surface_density / (molar_mass_co2 * 0.001);
                co2.StoreNodeValue(i, column, dic);
                if (dic < 0.0)
                    std::cout << "Node: " << i << " Druck: " << p.FetchNodeValue(i, pressure2)
                              << " RS: " << rs << " Dichte: " << co2_surface_density
                              << " C(4): " << dic << "\n  Fehler in Berechnung von DIC: " << dic
                              << std::endl;
            }
        }
    }
    // The Gauss-point velocities of every phase from its face flows.
    for (std::size_t phase = 0; phase < phases; ++phase)
        p.CalGPVelocitiesfromECLIPSE(static_cast<int>(phase), phase_names[phase]);
}
