// The process object and the list of all processes.
//
// A process is one simulated quantity (a flow, a transport, heat, deformation,
// fluid momentum or random walk) on one mesh. Its life: PCSRead makes it from
// a #PROCESS block (process_file.cpp); Config binds its mesh and fills its
// variable tables by type (process_config.cpp); Create binds numerics, time
// control and equation system and makes its value tables (process_create.cpp);
// the time loop steps it; DeleteAllProcesses destroys it.
//
// Node value table: one row of node_value_count values per mesh node (a
// ValueTable: kept column by column, a column taking memory with its first
// value that is not 0). Every primary variable owns two adjacent columns, the old
// time level at the column GetNodeValueIndex gives for its name and the new
// level one to the right; the secondary node values follow, a secondary name
// listed twice in its table owning two adjacent columns in the same way.
// Element value table: one row per mesh element, two columns (old, new) per
// element value name.
#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "control/base/names.h"
#include "fem/element_gp_velocity.h"
#include "fem/element_matrix_store.h"
#include "processes/type_code.h"
#include "processes/value_table.h"
#include "solvers/dense_matrix.h"
#include "solvers/sparse_matrix_dok.h"

class CSimulationDriver;
class CTimeDiscretization;
class CFEMesh;
class CNumericalSettings;
class DuMuxCoupling;
class EclipseCoupling;
class ElementGPVelocity;
struct LinearSolverRecord;
class CBoundaryCondition;
class CSourceTerm;
struct CNodalBoundaryValue;
struct CNodalSourceValue;
namespace FiniteElement
{
class CFiniteElementStd;
}
namespace process
{
class CNQProcessDeformation;
}
namespace GEOLIB
{
class Polyline;
}

// An object that another part of the code makes and destroys (the element
// objects of a process): that code gives the function that destroys it.
template <typename T>
struct DestroyedByMaker
{
    void (*destroy)(T*) = nullptr;
    void operator()(T* object) const
    {
        if (destroy) destroy(object);
    }
};
using FiniteElementStdPtr =
    std::unique_ptr<FiniteElement::CFiniteElementStd, DestroyedByMaker<FiniteElement::CFiniteElementStd>>;

class CNQProcess : public ProcessInfo
{
public:
    // Capacities of the variable tables.
    static constexpr int kMaxPrimaryVariables = 4;
    static constexpr int kMaxSecondaryValues = 30;
    static constexpr int kMaxElementValues = 30;

    CNQProcess();
    ~CNQProcess() override;
    CNQProcess(const CNQProcess&) = delete;
    CNQProcess& operator=(const CNQProcess&) = delete;

    // --- Virtual operations ---
    // Assembles the equation system over the active elements, then the
    // conditions.
    virtual void GlobalAssembly();
    // Does nothing here; the deformation process assembles its elements.
    virtual void LocalAssemblyLoop() {}
    // Returns at once for the type codes whose element matrices the element
    // object computes itself; any other code ends the run.
    virtual void CalculateElementMatrices();
    // Source terms, coupling values and Dirichlet conditions into the system.
    virtual void IncorporateConditions();
    // The values that the step functions compute after a solution (the
    // Gauss-point and element velocities, the saturations, the phase
    // transition) are virtual as well, marked below: a stand-in can take the
    // place of one whose element terms or material models are not there.

    // --- Process file (process_file.cpp) ---
    // Reads the keyword lines of one block (the "#PROCESS" line has been read)
    // and answers the position from which the line that ended the block is
    // read again.
    KeywordFile::Position ReadBlock(KeywordFile& file);
    // A new deformation process made from this just-read deformation block.
    std::unique_ptr<process::CNQProcessDeformation> CopyToDeformationProcess() const;

    // --- Configuration (process_config.cpp) ---
    void Config();
    void ConfigureFiniteElementObject();
    void DefineLiquidFlowVariables();
    void DefineHeadFlowVariables();
    void DefineRichardsFlowVariables();
    void DefineAirFlowVariables();
    void DefineTwoPhaseFlowVariables();
    void DefineHeatTransportVariables();
    void DefineFluidMomentumVariables();
    void DefineMultiPhaseFlowVariables();
    void FillMultiPhaseVariableTable();
    void DefinePSGlobalVariables();
    void DefinePTCFlowVariables();
    void DefineDeformationVariables();
    void DefineDynamicDeformationVariables();
    // DENSITY1 (and DENSITY2) for the node densities that an outside
    // simulator writes, where the type's table lacks them.
    void AddCoupledSimulatorDensities();
    void ConfigMassTransport();
    void SetupDeformation();
    void BindDeformationInitialConditions();
    // Table entries; a full table ends the run with a message.
    void AddPrimaryVariable(const std::string& name, const std::string& unit);
    void AddSecondaryValue(const std::string& name, const std::string& unit);
    void AddElementValue(const std::string& name, const std::string& unit);

    // --- Creation and destruction (process_create.cpp) ---
    void Create();
    void AllocateElementMatrices();
    // The node and element value tables, all 0: both levels of each primary
    // variable (of each element value name), then the secondary values.
    void CreateValueTables();
    void CreateElementValueObjects();
    void CreateBoundaryConditionGroups();
    void CreateSourceTermGroups();
    void AssignDynamicInitialConditions();
    // The storage mode of the element matrices by the presence flags and the
    // type code.
    int ElementMatrixStorageMode() const;
    // The steps of creation that bind the numerics, make or share the
    // equation system and make the scalar element object.
    void BindNumerics();
    void CreateEquationSystem(long total_nodes, long corner_nodes);
    void ReserveEquationRows(LinearSolverRecord& system, long corner_nodes) const;
    void CreateFiniteElementObject();

    // --- One time step (nonlinear_loop.cpp) ---
    // Iterates SolveIteration until the iteration error falls below the
    // nonlinear tolerance or the iteration limit is used up; answers the
    // error of the last iteration (0 when none ran). A non-finite solution
    // rejects the step under the PI step-size control and ends the run
    // otherwise.
    double RunNonlinearLoop();
    // One iteration: zero the system, assemble, solve, update the new level
    // (Picard with relaxation, or the HEAD increment of a Newton method);
    // answers the iteration error.
    double SolveIteration();
    // forward: the new level of the primary variables becomes the old one
    // (after an accepted step); backward: the old level is copied back into
    // the new one (after a rejected step).
    void CopyTimeLevels(bool forward);
    // The new level of the coupling variable (and of SATURATION1 for
    // RICHARDS_FLOW) onto its old level, before a coupling iteration.
    void SaveCouplingIterationValues();
    // Whether every new-level value of the primary variables is finite.
    bool NewLevelIsFinite() const;
    // A step whose solution is not finite: under the PI step-size control it
    // is rejected and retried with the control's largest reduction; any
    // other control ends the run, naming the process, the step and the time.
    void RejectNonFiniteStep();
    // The same for another failure of the step's solve ("breakdown of the
    // linear solver").
    void RejectFailedStep(const std::string& failure);
    // The new-level column of every primary variable, in table order.
    std::array<int, kMaxPrimaryVariables> PrimaryNewColumns(const char* caller) const;

    // --- Linear solve and iteration error (linear_solve.cpp) ---
    // Solves the process's own system, or the given one, with the linear
    // solver settings of the process's numerics. Answers the solver's
    // iteration count, or -1 when the count reached the iteration limit. A
    // breakdown of the solver sets linear_solver_broke_down.
    int ExecuteLinearSolver();
    int ExecuteLinearSolver(LinearSolverRecord& record);
    // The distance of the solution from the previous iterate (the new level)
    // in norm 1 to 6; 0 for any other norm.
    double IterationError(int type) const;

    // --- Global assembly (global_assembly.cpp) ---
    // Element activity from the deactivated material groups, and the
    // node-to-element links of the active elements.
    void ApplyDeactivatedSubdomains();
    // Every active element loaded with the flag and assembled.
    void AssembleActiveElements(int flag);
    // The Gauss-point velocities of every active element (flow types).
    virtual void ComputeGaussPointVelocities();
    // Replaces the node values by their integrals over the active elements;
    // nodes outside them get 0.
    void IntegrateNodalValuesOverFaces(std::vector<double>& values);

    // --- Domain decomposition (subdomain_assembly.cpp) ---
    // Every domain's system: its active elements, source terms and
    // Dirichlet conditions (the latter before the elements under JFNK).
    void AssembleSubdomains();
    // Adds every domain's system into the process's own system.
    void AssembleSubdomainSystems();
    // The condition records of every domain (those whose node is a local
    // node of the domain) and the share of each source-term record: its
    // value divided by the domains that use its node (node_domain_count).
    void AssignSourceTermNodesToSubdomains();

    // --- Conditions in the system (incorporate_conditions.cpp) ---
    // subdomain -1: the process's own system.
    void IncorporateSourceTerms(int subdomain);
    void IncorporateBoundaryConditions(int subdomain);
    // The Dirichlet records of one velocity component (0 VELOCITY1_X,
    // 1 VELOCITY1_Y, 2 VELOCITY1_Z).
    void IncorporateBoundaryConditions(int subdomain, int component);
    // Per primary variable: its new column, its block length and kind, into
    // the equation system.
    void BuildEquationIndexTables();
    // Coupling values between processes ($CPL_TYPE; coupling_nodes.cpp).
    void SetCPL();
    // The flux correction of the second assembly of a flux-corrected
    // iteration (flux_correction.cpp).
    void ApplyFluxCorrection();

    // --- Step error control of PI_AUTO_STEP_SIZE (step_error_control.cpp) ---
    // The new level of the primary variables into the buffer, in the
    // layout of the equation system, before the first iteration of a step.
    void SaveSolutionForTimeControl(std::vector<double>& buffer);
    // After the last iteration: the step's error against the tolerances of
    // the time control; accepts the step with the next step length or
    // rejects it (clears step_accepted) with a shorter one.
    void EstimateTimeStepError(const std::vector<double>& buffer);
    // A rejection with the next step h: counted, step_accepted cleared, h
    // proposed to the time control. The 101st rejection of a process that
    // has never accepted a step ends the run.
    void RejectStepWithLength(double h);

    // Initial values of the primary variables (initial_values.cpp).
    void AssignInitialConditions();
    // Secondary node values (secondary_variables.cpp).
    void AddHeterogeneousMediumVariables();
    void UpdateSecondaryVariables(int copy);
    void ComputeNodePermeabilityPorosity();
    // Node velocities: the mean over a node's elements of the Gauss-point
    // velocities extrapolated to it.
    void ComputeNodeVelocities();
    // Element velocities: the velocity at Gauss point 0 into both columns of
    // VELOCITY1_X, VELOCITY1_Y, VELOCITY1_Z.
    virtual void CalcELEVelocities();
    virtual void UpdateSaturationSecondaryVariables(bool copy);
    virtual void ComputeTotalSaturation(int level, bool copy);
    virtual void UpdatePSGlobalSecondaryVariables();
    // The capillary pressure at a node from its elements: kinds 0 and 1
    // give 0; kind 2 the harmonic mean over the elements of their media's
    // capillary pressure at the saturation (0 where one gives 0, and at a
    // node without elements); any other kind ends the run.
    double GetCapillaryPressureOnNodeByNeighobringElementPatches(long node, int kind,
                                                                 double saturation) const;
    // The Gauss-point velocities of the phase ("WATER", "GAS" or "OIL") of
    // every active element from the ECLIPSE face flows (eclipse_velocities.cpp).
    void CalGPVelocitiesfromECLIPSE(int phase_index, const std::string& phase_name);
    // The values of the Dirichlet records into both columns of the first
    // primary variable, at each record's shifted node number.
    void CopySourceTermValuesToNodes();
    // The CO2-water-salt phase transition of a MULTI_PHASE_FLOW process
    // (phase_transition.cpp): the node densities and viscosities of brine
    // and gas (DENSITY1, DENSITY2, VISCOSITY1, VISCOSITY2), and the
    // redistribution of carbon dioxide, water and salt between the phases
    // at every node, before the solve (true: into the old level) or after
    // it (false: into the new level). A node outside 273.15-533.15 K, above
    // 2000 bar or at the vapour pressure of water ends the run.
    virtual void UpdateNodeDensityViscosity();
    virtual void CO2PhaseTransition(bool before_solve);
    // Process data files (process_data_files.cpp, raster_files.cpp).
    void ReadPrimaryValues();
    void WritePrimaryValues();
    void WriteSourceTermRHS();
    void ReadSourceTermRHS();
    void WriteBCAndSTNodes();
    void WriteRasterFiles();
    // Fluxes for the output (output_fluxes.cpp): the total flux of the
    // element velocities across a polyline; 0 after a message when the
    // velocity process has no element velocities.
    double CalcELEFluxes(const GEOLIB::Polyline& polyline);
    // Adds the parabolic terms of the elements next to the node on one side
    // of the flow to the right-hand side (the caller clears the node's entry
    // before and reads it after: the node's inner flux). The side is that of
    // the element edges whose end nodes both carry a flag in
    // on_polyline (one per mesh node); every edge counts without flags.
    void AssembleParabolicEquationRHSVector(long node,
                                            const std::vector<char>* on_polyline = nullptr);

    // --- Values ---
    void SetDriver(CSimulationDriver* d) { driver = d; }
    // One cell of the node value table; a node or column outside the table
    // ends the run.
    // (Inline: the element loops fetch and store node by node.)
    double FetchNodeValue(long node, int column) const
    {
        CheckNodeValueCell(node, column, "FetchNodeValue");
        return node_values.Get(static_cast<std::size_t>(node), static_cast<std::size_t>(column));
    }
    void StoreNodeValue(long node, int column, double value)
    {
        CheckNodeValueCell(node, column, "StoreNodeValue");
        node_values.Set(static_cast<std::size_t>(node), static_cast<std::size_t>(column), value);
    }
    // The same on the element value table.
    double FetchElementValue(long element, int column) const
    {
        CheckElementValueCell(element, column, "FetchElementValue");
        return element_values.Get(static_cast<std::size_t>(element),
                                  static_cast<std::size_t>(column));
    }
    void StoreElementValue(long element, int column, double value)
    {
        CheckElementValueCell(element, column, "StoreElementValue");
        element_values.Set(static_cast<std::size_t>(element), static_cast<std::size_t>(column),
                           value);
    }
    // Nodes 0 .. rows - 1 of column `to` take the values of column `from`;
    // every element of the mesh in the element table the same. A column or
    // row outside the table ends the run.
    void CopyNodeValueColumn(int from, int to, long rows);
    void CopyElementValueColumn(int from, int to);
    // The first column named so (the old level of a primary variable); -2
    // when there is none, with a message unless a FLUID_MOMENTUM process
    // exists. -2 is no column: callers test it.
    int GetNodeValueIndex(const std::string& name) const;
    // GetNodeValueIndex for a column the caller needs: a missing one ends the
    // run with a message naming the caller.
    int NodeValueColumn(const std::string& name, const char* caller) const;
    // The first element value column named so; -1 when there is none.
    int FindElementValueIndex(const std::string& name) const;
    // Before a step that the SELF_ADAPTIVE step-length control repeats: no
    // backup of the primary variables exists, so nothing is restored; a
    // MASS_TRANSPORT or RICHARDS_FLOW process says so.
    void RestoreAfterRejectedStep();
    // The Gauss-point velocity record of element e of the process's mesh:
    // the process's own record when it keeps its own (the local column
    // process), else the entry of gp_velocity_store; null when there is none.
    std::optional<ElementGPVelocity> FindVelocityRecord(long e) const;

    // The process type keyword.
    std::string TypeName() const { return ProcessTypeName(GetPcsType()); }
    // The first type word holds "DYNAMIC" (false without type words).
    bool IsDynamic() const;

    // --- Members, in the order of the process's description ---
    CSimulationDriver* driver = nullptr;
    // Medium continuum currently assembled or evaluated.
    int continuum_index = 0;
    // New-level node value column of each primary variable (deformation
    // processes; empty otherwise).
    std::vector<int> new_level_columns;
    // Nodes that carry each primary variable (deformation and multiphase).
    std::vector<long> nodes_per_variable;
    // Equations of the equation system.
    long equation_dimension = 0;
    FiniteElementStdPtr fem;
    bool step_accepted = true;
    // A linear solve of the current iteration broke down (the nonlinear loop
    // clears it before each iteration and fails the step on it).
    bool linear_solver_broke_down = false;
    int accepted_steps = 0;
    int rejected_steps = 0;
    // Coupled solution values per node.
    int dof_per_node = 1;
    // Stored element matrices ($MEMORY_TYPE), one slot per mesh element in
    // element order; null for an element inactive at creation.
    std::vector<std::unique_ptr<ElementMatrixStore>> element_matrices;
    // Column vectors and matrix of the flux-corrected transport scheme.
    std::array<std::unique_ptr<Math_Group::Matrix>, 3> fct_vectors;
    std::unique_ptr<Math_Group::SparseMatrixDOK> fct_matrix;
    int memory_type = 0;  // $MEMORY_TYPE
    // 1 permeability, 2 permeability and porosity, 3 porosity asked for by
    // the output; -1 none.
    int heterogeneous_output_mode = -1;
    CTimeDiscretization* time_control = nullptr;  // not owned
    bool fct_pass = false;
    double time_unit_factor = 1.0;  // seconds per unit of the time control
    int deactivated_subdomain_count = 0;  // $DEACTIVATED_SUBDOMAIN
    std::vector<int> deactivated_subdomains;
    bool write_bc_st_nodes = false;       // $BOUNDARY_CONDITION_OUTPUT
    bool write_element_matrices = false;  // $ELEMENT_MATRIX_OUTPUT
    std::unique_ptr<std::ofstream> element_matrix_file;
    int st_rhs_mode = 0;         // $ST_RHS: 1 writes, 2 reads
    int reload_mode = -1;        // $RELOAD: 1 write, 2 read, 3 both
    long reload_interval = 1;    // write every this many steps
    int phase_transition = 0;    // 1 for $PHASE_TRANSITION CO2_H2O_NaCl
    // Dirichlet node records, owned, with the condition of each (same order)
    // and the record position at which each LINEAR polyline group with
    // function names begins.
    std::vector<std::unique_ptr<CNodalBoundaryValue>> bc_nodes;
    std::vector<CBoundaryCondition*> bc_node_conditions;
    std::vector<int> bc_linear_group_starts;
    // Source-term node records with the source term of each (same order; may
    // be shorter). A record may be held by two processes at once (the local
    // column models), so the holders share it.
    std::vector<std::shared_ptr<CNodalSourceValue>> st_nodes;
    std::vector<CSourceTerm*> st_node_terms;
    // The condition records of each domain of a domain decomposition
    // (AssignSourceTermNodesToSubdomains): the positions of the records in
    // their list and their local nodes, domain after domain; ends[k] is the
    // count after domain k. Empty without domains.
    struct DomainConditions
    {
        std::vector<std::size_t> records;
        std::vector<int> local_nodes;
        std::vector<std::size_t> ends;
    };
    DomainConditions bc_domain_conditions;
    DomainConditions st_domain_conditions;
    // Per source-term record: the number of domains that share its node; a
    // domain takes the record's value divided by it (the record keeps the
    // undivided value).
    std::vector<int> st_domain_counts;
    std::vector<double> medium_continua;  // $MEDIUM_TYPE volume fractions
    std::array<int, 10> equation_offsets{};
    std::string simulator = "HARNIX";  // $SIMULATOR
    std::string simulator_path;        // $SIMULATOR_PATH
    std::string simulator_model_path;  // $SIMULATOR_MODEL_PATH
    bool use_precalculated_files = false;
    std::string simulator_well_path;
    int process_number = 0;
    // 1 once mobile mesh nodes were marked for this process.
    int moving_nodes = -1;
    std::vector<std::string> type_names;  // the words of $PCS_TYPE
    // The types of all $PCS_TYPE lines, in file order, and whether two of
    // them named flow and deformation together (DEFORMATION_FLOW).
    std::vector<ProcessTypeId> type_lines;
    bool flow_deformation_joined = false;
    int list_position = 0;                // position in process_list
    int type_code = TYPE_CODE_NONE;       // a ProcessTypeCode (processes/type_code.h)
    // Component of a transport process; set to the count of transport
    // processes read before this one, minus one.
    int component_index;
    int node_value_count = 0;
    // The variable tables: names with their unit texts beside them. The
    // number of primary variables is primary_names.size() (at most 4), of
    // secondary node values secondary_names.size() and of element values
    // element_names.size() (at most 30 each).
    std::vector<std::string> primary_names;
    std::vector<std::string> primary_units;
    std::string primary_variable_keyword;  // $PRIMARY_VARIABLE
    std::vector<std::string> secondary_names;
    std::vector<std::string> secondary_units;
    std::vector<std::string> element_names;
    std::vector<std::string> element_units;
    LinearSolverRecord* equation_system = nullptr;  // an entry of equation_systems
    std::string num_type_name = "FEM";              // $NUM_TYPE
    int app_type = 0;                               // $APP_TYPE
    double nonlinear_tolerance = 1e8;
    int max_nonlinear_iterations = 1;
    std::string tim_type_name = "TRANSIENT";    // $TIM_TYPE
    std::string cpl_type_name = "PARTITIONED";  // $CPL_TYPE
    // The numerics record of numerics_list, or own_numerics.
    CNumericalSettings* numerics = nullptr;
    bool active = true;
    bool saturation_switch = false;  // $SATURATION_SWITCH
    CFEMesh* mesh = nullptr;         // not owned
    std::string msh_type_name;       // $MSH_TYPE
    ValueTable node_values;
    std::vector<std::string> node_value_names;
    std::vector<std::string> element_value_names;
    ValueTable element_values;
    // Type code of the first flow process.
    int flow_type_code = 0;
    bool gauss_velocities_ready = false;
    bool use_velocities_for_transport = false;  // $USE_VELOCITIES_FOR_TRANSPORT
    // Written and read by the element object (the Neumann step value of the
    // lumped mass matrix).
    double stability_coefficient = 1e-5;
    int nonlinear_iteration = 0;
    int newton_step = 0;
    // Iterations of the last linear solve; -1 when the solver reached its
    // iteration limit.
    int linear_iterations = 0;
    bool nonlinear = false;
    // Set by the time-stepping file for ERROR_CONTROL_ADAPTIVE.
    bool adaptive_error_control = false;
    // The model base path, stored by PCSRead.
    std::string model_base_path;
    // Set by the conditions when they need the mesh's face normals; creation
    // then builds them.
    bool needs_face_normals = false;
    // Set by the element object while it integrates the capillary
    // right-hand side.
    int capillary_switch = 0;
    // The default numerics made for a process that finds no record in
    // numerics_list (they are not listed there).
    std::unique_ptr<CNumericalSettings> own_numerics;
    // The outside simulators of a process whose $SIMULATOR names one, made
    // by its step function on first use.
    std::unique_ptr<EclipseCoupling> eclipse_coupling;
    std::unique_ptr<DuMuxCoupling> dumux_coupling;
    // The local column process of the regional Richards scheme: it makes its
    // own equation system and keeps its own Gauss-point velocity records
    // (own_velocity_records, one per element of its mesh) instead of
    // sharing those of gp_velocity_store.
    bool local_column = false;
    // RestoreAfterRejectedStep has said that no backup exists.
    bool restore_warning_given = false;
    GPVelocityStore own_velocity_records;

private:
    // A cell outside the table ends the run, naming the operation.
    void CheckNodeValueCell(long node, int column, const char* caller) const
    {
        if (!node_values.Holds(node, column)) FailNodeValueCell(node, column, caller);
    }
    void CheckElementValueCell(long element, int column, const char* caller) const
    {
        if (!element_values.Holds(element, column)) FailElementValueCell(element, column, caller);
    }
    [[noreturn]] void FailNodeValueCell(long node, int column, const char* caller) const;
    [[noreturn]] void FailElementValueCell(long element, int column, const char* caller) const;
};

// All processes in process-file order; a deformation block's process is its
// process::CNQProcessDeformation.
extern std::vector<std::unique_ptr<CNQProcess>> process_list;

// What the process file holds: a summary of the processes read so far (see
// SummariseProcessList; where said, set while the processes are configured),
// never reset during a run; the element objects copy them when they are
// constructed.
extern bool heat_transport_present;       // a HEAT_TRANSPORT process
extern bool flow_or_transport_present;    // a flow, PS_GLOBAL or MASS_TRANSPORT process
extern bool deformation_present;          // a deformation process
extern bool mass_transport_present;       // a MASS_TRANSPORT process
extern int mass_transport_process_count;  // MASS_TRANSPORT type lines read so far
// A DEFORMATION_FLOW process (one named by that word, or by type words that
// hold FLOW and DEFORMATION): its flow element has deformation code 41.
extern bool dynamic_deformation_present;
extern bool strong_discontinuity;         // $NUM_TYPE STRONG_DISCONTINUITY of a deformation block
// Set by the configuration: 0 none; 1 a deformation process; 11 monolithic
// coupling; 101 and 110 Newton-type deformation numerics (see
// ProcessFileCouplingMode).
extern int deformation_coupling_mode;
extern bool richards_two_continua;  // configuration: a RICHARDS_FLOW process with two continua
extern int deformation_dimension;   // configuration: displacement components

// Raises the presence flags and sets the transport line count above from
// what the processes of the list were read as (their type lines, joined
// type words and numerics type). The process file reader calls it after
// every block.
void SummariseProcessList();

// Whether some process switches material groups off
// ($DEACTIVATED_SUBDOMAIN); the processes then rebuild the element activity
// before each step.
bool DeactivatedSubdomainsPresent();

// Lookups over process_list in list order; null when nothing matches.
// A name that is no process type keyword ends the run.
CNQProcess* FindProcessByTypeName(const std::string& type_name);
CNQProcess* FindProcessByType(ProcessTypeId type);
// The process of the type one of whose primary variables has the name, when
// exactly one such process exists.
CNQProcess* FindProcessByTypeNameAndVariable(const std::string& type_name,
                                             const std::string& variable_name);
CNQProcess* FindProcessByTypeNameAndFirstVariable(const std::string& type_name,
                                                  const std::string& variable_name);
CNQProcess* FindProcessByTypeAndFirstVariable(ProcessTypeId type,
                                              const std::string& variable_name);
// The process of the type that owns a primary variable: the first whose
// first primary variable it is, else the first that has it among its
// primary variables, else the first of the type (so a type with one process
// gives that process whatever the name).
CNQProcess* FindProcessOwningVariable(ProcessTypeId type, const std::string& variable_name);
// The first process that has the name among its primary variables or, after
// those, among its secondary node values.
CNQProcess* FindProcessByVariableName(const std::string& variable_name);
CNQProcess* FindFirstFlowProcess();

// The first flow process's type code into flow_type_code of every process;
// nothing without a flow process.
void CopyFlowTypeCodeToAllProcesses();
// False when there is no process; otherwise the mesh's medium-count check
// once per process (each failing check prints its message), then true.
bool CheckProcessMediumData();
// Entries of the fluid and of the component properties; the name of the
// component with that index.
int FluidPropertiesCount();
int ComponentPropertiesCount();
std::string ComponentPropertyName(int index);
// The mean over the corner nodes of the element of a flow value that
// transport coefficients read: of the TWO_PHASE_FLOW partner (code 12), the
// RICHARDS_FLOW process (14, 22) or the MULTI_PHASE_FLOW process (1212), in the
// column of the name plus offset. 1.0 for other codes and when the process
// does not exist.
double FlowNodeValueForTransport(long element, int code, const std::string& name, int offset);

// Every equation system made by process creation, each once (processes
// that share a system point to the same entry).
extern std::vector<std::unique_ptr<LinearSolverRecord>> equation_systems;

// Destroys every process and empties the model lists at the end of a run.
void DeleteAllProcesses();

// Old switches that always answer 0 ("to be removed" messages).
int GetNQProcessProcessingAndActivation(const std::string& text = std::string());
int GetNQProcessDensityFlow();
