// Source terms and Dirichlet conditions in a process's equation system:
// time curves (with the additive offset), functions, conditional copies,
// increments of Newton iterations, velocity components, the rows they land
// on, and the index tables of the system.
#include <cmath>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "conditions/source_term.h"
#include "control/base/curves.h"
#include "control/base/functions.h"
#include "control/base/step_state.h"
#include "process_test_support.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace
{
class IncorporateConditions : public process_test::ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        current_time = 0.5;
        // Curve 1 rises from 0 to 1 over [0, 1]; curve 2 covers [1, 2] only;
        // curve 3 is 3 and curve 4 is 0 throughout.
        curve_table = {{{1, 1}}, {{0, 0, 1, 1}}, {{1, 0, 2, 1}}, {{0, 3, 1, 3}}, {{0, 0, 1, 0}}};
        curve_count = static_cast<int>(curve_table.size());
    }
    void TearDown() override
    {
        ProcessTest::TearDown();
        current_time = 0.0;
        curve_table.clear();
        curve_count = 0;
        fct_functions.clear();
    }

    // A created process of the type on the three-node line mesh, and the
    // function F, rising from 4 to 8 over [0, 1].
    CNQProcess& Create(ProcessTypeId type = LIQUID_FLOW)
    {
        pmx_test::TempDir dir;
        dir.Write("m.fct", "#FUNCTION\n$TYPE\nF\n$VARIABLES\nTIME VALUE\n$DATA\n0 4\n1 8\n#STOP\n");
        fct_functions.clear();
        testing::internal::CaptureStdout();
        FCTRead(dir / "m");
        testing::internal::GetCapturedStdout();
        AddLineMesh();
        AddTimeControl(ProcessTypeName(type));
        CNQProcess& p = AddProcess(type);
        ConfigureAndCreate();
        return p;
    }
    // The system zeroed with a unit diagonal, so that a Dirichlet value v
    // leaves b = v in its row.
    static void UnitSystem(CNQProcess& p)
    {
        ZeroLinearSolver(p.equation_system);
        for (long i = 0; i < p.equation_system->dimension; ++i)
            CurrentMatrixSet(i, i, 1.0);
    }
    static CNodalBoundaryValue& Fix(CNQProcess& p, long node, double value)
    {
        return process_test::AddDirichlet(p, node, value);
    }
    static CNodalSourceValue& Source(CNQProcess& p, long node, double value)
    {
        auto record = std::make_shared<CNodalSourceValue>();
        record->geo_node_number = record->msh_node_number = node;
        record->node_value = value;
        p.st_nodes.push_back(record);
        return *record;
    }
    static std::string Boundary(CNQProcess& p)
    {
        testing::internal::CaptureStdout();
        p.IncorporateBoundaryConditions(-1);
        return testing::internal::GetCapturedStdout();
    }
    static std::vector<double> Rhs(const CNQProcess& p)
    {
        return std::vector<double>(p.equation_system->b.begin(), p.equation_system->b.begin() + 3);
    }
};

const char* const kNoFunction =
    "Warning in CNQProcess::IncorporateBoundaryConditions - no FCT data\n";

// One record at node 1 with value 2, by curve, function and conditional
// copy. b starts at -1 in row 1, which a condition not imposed leaves.
TEST_F(IncorporateConditions, DirichletValues)
{
    struct Case
    {
        const char* what;
        int curve;
        const char* function;
        int conditional;
        double imposed;
        const char* printed;
    };
    const Case cases[] = {
        {"plain", -1, "", 0, 2.0, ""},
        {"curve 1 at 0.5", 1, "", 0, 1.0, ""},
        {"curve 3 added", 10000003, "", 0, 2.0 + 3.0, ""},
        {"curve 4 added, 0", 10000004, "", 0, 0.0, ""},
        {"curve outside its range", 2, "", 0, -1.0, ""},
        {"function F at 0.5", -1, "F", 0, 2.0 * 6.0, ""},
        {"missing function", 1, "G", 0, 1.0, kNoFunction},
        {"conditional copy of node 2", -1, "", 1, 7.0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        process_test::ResetRunState();
        CNQProcess& p = Create();
        const int u = p.GetNodeValueIndex("PRESSURE1");
        p.StoreNodeValue(2, u + 1, 7.0);
        CNodalBoundaryValue& record = Fix(p, 1, 2.0);
        record.CurveIndex = c.curve;
        record.fct_name = c.function;
        record.conditional = c.conditional;
        record.substitute_node_number = 2;
        UnitSystem(p);
        p.equation_system->b[1] = -1.0;
        EXPECT_EQ(Boundary(p), c.printed);
        EXPECT_EQ(Rhs(p), (std::vector<double>{0.0, c.imposed, 0.0}));
    }
}

// A periodic condition multiplies by sin(6.28318 t / period + phase), with
// the constant as it stands (not 2 pi).
TEST_F(IncorporateConditions, PeriodicCondition)
{
    CNQProcess& p = Create();
    CBoundaryCondition condition;
    condition.periodic = true;
    condition.periodic_length = 1.0;
    condition.periodic_phase = 0.5;
    Fix(p, 1, 2.0);
    p.bc_node_conditions.back() = &condition;
    current_time = 0.25;
    UnitSystem(p);
    Boundary(p);
    EXPECT_EQ(p.equation_system->b[1], 2.0 * std::sin(6.28318 / 4.0 + 0.5));
}

// The Dirichlet elimination moves the column into the right-hand side and
// clears row and column.
TEST_F(IncorporateConditions, Elimination)
{
    CNQProcess& p = Create();
    UnitSystem(p);
    CurrentMatrixSet(0, 1, -1.0);
    CurrentMatrixSet(2, 1, -1.0);
    Fix(p, 1, 2.0);
    // A negative node is passed over.
    Fix(p, -1, 5.0).msh_node_number = -1;
    Boundary(p);
    EXPECT_EQ(Rhs(p), (std::vector<double>{2.0, 2.0, 2.0}));
    EXPECT_EQ(CurrentMatrixGet(0, 1), 0.0);
    EXPECT_EQ(CurrentMatrixGet(2, 1), 0.0);
    EXPECT_EQ(CurrentMatrixGet(1, 1), 1.0);
}

// Newton iterations impose the increment from the current new level; a
// target equal to it imposes 0.
TEST_F(IncorporateConditions, NewtonIncrements)
{
    CNQProcess& p = Create(GROUNDWATER_FLOW);
    p.numerics->nonlinear_method = static_cast<int>(NonLinearMethod::NEWTON);
    const int h = p.GetNodeValueIndex("HEAD");
    p.StoreNodeValue(0, h + 1, 4.0);
    p.StoreNodeValue(2, h + 1, 3.0);
    Fix(p, 0, 5.0);
    Fix(p, 2, 3.0);
    UnitSystem(p);
    Boundary(p);
    EXPECT_EQ(Rhs(p), (std::vector<double>{1.0, 0.0, 0.0}));
}

// A conditional record that names none of the coupled variables has no
// value to copy: it is left out with a warning.
TEST_F(IncorporateConditions, ConditionalWithoutVariable)
{
    CNQProcess& p = Create();
    CNodalBoundaryValue& record = Fix(p, 1, 2.0);
    record.conditional = 1;
    record.pcs_pv_name = "TEMPERATURE1";
    record.substitute_node_number = 2;
    UnitSystem(p);
    EXPECT_EQ(Boundary(p),
              "Warning in CNQProcess::IncorporateBoundaryConditions - the conditional condition "
              "of TEMPERATURE1 at node 1 names no variable of LIQUID_FLOW; it is left out\n");
    EXPECT_EQ(Rhs(p), (std::vector<double>{0.0, 0.0, 0.0}));
}

// Source terms add f times their value; a curve that does not cover the
// time is reported and counts with factor 1.
TEST_F(IncorporateConditions, SourceTerms)
{
    CNQProcess& p = Create();
    Source(p, 0, 2.0);
    Source(p, 2, 2.0).CurveIndex = 1;
    Source(p, 2, 1.0);
    Source(p, -1, 9.0);
    UnitSystem(p);
    testing::internal::CaptureStdout();
    p.IncorporateSourceTerms(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Rhs(p), (std::vector<double>{2.0, 0.0, 2.0}));

    p.st_nodes.clear();
    Source(p, 1, 3.0).CurveIndex = 2;
    UnitSystem(p);
    testing::internal::CaptureStdout();
    p.IncorporateSourceTerms(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n!!! Time dependent curve is not found. Results are not guaranteed \n"
              " in void CNQProcess::IncorporateSourceTerms(const double Scaling)\n");
    EXPECT_EQ(Rhs(p), (std::vector<double>{0.0, 3.0, 0.0}));

    // Source terms first, then the Dirichlet values over them.
    Fix(p, 1, 5.0);
    UnitSystem(p);
    testing::internal::CaptureStdout();
    p.IncorporateConditions();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Rhs(p), (std::vector<double>{0.0, 5.0, 0.0}));
}

// With its source term beside it a record may take the term's function in
// place of its curve: by name, or on a mesh marked LOCAL the function of
// the process's number (F, the only one). Records past the list of terms
// have none.
TEST_F(IncorporateConditions, SourceTermsWithTheirFunctions)
{
    CNQProcess& p = Create();
    CSourceTerm named;
    named.fct_name = "F";
    CSourceTerm missing;
    missing.fct_name = "G";
    Source(p, 0, 2.0).CurveIndex = 3;
    Source(p, 1, 2.0).CurveIndex = 3;
    Source(p, 2, 2.0).CurveIndex = 3;
    p.st_node_terms = {&named, &missing};
    UnitSystem(p);
    testing::internal::CaptureStdout();
    p.IncorporateSourceTerms(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in CNQProcess::IncorporateSourceTerms - no FCT data\n");
    EXPECT_EQ(Rhs(p), (std::vector<double>{2.0 * 6.0, 2.0 * 3.0, 2.0 * 3.0}));

    p.mesh->geo_name = "LOCAL_COLUMN";
    UnitSystem(p);
    p.IncorporateSourceTerms(-1);
    EXPECT_EQ(Rhs(p), (std::vector<double>{2.0 * 6.0, 2.0 * 6.0, 2.0 * 3.0}));
}

// The velocity-component form takes only the records of its component.
TEST_F(IncorporateConditions, VelocityComponents)
{
    CNQProcess& p = Create();
    Fix(p, 0, 1.0).pcs_pv_name = "VELOCITY1_X";
    Fix(p, 1, 2.0).pcs_pv_name = "VELOCITY1_Y";
    CNodalBoundaryValue& additive = Fix(p, 2, 2.0);
    additive.pcs_pv_name = "VELOCITY1_Y";
    // Curve 3 multiplies.
    additive.CurveIndex = 3;
    UnitSystem(p);
    p.IncorporateBoundaryConditions(-1, 1);
    EXPECT_EQ(Rhs(p), (std::vector<double>{0.0, 2.0, 6.0}));
}

// Per primary variable: its new column, the node count and kind 2.
TEST_F(IncorporateConditions, EquationIndexTables)
{
    CNQProcess& p = Create();
    p.BuildEquationIndexTables();
    const LinearSolverRecord& eqs = *p.equation_system;
    EXPECT_EQ(eqs.unknown_columns, (std::vector<int32_t>{p.GetNodeValueIndex("PRESSURE1") + 1}));
    EXPECT_EQ(eqs.unknown_block_lengths, (std::vector<int32_t>{3}));
    EXPECT_EQ(eqs.unknown_codes, (std::vector<int32_t>{2}));
}

using IncorporateConditionsDeathTest = IncorporateConditions;

TEST_F(IncorporateConditionsDeathTest, Failures)
{
    CNQProcess& p = Create();
    Fix(p, 1, 1.0).msh_node_number = 4;
    UnitSystem(p);
    PMX_EXPECT_FATAL(p.IncorporateBoundaryConditions(-1),
                     "Error in CNQProcess::IncorporateBoundaryConditions: the condition at node 1 "
                     "of LIQUID_FLOW falls on row 4 outside its equation system of 3 equations");
    PMX_EXPECT_FATAL(p.IncorporateBoundaryConditions(0),
                     "Error in CNQProcess::IncorporateBoundaryConditions: LIQUID_FLOW has no "
                     "conditions of domain 0");
    CSourceTerm velocities;
    velocities.element_ids = {7};
    Source(p, 1, 1.0).distribution_type = SYSTEM_DEPENDENT;
    p.st_node_terms = {&velocities};
    PMX_EXPECT_FATAL(p.IncorporateSourceTerms(-1),
                     "Error in CNQProcess::IncorporateSourceTerms: the SYSTEM_DEPENDENT source "
                     "term names element 7, which the mesh of 2 elements does not have\n");
    p.type_code = 4;
    PMX_EXPECT_FATAL(p.IncorporateConditions(),
                     "CalculateElementMatrices: no CalculateElementMatrices specified\n");
}
}  // namespace
