/*
 * Solves linear systems by factoring the matrix once with row pivoting and then reusing the
 * factors for right-hand sides. The constructor overwrites the caller's matrix with the factors
 * and logs its row swaps; solveInPlace replays the swaps on b, then substitutes forward and
 * backward.
 */
#include "geometry/gauss_algorithm.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace MATHLIB
{
double& Matrix::operator()(unsigned i, unsigned j)
{
    if (i >= rows_ || j >= columns_) throw std::range_error("Matrix: op() const range error");
    // Rows are stored one after another: with 3 columns, (1, 2) is element 1 * 3 + 2 = 5.
    return data_[i * columns_ + j];
}

double Matrix::operator()(unsigned i, unsigned j) const
{
    if (i >= rows_ || j >= columns_) throw std::range_error("Matrix: op() const range error");
    return data_[i * columns_ + j];
}

// x must hold one entry per column; its length is not known here.
std::vector<double> Matrix::multiplyVector(const double* x) const
{
    std::vector<double> y(rows_, 0.0);
    for (unsigned i = 0; i < rows_; ++i)
    {
        double sum = 0.0;
        for (unsigned j = 0; j < columns_; ++j) sum += data_[i * columns_ + j] * x[j];
        y[i] = sum;
    }
    return y;
}

GaussAlgorithm::GaussAlgorithm(Matrix& A) : A_(A), n_(A.getNRows()), interchange_(A.getNRows())
{
    const unsigned R = A.getNRows();
    const unsigned C = A.getNCols();
    for (unsigned i = 0; i < C && i < R; ++i)
    {
        unsigned r = i;
        double largest = std::abs(A(i, i));
        for (unsigned j = i + 1; j < R; ++j)
            if (std::abs(A(j, i)) > largest)
            {
                largest = std::abs(A(j, i));
                r = j;
            }
        interchange_[i] = r;
        // Whole rows are swapped, including the multipliers left of column i, so that b can be
        // permuted completely before substitution starts.
        if (r != i)
            for (unsigned k = 0; k < C; ++k) std::swap(A(i, k), A(r, k));
        if (A(i, i) == 0.0)
        {
            // The whole column is zero from row i on: nothing to divide by.
            singular_ = true;
            return;
        }
        for (unsigned j = i + 1; j < R; ++j)
        {
            const double l = A(j, i) / A(i, i);
            for (unsigned k = i; k < C; ++k) A(j, k) -= A(i, k) * l;
            // The eliminated entry's place keeps the multiplier. Rows (2, 1), (4, 3) are swapped,
            // l = 0.5, and the result is (4, 3), (0.5, -0.5).
            A(j, i) = l;
        }
    }
}

bool GaussAlgorithm::solveInPlace(double* b) const
{
    // b is left unchanged when the matrix is singular.
    if (singular_) return false;
    permuteRhs(b);
    forwardSubstitution(b);
    backwardSubstitution(b);
    return true;
}

void GaussAlgorithm::permuteRhs(double* b) const
{
    // The swaps build on one another, so they are replayed in the order they were made.
    for (unsigned i = 0; i < n_; ++i)
        if (interchange_[i] != i) std::swap(b[i], b[interchange_[i]]);
}

void GaussAlgorithm::forwardSubstitution(double* b) const
{
    for (unsigned i = 0; i < A_.getNRows(); ++i)
    {
        double sum = 0.0;
        for (unsigned j = 0; j < i; ++j) sum += A_(i, j) * b[j];
        // No division: the lower factor has an implied diagonal of ones. For the matrix above, b =
        // (3, 7) is permuted to (7, 3) and becomes (7, -0.5).
        b[i] -= sum;
    }
}

void GaussAlgorithm::backwardSubstitution(double* b) const
{
    const unsigned C = A_.getNCols();
    // The decrement inside the test lets the unsigned index reach 0 without wrapping in the body.
    // The example ends with -0.5 / -0.5 = 1 and (7 - 3) / 4 = 1.
    for (unsigned i = A_.getNRows(); i-- > 0;)
    {
        double sum = 0.0;
        for (unsigned j = i + 1; j < C; ++j) sum += A_(i, j) * b[j];
        b[i] = (b[i] - sum) / A_(i, i);
    }
}
}  // namespace MATHLIB
