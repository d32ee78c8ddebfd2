/*
 * Carries a solve from entry to exit. The constructor saves the caller's x, Begin runs mode 0 and
 * sets the threshold, and the solver then iterates until Stop or Fail ends the run. Both ways out
 * run mode 1 once to undo the preparation, so a solver must return as soon as either reports an
 * end.
 */
#include "solvers/solver_frame.h"

#include <algorithm>
#include <cmath>

#include "control/base/messages.h"
#include "geometry/vector_arithmetic.h"
#include "solvers/solver_settings.h"
#include "solvers/stopping_criteria.h"
#include "solvers/storage_checks.h"
#include "solvers/storage_models.h"

// The settings are copied here and hold for the whole solve. Code 110 gives (110 % 1000) / 100 =
// 1, factorised; code 11 gives 0. A limit of 0 still lets one iteration run, since Stop first
// compares count 1.
SolverFrame::SolverFrame(const char* routine, double* b, double* x, long n, int vectors)
    : routine_(routine),
      b_(b),
      x_(x),
      size_(0),
      code_(solver_precond_code),
      factorised_((solver_precond_code % 1000) / 100 != 0),
      criterion_(solver_stop_criterion),
      tolerance_(solver_tolerance),
      limit_(solver_max_iterations >= 1 ? solver_max_iterations : 0)
{
    if (!current_matrix) MatrixStorageError(routine, 1);
    CheckVectors(b, x, routine);
    if (n != current_matrix->dimension)
        ExitWithError(std::string("Error in ") + routine + ": the system has " + std::to_string(n) +
                      " equations, the current matrix " +
                      std::to_string(current_matrix->dimension));
    if (!IsStopCriterion(criterion_))
        ExitWithError(std::string("Error in ") + routine + ": stopping criterion " +
                      std::to_string(criterion_) + " is not one of 0 to 6");
    size_ = static_cast<std::size_t>(n);
    ResizeChecked(work_, size_ * static_cast<std::size_t>(vectors), routine, 0.0);
    ResizeChecked(start_, size_, routine, 0.0);
    // Saved before Begin, because mode 0 may replace x by a zero start; Restore needs the caller's
    // values.
    std::copy(x, x + size_, start_.begin());
}

bool SolverFrame::Begin(double* r, int32_t& result)
{
    if (code_ != 0) CurrentMatrixPrecondition(0, x_, b_);
    const double norm = Restart(r);
    // Must precede the threshold test: a NaN norm compares false with > and would pass as
    // converged.
    if (!std::isfinite(norm))
    {
        result = Fail(0, kNonFiniteResidual);
        return true;
    }
    if (norm > threshold_) return false;
    result = Finish(0);
    return true;
}

bool SolverFrame::BeginPreconditioned(double* r, int32_t& result)
{
    if (Begin(r, result)) return true;
    Precondition(r);
    return false;
}

double SolverFrame::Restart(double* r)
{
    MXResiduum(x_, b_, r);
    threshold_ = StopThreshold(criterion_, tolerance_, b_, x_, r, static_cast<long>(size_));
    return MVectorNorm(r, Size());
}

void SolverFrame::Precondition(double* v) const
{
    if (factorised_) CurrentMatrixPrecondition(2, v, v);
}

void SolverFrame::PreconditionTransposed(const double* in, double* out) const
{
    if (factorised_)
        CurrentMatrixPrecondition(3, out, const_cast<double*>(in));
    else
        std::copy(in, in + size_, out);
}

void SolverFrame::Product(const double* p, double* y) const
{
    CurrentMatrixMatVek(p, y);
    Precondition(y);
}

// Leaves M out: the transpose of M^-1 A is A^T M^-T, so p must already have gone through
// PreconditionTransposed.
void SolverFrame::ProductTransposed(const double* p, double* y) const
{
    CurrentMatrixMatTVek(p, y);
}

void SolverFrame::Residual(double* r) const
{
    MXResiduum(x_, b_, r);
}

bool SolverFrame::Converged(double residual_norm)
{
    if (criterion_ == static_cast<int>(StopCriterion::RELATIVE_X))
        threshold_ = tolerance_ * MVectorNorm(x_, Size());
    return residual_norm <= threshold_;
}

bool SolverFrame::Stop(double residual_norm, int32_t count, int32_t& result)
{
    if (!std::isfinite(residual_norm))
    {
        result = Fail(count, kNonFiniteResidual);
        return true;
    }
    // With limit 5, counts 1 to 4 go on unless converged and count 5 ends through Finish,
    // converged or not.
    if (!Converged(residual_norm) && count < limit_) return false;
    result = Finish(count);
    return true;
}

int32_t SolverFrame::Finish(int32_t count)
{
    if (code_ != 0) CurrentMatrixPrecondition(1, x_, b_);
    // Calls Restore rather than Fail, since mode 1 has already run and would add the saved start
    // vector a second time.
    for (std::size_t i = 0; i < size_; ++i)
        if (!std::isfinite(x_[i])) return Restore(count, "a solution that is not finite");
    return count;
}

int32_t SolverFrame::Fail(int32_t count, const std::string& reason)
{
    // Mode 1 comes before Restore, because in the residual form it adds to x and would spoil a
    // start vector already put back.
    if (code_ != 0) CurrentMatrixPrecondition(1, x_, b_);
    return Restore(count, reason);
}

int32_t SolverFrame::Restore(int32_t count, const std::string& reason)
{
    std::copy(start_.begin(), start_.end(), x_);
    MsgText(std::string("!!! ") + routine_ + ": breakdown in iteration " + std::to_string(count) +
            " (" + reason + "); the solution is left at the start vector\n");
    return -1;
}
