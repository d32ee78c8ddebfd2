// LU decomposition with implicit row scaling and partial pivoting (Crout's
// order) of the stiff integrator's one-based matrices, and the solve with it.
#pragma once

#include "solvers/index_range.h"

// a(1..n, 1..n) becomes L and U of a row permutation of it (L unit lower
// below the diagonal). indx[j] is the row swapped with row j at column j, d
// is +1 or -1 for an even or odd number of swaps. Among pivot candidates of
// equal scaled size the last row wins. A pivot that is exactly 0 becomes
// 1e-30 and the decomposition goes on; an all-zero row ends the run with
// "Singular matrix in routine ludcmp".
void ludcmp(OdeMatrix& a, int n, OdeIntVector& indx, double& d);

// Solves A x = b with the output of `ludcmp`; b becomes x.
void lu_backsubstitute(const OdeMatrix& a, int n, const OdeIntVector& indx, OdeVector& b);
