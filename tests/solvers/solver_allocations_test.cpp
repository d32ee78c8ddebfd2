// The iterations of the solvers allocate nothing: a solve of many
// iterations allocates exactly as often as one of a few.
#include <gtest/gtest.h>

#include "allocation_counting.h"
#include "solver_test_support.h"

using namespace solver_test;

namespace
{
class SolverAllocations : public SolverTest
{
protected:
    // Allocations of one solve that runs to the limit (tolerance 0 is never
    // met), the matrix assembled and multiplied once beforehand.
    std::size_t AllocationsOfSolve(int method, int model, int code, int limit)
    {
        const TestSystem s = GridSystem(8, method == static_cast<int>(LinearSolverMethod::CG));
        Assemble(s, model);
        std::vector<double> b = s.b, x(s.x.size(), 0.0), y(s.x.size());
        CurrentMatrixMatVek(x.data(), y.data());
        Settings settings;
        settings.precond_code = code;
        settings.tolerance = 0.0;
        settings.criterion = 0;
        settings.max_iterations = limit;
        Apply(settings);
        testing::internal::CaptureStdout();
        const std::size_t before = allocation_counting::Count();
        const int32_t count = LinearSolverRoutineOf(method)(b.data(), x.data(), 64);
        const std::size_t after = allocation_counting::Count();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(count, limit);
        return after - before;
    }
};

TEST_F(SolverAllocations, NoneInsideTheIterations)
{
    for (int model : {STORAGE_ROWS, STORAGE_COLUMNS, STORAGE_JAGGED_DIAGONAL, STORAGE_ELLPACK})
        for (int code : {0, 1, 111})
            for (int method : iterative_methods)
            {
                if (code == 111 && model != STORAGE_COLUMNS) continue;  // no factorisation
                SCOPED_TRACE("model " + std::to_string(model) + ", code " + std::to_string(code) +
                             ", method " + std::to_string(method));
                const std::size_t few = AllocationsOfSolve(method, model, code, 3);
                const std::size_t many = AllocationsOfSolve(method, model, code, 30);
                EXPECT_GT(few, 0u);  // the work vectors of the solve
                EXPECT_EQ(few, many);
            }
}
}  // namespace
