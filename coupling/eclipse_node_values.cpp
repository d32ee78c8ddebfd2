// The block values of ECLIPSE at the mesh nodes: at every node the mean of
// its blocks, each weighted by the reciprocal of its eighth share of volume,
// 1 / (0.125 V).
#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "coupling/coupling_mesh.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_phase_keywords.h"
#include "coupling/exchange_files.h"
#include "mesh/mesh.h"

// Works on one node at a time. The indices in connected_elements serve directly as block indices,
// so element e has to be block e and the volumes have to be set beforehand, as CompareElements
// does. A smaller block counts for more: volumes 8 and 16 give the weights 1 and 0.5, and
// pressures 10 and 40 then give (10 + 20) / 1.5 = 20.
void EclipseCoupling::InterpolateDataFromBlocksToNodes(CNQProcess*, const std::string&, int phase)
{
    const char* caller = "InterpolateDataFromBlocksToNodes";
    std::cout << "        InterpolateDataFromBlocksToNodes()";
    const std::clock_t start = std::clock();
    CheckPhaseIndex(phase, caller);
    const EclipsePhaseKeywords* keywords = FindPhaseKeywords(phase_names[phase]);
    if (!keywords) ExitWithError("This phase is not considered yet!");

    const bool several_phases = phase_names.size() > 1;
    const int pressure = RequiredColumn(keywords->pressure, caller);
    // With a single phase the column stays -1, which skips the saturation sum, and the node's
    // phase_saturation is left as it was.
    const int saturation = several_phases ? RequiredColumn(keywords->saturation, caller) : -1;
    const int density =
        RequiredColumn(is_e100 ? keywords->density_e100 : keywords->density_e300, caller);
    // RS, the dissolved gas, belongs to the gas phase.
    const int rs = phase_names[phase] == "GAS" ? GetVariableIndex("RS") : -1;

    const CFEMesh& mesh = CouplingMesh(caller);
    // The loops below index these arrays without further size checks, node_data by mesh node and
    // the other two by block.
    if (node_data.size() != mesh.node_list.size() ||
        block_data.size() != static_cast<std::size_t>(block_count) ||
        blocks.size() != static_cast<std::size_t>(block_count))
        ExitWithError(std::string("Error in ") + caller +
                      ": the node records or the block values do not fit the mesh");
    for (std::size_t n = 0; n < mesh.node_list.size(); ++n)
    {
        double sum_w = 0.0, p = 0.0, s = 0.0, r = 0.0;
        double density_w = 0.0, rho = 0.0;
        for (long e : mesh.node_list[n]->connected_elements)
        {
            if (e < 0 || e >= block_count)
                ExitWithError(std::string("Error in ") + caller + ": element " + std::to_string(e) +
                              " has no ECLIPSE block");
            const GridBlock& block = *blocks[e];
            // Written as a negation so that a NaN volume stops the run as well as a zero or
            // negative one.
            if (!(block.volume > 0.0))
                ExitWithError(std::string("Error in ") + caller + ": the ECLIPSE block " +
                              std::to_string(e) + " has the volume " + DoubleText(block.volume));
            const std::vector<double>& values = block_data[e];
            const double w = 1.0 / (block.volume * 0.125);
            sum_w += w;
            p += w * values[pressure];
            if (saturation >= 0) s += w * values[saturation];
            if (rs >= 0) r += w * values[rs];
            // A block of zero density enters neither sum: 700 and 0 at equal weights give 700, not
            // 350. The density therefore needs its own weight sum.
            if (values[density] > 0.0)
            {
                density_w += w;
                rho += w * values[density];
            }
        }
        if (!(sum_w > 0.0)) continue;  // a node of no block keeps -1e99
        EclipseNodeData& record = *node_data[n];
        // pressure is overwritten at each call and ends with the phase handled last, while
        // phase_pressure keeps one value per phase.
        record.phase_pressure[phase] = record.pressure = p / sum_w;
        if (several_phases)
        {
            double value = s / sum_w;
            if (!(value >= 0.0 && value <= 1.0))
            {
                std::cout << "The saturation is not between 0 and 1!" << std::endl;
                value = value < 0.0 ? 0.0 : 1.0;
            }
            record.phase_saturation[phase] = value;
        }
        record.phase_density[phase] = density_w > 0.0 ? rho / density_w : 0.0;
        if (rs >= 0) record.rs = r / sum_w;
    }
    std::cout << "    Time: " << ProcessorSecondsSince(start) << " seconds." << std::endl;
}
