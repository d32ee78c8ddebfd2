// The deformation process: every process of a deformation type (DEFORMATION,
// DEFORMATION_DYNAMIC, DEFORMATION_FLOW, DEFORMATION_H2).
//
// It adds to a process the element object of the displacement equations, a
// copy of the primary variables taken at the start of a step and the
// reference norms of its Newton iteration. Its kinds are told apart by the
// type code: 4 DEFORMATION and DEFORMATION_DYNAMIC, 41 DEFORMATION_FLOW
// (displacements and pressure in one system), 42 DEFORMATION_H2.
//
// This build makes, reads and configures deformation processes; their set-up,
// steps, stresses and excavation are refused with a message.
#pragma once

#include <memory>
#include <vector>

#include "fem/element_stress_record.h"
#include "processes/process.h"

namespace FiniteElement
{
class CFiniteElementVec;
}

// The Gauss-point stress states of the deformation process: one record per
// mesh element, at the element's index (made by the deformation set-up);
// empty without deformation.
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
// The elements carry their weight; true at start, cleared while an
// excavation is simulated.
extern bool body_force_active;

using FiniteElementVecPtr =
    std::unique_ptr<FiniteElement::CFiniteElementVec, DestroyedByMaker<FiniteElement::CFiniteElementVec>>;

namespace process
{
class CNQProcessDeformation : public CNQProcess
{
public:
    CNQProcessDeformation() = default;
    ~CNQProcessDeformation() override;

    void GlobalAssembly() override;
    void LocalAssemblyLoop() override;

    // The deformation part of process creation, after the equation system and
    // the node value table exist.
    void Setup();
    // The initial excavation, run by the driver at the end of its set-up.
    void RunExcavation();
    // One deformation step (its load steps and Newton iterations) in the
    // overall coupling iteration given; answers the step error.
    virtual double RunLoadSteps(int coupling_iteration);

    // Element object of the displacement equations, owned.
    FiniteElementVecPtr fem_vec;
    // The primary variables at the start of a step, variable after variable,
    // nodes_per_variable[i] values each.
    std::vector<double> stored_solution;
    // Deformation steps run.
    int step_count = 0;
    // Norms of the Newton iteration: the right-hand side at the first Newton
    // step of a step, the first increment of the first step, the increment
    // at the first Newton step of a step.
    double initial_rhs_norm = 0.0;
    double first_step_increment_norm = 0.0;
    double initial_increment_norm = 0.0;
    // Result of the previous deformation step.
    double previous_error = 1e10;
};
}  // namespace process
