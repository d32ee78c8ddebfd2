// Every storage error ends the run with its text, framed by the error
// message format, and exit code 1.
#include <gtest/gtest.h>

#include <string>

#include "solvers/preconditioners.h"
#include "storage_test_support.h"
#include "test_support.h"

using namespace storage_test;

namespace
{
// Builds the complete text expected from the run's error format, so a test states just the message
// itself. "M2Mul: x" becomes a line break, eight exclamation marks, two spaces, "M2Mul: x" and two
// line breaks. Messages that do not use this frame are passed to the check as they are.
std::string Framed(const std::string& text)
{
    return "\n!!!!!!!!  " + text + "\n\n";
}

// Adds nothing to the base record; it lets a test set a model number that no storage model uses.
struct UnknownModelMatrix : StorageMatrix
{
};
}  // namespace

class StorageErrors : public StorageTest
{
};

TEST_F(StorageErrors, IndexOutsideTheMatrixNamesTheRoutine)
{
    // The routine named in the message depends on the model: model 6 reports under the M2 names
    // because it shares the row routines, and models 3 and 4 share the M34 names.
    const struct
    {
        int model;
        const char* set;
        const char* inc;
        const char* get;
    } cases[] = {
        {STORAGE_DENSE, "M1Set", "M1Inc", "M1Get"},
        {STORAGE_ROWS, "M2Set", "M2Inc", "M2Get"},
        {STORAGE_SYMMETRIC_COLUMNS, "M34Set", "M34Inc", "M34Get"},
        {STORAGE_COLUMNS, "M34Set", "M34Inc", "M34Get"},
        {STORAGE_JAGGED_DIAGONAL, "M5SetEntry", "M5Inc", "M5Get"},
        {STORAGE_ELLPACK, "M2Set", "M2Inc", "M2Get"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        MakeMatrix(c.model, 4);
        const std::string suffix = ": Feldgrenzenueberschreitung -> Abbruch!";
        // With dimension 4 the valid indices are 0 to 3. The three calls each break one bound: a
        // row one past the end, a negative column, and a column one past the end. The other index
        // is valid each time, so that one bound alone must trigger the error.
        PMX_EXPECT_FATAL(CurrentMatrixSet(4, 0, 1.0), Framed(c.set + suffix));
        PMX_EXPECT_FATAL(matrix_add_entry(0, -1, 1.0), Framed(c.inc + suffix));
        PMX_EXPECT_FATAL(CurrentMatrixGet(0, 4), Framed(c.get + suffix));
        CurrentMatrixDestroy();
    }
    MakeMatrix(STORAGE_ROWS, 4);
    PMX_EXPECT_FATAL(CurrentMatrixMul(7, 0, 1.0),
                     Framed("M2Mul: Feldgrenzenueberschreitung -> Abbruch!"));
}

TEST_F(StorageErrors, NegativeDimensionAndMissingMatrix)
{
    PMX_EXPECT_FATAL(CreateZeroedMatrix(-1, STORAGE_DENSE),
                     Framed("M1CreateMatrix: Negative Dimension -> Abbruch!"));
    PMX_EXPECT_FATAL(CreateZeroedMatrix(-3, STORAGE_ELLPACK),
                     Framed("M2CreateMatrix: Negative Dimension -> Abbruch!"));
    PMX_EXPECT_FATAL(CreateZeroedMatrix(-3, STORAGE_COLUMNS),
                     Framed("M34CreateMatrix: Negative Dimension -> Abbruch!"));
    // Each call here has a single fault. The resize to -1 is made while a matrix exists, and the
    // later resize to 3 is valid in itself, so it can fail only for want of a matrix.
    MakeMatrix(STORAGE_COLUMNS, 2);
    PMX_EXPECT_FATAL(CurrentMatrixResize(-1),
                     Framed("M34ResizeMatrix: Negative Dimension -> Abbruch!"));
    CurrentMatrixDestroy();
    // After the destroy the table is still bound; there is no matrix to resize.
    PMX_EXPECT_FATAL(CurrentMatrixResize(3),
                     Framed("M34ResizeMatrix: Keine Wurzel eingetragen -> Abbruch!"));
    PMX_EXPECT_FATAL(matrix_add_entry(0, 0, 1.0),
                     Framed("M34Inc: Keine Wurzel eingetragen -> Abbruch!"));
}

TEST_F(StorageErrors, NullVectorsAndSharedResidualArrays)
{
    double v[2] = {0.0, 0.0};
    double w[2] = {0.0, 0.0};
    // Models 5 and 6 have their own product but report the transposed product as M2MatTVek. M34
    // uses one text for both directions.
    const struct
    {
        int model;
        const char* product;
        const char* transposed;
        const char* preconditioner;
    } cases[] = {
        {STORAGE_DENSE, "M1MatVek", "M1MatTVek", "M1Vorkond"},
        {STORAGE_ROWS, "M2MatVek", "M2MatTVek", "M2Vorkond"},
        {STORAGE_COLUMNS, "M34Mat(T)Vek", "M34Mat(T)Vek", "M34Vorkond"},
        {STORAGE_JAGGED_DIAGONAL, "M5ApplyMatVek", "M2MatTVek", "M5Precondition"},
        {STORAGE_ELLPACK, "M6ApplyMatVek", "M2MatTVek", "M2Vorkond"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        MakeMatrix(c.model, 2);
        const std::string suffix = ": Nullzeiger -> Abbruch!";
        // The null is the first vector here and the second in the next two calls, so both argument
        // positions are covered.
        PMX_EXPECT_FATAL(CurrentMatrixMatVek(nullptr, v), Framed(c.product + suffix));
        PMX_EXPECT_FATAL(CurrentMatrixMatTVek(v, nullptr), Framed(c.transposed + suffix));
        PMX_EXPECT_FATAL(CurrentMatrixPrecondition(2, v, nullptr),
                         Framed(c.preconditioner + suffix));
        CurrentMatrixDestroy();
    }
    MakeMatrix(STORAGE_ROWS, 2);
    // The third array may be neither the second nor the first. The last call passes distinct
    // arguments, so the null is what gets reported.
    PMX_EXPECT_FATAL(MXResiduum(v, w, w), Framed("MXResiduum: Argumente falsch -> Abbruch!"));
    PMX_EXPECT_FATAL(MXResiduum(v, w, v), Framed("MXResiduum: Argumente falsch -> Abbruch!"));
    PMX_EXPECT_FATAL(MXResiduum(v, nullptr, w), Framed("MXResiduum: Nullzeiger -> Abbruch!"));
}

TEST_F(StorageErrors, DirichletOnAnUnknownModel)
{
    UnknownModelMatrix unknown;
    unknown.dimension = 2;
    // Row 0 lies inside dimension 2, which leaves the model number 9 as the only thing to refuse.
    unknown.model = 9;
    double b[2] = {0.0, 0.0};
    PMX_EXPECT_FATAL(
        {
            current_matrix = &unknown;
            MXRandbed(0, 1.0, b);
        },
        Framed("MXRandbed: Unbekanntes Speichermodell -> Abbruch!"));
    MakeMatrix(STORAGE_DENSE, 2);
    // Row 2 is the first one past a matrix of dimension 2. The message names MXRandbed itself, not
    // a routine of the dense model.
    PMX_EXPECT_FATAL(MXRandbed(2, 1.0, b),
                     Framed("MXRandbed: Feldgrenzenueberschreitung -> Abbruch!"));
}

TEST_F(StorageErrors, RecordOfAnotherModelIsNotTakenForTheBoundOne)
{
    // The pointer is kept so that this matrix can be made current again after the mismatch.
    StorageMatrix* dense = CreateZeroedMatrix(2, STORAGE_DENSE);
    SelectStorageModel(STORAGE_COLUMNS);  // the table no longer fits the current matrix
    // Entry (0, 0) exists in the dense matrix, so the error comes from the record's model and not
    // from the index. The M34 name shows that the column routines were the ones called.
    PMX_EXPECT_FATAL(CurrentMatrixGet(0, 0),
                     Framed("M34Get: Unbekanntes Speichermodell -> Abbruch!"));
    MakeMatrixCurrent(dense);
    PMX_EXPECT_FATAL(CreateZeroedMatrix(2, 7),
                     Framed("CreateZeroedMatrix: Unbekanntes Speichermodell -> Abbruch!"));
}

TEST_F(StorageErrors, StorageModelFiveNeedsTheGroundwaterMesh)
{
    const std::string missing =
        "Error in M5BuildMatrix: storage model 5 needs the GROUNDWATER_FLOW mesh, and there is "
        "neither a mesh of that process type nor exactly one mesh";
    PMX_EXPECT_FATAL(CreateZeroedMatrix(4, STORAGE_JAGGED_DIAGONAL), missing);
    // Two meshes, neither of them the groundwater mesh.
    all_meshes.push_back(mesh_test::BuildMesh(mesh_test::TwoTriangles()));
    // A second mesh is needed: a single mesh would be accepted whatever its process type, and the
    // error would not occur.
    all_meshes.push_back(mesh_test::BuildMesh(mesh_test::TwoTriangles()));
    PMX_EXPECT_FATAL(CreateZeroedMatrix(4, STORAGE_JAGGED_DIAGONAL), missing);
}

// The square of 2^31 - 1 is about 4.6e18 entries; at eight bytes each that is about 3.7e19 bytes,
// more than a 64-bit size can count.
TEST_F(StorageErrors, MemoryThatCannotBeHadEndsTheRun)
{
    // 2^31 - 1 rows of a dense matrix are far beyond any machine.
    PMX_EXPECT_FATAL(CreateZeroedMatrix(2147483647L, STORAGE_DENSE),
                     Framed("M1CreateMatrix: out of memory -> Abbruch!"));
}

// A block with an index outside the matrix fails as the increment of that
// entry would.
TEST_F(StorageErrors, BlockIncrementOutsideTheMatrixNamesTheIncrement)
{
    // The block covers (0, 1), (0, 4), (1, 1) and (1, 4). Column 4 is outside a matrix of
    // dimension 4, while both rows and column 1 are valid, so a block that is only partly outside
    // must fail too.
    const long rows[] = {0, 1};
    const long columns[] = {1, 4};
    const double values[] = {1.0, 2.0, 3.0, 4.0};
    const std::pair<int, const char*> cases[] = {{STORAGE_DENSE, "M1Inc"},
                                                 {STORAGE_ROWS, "M2Inc"},
                                                 {STORAGE_JAGGED_DIAGONAL, "M5Inc"},
                                                 {STORAGE_ELLPACK, "M2Inc"}};
    for (const auto& [model, name] : cases)
    {
        SCOPED_TRACE(model);
        MakeMatrix(model, 4);
        PMX_EXPECT_FATAL(CurrentMatrixIncBlock(rows, 2, columns, 2, values, 2),
                         Framed(std::string(name) + ": Feldgrenzenueberschreitung -> Abbruch!"));
        CurrentMatrixDestroy();
    }
}
