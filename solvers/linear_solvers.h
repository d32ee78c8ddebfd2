// The linear solver routines: A x = b for the current matrix.
//
// Every routine takes (b, x, n): the right-hand side, the start vector on
// entry and the solution on return, and the dimension of the current matrix.
// It reads the solver settings (solvers/solver_settings.h) and returns the
// number of iterations done: 0 when the start vector already meets the
// stopping criterion, -1 when the iteration broke down (a zero divisor, a
// non-finite residual, or for JOR and SOR a vanishing diagonal); x then holds
// the start vector again and a message names the routine.
//
// The iterative routines transform the system with the preconditioner of the
// storage model (mode 0: residual form and diagonal scaling, which change b
// and the matrix) and, with the hundreds digit of solver_precond_code, apply
// its incomplete factorisation after every product (left preconditioning).
#pragma once

#include <cstdint>

using LinearSolverRoutine = int32_t (*)(double* b, double* x, long n);

// The method numbers of the $LINEAR_SOLVER line.
enum class LinearSolverMethod : int32_t
{
    GAUSS = 1,
    BICGSTAB = 2,
    BICG = 3,
    QMRCGSTAB = 4,
    CG = 5,
    CGNR = 6,
    CGS = 7,
    RICHARDSON = 8,
    JOR = 9,
    SOR = 10,
    AMG1R5 = 11,
    UMF = 12,
};

// The routine of method 1 to 12; null for any other number.
LinearSolverRoutine LinearSolverRoutineOf(int method);
// The method's name ("BICGSTAB"); empty for a number outside 1 to 12.
const char* LinearSolverMethodName(int method);

// Direct elimination with partial pivoting through the operation table: the
// matrix holds its factors afterwards and b is overwritten. A singular
// system ends the run. Returns 0.
int32_t SolveGauss(double* b, double* x, long n);
// BiCGSTAB with fresh starts; prints its iteration count when it finishes.
int32_t SpBICGSTAB(double* b, double* x, long n);
int32_t SolveBiCG(double* b, double* x, long n);
// BiCGSTAB smoothed by two quasi-minimisation steps per iteration.
int32_t SolveQMRCGStab(double* b, double* x, long n);
int32_t SolveCG(double* b, double* x, long n);
// Conjugate gradients on the normal equations A^T A x = A^T b.
int32_t SolveCGNR(double* b, double* x, long n);
int32_t SolveCGS(double* b, double* x, long n);
// x += omega r with relaxation factor omega = solver_relaxation.
int32_t SolveRichardson(double* b, double* x, long n);
// Jacobi over-relaxation.
int32_t SolveJOR(double* b, double* x, long n);
// Successive over-relaxation (no incomplete factorisation).
int32_t SolveSOR(double* b, double* x, long n);
// Solvers of outside libraries that this build does not include: they end
// the run with a message.
[[noreturn]] int32_t SolveAMG1R5Missing(double* b, double* x, long n);
[[noreturn]] int32_t SolveUMFMissing(double* b, double* x, long n);
