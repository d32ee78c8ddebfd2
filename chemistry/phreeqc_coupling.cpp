// The PHREEQC coupling object: its creation, its node tables and the
// chemical model of the template.
#include "chemistry/phreeqc_coupling.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "chemistry/phreeqc_template.h"
#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "materials/component_properties.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

// Sets up the exchange with PHREEQC. PQCRead keeps a coupling object only if the template file
// opens, so an empty list means a model without this chemistry. AllocateArrays must run before
// LoadConcentrations, which indexes the tables by the counts found there. ReadPqcModel, called by
// the first exchange, turns the template's species names into columns and process positions, held
// in three parallel vectors that the exchange addresses by position alone.
std::vector<std::unique_ptr<CPhreeqcCoupling>> phreeqc_couplings;

CPhreeqcCoupling* FirstPhreeqcCoupling()
{
    return phreeqc_couplings.empty() ? nullptr : phreeqc_couplings.front().get();
}

void PQCRead(const std::string& base_path)
{
    phreeqc_couplings.clear();
    auto coupling = std::make_unique<CPhreeqcCoupling>();
    coupling->CheckPqcFile(base_path);
    if (coupling->active)
        phreeqc_couplings.push_back(std::move(coupling));
}

void CPhreeqcCoupling::CheckPqcFile(const std::string& base_path)
{
    pqc_file_name = base_path + ".pqc";
    // The stream is a temporary that closes at once: only whether the file opens counts, so an
    // empty template also makes the coupling active.
    active = static_cast<bool>(std::ifstream(pqc_file_name));
}

void CPhreeqcCoupling::AllocateArrays()
{
    number_components = 0;
    heat_transport = 0;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        if (process->GetPcsType() == MASS_TRANSPORT)
            ++number_components;
        if (process->GetPcsType() == HEAT_TRANSPORT)
            heat_transport = 1;
    }
    node_count = all_meshes.empty() || !all_meshes.front()
                     ? 0
                     : static_cast<long>(all_meshes.front()->corner_node_count);
    if (node_count <= 0)
        ExitWithError("Error in CPhreeqcCoupling::AllocateArrays: the equilibrium chemistry needs "
                      "the nodes of the first mesh, but it has none");
    // With three components and heat transport there are 4 slots: 0 to 2 for the components and 3
    // for the temperature, the index that LoadConcentrations takes from number_components.
    const std::size_t slots = static_cast<std::size_t>(number_components + heat_transport);
    const std::vector<double> zeros(static_cast<std::size_t>(node_count), 0.0);
    component_names.assign(slots, std::string());
    concentration.assign(slots, zeros);
    concentration_old.assign(slots, zeros);
    concentration_work.assign(slots, zeros);
    node_flags.assign(static_cast<std::size_t>(node_count), 0);
}

void CPhreeqcCoupling::LoadConcentrations()
{
    constexpr double kNegligible = 2.220446e-16;
    for (const std::unique_ptr<CNQProcess>& process : process_list)
    {
        if (process->GetPcsType() != MASS_TRANSPORT)
            continue;
        const int n = process->component_index;
        // The component number serves directly as slot index. A value equal to number_components
        // would land in the temperature slot or past the end of the tables.
        if (n < 0 || n >= number_components)
            ExitWithError("Error in CPhreeqcCoupling::LoadConcentrations: a MASS_TRANSPORT process "
                          "has the component number " +
                          std::to_string(n) + ", but " + std::to_string(number_components) +
                          " components are transported");
        const std::size_t slot = static_cast<std::size_t>(n);
        component_names[slot] = ComponentPropertyName(n);
        if (process->primary_names.empty())
            ExitWithError("Error in CPhreeqcCoupling::LoadConcentrations: the MASS_TRANSPORT "
                          "process of component " +
                          component_names[slot] + " has no primary variable");
        // The new level of the concentration.
        const int column = process->NodeValueColumn(process->primary_names.front(),
                                                    "CPhreeqcCoupling::LoadConcentrations") +
                           1;
        for (long j = 0; j < node_count; ++j)
        {
            double value = process->FetchNodeValue(j, column);
            // Negative concentrations count as 0 in the table; pe may be negative.
            if (value < 0.0 && component_names[slot] != "pe")
            {
                // A rounding remainder such as -1e-17 becomes 0 silently, while -1e-9 is reported
                // first. The process keeps its own negative value; only the tables get the 0.
                if (std::fabs(value) > kNegligible)
                {
                    MsgText(" Neg. conc for component ");
                    MsgLong(n);
                    MsgText(" at node ");
                    MsgLong(j);
                    MsgText("; conc = ");
                    MsgDouble(value, 0, 0);
                    MsgLine(" ");
                }
                value = 0.0;
            }
            concentration[slot][static_cast<std::size_t>(j)] = value;
            concentration_old[slot][static_cast<std::size_t>(j)] = value;
            concentration_work[slot][static_cast<std::size_t>(j)] = 0.0;
        }
    }
    std::fill(node_flags.begin(), node_flags.end(), 1);
    if (heat_transport != 1)
        return;
    const std::size_t slot = static_cast<std::size_t>(number_components);
    component_names[slot] = "temp";
    CNQProcess* heat = FindProcessByType(HEAT_TRANSPORT);
    // Unlike for the concentrations, no 1 is added, so this is the old time level. The other two
    // tables keep their zeros in this slot.
    const int column =
        heat->NodeValueColumn("TEMPERATURE1", "CPhreeqcCoupling::LoadConcentrations");
    for (long j = 0; j < node_count; ++j)
        concentration[slot][static_cast<std::size_t>(j)] = heat->FetchNodeValue(j, column);
}

namespace
{
// The MASS_TRANSPORT process of a template species of the block; the run
// ends without one.
CNQProcess& SpeciesProcess(const std::string& name, const std::string& block)
{
    CNQProcess* process = FindProcessByTypeNameAndFirstVariable("MASS_TRANSPORT", name);
    if (!process)
    {
        std::cout << " PHREEQC " << block << " SPECIES not in Harnix components - Stopping"
                  << std::endl;
        ExitFatal();
    }
    return *process;
}
}  // namespace

int CPhreeqcCoupling::ReadPqcModel(KeywordFile& file)
{
    pqc_names.clear();
    pqc_index.clear();
    pqc_process.clear();
    number_master_species = number_equilibrium_phases = number_exchangers = number_gas_species = 0;
    // Appends to all three vectors together, so that a position k means the same species in each.
    // A value index of 4 is stored as 5, the new level; at the set-up ReadSelectedOutput gets back
    // to 4 with its offset of -1.
    auto bind = [this](const std::string& name, const std::string& block) {
        const CNQProcess& process = SpeciesProcess(name, block);
        pqc_names.push_back(name);
        pqc_index.push_back(process.GetNodeValueIndex(name) + 1);
        pqc_process.push_back(process.list_position);
    };
    const bool heat = FindProcessByType(HEAT_TRANSPORT) != nullptr;
    bool solution_read = false;
    // The species lines of a block, each bound; answers their number.
    auto species_block = [&](std::string& line, const char* block) {
        int count = 0;
        // A heading that also holds the end marker is a complete, empty block; reading on would
        // swallow the lines after it.
        if (!Holds(line, "#ende"))
            while (NextTemplateBlockLine(file, line, block))
                if (IsTemplateSpeciesLine(line))
                {
                    bind(FirstTemplateWord(line), block);
                    ++count;
                }
        return count;
    };

    std::string line;
    while (file.GetLine(line) && !Holds(line, "#STOP"))
    {
        if (Holds(line, "SOLUTION"))
        {
            // Another block would append pH, H+ and pe a second time and move everything bound
            // later away from the positions the reader computes.
            if (solution_read)
                file.Fail("SOLUTION", "a second SOLUTION block; the exchange takes its species "
                                      "from one");
            solution_read = true;
            int master = 0;
            if (!Holds(line, "#ende"))
                while (NextTemplateBlockLine(file, line, "SOLUTION"))
                {
                    if (IsMasterSpeciesLine(line))
                    {
                        bind(FirstTemplateWord(line), "SOLUTION");
                        ++master;
                    }
                    else if (IsTemplateSpeciesLine(line) && FirstTemplateWord(line) == "pH" &&
                             Holds(line, "charge"))
                        pH_charge = 1;
                    // This test comes first because a line with "# temp" also matches plain
                    // "temp". With heat transport the number is ignored; without it, a line such
                    // as "temp 25 # temp" goes on to set fixed_temperature to 25.
                    if (Holds(line, "# temp") && heat)
                        temperature_from_heat = 1;
                    if (Holds(line, "temp") && temperature_from_heat == 0)
                    {
                        LineValues values(line, &file, "temp");
                        std::string word;
                        values.Read(word);
                        values.Read(fixed_temperature);
                    }
                }
            number_master_species = master;
            // These three are bound after the loop, wherever their lines stand in the block, so
            // they follow the master species directly: with 4 of those, at positions 4, 5 and 6.
            // pH and pe need a MASS_TRANSPORT process even if the block has no line for them.
            bind("pH", "SOLUTION");
            if (FindProcessByTypeNameAndFirstVariable("MASS_TRANSPORT", "H+"))
            {
                bind("H+", "SOLUTION");
                // A positive value doubles as the switch for deriving pH from [H+]; 1.0 holds
                // until ReadSelectedOutput computes another.
                gamma_Hplus = 1.0;
            }
            else
            {
                // The placeholder keeps pe at its position and the row length unchanged. Its -1
                // entries must not be used as indices; ReadSelectedOutput skips this species.
                pqc_names.push_back("H+");
                pqc_index.push_back(-1);
                pqc_process.push_back(-1);
            }
            bind("pe", "SOLUTION");
        }
        // Counts add up over repeated blocks, but names are appended in the order the blocks are
        // met. Since the reader computes the first gas position from the counts, the template
        // needs SOLUTION first and the gas blocks last.
        if (Holds(line, "EQUILIBRIUM_PHASES"))
            number_equilibrium_phases += species_block(line, "EQUILIBRIUM_PHASES");
        if (Holds(line, "EXCHANGE"))
            number_exchangers += species_block(line, "EXCHANGE");
        if (Holds(line, "GAS_PHASE"))
            number_gas_species += species_block(line, "GAS_PHASE");
        if (Holds(line, "SELECTED_OUTPUT") && !Holds(line, "#ende"))
            while (NextTemplateBlockLine(file, line, "SELECTED_OUTPUT"))
                if (Holds(line, "-file"))
                {
                    LineValues values(line, &file, "-file");
                    std::string word;
                    values.Read(word);
                    values.Read(selected_output_file_name);
                }
    }
    if (!solution_read)
        file.Fail("SOLUTION", "the template has no SOLUTION block; the exchange needs its pH and "
                              "pe");
    if (gamma_Hplus > 0.0)
        std::cout << " pH found and H+ found, pH for PHREEQC input is calculated using gamma_H+ "
                     "and [H+] "
                  << gamma_Hplus << std::endl;
    std::cout << " Found in *.pqc file: " << number_master_species
              << " master species (excluding pH, H+ and pe), " << number_equilibrium_phases
              << " equilibrium phases,  " << number_exchangers << " ion exchangers and "
              << number_gas_species << " gas species " << std::endl;
    return 1;
}

// node_count keeps its value, so an exchange attempted after this finds a flag table of the wrong
// size and ends the run.
void CPhreeqcCoupling::FreeArrays()
{
    component_names.clear();
    concentration.clear();
    concentration_old.clear();
    concentration_work.clear();
    node_flags.clear();
}
