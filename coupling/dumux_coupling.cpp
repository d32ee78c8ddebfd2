/*
 * Carries a coupled process through one time step by exchanging files with the external program
 * DuMux. RunDuMux writes the input, has ExecuteDuMux start the program, checks for the result file
 * of the step, then reads it and transfers the results to the processes. The launch flags and
 * phase names set on the first call stay in the object and steer the later steps. Failures
 * detected here end the run through ExitWithError, so RunDuMux returns only true.
 */
#include "coupling/dumux_coupling.h"

#include <ctime>
#include <iostream>

#include "control/base/messages.h"
#include "control/base/run_program.h"
#include "coupling/dissolved_co2.h"
#include "coupling/exchange_files.h"
#include "coupling/number_formatting.h"
#include "mesh/mesh.h"
#include "processes/process.h"

bool DuMuxCoupling::RunDuMux(int step, CNQProcess* process)
{
    if (!process) ExitWithError("Error in RunDuMux: no process to couple");
    CNQProcess& p = *process;
    molar_mass_co2 = 44.009;
    const std::clock_t step_start = std::clock();
    const std::string& model_path = p.simulator_model_path;
    // The first step fixes the launch flags and the phases (before the input
    // file, whose check file has the columns of the phases).
    if (step == 1 || phase_names.empty())
    {
        // One backslash anywhere in the model path is enough to set this flag, and ExecuteDuMux
        // then starts nothing.
        windows_paths = model_path.find('\\') != std::string::npos;
        use_precalculated_files = p.use_precalculated_files;
        SetPhases(p);
    }
    const std::string model_directory = DirectoryPart(model_path);

    if (!WriteInputFile(p, model_directory, step))
        ExitWithError(
            "There are problems with writing input data for DuMux! The run is terminated.");

    // Results of earlier runs must not be taken for this step's.
    if (!use_precalculated_files)
    {
        std::cout << "      Delete old result files " << std::endl;
        RemoveExchangeFiles(model_directory, "dataForHarnix", ".dat",
                            "Could not delete result file!");
    }

    // The DuMux directory is expected inside the model's directory.
    if (step == 1) WarnWhenOutsideModelDirectory("DuMux", model_path, p.model_base_path);

    std::cout << "      RunDuMux() called " << std::endl;
    const std::clock_t trials_start = std::clock();
    // Result files are numbered from zero: step 1 looks for number 0, step 2 for number 1.
    const std::string result_path =
        model_directory + "dataForHarnix" + NumberToPaddedString(step - 1, 4, true) + ".dat";
    bool found = false;
    // A nonzero exit code already ends the run inside ExecuteDuMux, so a further trial follows
    // only when the call came back without the result file being there. With precalculated files
    // or windows_paths nothing is started, and the trials merely look for the file again.
    for (int trial = 1; trial <= kMaxTrials && !found; ++trial)
    {
        std::cout << trial << ". trial" << std::endl;
        ExecuteDuMux(p, model_directory);
        found = FileExists(result_path);
    }
    std::cout << "\n  Timestep: " << step << "\n        RunDUMUX() called                   Time: "
              << ProcessorSecondsSince(trials_start) << " seconds." << std::endl;
    if (!found)
        ExitWithError("The DuMux execution does not work after " + std::to_string(kMaxTrials) +
                      " trials!");

    ReadDuMuxData(p, result_path, step);
    TransferResultsToProcesses(p);
    std::cout << "        Time for this timestep: " << ProcessorSecondsSince(step_start)
              << " seconds." << std::endl;
    return true;
}

void DuMuxCoupling::ExecuteDuMux(CNQProcess& process, const std::string& model_directory)
{
    // Precalculated results need no executable, so this return comes before the check for it. With
    // windows_paths the executable must still exist, although it is not started.
    if (use_precalculated_files) return;
    const std::string& exe = process.simulator_path;
    if (!FileExists(exe)) ExitWithError("The DuMux executable could not be found! (" + exe + ")");
    if (windows_paths) return;
    const std::vector<std::string> args = {model_directory + "DuMux.dgf",
                                           model_directory + "dataForDumux.dat"};
    std::cout << exe << " " << args[0] << " " << args[1] << std::endl;
    if (RunProgram(exe, args).exit_code != 0)
        ExitWithError("Warnung: DuMux doesn't run properly!!! ");
}

void DuMuxCoupling::SetPhases(const CNQProcess& process)
{
    // RunDuMux takes empty phase_names as a sign that this set-up has not been done, so every
    // accepted type must leave at least one name.
    switch (process.GetPcsType())
    {
        case LIQUID_FLOW:
            phase_names = {"Water"};
            break;
        case MULTI_PHASE_FLOW:
            phase_names = {"WATER", "GAS"};
            break;
        default:
            ExitWithError(
                "Error in RunDuMux: DuMux takes the steps of LIQUID_FLOW and "
                "MULTI_PHASE_FLOW only, not of " +
                process.TypeName());
    }
}

CNQProcess& DuMuxCoupling::Co2Process()
{
    // The size of node_data serves as the expected node count, so node_data must be filled before
    // this call.
    return DissolvedCo2Process(co2_process_index, node_data.size(), "RunDuMux");
}

std::vector<double> DuMuxCoupling::Co2Concentrations()
{
    CNQProcess& co2 = Co2Process();
    // Values come from the column right after the one found for the first primary name: 4 gives 5.
    // Entry i of the result belongs to node i.
    const int column = co2.NodeValueColumn(co2.primary_names.front(), "RunDuMux") + 1;
    std::vector<double> c(node_data.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = co2.FetchNodeValue(static_cast<long>(i), column);
    return c;
}
