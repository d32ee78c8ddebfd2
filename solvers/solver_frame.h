// The frame that every iterative solver routine runs in: the preconditioner
// around the solve, the start residual and the threshold of the stopping
// criterion, the work vectors, the products with the preconditioner applied,
// and the two ways out (finished, or broken down with the start vector
// restored).
//
// All work vectors are allocated when the frame is built, so the iterations
// themselves allocate nothing.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "solvers/storage_rows.h"

class SolverFrame
{
public:
    // Checks the call against the current matrix and keeps a copy of the
    // start vector; `vectors` work vectors of dimension n.
    SolverFrame(const char* routine, double* b, double* x, long n, int vectors);

    double* Vector(int k) { return work_.data() + static_cast<std::size_t>(k) * size_; }
    int Size() const { return static_cast<int>(size_); }
    const char* Routine() const { return routine_; }

    // Mode 0 of the preconditioner, then Restart. True when the solve ends
    // here, with its result: 0 when the start vector already meets the
    // criterion, -1 when its residual is not finite.
    bool Begin(double* r, int32_t& result);
    // Begin, then r = M^-1 r when factorised: the start of the Krylov
    // methods, which iterate on the left-preconditioned system.
    bool BeginPreconditioned(double* r, int32_t& result);
    // r = b - A x and the threshold of the criterion with this r as r0.
    // Returns the norm of r.
    double Restart(double* r);

    // The hundreds digit: the incomplete factorisation M is applied.
    bool Factorised() const { return factorised_; }
    // v = M^-1 v when factorised.
    void Precondition(double* v) const;
    // out = M^-T in when factorised, else out = in.
    void PreconditionTransposed(const double* in, double* out) const;
    // y = A p, then y = M^-1 y when factorised.
    void Product(const double* p, double* y) const;
    // y = A^T p.
    void ProductTransposed(const double* p, double* y) const;
    // r = b - A x.
    void Residual(double* r) const;

    // Product(x, y) in one pass over memory with the vector work around it:
    // prepare(first, last) readies x[j], first <= j < last, before the
    // product reads it (every j once, ascending, all of them by the end),
    // and take(i, y[i]) follows every finished y[i] in ascending i. The
    // values are those of the same steps run one after the other (which is
    // how they run for models other than 2 and with the factorised
    // preconditioner).
    template <class Prepare, class Take>
    void FusedProduct(double* x, double* y, Prepare&& prepare, Take&& take) const
    {
        if (FusesPasses())
        {
            M2RowProducts(
                static_cast<M2Matrix&>(*current_matrix), x,
                [&](int32_t i, double sum) { take(i, y[i] = sum); }, prepare);
            return;
        }
        prepare(0, Size());
        Product(x, y);
        for (int i = 0; i < Size(); ++i) take(i, y[i]);
    }
    // True where the passes are fused: storage model 2 without the
    // factorised preconditioner.
    bool FusesPasses() const
    {
        return !factorised_ && MatrixOperationTable.CurrentMatrixMatVek == M2MatVek;
    }
    // Residual(r) with the same fusion: prepare readies the solution x,
    // take(i, r[i]) follows every finished r[i].
    template <class Prepare, class Take>
    void FusedResidual(double* r, Prepare&& prepare, Take&& take) const
    {
        if (MatrixOperationTable.CurrentMatrixMatVek == M2MatVek)
        {
            // r = b - A x as MXResiduum forms it: b + (-1) A x
            M2RowProducts(
                static_cast<M2Matrix&>(*current_matrix), x_,
                [&](int32_t i, double sum) { take(i, r[i] = b_[i] + -1.0 * sum); }, prepare);
            return;
        }
        prepare(0, Size());
        Residual(r);
        for (int i = 0; i < Size(); ++i) take(i, r[i]);
    }
    // Where FusesPasses(): the residual b - A x and the product v = A p in
    // one pass over the matrix, with prepare readying x and p and
    // take(i, r_i, v[i]) following every row (r_i is not stored).
    template <class Prepare, class Take>
    void FusedResidualAndProduct(const double* p, double* v, Prepare&& prepare, Take&& take) const
    {
        const double* const vectors[2] = {x_, p};
        M2RowProductsOf<2>(
            static_cast<M2Matrix&>(*current_matrix), vectors,
            [&](int32_t i, const double* sums) { take(i, b_[i] + -1.0 * sums[0], v[i] = sums[1]); },
            prepare);
    }

    // With the criterion on x the threshold follows the current x first;
    // then norm <= threshold.
    bool Converged(double residual_norm);
    // The test after an iteration: true when the solve ends here, with its
    // result: -1 for a residual that is not finite, else Finish(count) when
    // the residual meets the criterion or count has reached the limit.
    bool Stop(double residual_norm, int32_t count, int32_t& result);
    double Threshold() const { return threshold_; }
    // The iteration limit: solver_max_iterations, 0 when that is below 1.
    int32_t Limit() const { return limit_; }

    // Mode 1 of the preconditioner; returns the count, or breaks down when
    // x is not finite.
    int32_t Finish(int32_t count);
    // Mode 1, x = the start vector again, a message naming the routine, the
    // iteration and the reason; returns -1.
    int32_t Fail(int32_t count, const std::string& reason);

private:
    int32_t Restore(int32_t count, const std::string& reason);

    const char* routine_;
    double* b_;
    double* x_;
    std::size_t size_;
    int code_;
    bool factorised_;
    int criterion_;
    double tolerance_;
    int32_t limit_;
    double threshold_ = 0.0;
    std::vector<double> work_;
    std::vector<double> start_;
};

// The reasons of a breakdown.
inline const char* const kZeroDivisor = "a zero divisor";
inline const char* const kNonFiniteResidual = "a residual that is not finite";

// A diagonal entry that an iteration may divide by: larger in magnitude than
// the machine epsilon times the largest magnitude of its row.
inline bool UsableDiagonal(double diagonal, double row_max)
{
    return std::fabs(diagonal) > DBL_EPSILON * row_max;
}

// The reason of a breakdown at an unusable diagonal.
inline std::string VanishingDiagonal(long row)
{
    return "the diagonal of row " + std::to_string(row) + " vanishes against its row";
}
