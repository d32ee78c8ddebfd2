// The coupling of a flow process with the outside reservoir simulator
// ECLIPSE (E100 black-oil and E300 compositional decks).
//
// A flow process whose $SIMULATOR is "ECLIPSE" keeps one object for the
// whole run. It holds what the file coupling needs between steps: the result
// keywords and the block values of the last formatted result file, the values
// at the mesh nodes, the wells, the phases and components of the deck, and
// the flags fixed at the first step. Block b of the result arrays is element
// b of the first mesh.
//
// Files (the deck root is the model path without its extension):
//   model path (".data" deck)         deck detection, WCONINJE, DENSITY
//   root + ".F" + step (4 digits)     formatted result file of a step
//   folder + "TemporaryResults.F" + (step - 1, 4 digits)
//                                     restart data of the previous step, into
//                                     which the dissolved CO2 is written back
//   root + ".FGRID"                   grid of the first step
//   root + ".neighbours"              the blocks' neighbours, kept between runs
//   $SIMULATOR_WELL_PATH              wells and their rates over time
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "coupling/block_face.h"
#include "coupling/eclipse_well.h"
#include "coupling/grid_block.h"

class CNQProcess;

// The ECLIPSE values at one mesh node; -1e99 marks a value not interpolated
// yet.
struct EclipseNodeData
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double pressure = -1e99;  // "PRESSURE"
    double rs = -1e99;        // "RS": surface volume of dissolved CO2 per volume of water
    // Change of RS from the transported dissolved CO2; kept between steps.
    double rs_change = -1e99;
    // Per phase, at the positions of phase_names.
    std::array<double, 3> phase_pressure{-1e99, -1e99, -1e99};
    std::array<double, 3> phase_saturation{-1e99, -1e99, -1e99};
    std::array<double, 3> phase_density{-1e99, -1e99, -1e99};
};

class EclipseCoupling
{
public:
    // Runs of ECLIPSE per step until its result file exists.
    static constexpr int kMaxTrials = 11;

    EclipseCoupling() = default;
    virtual ~EclipseCoupling() = default;
    EclipseCoupling(const EclipseCoupling&) = delete;
    EclipseCoupling& operator=(const EclipseCoupling&) = delete;

    // One coupled step of the process with ECLIPSE; step is the step
    // counter of its time control (1 in the first coupled step). False when
    // the run failed (after its message).
    virtual bool RunEclipse(int step, CNQProcess* process);
    // The velocities of the phase at the nodes of the element, from the flows
    // over the faces of its ECLIPSE block: one entry per element node in each
    // of vx, vy, vz. Per direction the inverse-distance mean of the flow
    // vectors of the block's faces at the node that are not parallel to it.
    virtual void CalcNodeVelocitiesFromFaces(long element, double* vx, double* vy, double* vz,
                                             int phase);

    // --- The coupled step ---
    // RS of every block from the E300 mass fraction of CO2 in the water:
    // RS = XFW2 DENW / co2_surface_density.
    void CalculateRSFromMassFraction();
    // Pressures, saturations and densities into the flow process, RS as
    // dissolved CO2 into its transport process, then the flow process's
    // Gauss-point velocities of every phase.
    void TransferResultsToProcesses(CNQProcess* process, const std::string& folder);
    // Radial grids: the J faces are left out of the node velocities
    // (skip_j_faces) when the active column's I faces lie across the x axis.
    void CheckRadialColumn();

    // --- The deck ---
    // Checks the executable and the deck, edits the deck of the step, finds
    // the deck's kind at the first step and runs ECLIPSE once (nothing with
    // precalculated files). The deck root; empty when the run failed.
    std::string ExecuteEclipse(int step, CNQProcess* process, const std::string& folder);
    // The deck kind, phases, components and result keywords of the deck.
    void DetectDeck(const std::string& model_path);
    // The phases of the deck must fit the process: LIQUID_FLOW one,
    // MULTI_PHASE_FLOW two or three.
    void CheckPhasesOfProcess(const CNQProcess& process) const;
    // co2_surface_density from the deck's DENSITY record, and at the first
    // step the wells' injection settings from its WCONINJE records; false
    // (after its message) when the density lies outside [0, 800].
    bool ReadSurfaceDensityCO2(const std::string& model_path);
    // injection_rates: each well's rate at coupling_time.
    void SetInjectionRates();
    // After a step: removes the renamed results of the step before and
    // ECLIPSE's other files of the deck, and renames this step's formatted
    // files root + ".F..." to "TemporaryResults.F...".
    bool CleanUpResultFiles(const std::string& folder, const std::string& root);

    // --- The grid and its mapping onto the first mesh (first step) ---
    // The active blocks of the formatted grid file; radial grids are turned
    // into x and y.
    void ReadEclipseGrid(const std::string& path);
    // True when element b of the first mesh has the corners of block b;
    // gives the blocks the elements' centroids and volumes.
    bool CompareElements();
    // The neighbours of every block, from the cache root + ".neighbours"
    // when it fits the blocks, else found and written to it.
    void DetermineNeighbourElements(const std::string& root);
    // The faces of the blocks and the face lists of their corner nodes;
    // false (after its message) for a degenerate face.
    bool CreateFaces();
    // Every block's six faces in the order I+, I-, J+, J-, K+, K-.
    bool ConnectFacesToElements();

    // --- Face flows and node values of one phase (a position in
    // phase_names) ---
    // The phase's flux through every face from the flows of the face's
    // first block (per day into per second); minus faces carry none.
    bool GetFlowForFaces(int phase);
    // The phase's pressure, saturation and density (and RS for gas) at every
    // node: the blocks' values weighted by 1 / (0.125 V).
    void InterpolateDataFromBlocksToNodes(CNQProcess* process, const std::string& folder,
                                          int phase);

    // Position of the last entry of variable_names equal to name; -1 when
    // there is none.
    int GetVariableIndex(const std::string& name) const;
    // Creates node_data (one record per node of the first mesh), or resets
    // every value but rs_change to -1e99.
    void BuildNodeData();
    // The words of the line between the delimiter characters, into words.
    void SplitString(const std::string& line, const std::string& delimiters);
    // Appends the wells of the well file to wells ("File not found." when it
    // cannot be opened).
    void ReadWellSection(const std::string& well_file);

    // Reads a formatted result file into block_data, with the E100
    // completion of the phase pressures and saturations.
    void ReadEclipseData(const std::string& result_file);
    // Reads the double-precision aquifer lines; false when a single line
    // does not hold three values. The values are not kept.
    bool ReadDataColumns(int aquifer, const std::vector<std::string>& lines);
    // Writes the change of the transported dissolved CO2 into the RS (E100)
    // or MLSC2 (E300) array of the previous step's restart file in folder.
    bool WriteDataBackToEclipse(CNQProcess* process, const std::string& folder);

    // --- Members, in the order of the object's description ---
    int block_count = 0;  // active grid blocks: the rows of block_data
    int grid_max_j = 0;   // largest J, I and K index of an active block
    int grid_max_i = 0;
    int grid_max_k = 0;
    int variable_count = 0;      // entries of variable_names: the columns of block_data
    int active_block_count = 0;  // active blocks counted while the grid is read
    bool radial = false;         // the grid file declares a radial model
    // Faces whose direction begins with "J" are left out of the node
    // velocities (radial models).
    bool skip_j_faces = false;
    bool radial_east_aligned = false;  // radial model along the positive I axis
    double molar_mass_co2 = 44.009;    // g/mol
    double molar_mass_h2o = 18.0148;
    double molar_mass_nacl = 58.443;
    double co2_surface_density = 0.0;      // kg/m3, from the deck's DENSITY record
    bool is_e100 = false;                  // black-oil deck
    int co2_process_index = -1;            // position in process_list of the dissolved CO2
    double coupling_time = 0.0;            // start of the step, in the time control's unit
    bool windows_paths = false;            // the model path holds "\"
    bool wells_read = false;               // the process names a well file
    bool use_precalculated_files = false;  // ECLIPSE is not run; its result files are read
    std::vector<std::unique_ptr<GridBlock>> blocks;  // active blocks in grid-file order
    std::vector<std::string> words;                  // of the last SplitString
    std::vector<std::string> variable_names;         // result keywords read, by column
    std::vector<std::unique_ptr<BlockFace>> faces;   // in creation order
    // Per node of the mesh (its position in the node list), the faces that
    // have it as a corner and its distances to their centroids; filled by
    // CreateFaces.
    struct NodeFaces
    {
        std::vector<long> connected_faces;
        std::vector<double> face_distances;
    };
    std::vector<NodeFaces> node_faces;
    std::vector<std::unique_ptr<EclipseNodeData>> node_data;
    std::vector<std::unique_ptr<EclipseWell>> wells;
    // block_count rows of variable_count values: the last result file.
    std::vector<std::vector<double>> block_data;
    std::vector<std::string> injection_rates;  // of each well in the current step
    std::vector<std::string> phase_names;      // "WATER", "OIL", "GAS" as the deck has them
    std::vector<std::string> component_names;  // E300: "H2O", "CO2", "NaCl"

private:
    // coupling_time at the start of the step of the length.
    void AdvanceCouplingTime(int step, double step_length);
    // Ends the run when the phase is not one of phase_names.
    void CheckPhaseIndex(int phase, const char* caller) const;
    // The neighbours from the cache file; false when it does not fit.
    bool ReadNeighbourCache(const std::string& path);
    // The wells' injector type, status and control mode from the WCONINJE
    // records under the keyword line.
    void ReadInjectionSettings(const std::string& deck, const std::vector<std::string>& lines,
                               std::size_t keyword_line);
    // The column of a keyword that a computation needs; a missing one ends
    // the run naming the caller.
    int RequiredColumn(const std::string& name, const char* caller) const;
    // The E100 phase pressures and the saturation that the file lacks.
    void CompleteE100Values(const std::vector<bool>& saturation_read);

    // The length of the step before, in the time unit of the time control.
    double previous_step_length_ = 0.0;
};
