// A small dense matrix and the direct Gauss solver (LU decomposition with
// row interchanges) of the geometric predicates.
#pragma once

#include <cstddef>
#include <vector>

namespace MATHLIB
{
// Entries row by row: entry (i, j) at i * columns + j.
class Matrix
{
public:
    Matrix(unsigned rows, unsigned columns) : rows_(rows), columns_(columns), data_(rows * columns)
    {
    }
    // Throws std::range_error("Matrix: op() const range error") out of range.
    double& operator()(unsigned i, unsigned j);
    double operator()(unsigned i, unsigned j) const;
    unsigned getNRows() const { return rows_; }
    unsigned getNCols() const { return columns_; }
    // y = M x, each sum taken from j = 0 upwards; x holds columns entries.
    std::vector<double> multiplyVector(const double* x) const;

private:
    unsigned rows_;
    unsigned columns_;
    std::vector<double> data_;
};

class LinearSolver
{
public:
    virtual ~LinearSolver() = default;
};
class DirectLinearSolver : public LinearSolver
{
};
class DenseDirectLinearSolver : public DirectLinearSolver
{
};

// Decomposes the matrix in place on construction: L (unit diagonal) below
// and U on and above the diagonal. The pivot of column i is the first row
// from i on whose entry in that column has the largest magnitude.
class GaussAlgorithm : public DenseDirectLinearSolver
{
public:
    explicit GaussAlgorithm(Matrix& A);

    // A zero pivot was met: the matrix is singular and no solution exists.
    bool singular() const { return singular_; }
    // Overwrites b (n entries) with the solution; false, b unchanged, for a
    // singular matrix.
    bool solveInPlace(double* b) const;
    // Row chosen as pivot for column i.
    std::size_t pivotRow(std::size_t i) const { return interchange_[i]; }

private:
    void permuteRhs(double* b) const;
    void forwardSubstitution(double* b) const;
    void backwardSubstitution(double* b) const;

    Matrix& A_;
    unsigned n_;
    std::vector<std::size_t> interchange_;
    bool singular_ = false;
};
}  // namespace MATHLIB
