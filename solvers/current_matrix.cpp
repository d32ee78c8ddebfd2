// The current matrix, the operation table and the operations common to all
// storage models.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh_list.h"
#include "solvers/preconditioners.h"
#include "solvers/storage_checks.h"
#include "solvers/storage_columns.h"
#include "solvers/storage_dense.h"
#include "solvers/storage_ellpack.h"
#include "solvers/storage_jagged_diagonal.h"
#include "solvers/storage_rows.h"

namespace
{
// The attribute lets the table's lambdas that have a result type end without a return statement.
// It relies on MatrixStorageError not coming back, which in turn rests on ExitFatal.
[[noreturn]] void NoMatrixSelected()
{
    MatrixStorageError("CurrentMatrix", 1);
}

// Until a storage model is selected every slot ends the run with a message.
const MatrixOperations unbound_operations = {
    [](long, int, int) -> StorageMatrix* { NoMatrixSelected(); },
    []() -> StorageMatrix* { NoMatrixSelected(); },
    [](long) { NoMatrixSelected(); },
    []() { NoMatrixSelected(); },
    [](long, long, double) { NoMatrixSelected(); },
    [](long, long, double) { NoMatrixSelected(); },
    [](long, long, double) { NoMatrixSelected(); },
    [](long, long, double) { NoMatrixSelected(); },
    [](long, long, double) { NoMatrixSelected(); },
    [](long, long) -> double { NoMatrixSelected(); },
    [](long, long, long, long) { NoMatrixSelected(); },
    [](const double*, double*) { NoMatrixSelected(); },
    [](const double*, double*) { NoMatrixSelected(); },
    [](int, double*, double*) { NoMatrixSelected(); },
    [](CompressedRowExport&, const double*, double*, const double*, double*)
    { NoMatrixSelected(); },
    [](long, RowEntryVisitor, void*) { NoMatrixSelected(); },
};

// The operations bound for each storage model 1 to 6.
const MatrixOperations model_operations[6] = {
    {M1CreateMatrix, M1DeleteMatrix, M1ResizeMatrix, M1ZeroMatrix, M1Set, M1Inc, IncNegated, M1Mul,
     MulReciprocal, M1Get, CopyEntry, M1MatVek, M1MatTVek, M1Vorkond, ExportCSRByGet,
     M1VisitRow},
    {M2CreateMatrix, M2DeleteMatrix, M2ResizeMatrix, M2ZeroMatrix, M2Set, M2Inc, IncNegated, M2Mul,
     MulReciprocal, M2Get, CopyEntry, M2MatVek, M2MatTVek, M2Vorkond, M2ExportCSR, M2VisitRow},
    {M34CreateMatrix, M34DeleteMatrix, M34ResizeMatrix, M34ZeroMatrix, M34Set, M34Inc, IncNegated,
     M34Mul, MulReciprocal, M34Get, CopyEntry, M34ApplyMatVek, M34ApplyMatTVek, M34Vorkond,
     ExportCSRByGet, M34VisitRow},
    {M34CreateMatrix, M34DeleteMatrix, M34ResizeMatrix, M34ZeroMatrix, M34Set, M34Inc, IncNegated,
     M34Mul, MulReciprocal, M34Get, CopyEntry, M34ApplyMatVek, M34ApplyMatTVek, M34Vorkond,
     ExportCSRByGet, M34VisitRow},
    {M5BuildMatrix, M5DeleteMatrix, M2ResizeMatrix, M5ZeroMatrix, M5SetEntry, M5Inc, IncNegated,
     M2Mul, MulReciprocal, M5Get, CopyEntry, M5ApplyMatVek, M2MatTVek, M5Precondition, M2ExportCSR,
     M2VisitRow},
    {M2CreateMatrix, M2DeleteMatrix, M2ResizeMatrix, M2ZeroMatrix, M2Set, M2Inc, IncNegated, M2Mul,
     MulReciprocal, M2Get, CopyEntry, M6ApplyMatVek, M2MatTVek, M2Vorkond, M2ExportCSR, M2VisitRow},
};

// The position of a text is its error code, so a new text goes at the end. The code here uses 1
// for no current matrix, 2 for a row out of range, 3 for a null pointer, 4 for an unknown model
// and 5 for unsuitable arguments.
const char* const storage_error_texts[] = {
    "Negative Dimension", "Keine Wurzel eingetragen",   "Feldgrenzenueberschreitung",
    "Nullzeiger",         "Unbekanntes Speichermodell", "Argumente falsch",
    "out of memory",
};
}  // namespace

StorageMatrix* current_matrix = nullptr;
// A copy of one row of model_operations after a selection. It stays bound until the next
// selection, whichever matrix is then used.
MatrixOperations MatrixOperationTable = unbound_operations;
// A reference to the slot itself, not a copy of its pointer, so a call through it follows each
// later change of model.
void (*&matrix_add_entry)(long, long, double) = MatrixOperationTable.CurrentMatrixInc;

// Zero means not set yet; SparseInitialEntries and SparseGrowthStep then return the
// three-dimensional values 33 and 6.
int32_t sparse_initial_entries = 0;
int32_t sparse_growth_step = 0;

void MatrixStorageError(const char* name, int code)
{
    // The count follows the array, so codes 0 to 6 have a text and others print "?".
    const int known = static_cast<int>(sizeof(storage_error_texts) / sizeof(*storage_error_texts));
    const char* text = code >= 0 && code < known ? storage_error_texts[code] : "?";
    MsgError(std::string(name) + ": " + text + " -> Abbruch!");
    ExitFatal();
}

void SetSparseCapacities()
{
    SetSparseCapacities(problem_dimension_index);
}

void SetSparseCapacities(int problem_dimension)
{
    switch (problem_dimension)
    {
        case 0:
            sparse_initial_entries = 3;
            sparse_growth_step = 1;
            break;
        case 1:
            sparse_initial_entries = 11;
            sparse_growth_step = 2;
            break;
        default:  // three-dimensional, also for an index outside 0 to 2
            sparse_initial_entries = 33;
            sparse_growth_step = 6;
            break;
    }
}

int32_t SparseInitialEntries()
{
    return sparse_initial_entries > 0 ? sparse_initial_entries : 33;
}

int32_t SparseGrowthStep()
{
    return sparse_growth_step > 0 ? sparse_growth_step : 6;
}

int SelectStorageModel(int model)
{
    // An unknown model returns 0 and leaves the table as it was. Models count from 1 and the array
    // from 0, so model 5 takes entry 4.
    if (model < STORAGE_DENSE || model > STORAGE_ELLPACK) return 0;
    MatrixOperationTable = model_operations[model - 1];
    return 1;
}

// The table's operations work on current_matrix without being told its model, so the pointer and
// the table have to change together. A null matrix changes neither and returns 0.
int MakeMatrixCurrent(StorageMatrix* matrix)
{
    if (!matrix) return 0;
    current_matrix = matrix;
    return SelectStorageModel(matrix->model);
}

StorageMatrix* CreateZeroedMatrix(long dimension, int model, int unused)
{
    // The order matters: the create slot belongs to the selected model, and the zero slot works on
    // the current matrix, so the new matrix has to be made current between the two calls.
    if (!SelectStorageModel(model)) MatrixStorageError("CreateZeroedMatrix", 4);
    StorageMatrix* matrix = MatrixOperationTable.CurrentMatrixCreate(dimension, model, unused);
    MakeMatrixCurrent(matrix);
    MatrixOperationTable.CurrentMatrixZero();
    return matrix;
}

// Shared by all storage models: it goes through the increment slot, so it adds -x by the rules of
// the model bound at the time of the call.
void IncNegated(long i, long j, double x)
{
    MatrixOperationTable.CurrentMatrixInc(i, j, -x);
}

void CurrentMatrixIncBlock(const long* rows, int row_count, const long* columns, int column_count,
                           const double* values, int stride)
{
    // The bound increment tells the storage apart: M2Inc stands for models 2 and 6, M5Inc for
    // model 5. Those go to RowIncBlock as a whole block; a model bound to another increment takes
    // the entry loop below.
    void (*const increment)(long, long, double) = MatrixOperationTable.CurrentMatrixInc;
    if (increment == M2Inc || increment == M5Inc)
    {
        RowIncBlock(rows, row_count, columns, column_count, values, stride,
                    increment == M2Inc ? "M2Inc" : "M5Inc");
        return;
    }
    // The stride may exceed column_count, so that a block can be part of a wider array: with
    // stride 4, the value for r = 1, c = 2 is values[6].
    for (int r = 0; r < row_count; ++r)
        for (int c = 0; c < column_count; ++c)
            increment(rows[r], columns[c], values[r * stride + c]);
}

void CurrentMatrixPrefetchRows(const long* rows, int row_count)
{
    // Having no current matrix is no error here, unlike in the operations below. The dense and
    // column models are passed over too, so a caller need not know the model.
    if (!current_matrix) return;
    const int model = current_matrix->model;
    // The cast to M2Matrix is valid only for models whose matrices are built on that type; a model
    // added to this test must meet the same condition.
    if (model == STORAGE_ROWS || model == STORAGE_JAGGED_DIAGONAL || model == STORAGE_ELLPACK)
        RowPrefetch(static_cast<const M2Matrix&>(*current_matrix), rows, row_count);
}

void MulReciprocal(long i, long j, double x)
{
    // The reciprocal is rounded before the product, so the result can differ in the last digit
    // from a direct division. x must not be zero.
    MatrixOperationTable.CurrentMatrixMul(i, j, 1.0 / x);
}

void CopyEntry(long i, long j, long k, long l)
{
    // The target (i, j) comes first and the source (k, l) second.
    MatrixOperationTable.CurrentMatrixSet(i, j, MatrixOperationTable.CurrentMatrixGet(k, l));
}

// Writes the largest absolute value of each row, so row_max needs one place per row of the matrix.
// A row without non-zero entries gives 0.
void CurrentMatrixRowMaxima(double* row_max)
{
    if (!current_matrix) MatrixStorageError("CurrentMatrixRowMaxima", 1);
    if (!row_max) MatrixStorageError("CurrentMatrixRowMaxima", 3);
    const int32_t n = current_matrix->dimension;
    switch (current_matrix->model)
    {
        case STORAGE_DENSE:
        {
            const M1Matrix& m = CurrentM1("CurrentMatrixRowMaxima");
            for (int32_t i = 0; i < n; ++i)
            {
                // The index is widened before the multiplication: for n = 50000 the last row
                // starts at 2499950000, which does not fit in 32 bits.
                const double* row = m.data.data() + static_cast<std::size_t>(i) * n;
                row_max[i] = 0.0;
                for (int32_t j = 0; j < n; ++j)
                    row_max[i] = std::max(row_max[i], std::fabs(row[j]));
            }
            return;
        }
        case STORAGE_SYMMETRIC_COLUMNS:
        case STORAGE_COLUMNS:
            M34RowMaxima(CurrentM34("CurrentMatrixRowMaxima"), row_max);
            return;
        default:  // the row models 2, 5 and 6
        {
            const M2Matrix& m = CurrentM2("CurrentMatrixRowMaxima");
            for (int32_t i = 0; i < n; ++i)
            {
                const double* v = m.rows.Value(i);
                row_max[i] = 0.0;
                // Only the stored entries are visited; those not stored are zero and could not
                // raise the maximum.
                for (int32_t k = 0; k < m.rows.count[i]; ++k)
                    row_max[i] = std::max(row_max[i], std::fabs(v[k]));
            }
        }
    }
}

// r = b - A x
void MXResiduum(const double* x, const double* b, double* r)
{
    if (!current_matrix) MatrixStorageError("MXResiduum", 1);
    if (!x || !b || !r) MatrixStorageError("MXResiduum", 3);
    // r first receives A x and is then overwritten with b - r. Sharing it with b would lose b
    // before the subtraction, and sharing it with x would destroy the input during the product.
    if (b == r || x == r) MatrixStorageError("MXResiduum", 5);
    MatrixOperationTable.CurrentMatrixMatVek(x, r);
    MLinearCombination(b, 1.0, r, -1.0, r, current_matrix->dimension);
}

void MXRandbed(long row, double value, double* b)
{
    // The checks come before the first read of an entry. They also ensure that the switch at the
    // end meets a model it has a case for.
    if (!current_matrix) MatrixStorageError("MXRandbed", 1);
    const int model = current_matrix->model;
    if (model < STORAGE_DENSE || model > STORAGE_ELLPACK) MatrixStorageError("MXRandbed", 4);
    if (!b) MatrixStorageError("MXRandbed", 3);
    const long n = current_matrix->dimension;
    if (row < 0 || row >= n) MatrixStorageError("MXRandbed", 2);
    // The diagonal d, or when it is zero the nearest usable one (row + k
    // before row - k), else the machine epsilon.
    double d = CurrentMatrixGet(row, row);
    // The search widens one step at a time on both sides and stops at the first hit. For row 1
    // with the diagonals 4, 0, 0, 7 it tries row 2, finds zero, then takes 4 from row 0; were row
    // 2 to hold 9, d would be 9. When one side runs out of the matrix, the other goes on.
    if (std::fabs(d) < DBL_MIN)
    {
        bool found = false;
        for (long k = 0; k < n && !found; ++k)
        {
            if (row + k < n && std::fabs(CurrentMatrixGet(row + k, row + k)) > DBL_MIN)
            {
                d = CurrentMatrixGet(row + k, row + k);
                found = true;
            }
            else if (row - k >= 0 && std::fabs(CurrentMatrixGet(row - k, row - k)) > DBL_MIN)
            {
                d = CurrentMatrixGet(row - k, row - k);
                found = true;
            }
        }
        // Reached when no diagonal is usable, so that the elimination still receives a non-zero d.
        if (!found) d = DBL_EPSILON;
    }
    // Models 2 and 6 share one elimination, as do 3 and 4, while model 5 has its own although it
    // is also a row model.
    switch (model)
    {
        case STORAGE_DENSE:
            M1EliminateDirichlet(row, value, b, d);
            break;
        case STORAGE_ROWS:
        case STORAGE_ELLPACK:
            M2EliminateDirichlet(row, value, b, d);
            break;
        case STORAGE_SYMMETRIC_COLUMNS:
        case STORAGE_COLUMNS:
            M34EliminateDirichlet(row, value, b, d);
            break;
        case STORAGE_JAGGED_DIAGONAL:
            M5EliminateDirichlet(row, value, b, d);
            break;
    }
}

// Each row: the diagonal, then every other non-zero entry in column order.
void ExportCSRByGet(CompressedRowExport& csr, const double* in1, double* out1, const double* in2,
                    double* out2)
{
    if (!current_matrix) MatrixStorageError("ExportCSRByGet", 1);
    const int32_t n = current_matrix->dimension;
    csr.values.clear();
    csr.columns.clear();
    // Row starts and columns count from 1. The matrix with rows (4, 0) and (1, 3) gives values 4,
    // 3, 1, columns 1, 2, 1 and row starts 1, 2, 4; the last start is one past the final entry.
    csr.row_starts.assign(1, 1);
    for (int32_t j = 0; j < n; ++j)
    {
        // The diagonal is written even when it is zero, so each row has at least one entry and
        // begins with its diagonal.
        csr.values.push_back(CurrentMatrixGet(j, j));
        csr.columns.push_back(j + 1);
        for (int32_t k = 0; k < n; ++k)
        {
            // The diagonal counts as zero here because it has already been written; reading it
            // again would export it twice.
            const double a = k == j ? 0.0 : CurrentMatrixGet(j, k);
            if (a == 0.0) continue;
            csr.values.push_back(a);
            csr.columns.push_back(k + 1);
        }
        csr.row_starts.push_back(static_cast<int32_t>(csr.values.size()) + 1);
    }
    // Rows keep their order in this export, so the vectors are copied unchanged. A pair with a
    // null pointer is skipped.
    if (in1 && out1) std::copy(in1, in1 + n, out1);
    if (in2 && out2) std::copy(in2, in2 + n, out2);
}
