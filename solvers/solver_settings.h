// Settings read by every linear solver routine and preconditioner; the
// process writes the first four from its numerics immediately before each
// solve.
#pragma once

extern double solver_tolerance;    // tolerance of the stopping criterion (1e-10)
extern int solver_stop_criterion;  // stopping criterion 0 to 6 (6)
extern int solver_max_iterations;  // iteration limit (-1)
// Preconditioner code: units digit diagonal scaling, tens digit residual
// form, hundreds digit incomplete factorisation (1).
extern int solver_precond_code;
// Relaxation factor of the Richardson, JOR and SOR iterations (1.0: the
// plain iterations, which converge on diagonally dominant systems).
extern double solver_relaxation;
// Fresh starts SpBICGSTAB may make after its inner loop has converged, each
// verifying the result with a newly computed residual; -1 for no limit (1).
extern int bicgstab_restart_limit;
