// The reports of the local iterations of the plasticity models at a Gauss
// point: an iteration that ends at its limit without meeting its tolerance
// warns and the model continues with its last iterate; a non-finite value
// ends the run.
#pragma once

class CSolidProperties;

// "Warning: <model>: the local iteration of element <e>, Gauss point <g>
// ended at its limit of <limit> passes without meeting its tolerance" on
// standard error, at most ten lines until the next
// ResetLocalIterationWarnings; the further ones are counted.
void WarnLocalIterationLimit(const char* model, long element, int gauss_point, int limit);
// Prints the count of the warnings held back since the last reset (when
// there are any) and starts a new count; the deformation process calls it
// at each load step.
void ResetLocalIterationWarnings();
// The warnings given since the last reset, held back ones included.
int LocalIterationWarningCount();

// Ends the run when any of the n values is not finite: "Error in <model>:
// element <e>, Gauss point <g>: the <what> is not finite".
void RequireFiniteValues(const double* values, int n, const char* model, long element,
                         int gauss_point, const char* what);

// "Warning: <model> of the <solid block> is inactive under a linear
// deformation step (NEWTON turns it on)" on standard error, once per solid.
void WarnInactivePlasticity(CSolidProperties& solid, const char* model);
