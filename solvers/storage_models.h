// The global equation-system matrix in six storage models, reached through
// one current matrix and one table of operations bound for its model.
//
// Everything outside the storage layer works on `current_matrix` only through
// `MatrixOperationTable` (or the forwarding functions below): element assembly
// adds entries with `matrix_add_entry`, processes and conditions read and set
// entries, the solvers call the products, `MXResiduum` and the preconditioner.
// Making another matrix current rebinds the whole table.
#pragma once

#include <cstdint>
#include <vector>

enum StorageModel : int32_t
{
    STORAGE_DENSE = 1,              // full n x n array, row-major
    STORAGE_ROWS = 2,               // one unsorted entry list per row
    STORAGE_SYMMETRIC_COLUMNS = 3,  // diagonal + sorted upper column lists, symmetric
    STORAGE_COLUMNS = 4,            // as 3, upper and lower value per entry
    STORAGE_JAGGED_DIAGONAL = 5,    // jagged diagonals on the groundwater mesh
    STORAGE_ELLPACK = 6,            // the rows of model 2, ELLPACK-ordered product
};

// Every matrix record begins with its dimension (rows = columns) and its
// storage model; the table selection relies on the model.
struct StorageMatrix
{
    int32_t dimension = 0;
    int32_t model = 0;
    virtual ~StorageMatrix() = default;
};

// 1-based compressed rows written by the export slot; each row begins with
// its diagonal.
struct CompressedRowExport
{
    std::vector<double> values;
    std::vector<int32_t> row_starts;  // n + 1 entries, the last = entries + 1
    std::vector<int32_t> columns;
};

// Called for one stored position (row, column) of a row with its value.
using RowEntryVisitor = void (*)(void* context, long column, double value);

// The sixteen operations on the current matrix.
struct MatrixOperations
{
    StorageMatrix* (*CurrentMatrixCreate)(long dimension, int model, int unused);
    StorageMatrix* (*CurrentMatrixDestroy)();  // gives null for the caller to store
    void (*CurrentMatrixResize)(long dimension);
    void (*CurrentMatrixZero)();
    void (*CurrentMatrixSet)(long i, long j, double x);  // A(i,j) = x
    void (*CurrentMatrixInc)(long i, long j, double x);  // A(i,j) += x
    void (*CurrentMatrixDec)(long i, long j, double x);  // A(i,j) -= x
    void (*CurrentMatrixMul)(long i, long j, double x);  // A(i,j) *= x
    void (*CurrentMatrixDiv)(long i, long j, double x);  // A(i,j) /= x
    double (*CurrentMatrixGet)(long i, long j);
    void (*CurrentMatrixCopy)(long i, long j, long k, long l);  // A(i,j) = A(k,l)
    void (*CurrentMatrixMatVek)(const double* x, double* y);    // y = A x
    void (*CurrentMatrixMatTVek)(const double* x, double* y);   // y = A^T x
    void (*CurrentMatrixPrecondition)(int mode, double* out, double* in);
    // Compressed rows of the matrix; also copies in1 to out1 and in2 to out2
    // (each pair skipped when one of the two is null).
    void (*CurrentMatrixExportCSR)(CompressedRowExport& csr, const double* in1, double* out1,
                                   const double* in2, double* out2);
    // visit(context, j, A(i, j)) for every stored position (i, j) of row i,
    // the diagonal included, in no particular order; a position that is not
    // stored is 0. The visitor may change the values of the row's positions
    // (set, multiply), but not add positions. Every row of the dense model
    // holds all its positions; model 3 answers its lower positions with the
    // mirrored upper values.
    void (*CurrentMatrixVisitRow)(long i, RowEntryVisitor visit, void* context);
};

extern StorageMatrix* current_matrix;
extern MatrixOperations MatrixOperationTable;
// The increment slot of the table under the name the assembly uses: one
// pointer with two names.
extern void (*&matrix_add_entry)(long i, long j, double x);

// The increment slot applied to a block of entries: values[r * stride + c]
// added to A(rows[r], columns[c]) row after row, column after column, as that
// many increments would. The row models add a block row by row (RowIncBlock);
// every other binding of the slot takes the entries one by one.
void CurrentMatrixIncBlock(const long* rows, int row_count, const long* columns, int column_count,
                           const double* values, int stride);

// Asks the memory system for the rows of the current matrix that an
// increment is about to reach; a hint that changes nothing. The rows of an
// element lie far apart in the row models and are mostly out of the cache
// when its matrix is added: requested before the element matrices are
// computed, they arrive meanwhile. Other models, rows outside the matrix and
// no current matrix are passed over.
void CurrentMatrixPrefetchRows(const long* rows, int row_count);

// Initial entries of a new sparse row or column and the step by which a full
// one grows (0 until SetSparseCapacities).
extern int32_t sparse_initial_entries;
extern int32_t sparse_growth_step;

// Capacities by the problem dimension index of the mesh: 0 -> 3/1,
// 1 -> 11/2, 2 -> 33/6; any other index (no mesh) takes the
// three-dimensional values.
void SetSparseCapacities();
void SetSparseCapacities(int problem_dimension);
// The capacities in use: the three-dimensional values while none are set.
int32_t SparseInitialEntries();
int32_t SparseGrowthStep();

// Binds the table for model 1 to 6 and gives 1; 0 for any other value, the
// table left as it was.
int SelectStorageModel(int model);
// current_matrix = matrix and the table bound for its model; gives the
// result of SelectStorageModel (0 and an unchanged table for null).
int MakeMatrixCurrent(StorageMatrix* matrix);
// A new zeroed matrix of the model, left current.
StorageMatrix* CreateZeroedMatrix(long dimension, int model, int unused = 0);

// The largest magnitude of every row of the current matrix (dimension
// values), from its stored entries.
void CurrentMatrixRowMaxima(double* row_max);

// r = b - A x for the current matrix; b and r must be different arrays, and
// so must x and r.
void MXResiduum(const double* x, const double* b, double* r);
// Imposes the Dirichlet value on equation `row`: the column is eliminated into
// b, row and column are cleared, the diagonal d kept (or the nearest non-zero
// diagonal when it is zero) and b[row] = d * value.
void MXRandbed(long row, double value, double* b);

// "name: <text of code> -> Abbruch!" through MsgError, then exit code 1.
// Codes: 0 negative dimension, 1 no current matrix, 2 index out of range,
// 3 null vector, 4 unknown storage model, 5 wrong arguments, 6 out of memory.
[[noreturn]] void MatrixStorageError(const char* name, int code);

// The generic operations, bound for every model.
void IncNegated(long i, long j, double x);
void MulReciprocal(long i, long j, double x);
void CopyEntry(long i, long j, long k, long l);
// Compressed rows through the bound get (models 1, 3, 4).
void ExportCSRByGet(CompressedRowExport& csr, const double* in1, double* out1, const double* in2,
                    double* out2);

// Forwarding functions to the bound operations.
inline void CurrentMatrixZero()
{
    MatrixOperationTable.CurrentMatrixZero();
}
inline void CurrentMatrixSet(long i, long j, double x)
{
    MatrixOperationTable.CurrentMatrixSet(i, j, x);
}
inline void CurrentMatrixInc(long i, long j, double x)
{
    MatrixOperationTable.CurrentMatrixInc(i, j, x);
}
inline void CurrentMatrixDec(long i, long j, double x)
{
    MatrixOperationTable.CurrentMatrixDec(i, j, x);
}
inline void CurrentMatrixMul(long i, long j, double x)
{
    MatrixOperationTable.CurrentMatrixMul(i, j, x);
}
inline void CurrentMatrixDiv(long i, long j, double x)
{
    MatrixOperationTable.CurrentMatrixDiv(i, j, x);
}
inline double CurrentMatrixGet(long i, long j)
{
    return MatrixOperationTable.CurrentMatrixGet(i, j);
}
inline void CurrentMatrixMatVek(const double* x, double* y)
{
    MatrixOperationTable.CurrentMatrixMatVek(x, y);
}
inline void CurrentMatrixMatTVek(const double* x, double* y)
{
    MatrixOperationTable.CurrentMatrixMatTVek(x, y);
}
inline void CurrentMatrixPrecondition(int mode, double* out, double* in)
{
    MatrixOperationTable.CurrentMatrixPrecondition(mode, out, in);
}
inline StorageMatrix* CurrentMatrixCreate(long dimension, int model, int unused = 0)
{
    return MatrixOperationTable.CurrentMatrixCreate(dimension, model, unused);
}
inline StorageMatrix* CurrentMatrixDestroy()
{
    return MatrixOperationTable.CurrentMatrixDestroy();
}
inline void CurrentMatrixResize(long dimension)
{
    MatrixOperationTable.CurrentMatrixResize(dimension);
}
inline void CurrentMatrixCopy(long i, long j, long k, long l)
{
    MatrixOperationTable.CurrentMatrixCopy(i, j, k, l);
}
inline void CurrentMatrixExportCSR(CompressedRowExport& csr, const double* in1, double* out1,
                                   const double* in2, double* out2)
{
    MatrixOperationTable.CurrentMatrixExportCSR(csr, in1, out1, in2, out2);
}
// visit(j, a) for every stored position (i, j) of row i with its value a.
template <typename Visit>
inline void CurrentMatrixVisitRow(long i, Visit& visit)
{
    MatrixOperationTable.CurrentMatrixVisitRow(
        i, [](void* context, long j, double a) { (*static_cast<Visit*>(context))(j, a); }, &visit);
}
