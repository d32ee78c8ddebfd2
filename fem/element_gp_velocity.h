// The Darcy velocities at the Gauss points of one element, kept between the
// flow computation and their readers (transport, dispersion, time-step
// control, source terms, output, upwinding).
//
// The record is itself the matrix of the first phase: 3 rows (x, y, z), one
// column per Gauss point of the element's rule. The two-phase process types
// (MULTI_PHASE_FLOW, PS_GLOBAL, DEFORMATION_H2) also fill a second matrix of
// the same shape. Values are per second, as the flow computes them.
//
// Every process appends one record per mesh element to gp_velocity_store at
// its creation, so the store holds one set per created process; the set of
// the process created first is the one the flow velocities are written to,
// and the second set (element e at e plus the element count) holds the
// second TWO_PHASE_FLOW process's velocities.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "mesh/entity_pool.h"
#include "solvers/dense_matrix.h"

class CNQProcess;
namespace Mesh_Group
{
class CElem;
}

class ElementGPVelocity : public Math_Group::Matrix
{
public:
    // Columns for the Gauss points of the element's rule: its type, the
    // process's $ELE_GAUSS_POINTS for quadrilaterals and hexahedra; all zero.
    ElementGPVelocity(CNQProcess* process, const Mesh_Group::CElem& element);
    ~ElementGPVelocity() override;

    // One record per element: the records come from the pools of the mesh
    // entities, without a heap block and its header each.
    static void* operator new(std::size_t size) { return EntityMemory::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept
    {
        EntityMemory::Release(p, size);
    }

    // Column i of the first matrix; a column outside the record ends the run.
    void GetGPVelocity(int i, double* v) const;
    // Phase code 0 the first matrix, 10 the second; any other code copies
    // nothing.
    void GetPhaseGPVelocity(int i, int phase_code, double* v) const;
    // Per component, the mean over the Gauss points of the record.
    void AverageVelocity(double* v) const;
    // The record holds n Gauss points (both matrices, where the second
    // exists); the storage grows only when n exceeds it. A changed count
    // zeroes the velocities.
    void SetGaussPointCount(int n);
    int GaussPointCount() const { return Cols(); }

    CNQProcess* process = nullptr;  // the process that made the record (not owned)
    Math_Group::Matrix second_phase_velocity;
    // The velocity at the element centre (two-phase upwinding); the
    // Gauss-point columns are not touched by it.
    std::array<double, 3> center_velocity{};
};

// One record per mesh element and created process, in creation order; the
// first process destroyed empties it.
extern std::vector<std::unique_ptr<ElementGPVelocity>> gp_velocity_store;
