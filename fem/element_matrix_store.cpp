/*
 * Builds and drops the matrices one element keeps between assemblies. Allocate empties every slot
 * before filling those its kind needs, so after it a null slot means that the kind has no such
 * matrix.
 */
#include "fem/element_matrix_store.h"

#include "mesh/element.h"

using Math_Group::Matrix;

void ElementMatrixStore::Allocate(const Mesh_Group::CElem& element, int kind)
{
    if (kind < 0 || kind > 5) return;
    Release();
    const int n = element.corner_node_count;
    const int r = element.node_count * element.dimension;
    auto square = [](int size) { return std::make_unique<Matrix>(size, size); };

    const bool scalar = kind == 0 || kind == 1 || kind == 4 || kind == 5;
    const bool deformation = kind >= 2 && kind <= 4;
    if (scalar)
    {
        mass = std::make_unique<Math_Group::SymMatrix>(n);
        laplace = square(n);
    }
    if (kind == 5)
    {
        advection = square(n);
        storage = square(n);
        content = square(n);
    }
    if (deformation) stiffness = square(r);
    if (kind == 3 || kind == 4) pressure_coupling = std::make_unique<Matrix>(r, n);
    if (kind == 1 || kind == 4) strain_coupling = std::make_unique<Matrix>(n, r);
    // Kind 4 needs room for both sets of unknowns: a plane element with 4 corners and 8 nodes has
    // n = 4 and r = 8 * 2 = 16, so 20 rows.
    const int rhs_size = kind == 4 ? n + r : (deformation ? r : n);
    rhs = std::make_unique<Matrix>(rhs_size, 1);
}

void ElementMatrixStore::Release()
{
    mass.reset();
    // Cleared along with the matrix it refers to, so that it cannot dangle.
    mass_kept = nullptr;
    laplace.reset();
    advection.reset();
    storage.reset();
    content.reset();
    pressure_coupling.reset();
    strain_coupling.reset();
    stiffness.reset();
    rhs.reset();
}
