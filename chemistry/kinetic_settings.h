// The kinetic solver settings ("#KINREACTIONDATA" of the kinetic reaction
// file) and the per-run state of the kinetic step: the reaction counts, the
// per-component and per-node tables of the configuration, the node
// switch-off and deactivation tables.
//
// Only the first object of kinetic_reaction_data is used; once a kinetic
// reaction file was read the list holds at least one (the defaults when the
// file has no "#KINREACTIONDATA" block).
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chemistry/kinetic_rates.h"
#include "control/base/keyword_file.h"
#include "solvers/index_range.h"

namespace GEOLIB
{
class GEOObjects;
}

class CKinReactData
{
public:
    CKinReactData();
    virtual ~CKinReactData() = default;
    CKinReactData(const CKinReactData&) = delete;
    CKinReactData& operator=(const CKinReactData&) = delete;

    // Reads one "#KINREACTIONDATA" block from the line after its mark and
    // returns where the file loop goes on; usedt becomes the larger of the
    // initial and the minimum step. Points and polylines of $NO_REACTIONS
    // are looked up among the geometry stored under geo_name; one that is
    // not there ends the run.
    KeywordFile::Position Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                               const std::string& geo_name);

    // The echo record (kinetic_echo.cpp).
    void WriteEcho(std::ostream& os) const;

    // --- The kinetic step (kinetic_step.cpp) ---
    // Integrates the kinetic reactions at every node where they are active
    // over the step the mass transport has just taken (time_step_size, up
    // to current_time), starting from the new-level concentrations of the
    // components' processes and writing the results back there; adapts
    // usedt, deactivates and reactivates nodes and writes the debug and
    // deactivated-nodes files when asked for. Nothing is integrated in step
    // 0 or for a step of 1e-20 or less.
    virtual void ExecuteKineticReactions();
    // Integrates one node from current_time - step_length to current_time
    // with the relative error eps and the smallest step hmin; next receives
    // the first trial step the node proposes, nok and nbad the integrator's
    // accepted steps with the trial length and with a reduced one.
    void IntegrateNode(long node, double eps, double hmin, double& next, int& nok, int& nbad);
    // Reactivates every node in every tenth step; otherwise deactivates the
    // nodes whose change, by deactivation_mode, falls below the threshold.
    void CheckNodeDeactivation(long node_count);
    // A deactivated node keeps the concentrations of the start of the step.
    void ResetDeactivatedNodes(long node_count);
    // First-order decay of the component "Aromaticum" over the step at every
    // node; nothing without that component.
    void AromaticumDecay(long node_count);
    // One Tecplot zone of the active and inactive nodes, appended to
    // base path + "_Deactivated_nodes.tec" (created anew in step 1).
    void WriteDeactivatedNodes();

    // --- Settings (read) ---
    int solver_type = 1;
    double relative_error = 1.0e-10;  // of the stiff integrator
    double min_timestep = 1.0e-10;  // smallest integration step
    double initial_timestep = 1.0e-10;  // first integration step
    // The step with which the next node integration starts: after reading,
    // the larger of initial_timestep and min_timestep; then the kinetic step.
    double usedt = -1.0;

    // --- Counts (configuration) ---
    int number_reactions = 0;
    int number_linear = 0;  // sorption type "linear", whatever the reaction type
    int number_langmuir = 0;
    int number_freundlich = 0;
    int number_monod = 0;  // type "monod"
    int number_napl_dissolution = 0;  // type "NAPLdissolution"

    double bacteria_capacity = -1.0;  // $BACTERIACAPACITY
    // One entry per component: 1 for the bacteria of a monod reaction
    // (configuration).
    std::vector<int> is_a_bacterium;
    static constexpr int kMaxSurfaces = 3;
    int max_surfaces = kMaxSurfaces;
    // Capacity of each exchange surface ($SURFACES, indices 0 to 2).
    std::vector<double> ex_surface;
    // One entry per component in component order: the node-value column of
    // the component's concentration at the new time level in its
    // MASS_TRANSPORT process; -1 for a component without a process, which
    // no reaction names (configuration).
    std::vector<int> species_value_index;
    // $NO_REACTIONS entries; the index is that of a point or a polyline, -1
    // for other types.
    std::vector<std::string> no_reaction_geo_name;
    std::vector<long> no_reaction_geo_index;
    std::vector<std::string> no_reaction_geo_type;
    // One flag per mesh node: no reaction is computed there (configuration).
    std::vector<bool> no_reaction_node;

    // --- Automatic node deactivation ---
    // On when deactivation_threshold is 0 or more (configuration).
    bool reaction_deactivation = false;
    int write_deactivated_nodes = 0;  // 1: write the deactivated-nodes file
    // A node whose summed concentration change falls below it is deactivated.
    double deactivation_threshold = -1.0;
    std::vector<bool> node_deactivated;  // one per node (kinetic step)
    std::vector<double> node_change_sum;  // one per node (mode 1, kinetic step)
    // Per node: the node itself and every node within two element layers,
    // in the order of discovery (mode 1).
    std::vector<std::vector<long>> node_neighbours;
    int deactivation_mode = -1;  // 1, 2 or 3

    bool debug_output = false;  // $DEBUG_OUTPUT
    // The base path + "_KR_Debug_out.txt" when debug_output is set
    // (configuration).
    std::string debug_file_name;
    std::ofstream debug_file;
    // One per node: the element-volume-weighted organic-carbon fraction of
    // the media at the node (configuration).
    std::vector<double> node_foc;
    // Node by component: the concentrations at the previous deactivation
    // check (configuration, kinetic step).
    std::vector<std::vector<double>> node_previous_concentration;

    // --- Work values of the kinetic step ---
    // The length of the step being integrated: time_step_size when the
    // kinetic step began. The removal limits of the rates use it.
    double step_length = 0.0;
    // What the rates of the node being integrated take from the model.
    KineticNodeState node_state;
    // The concentrations of the node being integrated (1..n).
    OdeVector node_concentrations;
    // Per blob class: the NAPL volume at the node after the integration.
    std::vector<double> blob_volume_after;
    // The nodes without elements, which are not integrated, were reported.
    bool isolated_nodes_reported = false;
    // The deactivated-nodes file was written in this run.
    bool deactivated_nodes_written = false;
};

// The first trial step a node proposes for the next kinetic step after an
// integration of nok accepted steps with the trial length and nbad with a
// reduced one, the integrator proposing h_next: with r = nbad / (nok + nbad)
// below 0.001 max(h_next, 2 usedt) when h_next > usedt, else 1.5 usedt; one
// bad step max(h_next, 1.1 usedt); nok > 2 nbad max(h_next, 1.01 usedt);
// otherwise max(h_next, usedt / 5).
double KineticNextStepProposal(int nok, int nbad, double h_next, double usedt);

// Only the first entry is used.
extern std::vector<std::unique_ptr<CKinReactData>> kinetic_reaction_data;
