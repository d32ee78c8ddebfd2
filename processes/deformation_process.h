// The deformation process: every process of a deformation type (DEFORMATION,
// DEFORMATION_DYNAMIC, DEFORMATION_FLOW; DEFORMATION_H2 is refused at its
// set-up).
//
// It adds to a process the element object of the displacement equations, a
// copy of the primary variables taken at the start of a step and the
// reference norms of its Newton iteration. Its kinds are told apart by the
// type code: 4 DEFORMATION and DEFORMATION_DYNAMIC, 41 DEFORMATION_FLOW
// (displacements and pressure in one system), 42 DEFORMATION_H2.
//
// Columns during a step. For every primary variable the old-level column
// holds the increment accumulated in the current step and the new-level
// column the value at the start of the step (of the coupling iteration);
// the end of the step adds the increment to the new level and refills the
// old level from stored_solution, so that outside a step both levels have
// their usual meaning. The equations are ordered by primary variable:
// variable i takes nodes_per_variable[i] rows from equation_offsets[i] on,
// one per node in node order; stored_solution has the same layout.
//
// A monolithic DEFORMATION_FLOW solves for the displacement increments and
// the pressure itself: its new-level pressure is 0 during a step and the
// flow part is assembled in full form; the assembly then takes the pressure
// iterate out of the right-hand side, so every solve gives increments.
//
// The life of the process, by file: set-up (deformation_setup.cpp), the
// load steps and the Newton iteration (deformation_step.cpp), the column
// operations (deformation_columns.cpp), the assembly
// (deformation_global_assembly.cpp), the Gauss-point stresses
// (deformation_stresses.cpp), the stress file (stress_file.cpp), the
// excavation (excavation.cpp), the Newmark updates of a dynamic process
// (dynamic_deformation.cpp) and the localisation bands
// (localization_bands.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fem/element_stress_record.h"
#include "processes/process.h"

namespace FiniteElement
{
class CFiniteElementVec;
}
namespace Mesh_Group
{
class CElem;
}

// The Gauss-point stress states of the deformation process: one record per
// mesh element, at the element's index (made by the deformation set-up);
// empty without deformation. The list owns its records.
extern std::vector<std::unique_ptr<ElementStressRecord>> all_element_deformation_values;
// 0 normal; 11 while the release forces of an excavation are computed (the
// elements add internal forces only); 1 after an excavation. Any value other
// than 0 keeps every plasticity integration elastic.
extern int deformation_stage_code;
// The Newton tolerance of the deformation process's numerics, read by the
// local iterations of the plasticity models; 1e-10 until the set-up copies
// it.
extern double deformation_newton_tolerance;
// The band tracing of a STRONG_DISCONTINUITY model has started (the first
// localised element seeded it).
extern bool localization_seeded;
// The load fraction of the current load step; 1.0 at start.
extern double load_factor;
// Load steps of a deformation step; always 1.
extern int load_step_count;
// The elements carry their weight: true at start; an excavation keeps it
// set while the initial stress profile is established and clears it after
// the release forces are computed, for the rest of the run.
extern bool body_force_active;
// The numerics' non-linear tolerance (the tolerance of the Newton
// iteration) and Newton tolerance (read by the plasticity models), copied by
// the set-up.
extern double deformation_nonlinear_tolerance;
extern double deformation_newton_tolerance;

// The end of a localisation band: the element that ends it, a flag (1) and
// the local face through which the band leaves that element.
struct LocalizationBandTip
{
    long element = -1;
    int flag = 1;
    int exit_face = -1;
};
// Set once bands have been started (the first step with localised
// elements); the bands then only grow.
extern bool localization_seeded;
// One tip per band.
extern std::vector<LocalizationBandTip> localization_band_tips;
// Every element crossed by a band, in the order the bands reached them.
extern std::vector<long> localization_band_elements;

using FiniteElementVecPtr = std::unique_ptr<FiniteElement::CFiniteElementVec,
                                            DestroyedByMaker<FiniteElement::CFiniteElementVec>>;

namespace process
{
class CNQProcessDeformation : public CNQProcess
{
public:
    CNQProcessDeformation() = default;
    ~CNQProcessDeformation() override;

    // --- Set-up (deformation_setup.cpp) ---
    // The deformation part of process creation, after the equation system,
    // the node value table and the initial values exist: the element
    // objects, the tolerances, the solids' elasticity, the equation index
    // tables, the stress records and the initial stresses.
    void Setup();
    // stored_solution, and one stress record per mesh element.
    void CreateGaussPointStorage();
    // At the end of the run, before the processes are destroyed: the stress
    // file when $RELOAD is 1 or 3.
    void FinishRun();

    // --- One step (deformation_step.cpp) ---
    // One deformation step (its load step and Newton iterations) in the
    // overall coupling iteration given; answers the step error: 0 for the
    // monolithic kinds, else the norm of the new displacements (or
    // accelerations), in coupling iterations after the first its relative
    // change against the previous iteration.
    virtual double RunLoadSteps(int coupling_iteration);
    // The convergence test of a Newton step with the right-hand side and
    // increment norms given; sets the damping of the increment and answers
    // whether the loop ends (the increment is then not applied). Divergence
    // ends the run.
    bool NewtonStepConverged(double rhs_norm, double increment_norm, int coupling_iteration,
                             double& damping);

    // --- Column operations (deformation_columns.cpp) ---
    // The solver's start vector: the increments accumulated so far for the
    // displacements, 0 for the other variables.
    void SetInitialGuess();
    // mode 0: the solution, times the damping, into the accumulated
    // increments; any other mode: the increments into the new level.
    void UpdateIterate(double damping, int mode);
    // mode 0: old levels 0; 1: new levels 0 (of the pressures only for a
    // monolithic coupling); 2: new levels 0.
    void ZeroColumns(int mode);
    // The new levels into stored_solution.
    void StoreSolution();
    // mode 0: stored_solution into the old levels; 1 and 2: old levels and
    // stored_solution exchanged (of the pressures only for a monolithic
    // coupling).
    void ExchangeStoredSolution(int mode);
    // The Euclidean norm of the solution vector.
    double IncrementNorm() const;
    // A coupling iteration starts again from the start of the step: the
    // working stress copies and the new levels.
    void ResetToStepStart();

    // --- Assembly (deformation_global_assembly.cpp) ---
    void GlobalAssembly() override;
    // Every active element into the system (assembly pass).
    void LocalAssemblyLoop() override;
    // Every active element's Gauss-point stresses from the converged
    // increments (update pass).
    void UpdateStresses();

    // --- Stresses (deformation_stresses.cpp) ---
    // The initial Gauss-point state: stresses from the stress initial
    // conditions or the plasticity parameters, the model histories, the
    // stress file of a restart, and the node stresses.
    void InitializeStresses();
    // The working copies of an accepted step become the stresses.
    void UpdateGaussPointHistory();
    // The node stresses and plastic strain from every active element.
    void ExtrapolateStressStrain();
    // The last-step stresses of every active element: 0, or the stresses in
    // use.
    void ResetLastStresses(bool zero);

    // --- The stress file, base path + ".sts" (stress_file.cpp) ---
    std::string StressFilePath() const;
    void WriteStressFile();
    // Checks the whole file against the records before it changes one; a
    // file that does not fit ends the run naming it.
    void ReadStressFile();

    // --- Excavation (excavation.cpp) ---
    // The initial excavation of a $NUM_TYPE beginning with "EXCAVATION",
    // run once by the driver's set-up.
    void RunExcavation();
    // The second stage: the excavated groups' forces onto the excavation
    // boundary, the groups switched off.
    void ExcavateElements();

    // --- Dynamics (dynamic_deformation.cpp) ---
    // boundary_mode: the conditions of a dynamic process as zero increments
    // into the system; else the Newmark updates of displacements,
    // velocities and pressure with the prescribed values.
    void CalcBC_or_SecondaryVariable_Dynamics(bool boundary_mode);

    // --- Localisation bands (localization_bands.cpp) ---
    // After every step of a STRONG_DISCONTINUITY model: the bands seeded at
    // the boundary, grown through the localised elements, and the flags of
    // the elements no band reaches cleared.
    void TrackLocalizationBands();
    // Extends band tip `tip` by one element; answers the element added, or
    // -1 when the band cannot grow.
    int PropagateBand(int tip);

    // Element object of the displacement equations, owned.
    FiniteElementVecPtr fem_vec;
    // The primary variables at the start of a step (layout above).
    std::vector<double> stored_solution;
    // Deformation steps run; the excavation resets it.
    int step_count = 0;
    // Norms of the Newton iteration: the right-hand side at the first Newton
    // step of a step, the first increment of the first step, the increment
    // at the first Newton step of a step.
    double initial_rhs_norm = 0.0;
    double first_step_increment_norm = 0.0;
    double initial_increment_norm = 0.0;
    // Result of the previous deformation step.
    double previous_error = 1e10;
    // The error and the increment error of the last Newton step (1e8 before
    // the first of a load step).
    double newton_error = 1e8;
    double newton_increment_error = 1e8;
    // Stresses given by initial conditions ($RELOAD -1000) and an
    // excavation run: the stress file is written at the end of the run
    // (the primary-value files are not).
    bool write_stress_file_at_end = false;

private:
    // The linear step, or the Newton iteration, of one load step.
    void RunNewtonIteration(bool linear, int step_limit, int coupling_iteration);
    // The monolithic kind: the system's right-hand side minus the matrix
    // times the pressure iterate (displacement rows 0).
    void RemovePressureIterate();
    // Rows without any entry (nodes of no active element) get 1 on the
    // diagonal and 0 on the right-hand side.
    void FixEmptyRows();
    // The elements of the solids whose excavation curve fell below 1 in this
    // step switched off, and the node-to-element links rebuilt.
    void DeactivateExcavatedMaterials();
    // The strain and plastic-strain node values of every corner node 0.
    void ZeroStrainNodeValues();
    // The element made current in the element object (with its middle
    // nodes).
    void LoadVecElement(Mesh_Group::CElem& element);
    // The stress record of element e; none ends the run.
    ElementStressRecord& RecordOf(std::size_t e) const;

    std::vector<double> pressure_iterate_;  // monolithic: the vector v
    std::vector<double> matrix_product_;    // A v
};

// The set-up of every deformation process not yet set up, once every
// process of the list is created (the driver's process creation runs it).
void SetupDeformationProcesses();
}  // namespace process
