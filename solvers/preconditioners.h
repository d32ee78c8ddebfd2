// The preconditioner of each storage model, bound into the slot
// CurrentMatrixPrecondition (mode, out, in).
//
// The digits of solver_precond_code choose what is done: units digit
// diagonal scaling, tens digit the residual form (the solve computes a
// correction from a zero start), hundreds digit an incomplete factorisation
// applied to every new residual and product.
//   mode 0 (0, x, b): residual form, then diagonal scaling
//   mode 1 (1, x, b): frees the model-1 factor, then x += saved start vector
//   mode 2 (2, out, in): out = M^-1 in with the factorisation
//   mode 3 (3, out, in): out = M^-T in
// out and in may be the same array; modes above 3 do nothing.
#pragma once

void M1Vorkond(int mode, double* out, double* in);       // model 1: dense Crout LU
void M2Vorkond(int mode, double* out, double* in);       // models 2 and 6: no factorisation
void M34Vorkond(int mode, double* out, double* in);      // models 3, 4: ILU(0) in place
void M5Precondition(int mode, double* out, double* in);  // model 5: no factorisation
