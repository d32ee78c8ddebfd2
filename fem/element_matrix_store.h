// The matrices of one element that a process keeps between assemblies when it
// stores element matrices instead of recomputing them ($MEMORY_TYPE other
// than 0). The process owns one store per mesh element.
//
// n is the element's corner-node count, r its node count (all nodes) times its
// dimension: the scalar matrices are n x n, the deformation matrices r x r,
// the couplings r x n (pressure into displacement) and n x r (strain into
// pressure).
#pragma once

#include <memory>

#include "solvers/dense_matrix.h"

namespace Mesh_Group
{
class CElem;
}

class ElementMatrixStore
{
public:
    // Creates the matrices of the kind, all zero, in place of any made before:
    //   0  mass, laplace, rhs (n)
    //   1  mass, laplace, rhs (n), strain_coupling
    //   2  stiffness, rhs (r)
    //   3  stiffness, rhs (r), pressure_coupling
    //   4  mass, laplace, stiffness, rhs (n + r), pressure_coupling, strain_coupling
    //   5  mass, laplace, advection, storage, content, rhs (n)
    // Any other kind changes nothing.
    void Allocate(const Mesh_Group::CElem& element, int kind);
    // Deletes the matrices and empties every slot.
    void Release();

    std::unique_ptr<Math_Group::SymMatrix> mass;
    // A second reference to the mass matrix, set by the advective assembly;
    // not owned.
    Math_Group::Matrix* mass_kept = nullptr;
    std::unique_ptr<Math_Group::Matrix> laplace;
    std::unique_ptr<Math_Group::Matrix> advection;
    std::unique_ptr<Math_Group::Matrix> storage;
    std::unique_ptr<Math_Group::Matrix> content;
    std::unique_ptr<Math_Group::Matrix> pressure_coupling;
    std::unique_ptr<Math_Group::Matrix> strain_coupling;
    std::unique_ptr<Math_Group::Matrix> stiffness;
    std::unique_ptr<Math_Group::Matrix> rhs;  // one column
};
