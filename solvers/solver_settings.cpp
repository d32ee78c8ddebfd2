/*
 * Defines the solver settings with the defaults in force until overwritten.
 */
#include "solvers/solver_settings.h"

double solver_tolerance = 1e-10;
int solver_stop_criterion = 6;
int solver_max_iterations = -1;
int solver_precond_code = 1;
double solver_relaxation = 1.0;
int bicgstab_restart_limit = 1;
