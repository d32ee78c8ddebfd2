// The coupling of a flow process with the outside reservoir simulator DuMux.
//
// A LIQUID_FLOW (one phase, "Water") or MULTI_PHASE_FLOW (two phases,
// "WATER" and "GAS") process whose $SIMULATOR is "DUMUX" does not solve its
// own equations: every step is handed to DuMux through exchanged files in the
// DuMux model directory D ($SIMULATOR_MODEL_PATH up to and including its
// last separator):
//   D + "dataForDumux.dat"   input: "(step - 1) <step length in seconds>"
//                            [" <exe>_time=<seconds so far>_rank=00000.drs"],
//                            from step 2 on (two phases) the node table
//                            "Node X Y Z X_CO2 X_NaCl rho_liquid rho_gas"
//   D + "dataForHarnix<step - 1, 4 digits>.dat"
//                            result: a header of column names, one row per
//                            mesh node
// DuMux runs as `$SIMULATOR_PATH D + "DuMux.dgf" D + "dataForDumux.dat"`
// until its result file exists (at most 11 runs). The results go into the
// node values of the flow process and of the dissolved-CO2 transport process
// ("C(4)" or "CO2_w") and into the flow process's Gauss-point velocities.
// Two check files per step, "CheckDataWroteIn_<step>.csv" and
// "CheckDataRedIn_<step>.csv", go to the parent directory of D.
//
// The coupling works on the first mesh: one DuMux vertex per mesh node, in
// node order, with identical coordinates.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class CNQProcess;
class CFEMesh;

// The DuMux values of one mesh node; -1e99 marks a value that no result file
// has delivered yet.
struct DuMuxNodeData
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double temperature = -1e99;  // "T"
    double x_co2 = -1e99;        // "X_CO2inBrine": mass fraction of CO2 in the brine
    double x_nacl = -1e99;       // "X_NaClInBrine"
    // One entry per phase.
    std::vector<double> pressure;
    std::vector<double> saturation;
    std::vector<double> density;
    // Per phase the three flow components, as the result file holds them.
    std::vector<std::array<double, 3>> flow;
};

class DuMuxCoupling
{
public:
    // Runs of DuMux per step until its result file exists.
    static constexpr int kMaxTrials = 11;

    DuMuxCoupling() = default;
    virtual ~DuMuxCoupling() = default;
    DuMuxCoupling(const DuMuxCoupling&) = delete;
    DuMuxCoupling& operator=(const DuMuxCoupling&) = delete;

    // One coupled step of the process; step is the step counter of its time
    // control (1 in the first coupled step). Every failure ends the run, so
    // the answer is true.
    virtual bool RunDuMux(int step, CNQProcess* process);

    // Writes D + "dataForDumux.dat" and the first check file; false when a
    // file cannot be written.
    bool WriteInputFile(CNQProcess& process, const std::string& model_directory, int step);
    // Checks the executable and runs DuMux once (neither with precalculated
    // files; no run with "\" paths).
    void ExecuteDuMux(CNQProcess& process, const std::string& model_directory);
    // Reads and checks the result file into node_data; writes the second
    // check file.
    void ReadDuMuxData(CNQProcess& process, const std::string& result_path, int step);
    // node_data into the node values of the flow process and of the
    // dissolved-CO2 process, then the flow process's Gauss-point velocities.
    void TransferResultsToProcesses(CNQProcess& process);
    // One record per node of the first mesh when node_data is empty.
    bool BuildNodeData();

    std::vector<std::unique_ptr<DuMuxNodeData>> node_data;
    // Set at the first step from the process type; its length is the phase
    // count.
    std::vector<std::string> phase_names;
    // Dimension of the first element of the first mesh, set at every result
    // read.
    int element_dimension = 0;
    // Position in process_list of the dissolved-CO2 process; -1 until found.
    int co2_process_index = -1;
    // Set at the first step: the model path holds "\"; DuMux is not run.
    bool windows_paths = false;
    // Set at the first step from $USE_PRECALCULATED_FILES: DuMux is not run,
    // no result file is removed, the result files must exist.
    bool use_precalculated_files = false;
    double molar_mass_co2 = 44.009;  // g/mol
    // Simulated seconds of all coupled steps so far.
    double total_time = 0.0;

private:
    // The phases of the process type; other types end the run.
    void SetPhases(const CNQProcess& process);
    // The dissolved-CO2 process, found on first use.
    CNQProcess& Co2Process();
    // The new-level value of the dissolved-CO2 process at every node
    // (mol/m3).
    std::vector<double> Co2Concentrations();
    // The check file with one line per node record; c is the dissolved CO2
    // of each node (mol/m3).
    bool WriteCheckFile(const std::string& path, const std::vector<double>& c) const;
    // Path of a check file in the parent directory of D.
    std::string CheckFilePath(const CNQProcess& process, const std::string& name, int step) const;
    std::string Separator() const { return windows_paths ? "\\" : "/"; }
};
