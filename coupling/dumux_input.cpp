// The DuMux input file of a step and the check files of both directions.
#include <fstream>
#include <iomanip>
#include <sstream>

#include "control/base/messages.h"
#include "control/time_control.h"
#include "coupling/coupling_mesh.h"
#include "coupling/dumux_coupling.h"
#include "coupling/dumux_text_reader.h"
#include "coupling/exchange_files.h"
#include "coupling/number_formatting.h"
#include "materials/medium_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
// Seconds per unit of the step length of the time control.
double SecondsPerTimeUnit(const std::string& unit)
{
    // The unit must match exactly, in capitals; a step length of 2 with "DAY" becomes 172800
    // seconds. Any other unit ends the run, so nothing is returned after the last test.
    if (unit == "DAY") return 60.0 * 60.0 * 24.0;
    if (unit == "MINUTE") return 60.0;
    if (unit == "SECOND") return 1.0;
    ExitWithError("This time unit was not considered yet");
}

// The pore volume that a node stands for: one eighth of each of its
// elements (the share of one corner of a hexahedron) times the element's
// porosity.
double NodePoreVolume(const CFEMesh& mesh, long node)
{
    // Sums over the elements connected to the node. Eight elements of 2 m3 with porosity 0.2
    // around a node give 8 * 2 * 0.2 * 0.125 = 0.4 m3; a node on the mesh boundary has fewer
    // elements and so gets less.
    double volume = 0.0;
    for (long e : mesh.node_list[node]->connected_elements)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[e];
        const int group = element.material_group;
        // The group is used as an index into medium_properties, so it is checked before the
        // access.
        if (group < 0 || group >= static_cast<int>(medium_properties.size()))
            ExitWithError("Error in RunDuMux: element " + std::to_string(e) +
                          " has the material group " + std::to_string(group) +
                          ", for which there is no medium");
        volume += medium_properties[group]->Porosity(e, 1.0) * element.volume * 0.125;
    }
    return volume;
}
}  // namespace

// Must run once per step and before the step's results are read: it advances total_time, and from
// step 2 on it uses the densities and NaCl fractions that the previous read left in node_data.
bool DuMuxCoupling::WriteInputFile(CNQProcess& process, const std::string& model_directory,
                                   int step)
{
    const std::string input_path = model_directory + "dataForDumux.dat";
    RemoveExchangeFile(input_path, "Could not delete input file!");

    if (!process.time_control)
        ExitWithError("Error in RunDuMux: " + process.TypeName() + " has no time control");
    const double step_seconds = process.time_control->time_step_length *
                                SecondsPerTimeUnit(process.time_control->time_unit);

    // Line 1: the step counted from 0 and its length in seconds; from the
    // second step on the DuMux restart file of the time reached so far.
    std::ostringstream first;
    // Six significant digits: 86400 is written in full, while 1036800 becomes 1.0368e+06.
    first.precision(6);
    first << step - 1 << " " << step_seconds;
    if (step > 1)
        first << " " << process.simulator_path
              << "_time=" << NumberToPaddedString(total_time, 3, false) << "_rank=00000.drs";
    // Added only after the restart name is built, because that name needs the time at which the
    // previous step ended. With steps of one day, step 2 names 86400 and leaves 172800 here for
    // step 3.
    total_time += step_seconds;
    std::vector<std::string> lines = {first.str()};

    // The node table: the dissolved CO2 as a mass fraction again,
    // X_CO2 = c (M_CO2 / 1000) / rho_liquid.
    const bool two_phases = phase_names.size() == 2;
    std::vector<double> c;
    if (step > 1 && two_phases)
    {
        const CFEMesh& mesh = CouplingMesh("RunDuMux");
        // The loop below reads node_data and the mesh nodes at the same index, so both must have
        // the same length; an empty node_data also ends the run here.
        if (node_data.size() != mesh.node_list.size())
            ExitWithError("Error in RunDuMux: step " + std::to_string(step) +
                          " has no DuMux results of an earlier step");
        c = Co2Concentrations();
        lines.push_back("Node X Y Z X_CO2 X_NaCl rho_liquid rho_gas");
        for (std::size_t i = 0; i < node_data.size(); ++i)
        {
            const DuMuxNodeData& r = *node_data[i];
            const Mesh_Group::CNode& node = *mesh.node_list[i];
            // Written as a negated comparison so that NaN is refused as well as zero and negative
            // values. A record that no result has filled still has density 0 and stops here,
            // before the division.
            if (!(r.density[0] > 0.0))
                ExitWithError("Error in RunDuMux: DuMux gave node " + std::to_string(i) +
                              " the liquid density " + DoubleText(r.density[0]) +
                              ", with which its CO2 mass fraction cannot be computed");
            std::ostringstream row;
            row.precision(12);
            // The CO2 fraction is computed from the transport process's concentration and not
            // taken from r.x_co2, so what transport changed reaches DuMux. For c = 1000 mol/m3 and
            // a density of 1000 kg/m3 it is 1000 * 0.044009 / 1000 = 0.044009. NaCl and the
            // densities go back as DuMux gave them.
            row << i << " " << node.x << " " << node.y << " " << node.z << " "
                << c[i] * (molar_mass_co2 / 1000.0) / r.density[0] << " " << r.x_nacl << " "
                << r.density[0] << " " << r.density[1];
            lines.push_back(row.str());
        }
    }
    if (!WriteLinesToFile(input_path, lines)) return false;
    // The check file looks up c for every record of a two-phase process, so c is also needed when
    // records exist but no node table was written. Without records only the header line is
    // written.
    if (c.empty() && two_phases && !node_data.empty()) c = Co2Concentrations();
    return WriteCheckFile(CheckFilePath(process, "CheckDataWroteIn_", step), c);
}

std::string DuMuxCoupling::CheckFilePath(const CNQProcess& process, const std::string& name,
                                         int step) const
{
    // The first cut leaves the model directory, the second its parent. When no parent remains, the
    // bare file name is returned, which is relative to the working directory.
    const std::string parent = CutAtLastSeparator(CutAtLastSeparator(process.simulator_model_path));
    const std::string file = name + NumberToPaddedString(step, 4, true) + ".csv";
    return parent.empty() ? file : parent + Separator() + file;
}

bool DuMuxCoupling::WriteCheckFile(const std::string& path, const std::vector<double>& c) const
{
    // A failed opening is not tested here: later output to the stream then has no effect, and the
    // state returned at the end is false.
    std::ofstream out(PathForOpening(path), std::ios::binary);
    const bool two_phases = phase_names.size() == 2;
    out << (two_phases ? "Knoten; X; Y; Z; P1; P2; S1; S2; rho1; rho2; xCO2_liq; mCO2_gas; mCO2_liq"
                       : "Knoten; X; Y; Z; P1")
        << "\n";
    // Stays null without records; it is dereferenced only inside the loop, which then does not
    // run.
    const CFEMesh* mesh = node_data.empty() ? nullptr : &CouplingMesh("RunDuMux");
    for (std::size_t i = 0; i < node_data.size(); ++i)
    {
        const DuMuxNodeData& r = *node_data[i];
        out << i << "; " << r.x << "; " << r.y << "; " << r.z << "; " << std::setprecision(12)
            << r.pressure[0];
        if (two_phases)
        {
            const double V = NodePoreVolume(*mesh, static_cast<long>(i));
            // CO2 in the gas and dissolved in the liquid of the node's pores.
            const double co2_gas = V * r.saturation[1] * r.density[1];
            // Converts mol/m3 to kg: with S1 = 0.5, V = 0.4 m3 and c = 1000 mol/m3 this is 0.5 *
            // 0.4 * 1000 * 44.009 * 0.001 = 8.8018 kg.
            const double co2_liquid = r.saturation[0] * V * c.at(i) * molar_mass_co2 * 0.001;
            out << "; " << r.pressure[1] << "; " << r.saturation[0] << "; " << r.saturation[1]
                << "; " << r.density[0] << "; " << r.density[1] << "; " << r.x_co2 << "; "
                << co2_gas << "; " << co2_liquid;
        }
        // Back to six digits, so that the coordinates of the next row are written like those of
        // the first.
        out << std::setprecision(6) << "\n";
    }
    // Flushed before the state is tested, so that an error in writing the buffered text still
    // counts.
    out.flush();
    return static_cast<bool>(out);
}
