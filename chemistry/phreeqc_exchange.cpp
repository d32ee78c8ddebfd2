// One exchange with PHREEQC: the input file of the flagged nodes, the run of
// the program, the selected output read back into the processes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "chemistry/kinetic_settings.h"
#include "chemistry/phreeqc_coupling.h"
#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "control/base/run_program.h"
#include "control/base/step_state.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

// Runs one exchange: a simulation for each flagged node goes into the input file, PHREEQC runs
// once on all of them, and ReadSelectedOutput stores the resulting rows. Rows are matched to nodes
// purely by order, so node_flags must stay unchanged between writing and reading. A template or
// input file that fails to open, or a failed program run, ends the run, while a missing selected
// output only prints messages and leaves the process values as they were.
void CPhreeqcCoupling::ExecuteReactionsPHREEQCNew()
{
    std::cout << "   ExecuteReactionsPHREEQCNew:" << std::endl;
    if (node_count <= 0 || static_cast<long>(node_flags.size()) != node_count)
        ExitWithError("Error in ExecuteReactionsPHREEQCNew: the equilibrium chemistry has no node "
                      "tables (the model has no components)");
    KeywordFile template_file(pqc_file_name, "ReadPqcModel");
    if (!template_file.IsOpen())
        ExitWithError("! Error in ExecuteReactionsPHREEQCNew: no Input File (*.pqc) found ! (" +
                      pqc_file_name + ")");
    std::ofstream input(input_file_name, std::ios::out | std::ios::trunc);
    if (!input)
        ExitWithError("Error: Outfile " + input_file_name + " could not be opened for writing ");
    // Bound once and then reused: the stored process positions stay valid only as long as
    // process_list keeps its order.
    if (pqc_names.empty())
        ReadPqcModel(template_file);
    if (!node_check_done)
        CheckNoReactionNodes();
    steps_length = -1.0;
    long written = 0;
    for (long i = 0; i < node_count; ++i)
        if (node_flags[static_cast<std::size_t>(i)] > 0)
        {
            WriteInputPhreeqc(i, input);
            ++written;
        }
    // Closing flushes the buffer before the other program opens the file, and the stream test
    // afterwards also catches a write that fails only then, such as on a full disk.
    input.close();
    if (!input)
        ExitWithError("Error: Outfile " + input_file_name + " could not be written ");

    // No stale results: the selected output of an earlier exchange goes.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(selected_output_file_name, ignored))
        std::filesystem::remove(selected_output_file_name, ignored);
    const ProgramResult run = RunProgram("phreeqc", {input_file_name, "phinp.out", "phreeqc.dat"});
    if (!run.started || run.exit_code != 0)
    {
        MsgLine("Warnung: Phreeqc doesn't run properly!!! ");
        ExitFatal();
    }
    if (ReadSelectedOutput() == 0)
        std::cout << " Error in call to PHREEQC !!!" << std::endl;
    std::cout << " Calculated equilibrium geochemistry at " << written << " nodes." << std::endl;
}

int CPhreeqcCoupling::CheckNoReactionNodes()
{
    std::cout << " CheckNoReactionNodes " << std::endl;
    // The set-up exchange and step 1 run at every node.
    if (time_step_number < 2)
    {
        // Leaves the check open, so the next exchange asks again until step 2 is reached.
        node_check_done = false;
        return 1;
    }
    if (kinetic_reaction_data.empty() || !kinetic_reaction_data.front())
    {
        std::cout << "No CKinReactData available in CheckNoReactionNodes" << std::endl;
        node_check_done = true;
        return 1;
    }
    const std::vector<bool>& off = kinetic_reaction_data.front()->no_reaction_node;
    if (!off.empty())
    {
        if (all_meshes.empty() || !all_meshes.front())
            ExitWithError("No mesh in CheckNoReactionNodes");
        // The smallest of three sizes keeps every index valid: with 1000 mesh nodes, 300 corner
        // nodes and 1000 entries in off, nodes 1 to 299 are looked at.
        const long nodes = std::min(static_cast<long>(all_meshes.front()->node_list.size()),
                                    std::min(node_count, static_cast<long>(off.size())));
        // Node 0 always keeps its flag: it writes the blocks of the input
        // file that come once.
        for (long i = 1; i < nodes; ++i)
            if (off[static_cast<std::size_t>(i)])
                node_flags[static_cast<std::size_t>(i)] = 0;
    }
    node_check_done = true;
    return 1;
}

namespace
{
// The next row of numbers (blank lines passed over) into values; a row of
// another length or with a value that is not a number ends the run.
void ReadResultRow(KeywordFile& file, long node, std::vector<double>& values, std::size_t expected)
{
    std::string line;
    do
    {
        if (!file.GetLine(line))
            file.Fail("", "the file ends before the results of node " + std::to_string(node));
    } while (line.find_first_not_of(" \t") == std::string::npos);
    values.clear();
    std::istringstream words(line);
    for (std::string word; words >> word;)
    {
        double value = 0.0;
        if (!ParseDouble(word, value))
            file.Fail("", "node " + std::to_string(node) + ": \"" + word + "\" is not a number");
        values.push_back(value);
    }
    // Values are assigned to species by position, so a missing or extra number would shift results
    // into the wrong process.
    if (values.size() != expected)
        file.Fail("", "node " + std::to_string(node) + ": a row of " +
                          std::to_string(values.size()) + " numbers, " +
                          std::to_string(expected) + " expected");
}
}  // namespace

int CPhreeqcCoupling::ReadSelectedOutput()
{
    // At the set-up the results are the initial values (old level).
    const int offset = time_step_number == 0 ? -1 : 0;
    KeywordFile file(selected_output_file_name, "ReadSelectedOutput");
    if (!file.IsOpen())
    {
        std::cout << "The selected output file doesn't exist!!!" << std::endl;
        return 0;
    }
    std::string header;
    file.GetLine(header);
    const std::size_t M = static_cast<std::size_t>(number_master_species);
    // With 4 master species, 2 equilibrium phases and 1 exchanger, pH is 4, H+ is 5, pe is 6 and
    // the gases begin at 4 + 3 + 3 = 10.
    const std::size_t hydrogen = M + 1, pH = M;
    const std::size_t first_gas =
        M + 3 + static_cast<std::size_t>(number_equilibrium_phases + number_exchangers);
    std::vector<double> row;
    row.reserve(pqc_names.size());
    for (long i = 0; i < node_count; ++i)
    {
        if (node_flags[static_cast<std::size_t>(i)] > 0)
        {
            // The rows of the reaction steps are read only to get past them. With steps at 1 a
            // node takes two rows and the second counts.
            for (int s = 0; s < steps; ++s)
                ReadResultRow(file, i, row, pqc_names.size());
            ReadResultRow(file, i, row, pqc_names.size());
            for (std::size_t k = 0; k < pqc_names.size(); ++k)
            {
                // Without an H+ process the stored position is -1, which as an unsigned index
                // would lie far outside process_list.
                if (k == hydrogen && gamma_Hplus <= 0.0)
                    continue;
                process_list[static_cast<std::size_t>(pqc_process[k])]->StoreNodeValue(
                    i, pqc_index[k] + offset, row[k]);
                if (k >= first_gas && i < 2)
                    std::cout << " Read gas phase for " << pqc_names[k] << " " << row[k]
                              << std::endl;
            }
        }
        // gamma = 10^-pH / [H+]
        if (gamma_Hplus > 0.0)
        {
            // Comes after the storing, so flagged nodes contribute their new values; unflagged
            // nodes take part too. A pH of 7 with [H+] = 1.25e-7 gives 1e-7 / 1.25e-7 = 0.8. The
            // object holds a single gamma, so the last node with positive [H+] sets the one that
            // remains.
            const double hydrogen_value =
                process_list[static_cast<std::size_t>(pqc_process[hydrogen])]->FetchNodeValue(
                    i, pqc_index[hydrogen] + offset);
            const double pH_value =
                process_list[static_cast<std::size_t>(pqc_process[pH])]->FetchNodeValue(
                    i, pqc_index[pH] + offset);
            // Zero would divide by zero, and a negative value would make gamma negative and switch
            // the H+ treatment off.
            if (hydrogen_value > 0.0)
                gamma_Hplus = std::pow(10.0, -pH_value) / hydrogen_value;
        }
    }
    return 1;
}
