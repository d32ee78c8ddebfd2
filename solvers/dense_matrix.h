// Dense matrices of the element code: a full matrix of doubles stored row by
// row, a symmetric variant that stores its upper triangle packed by columns and
// a diagonal variant that stores only its diagonal.
//
// Element matrices, Gauss-point velocity tables and stress records are built
// on `Matrix`. Storage is sized once and resized only on request; a matrix can
// be given a smaller logical size to work on the leading part of its storage.
// The variants override `At`, so the operations that take another matrix read
// (and, where they write, write) it through its own storage scheme.
#pragma once

#include <iosfwd>
#include <vector>

namespace Math_Group
{
class Matrix
{
public:
    Matrix();
    // rows x cols entries, all 0.
    Matrix(int rows, int cols);
    // A full matrix with the other's entries (a packed or diagonal matrix is
    // expanded); the `symmetric` flag is copied.
    Matrix(const Matrix& other);
    // Copies the other's entries over this matrix's own rows and columns
    // (the size of this matrix stays); see `Assign`.
    Matrix& operator=(const Matrix& other);
    // Every stored entry = value.
    Matrix& operator=(double value);
    virtual ~Matrix() = default;

    // New storage of rows x cols zeros in this matrix's scheme (the symmetric
    // and diagonal variants only square); clears `symmetric` of a full matrix.
    void Reallocate(int rows, int cols);
    // Sets the logical size without touching the storage, to work on the
    // leading part of a matrix made larger; the storage must hold it.
    void SetLogicalSize(int rows, int cols);

    int Rows() const { return rows; }
    int Cols() const { return cols; }
    int RowsMax() const { return rows_max; }
    int ColsMax() const { return cols_max; }
    // Number of stored doubles of the logical size.
    int Size() const { return size; }
    bool IsSymmetric() const { return symmetric; }
    double* Data() { return data.data(); }
    const double* Data() const { return data.data(); }

    // These four run over the `Size()` stored doubles (the packed triangle of
    // a symmetric matrix, the diagonal of a diagonal one).
    void Fill(double x);
    void Scale(double x);
    void DivideBy(double x);
    void AddScalar(double x);

    // Entry (i, j); (i) alone is entry (i, 0) of a column vector. Indices are
    // checked in debug builds only.
    virtual double& At(int i, int j = 0);
    virtual double At(int i, int j = 0) const;

    // this(i, j) = m(i, j) for every entry this matrix stores (i < rows,
    // j < cols); m must be at least as large.
    void Assign(const Matrix& m);
    // this(i, j) += m(i, j), likewise.
    void Add(const Matrix& m);
    // this(i, j) -= m(i, j), likewise.
    void Subtract(const Matrix& m);
    // m(i, j) = this(j, i) for i < m.rows, j < m.cols.
    void TransposeInto(Matrix& m) const;
    // C(i, j) += f sum_k this(i, k) B(k, j) for i < C.rows, j < C.cols;
    // only j <= i when this matrix is flagged symmetric.
    void MultiplyInto(const Matrix& B, Matrix& C, double f = 1.0) const;
    // D(a, j) += sum_k sum_l this(a, k) B(k, l) C(l, j) for a < D.rows,
    // j < D.cols, k < this.cols, l < C.rows; only j <= a when this matrix is
    // flagged symmetric.
    void TripleProductInto(const Matrix& B, const Matrix& C, Matrix& D) const;
    // y[i] += f sum_j this(i, j) x[j], x of cols and y of rows values.
    void MultiplyVector(const double* x, double* y, double f = 1.0) const;

    // The `Size()` stored doubles as 8-byte little-endian values, in storage
    // order, without sizes.
    void WriteBinary(std::ostream& os) const;
    // Reads `Size()` doubles written by `WriteBinary`; false (storage partly
    // read) when the stream ends early or fails.
    bool ReadBinary(std::istream& is);
    // Scientific notation with 12 digits (left set on the stream); each row
    // "| " then every entry and " ", then "| " and an end of line; one more
    // end of line after the last row.
    void Print(std::ostream& os) const;

protected:
    enum class Storage
    {
        full,      // rows x cols, row-major
        packed,    // upper triangle packed by columns
        diagonal,  // the diagonal only
    };
    Matrix(Storage kind, int rows, int cols);
    // Member-wise copy that keeps the storage scheme (for the variants).
    struct KeepStorage
    {
    };
    Matrix(const Matrix& other, KeepStorage);
    // Doubles this matrix's scheme stores for rows x cols; -1 for a negative
    // count.
    long long StoredCount(int rows, int cols) const;
    // (Re)allocates storage of the kind for rows x cols, all zero.
    void Allocate(int rows, int cols);
    const char* ClassName() const;
    // Ends the run when a symmetric or diagonal matrix is given a size that
    // is not square.
    void RequireSquare(const char* operation, int rows, int cols) const;
    int FullIndex(int i, int j) const;

    int rows = 0;      // logical rows
    int rows_max = 0;  // rows the storage was made for
    int cols = 0;
    int cols_max = 0;
    int size = 0;  // stored doubles of the logical size
    std::vector<double> data;
    bool symmetric = false;
    Storage storage = Storage::full;

private:
    template <typename Op>
    void ApplyToStoredEntries(const Matrix& m, const char* caller, Op op);
};

// Symmetric n x n matrix: the upper triangle packed by columns, n(n+1)/2
// doubles; (i, j) and (j, i) are the same cell.
class SymMatrix : public Matrix
{
public:
    explicit SymMatrix(int n = 0);
    SymMatrix(const SymMatrix& other) : Matrix(other, KeepStorage()) {}
    SymMatrix& operator=(const SymMatrix& other) = default;

    using Matrix::SetLogicalSize;
    void SetLogicalSize(int n) { SetLogicalSize(n, n); }

    // data[i + j(j+1)/2] for i < j, data[j + i(i+1)/2] otherwise.
    double& At(int i, int j = 0) override;
    double At(int i, int j = 0) const override;
};

// Diagonal n x n matrix: n diagonal values. An off-diagonal entry reads 0;
// a write to one is discarded (debug builds stop on a non-zero write).
class DiagonalMatrix : public Matrix
{
public:
    explicit DiagonalMatrix(int n = 0);
    DiagonalMatrix(const DiagonalMatrix& other) : Matrix(other, KeepStorage()) {}
    DiagonalMatrix& operator=(const DiagonalMatrix& other) = default;

    using Matrix::SetLogicalSize;
    void SetLogicalSize(int n) { SetLogicalSize(n, n); }

    double& At(int i, int j = 0) override;
    double At(int i, int j = 0) const override;
    // Diagonal value i.
    double* Element(int i);

private:
    // Target of writable off-diagonal access, zeroed at every access so that
    // no write can reach another read.
    double zero_cell = 0.0;
};

}  // namespace Math_Group
