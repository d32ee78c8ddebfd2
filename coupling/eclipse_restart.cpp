// The dissolved CO2 after transport and reactions back into the restart
// file of ECLIPSE: the change at the nodes becomes a change of RS (E100) or
// of MLSC2 (E300) in every block.
#include <cmath>
#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "control/time_control.h"
#include "coupling/coupling_mesh.h"
#include "coupling/eclipse_array_header.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_text_file.h"
#include "coupling/exchange_files.h"
#include "coupling/number_formatting.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
// The value count of every header line that begins with the section
// keyword equals count; false when there is none or one differs.
bool ArrayHasCount(const EclipseTextFile& text, const std::string& header, long count)
{
    // Tells "no such header" apart from "all headers fit", since both leave the loop without an
    // early return.
    bool found = false;
    for (const std::string& line : text.lines)
        if (line.compare(0, header.size(), header) == 0)
        {
            long value = -1;
            if (!ArrayHeaderCount(line, value) || value != count) return false;
            found = true;
        }
    return found;
}
}  // namespace

// Runs from nodes to blocks to file: each node's DIC becomes an RS change, each block takes the
// mean change of its nodes, and the new block values replace one array of the restart file. The
// file is written last, so a failed check before that leaves it untouched. The node records are
// updated on the way, however, so after a false return rs and rs_change may already hold new
// values.
bool EclipseCoupling::WriteDataBackToEclipse(CNQProcess* process, const std::string& folder)
{
    std::cout << "      Write DIC to Eclipse File " << std::endl;
    const std::clock_t start = std::clock();
    const std::size_t phases = phase_names.size();
    if (phases != 2 && phases != 3)
    {
        std::cout << "There are not more than 3 phases possible!" << std::endl;
        return false;
    }
    // E300 needs RS too, although MLSC2 is what gets written: the old RS of a block limits how
    // much CO2 can be removed from it.
    const int rs_column = GetVariableIndex("RS");
    if (rs_column < 0)
    {
        std::cout << "Not all variables are existing in the eclipse output files that are "
                     "necessary to write data back to e100!"
                  << std::endl;
        return false;
    }
    const int swat = GetVariableIndex("SWAT"), mlsc2 = GetVariableIndex("MLSC2");
    if (!is_e100 && (GetVariableIndex("RPORV") < 0 || swat < 0 || mlsc2 < 0))
    {
        std::cout << "Not all variables are existing in the eclipse output files that are "
                     "necessary to write data back to e300!"
                  << std::endl;
        return false;
    }
    if (!process || !process->time_control)
    {
        std::cout << "Error in WriteDataBackToEclipse: the flow process has no time control"
                  << std::endl;
        return false;
    }
    if (co2_process_index < 0 || co2_process_index >= static_cast<int>(process_list.size()) ||
        process_list[co2_process_index]->primary_names.empty())
    {
        std::cout << "Error in WriteDataBackToEclipse: there is no process of the dissolved CO2"
                  << std::endl;
        return false;
    }
    // The density is the divisor of the DIC conversion; the negated test also rejects NaN.
    if (!(co2_surface_density > 0.0))
    {
        std::cout << "The CO2 Density at surface conditions was not read properly (rho <= 0!)."
                  << std::endl;
        return false;
    }

    // RS at the nodes from the transported DIC: RS = DIC (M_CO2 0.001) /
    // rho_CO2,surface; rs_change is the difference from ECLIPSE's RS.
    CNQProcess& co2 = *process_list[co2_process_index];
    const int c_column =
        co2.NodeValueColumn(co2.primary_names.front(), "WriteDataBackToEclipse") + 1;
    const long rows = co2.mesh ? static_cast<long>(co2.mesh->node_list.size()) : 0;
    if (rows != static_cast<long>(node_data.size()))
    {
        std::cout << "Error in WriteDataBackToEclipse: the dissolved CO2 has " << rows
                  << " node values for " << node_data.size() << " nodes" << std::endl;
        return false;
    }
    // With a molar mass of 44 and a surface density of 2 the factor is 0.022, so a DIC of 100
    // becomes an RS of 2.2; against an old RS of 2.0 the change is 0.2.
    const double to_rs = molar_mass_co2 * 0.001 / co2_surface_density;
    for (long i = 0; i < rows; ++i)
    {
        EclipseNodeData& node = *node_data[i];
        const double dic = co2.FetchNodeValue(i, c_column);
        // This also stops at a node whose RS still holds the -1e99 of a node without blocks.
        if (dic < 0.0 || node.rs < 0.0)
        {
            std::cout << (dic < 0.0 ? "The CO2 concentration after the reactions is negativ!"
                                    : "The CO2 concentration from Eclipse is negativ!")
                      << "\nNode: " << i << " RS_alt: " << node.rs << " DIC: " << dic << std::endl;
            return false;
        }
        // Taken before rs is overwritten below, because the blocks are later corrected by this
        // difference and not by the new RS itself.
        node.rs_change = dic * to_rs - node.rs;
        // From an RS of 2.0 a change of 1e-7 is relatively 5e-8 and is dropped, and rs keeps its
        // old value. From an RS of zero there is no relative change to form, so whatever change
        // there is counts.
        if (node.rs_change != 0.0)
        {
            // A relative change below 1e-7 counts as none.
            if (node.rs > 0.0 && std::fabs(node.rs_change) / node.rs < 1e-7)
                node.rs_change = 0.0;
            else
                node.rs = dic * to_rs;
        }
        if (node.rs < 0.0)
            std::cout << " RS_neu: " << node.rs << " deltaDIC: " << node.rs_change
                      << "\n  Fehler in Berechnung von DIC: " << node.rs << std::endl;
    }

    // Per block (element b is block b) the mean change of its nodes.
    const CFEMesh& mesh = CouplingMesh("WriteDataBackToEclipse");
    if (static_cast<long>(mesh.element_list.size()) != block_count ||
        static_cast<long>(block_data.size()) != block_count)
    {
        std::cout << "There was not the right number of RS data found during writing to Eclipse "
                     "F-File!"
                  << std::endl;
        return false;
    }
    // Collected for all blocks before the file is opened, in block order, which is also the order
    // of the values in the array.
    std::vector<double> new_values;
    new_values.reserve(static_cast<std::size_t>(block_count));
    for (long b = 0; b < block_count; ++b)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[b];
        const std::vector<double>& block = block_data[b];
        const double rs_old = block[rs_column];
        // The nodes of an element count equally, whatever their distance or volume share: with
        // eight nodes, four changed by 0.4 and four unchanged, q is 4 * 0.4 / 8 = 0.2.
        const double weight = 1.0 / static_cast<double>(element.node_indices.size());
        double q = 0.0;
        for (long node : element.node_indices) q += node_data[node]->rs_change * weight;
        // No more CO2 can leave the water than the block holds.
        if (q < 0.0 && rs_old - 1e-7 < std::fabs(q))
        {
            std::cout << "The amount of CO2 removed from water is larger than the available amount "
                         "of CO2! The value is corrected!"
                      << std::endl;
            for (long node : element.node_indices)
                std::cout << "     Node: " << node << " RS: " << node_data[node]->rs_change
                          << std::endl;
            std::cout << "  Element: " << b << " deltaDIC: " << q << " RS_alt: " << rs_old;
            // The block ends at exactly zero: with an old RS of 0.5 and q = -0.7, q becomes -0.5.
            // The margin of 1e-7 in the test also brings a tiny remainder down to zero.
            q = -rs_old;
        }
        double rs_new = rs_old;
        // The MLSC2 column is not required for E100 and its index may be negative there, so it
        // must not be read.
        double mlsc2_new = is_e100 ? 0.0 : block[mlsc2];
        // The same relative threshold as at the nodes, applied again to the mean; below it the
        // block keeps its old value.
        if (q != 0.0 && !(rs_old > 0.0 && std::fabs(q) / rs_old < 1e-7))
        {
            rs_new = rs_old + q;
            // For q = 0.11, a surface density of 2, a molar mass of 44 and SWAT 0.5, v is 0.11 * 2
            // * 1000 / 44 * 0.5 * 0.001 = 0.0025.
            if (!is_e100)
            {
                // The dissolved moles per pore volume of water:
                // V = Q rho_CO2,surface 1000 / M_CO2 SWAT 0.001.
                double v = q * co2_surface_density * 1000.0 / molar_mass_co2 * block[swat] * 0.001;
                // The moles need their own limit, since MLSC2 is a separate result and can run out
                // before RS does.
                if (v < 0.0 && block[mlsc2] - 1e-7 < std::fabs(v)) v = -block[mlsc2];
                mlsc2_new = block[mlsc2] + v;
            }
        }
        // The limit on q keeps a non-negative old RS from going below zero, so this catches blocks
        // whose RS was already negative in the ECLIPSE data.
        if (rs_new < 0.0)
        {
            std::cout << "The new calculated dissolved amount of CO2 (RS) is negative!"
                      << std::endl;
            return false;
        }
        new_values.push_back(is_e100 ? rs_new : mlsc2_new);
    }

    // The array of the restart file, four values to a line.
    std::vector<std::string> lines;
    // The last line takes what remains: ten values give lines of 4, 4 and 2.
    for (std::size_t v = 0; v < new_values.size(); v += 4)
    {
        std::string line;
        for (std::size_t k = v; k < v + 4 && k < new_values.size(); ++k)
            line += RestartValueText(new_values[k]);
        lines.push_back(line);
    }
    // The folder is joined as it stands, so it has to end with its separator. The file belongs to
    // the step before the current step_index.
    const std::string restart_file =
        folder + "TemporaryResults.F" +
        NumberToFixedString(process->time_control->step_index - 1, 4, true);
    const std::string header = ArrayHeaderStart(is_e100 ? "RS" : "MLSC2");
    EclipseTextFile text;
    // The order matters: the count is checked before the section is replaced in memory, and the
    // file is written only once that has succeeded, with the line ends it was read with.
    const bool replaced =
        text.Read(restart_file) == 0 && ArrayHasCount(text, header, block_count) &&
        ReplaceSection(text, header, lines, false) == SectionReplacement::replaced &&
        WriteLinesToFile(restart_file, text.AllLines(), text.windows_line_ends);
    if (!replaced)
    {
        std::cout << "Replacing a section in the file: " << restart_file << " didn't work!"
                  << std::endl;
        return false;
    }
    std::cout << "                    Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;
    return true;
}
