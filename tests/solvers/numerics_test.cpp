// Numerics settings: the defaults of each process type and the reading of
// the numerics file, with its bad input.
#include "solvers/numerics.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace
{
// One row of expected values. The rows are filled by position and several neighbouring fields are
// ints, so two swapped numbers still compile; a new field has to be added at the same place in
// every row.
struct LinearDefaults
{
    const char* type;
    int method, criterion, iterations, precond, storage;
    double tolerance;
    int nonlinear_iterations;
    double nonlinear_tolerance;
    int mass_lumping;
    double upwinding;
};

// Only the exact names DEFORMATION and RICHARDS_FLOW have defaults of their
// own; DEFORMATION_FLOW and the blocks of the file ("default") take the
// general ones.
TEST(NumericsDefaults, ByProcessType)
{
    // The first two rows hold the same numbers on purpose: DEFORMATION_FLOW begins with
    // DEFORMATION, so a constructor that compared only the start of the name would give it 2000
    // iterations instead of 1000 and fail here.
    const LinearDefaults cases[] = {
        {"default", 2, 1, 1000, 1, 2, 1e-12, 1, 1e-4, 0, 0.0},
        {"DEFORMATION_FLOW", 2, 1, 1000, 1, 2, 1e-12, 1, 1e-4, 0, 0.0},
        {"DEFORMATION", 2, 2, 2000, 100, 4, 1e-12, 1, 1e-4, 0, 0.0},
        {"RICHARDS_FLOW", 2, 2, 2000, 4, 4, 1e-10, 25, 1e-3, 1, 0.5},
    };
    for (const LinearDefaults& c : cases)
    {
        // The checks below are shared by all rows, so a failure is only traceable to its row
        // through the type name added here.
        SCOPED_TRACE(c.type);
        const CNumericalSettings n(c.type);
        // The name is stored as passed in, also for "default", which selects no special values.
        EXPECT_EQ(n.pcs_type_name, c.type);
        EXPECT_EQ(n.linear_method, c.method);
        EXPECT_EQ(n.linear_stop_criterion, c.criterion);
        EXPECT_EQ(n.linear_max_iterations, c.iterations);
        EXPECT_EQ(n.linear_precond_code, c.precond);
        EXPECT_EQ(n.storage_model, c.storage);
        // Exact comparison of doubles works because both sides come from the same decimal literal.
        // A default that is computed instead of written out could differ in the last bit and fail.
        EXPECT_EQ(n.linear_tolerance, c.tolerance);
        EXPECT_EQ(n.nonlinear_max_iterations, c.nonlinear_iterations);
        EXPECT_EQ(n.nonlinear_tolerance, c.nonlinear_tolerance);
        EXPECT_EQ(n.mass_lumping, c.mass_lumping);
        EXPECT_EQ(n.upwinding_parameter, c.upwinding);
        // The same for every type.
        EXPECT_FALSE(n.HasDynamicDamping());
        EXPECT_EQ(n.linear_method_extra, 5);
        EXPECT_EQ(n.renumber_method, 0);
        EXPECT_EQ(n.time_theta, 1.0);
        EXPECT_EQ(n.nonlinear_method_name, "PICARD");
        EXPECT_EQ(n.nonlinear_method, 0);
        EXPECT_EQ(n.newton_tolerance, 1e-10);
        EXPECT_EQ(n.nonlinear_relaxation, 0.0);
        EXPECT_EQ(n.coupling_tolerance, 0.001);
        EXPECT_EQ(n.coupling_max_iterations, 1);
        EXPECT_EQ(n.coupling_variable, "FLUX");
        EXPECT_EQ(n.gauss_points, 3);
        EXPECT_EQ(n.upwinding_method, 0);
        EXPECT_EQ(n.supg_method, 0);
        EXPECT_EQ(n.ele_supg_method_length, 0);
        EXPECT_EQ(n.supg_diffusivity_option, 0);
        // -1 stands as the default for the method and for alpha, while the prelimiter starts at 0;
        // the u suffix on that 0 keeps the comparison unsigned on both sides.
        EXPECT_EQ(n.fct_method, -1);
        EXPECT_EQ(n.fct_prelimiter, 0u);
        EXPECT_EQ(n.fct_alpha, -1.0);
        EXPECT_EQ(n.gravity_profile, 0);
    }
}

// Type 1 gets a single point and types 2 to 7 get three, both ends of the range included.
TEST(NumericsDefaults, GaussPointsPerDirection)
{
    EXPECT_EQ(GaussPointsPerDirection(1), 1);
    for (int type = 2; type <= 7; ++type) EXPECT_EQ(GaussPointsPerDirection(type), 3);
}

// Tests of the reader share the global numerics_list, so the list is emptied before and after each
// test. Otherwise the size checks and the indexing from 0 would see blocks left by an earlier test
// in the same process.
class NumericsFile : public ::testing::Test
{
protected:
    void SetUp() override { DeleteAllNumerics(); }
    void TearDown() override { DeleteAllNumerics(); }

    // Writes model.num and reads it; returns what NUMRead printed.
    std::string Read(const std::string& text)
    {
        dir_.Write("model.num", text);
        // GoogleTest allows one stdout capture at a time, so a caller must not have its own stdout
        // capture open when it calls Read. A stderr capture may be open, as it is separate.
        testing::internal::CaptureStdout();
        // An ASSERT cannot be used here because it returns without a value, and this function
        // returns a string. After a failure the function goes on, so the capture is still closed
        // by the next line.
        EXPECT_TRUE(NUMRead(Base()));
        return testing::internal::GetCapturedStdout();
    }
    // NUMRead takes the path without its extension and adds ".num" itself, so this is the argument
    // and Path() is the file name expected in the error messages.
    std::string Base() const { return dir_ / "model"; }
    std::string Path() const { return dir_ / "model.num"; }

    // GoogleTest builds a new fixture object for each test, so this member is created anew each
    // time and no test finds the model.num of another.
    pmx_test::TempDir dir_;
};

// Two blocks with every keyword, comments and Windows line ends; what
// follows #STOP is not read.
TEST_F(NumericsFile, EveryKeywordOfTwoBlocks)
{
    // Every value in the first block differs from the default, for example 2 Gauss points against
    // 3 and theta 0.6 against 1.0, so a keyword that is skipped cannot pass unnoticed. Comments
    // stand on their own line, behind a value and between a keyword and its values, where a blank
    // line follows too.
    const std::string out = Read(
        "; numerics of the model\n"
        "#NUMERICS\n"
        " $PCS_TYPE\n"
        "  GROUNDWATER_FLOW   ; the flow\n"
        " $RENUMBER\n"
        "  2 -1\n"
        " $NON_LINEAR_SOLVER\n"
        "  NEWTON 1e-3 1e-8 10 0.5\n"
        " $LINEAR_SOLVER\n"
        " ; method criterion tolerance iterations theta precond storage\n"
        "\n"
        "  5 6 1.e-14 500 0.6 100 4\n"
        " $ELE_GAUSS_POINTS\n"
        "  2\n"
        " $ELE_MASS_LUMPING\n"
        "  1\n"
        " $ELE_UPWINDING\n"
        "  0.5 1\n"
        " $ELE_SUPG\n"
        "  1 2 1\n"
        " $GRAVITY_PROFILE\n"
        "  1\n"
        " $DYNAMIC_DAMPING\n"
        "  0.6 0.3 0.25\n"
        " $COUPLING_ITERATIONS\n"
        "  HEAD 5 1e-5\n"
        " $FEM_FCT\n"
        "  1 1 0.5\n"
        " $UNKNOWN_KEYWORD\n"
        "  7\n"
        "#NUMERICS\r\n"
        " $PCS_TYPE\r\n"
        "  MASS_TRANSPORT\r\n"
        " $NON_LINEAR_SOLVER\r\n"
        "  PICARD 1e-3 10 0.0\r\n"
        " $LINEAR_SOLVER\r\n"
        "  3 0 1.e-10 800 1.0 11 6\r\n"
        "#STOP\n"
        "#NUMERICS\n"
        " $PCS_TYPE\n"
        "  HEAT_TRANSPORT\n");
    // The whole output is compared, so it also shows that $UNKNOWN_KEYWORD and its 7 print nothing
    // to stdout. The two method lines appear once because only the first block selects SUPG and
    // FEM_FCT.
    EXPECT_EQ(out, "NUMRead\n->SUPG method is selected.\n->FEM_FCT method is selected.\n");
    // A count of 2 shows that the HEAT_TRANSPORT block behind #STOP was left out. It is an ASSERT
    // because the lines below index the list.
    ASSERT_EQ(numerics_list.size(), 2u);
    const CNumericalSettings& a = *numerics_list[0];
    EXPECT_EQ(a.pcs_type_name, "GROUNDWATER_FLOW");
    EXPECT_EQ(a.renumber_method, 2);
    EXPECT_EQ(a.renumber_parameter, -1);
    EXPECT_EQ(a.nonlinear_method_name, "NEWTON");
    EXPECT_EQ(a.nonlinear_method, 1);
    // NEWTON takes two tolerances before the limit: 1e-3 goes to nonlinear_tolerance, 1e-8 to
    // newton_tolerance, then 10 iterations and relaxation 0.5.
    EXPECT_EQ(a.nonlinear_tolerance, 1e-3);
    EXPECT_EQ(a.newton_tolerance, 1e-8);
    EXPECT_EQ(a.nonlinear_max_iterations, 10);
    EXPECT_EQ(a.nonlinear_relaxation, 0.5);
    EXPECT_EQ(a.linear_method, 5);
    EXPECT_EQ(a.linear_stop_criterion, 6);
    EXPECT_EQ(a.linear_tolerance, 1e-14);
    EXPECT_EQ(a.linear_max_iterations, 500);
    EXPECT_EQ(a.time_theta, 0.6);
    EXPECT_EQ(a.linear_precond_code, 100);
    EXPECT_EQ(a.storage_model, 4);
    EXPECT_EQ(a.gauss_points, 2);
    EXPECT_EQ(a.mass_lumping, 1);
    EXPECT_EQ(a.upwinding_parameter, 0.5);
    EXPECT_EQ(a.upwinding_method, 1);
    EXPECT_EQ(a.supg_method, 1);
    EXPECT_EQ(a.ele_supg_method_length, 2);
    EXPECT_EQ(a.supg_diffusivity_option, 1);
    EXPECT_EQ(a.gravity_profile, 1);
    // The factors are held behind a pointer-like member that is only filled when the keyword was
    // read, so this must hold before it is dereferenced.
    ASSERT_TRUE(a.HasDynamicDamping());
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // at its commas into further macro arguments.
    EXPECT_EQ(*a.dynamic_damping, (std::array<double, 3>{0.6, 0.3, 0.25}));
    EXPECT_EQ(a.coupling_variable, "HEAD");
    // Here the limit comes before the tolerance, "HEAD 5 1e-5", the reverse of the order in
    // $NON_LINEAR_SOLVER and $LINEAR_SOLVER.
    EXPECT_EQ(a.coupling_max_iterations, 5);
    EXPECT_EQ(a.coupling_tolerance, 1e-5);
    EXPECT_EQ(a.fct_method, 1);
    EXPECT_EQ(a.fct_prelimiter, 1u);
    EXPECT_EQ(a.fct_alpha, 0.5);

    const CNumericalSettings& b = *numerics_list[1];
    // This block ends its lines with \r\n. A carriage return left on the name would make this
    // comparison fail.
    EXPECT_EQ(b.pcs_type_name, "MASS_TRANSPORT");
    EXPECT_EQ(b.nonlinear_method, 0);
    EXPECT_EQ(b.nonlinear_tolerance, 1e-3);
    // PICARD takes a single tolerance, so the second number on its line is already the limit. Read
    // with the NEWTON layout, 10 would land in newton_tolerance, which is checked below to keep
    // its default 1e-10.
    EXPECT_EQ(b.nonlinear_max_iterations, 10);
    EXPECT_EQ(b.nonlinear_relaxation, 0.0);
    EXPECT_EQ(b.newton_tolerance, 1e-10);
    EXPECT_EQ(b.linear_method, 3);
    EXPECT_EQ(b.linear_stop_criterion, 0);
    EXPECT_EQ(b.linear_max_iterations, 800);
    EXPECT_EQ(b.linear_precond_code, 11);
    EXPECT_EQ(b.storage_model, 6);
    // The second block gives neither Gauss points nor damping, so the defaults here show that
    // nothing carries over from the first block, which set 2 points and three factors.
    EXPECT_EQ(b.gauss_points, 3);
    EXPECT_FALSE(b.HasDynamicDamping());
}

// A block that only names DEFORMATION keeps the general defaults: blocks are
// constructed as "default".
TEST_F(NumericsFile, BlockTakesTheGeneralDefaults)
{
    // $PCS_TYPE sets the name after construction, too late for the constructor to choose other
    // defaults.
    Read("#NUMERICS\n $PCS_TYPE\n  DEFORMATION\n#STOP\n");
    ASSERT_EQ(numerics_list.size(), 1u);
    const CNumericalSettings& n = *numerics_list[0];
    EXPECT_EQ(n.pcs_type_name, "DEFORMATION");
    EXPECT_EQ(n.linear_method, 2);
    // These four checks tell the two sets of defaults apart: constructed with "DEFORMATION" the
    // values would be 2, 2000, 100 and 4. The method is 2 in both sets.
    EXPECT_EQ(n.linear_stop_criterion, 1);
    EXPECT_EQ(n.linear_max_iterations, 1000);
    EXPECT_EQ(n.linear_precond_code, 1);
    EXPECT_EQ(n.storage_model, 2);
}

// The nonlinear methods by their names; the renumbering parameter only for
// method 2.
TEST_F(NumericsFile, NonLinearMethodsAndRenumbering)
{
    Read(
        "#NUMERICS\n $NON_LINEAR_SOLVER\n  JFNK 1e-2 1e-9 7 0.3\n $RENUMBER\n  1 5\n"
        "#NUMERICS\n $NON_LINEAR_SOLVER\n  NEWTON 1e-3 1e-8 10 0.5\n"
        "#NUMERICS\n $NON_LINEAR_SOLVER\n  PICARD 1e-3 10 0.0\n");
    ASSERT_EQ(numerics_list.size(), 3u);
    const CNumericalSettings& jfnk = *numerics_list[0];
    EXPECT_EQ(jfnk.nonlinear_method, 2);
    EXPECT_EQ(jfnk.nonlinear_tolerance, 1e-2);
    // JFNK uses the same five-value layout as NEWTON, with the second tolerance in
    // newton_tolerance.
    EXPECT_EQ(jfnk.newton_tolerance, 1e-9);
    EXPECT_EQ(jfnk.nonlinear_max_iterations, 7);
    EXPECT_EQ(jfnk.nonlinear_relaxation, 0.3);
    EXPECT_EQ(jfnk.renumber_method, 1);
    // The line was "1 5": with method 1 the 5 is not taken over and the parameter stays 0, while
    // "2 -1" in the test of all keywords stores -1.
    EXPECT_EQ(jfnk.renumber_parameter, 0);
    const CNumericalSettings& newton = *numerics_list[1];
    EXPECT_EQ(newton.nonlinear_method, 1);
    EXPECT_EQ(newton.newton_tolerance, 1e-8);
    EXPECT_EQ(newton.nonlinear_max_iterations, 10);
    EXPECT_EQ(newton.nonlinear_relaxation, 0.5);
    const CNumericalSettings& picard = *numerics_list[2];
    EXPECT_EQ(picard.nonlinear_method, 0);
    EXPECT_EQ(picard.nonlinear_tolerance, 1e-3);
    EXPECT_EQ(picard.nonlinear_max_iterations, 10);
    EXPECT_EQ(picard.nonlinear_relaxation, 0.0);
}

// Damping: factors not given, or no line of them, keep 0.515, 0.51, 0.51;
// a value that is no number ends the run.
TEST_F(NumericsFile, DynamicDampingDefaults)
{
    Read("#NUMERICS\n $DYNAMIC_DAMPING\n  0.3\n#NUMERICS\n $DYNAMIC_DAMPING\n  0.3 0.4 0.6\n");
    ASSERT_EQ(numerics_list.size(), 2u);
    // One number replaces only the first factor; the second and third keep 0.51 each.
    EXPECT_EQ(*numerics_list[0]->dynamic_damping, (std::array<double, 3>{0.3, 0.51, 0.51}));
    EXPECT_EQ(*numerics_list[1]->dynamic_damping, (std::array<double, 3>{0.3, 0.4, 0.6}));
    dir_.Write("model.num", "#NUMERICS\n $DYNAMIC_DAMPING\n  none\n");
    PMX_EXPECT_FATAL(NUMRead(Base()), "Error in NUMRead: " + Path() +
                                          ":3: $DYNAMIC_DAMPING: \"none\" is not a number\n");
    // The keyword alone keeps the defaults and leaves the next keyword.
    DeleteAllNumerics();
    // The line after the keyword is recognised as a keyword itself, not taken as a factor;
    // otherwise it would end the run just as "none" does above.
    Read("#NUMERICS\n $DYNAMIC_DAMPING\n $ELE_GAUSS_POINTS\n  2\n");
    ASSERT_EQ(numerics_list.size(), 1u);
    EXPECT_EQ(*numerics_list[0]->dynamic_damping, (std::array<double, 3>{0.515, 0.51, 0.51}));
    EXPECT_EQ(numerics_list[0]->gauss_points, 2);
}

// Two keywords on one line: only the first in the order of the keyword
// table is read (here the nonlinear solver, not the Gauss points).
TEST_F(NumericsFile, FirstKeywordOfALineWins)
{
    // The Gauss keyword stands first in the text, yet the table order decides, so the value line
    // goes to the nonlinear solver as NEWTON, 1e-2, 1e-7, 4 and 0.1.
    Read("#NUMERICS\n $ELE_GAUSS_POINTS $NON_LINEAR_SOLVER\n  NEWTON 1e-2 1e-7 4 0.1\n");
    ASSERT_EQ(numerics_list.size(), 1u);
    // 3 is the default, so the keyword that lost has changed nothing.
    EXPECT_EQ(numerics_list[0]->gauss_points, 3);
    EXPECT_EQ(numerics_list[0]->nonlinear_method, 1);
    EXPECT_EQ(numerics_list[0]->nonlinear_max_iterations, 4);
}

// Without "#STOP" the file is read to its end, the last line without a
// line end included.
TEST_F(NumericsFile, FileWithoutStop)
{
    Read(
        "#NUMERICS\n $PCS_TYPE\n  LIQUID_FLOW\n#NUMERICS\n $PCS_TYPE\n  HEAT_TRANSPORT\n"
        " $ELE_GAUSS_POINTS\n  2");
    ASSERT_EQ(numerics_list.size(), 2u);
    EXPECT_EQ(numerics_list[1]->pcs_type_name, "HEAT_TRANSPORT");
    // 2 differs from the default 3, so this fails if the last line is dropped for lack of a line
    // end.
    EXPECT_EQ(numerics_list[1]->gauss_points, 2);
}

TEST_F(NumericsFile, MissingFileIsSilent)
{
    // The capture is done by hand because Read() would write the file first and expects NUMRead to
    // return true.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(NUMRead(dir_ / "absent"));
    // Not even the "NUMRead" heading, which a successful read prints first, may appear.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(numerics_list.empty());
}

// A malformed number, or a value out of its range, ends the run naming
// file, line and keyword.
TEST_F(NumericsFile, MalformedNumberEndsTheRun)
{
    struct Case
    {
        const char* lines;
        const char* message;
    };
    const Case cases[] = {
        {" $LINEAR_SOLVER\n  5 x 1e-9\n", ":3: $LINEAR_SOLVER: \"x\" is not an integer"},
        {" $LINEAR_SOLVER\n  5 1 nan\n", ":3: $LINEAR_SOLVER: \"nan\" is not a finite number"},
        {" $FEM_FCT\n  2 -1 0.5\n", ":3: $FEM_FCT: prelimiter -1 is not a non-negative integer"},
        // A tolerance the solver cannot reach, or a limit that stops it at
        // once, would run every step to the limit or solve nothing.
        {" $LINEAR_SOLVER\n  2 1 0 100 1.0 1 2\n", ":3: $LINEAR_SOLVER: the tolerance 0 is not greater than 0"},
        {" $LINEAR_SOLVER\n  2 1 -1e-9 100 1.0 1 2\n",
         ":3: $LINEAR_SOLVER: the tolerance -1e-09 is not greater than 0"},
        {" $LINEAR_SOLVER\n  2 1 1e-9 0 1.0 1 2\n", ":3: $LINEAR_SOLVER: the iteration limit 0 is below 1"},
        {" $LINEAR_SOLVER\n  2 1 1e-9 10 -0.5 1 2\n", ":3: $LINEAR_SOLVER: theta -0.5 is not between 0 and 1"},
        {" $LINEAR_SOLVER\n  2 1 1e-9 10 1.5 1 2\n", ":3: $LINEAR_SOLVER: theta 1.5 is not between 0 and 1"},
        {" $LINEAR_SOLVER\n  2 1 1e-9 10 1 -1 2\n",
         ":3: $LINEAR_SOLVER: preconditioner code -1 does not exist (0 to 999)"},
        {" $LINEAR_SOLVER\n  2 1 1e-9 10 1 1000 2\n",
         ":3: $LINEAR_SOLVER: preconditioner code 1000 does not exist (0 to 999)"},
        {" $NON_LINEAR_SOLVER\n  PICARD 0 5 0\n", ":3: $NON_LINEAR_SOLVER: the tolerance 0 is not greater than 0"},
        {" $NON_LINEAR_SOLVER\n  PICARD 1e-3 0 0\n", ":3: $NON_LINEAR_SOLVER: the iteration limit 0 is below 1"},
        {" $COUPLING_ITERATIONS\n  FLUX 0 1e-3\n", ":3: $COUPLING_ITERATIONS: the iteration limit 0 is below 1"},
        {" $COUPLING_ITERATIONS\n  FLUX 2 -1\n", ":3: $COUPLING_ITERATIONS: the tolerance -1 is negative"},
        {" $ELE_GAUSS_POINTS\n", ":2: $ELE_GAUSS_POINTS: no value given"},
        {" $ELE_GAUSS_POINTS\n  5\n", ":3: $ELE_GAUSS_POINTS: 5 Gauss points per direction are not available (1 to 4)"},
        {" $ELE_GAUSS_POINTS\n  0\n", ":3: $ELE_GAUSS_POINTS: 0 Gauss points per direction are not available (1 to 4)"},
    };
    for (const Case& c : cases)
    {
        // One operand has to be a std::string, as two plain literals cannot be joined with + at
        // run time.
        dir_.Write("model.num", std::string("#NUMERICS\n") + c.lines + "#STOP\n");
        PMX_EXPECT_FATAL(NUMRead(Base()), "Error in NUMRead: " + Path() + c.message + "\n");
    }
}

// A method, criterion or storage model that does not exist ends the run at
// reading, naming file, line and keyword.
TEST_F(NumericsFile, UnknownLinearSolverValuesEndTheRun)
{
    struct Case
    {
        const char* values;
        const char* text;
    };
    // The bad values lie directly outside the allowed ranges: 0 and 13 for 1 to 12, -1 and 7 for 0
    // to 6, 0 and 7 for 1 to 6. Apart from the bad value, the first seven numbers of each row are
    // valid, so no other message can come first.
    const Case cases[] = {
        {"13 1 1e-10 100 1.0 1 2 7", "linear solver method 13 does not exist (1 to 12)"},
        {"0 1 1e-10 100 1.0 1 2", "linear solver method 0 does not exist (1 to 12)"},
        {"2 7 1e-10 100 1.0 1 2", "stopping criterion 7 does not exist (0 to 6)"},
        {"2 -1 1e-10 100 1.0 1 2", "stopping criterion -1 does not exist (0 to 6)"},
        {"2 1 1e-10 100 1.0 1 0", "storage model 0 does not exist (1 to 6)"},
        {"2 1 1e-10 100 1.0 1 7", "storage model 7 does not exist (1 to 6)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.values);
        dir_.Write("model.num",
                   std::string("#NUMERICS\n $PCS_TYPE\n  LIQUID_FLOW\n $LINEAR_SOLVER\n  ") +
                       c.values + "\n#STOP\n");
        PMX_EXPECT_FATAL(NUMRead(Base()),
                         "Error in NUMRead: " + Path() + ":5: $LINEAR_SOLVER: " + c.text + "\n");
    }
}
}  // namespace

namespace
{
// "$OVERALL_COUPLING" inside a block or outside any, the first one in the
// file counting; its value line is read like any other line of the file.
TEST_F(NumericsFile, OverallCoupling)
{
    struct Case
    {
        const char* text;
        int iterations;
        double tolerance;
        // Checked beside the coupling values to show that the block around $OVERALL_COUPLING is
        // still read in full.
        int gauss_points;
    };
    // In the second text 4 and 0.01 come before any block and win over the later 7 and 0.1. In the
    // third the keyword stands behind #STOP, so the defaults 1 and 1e-4 are expected; as the case
    // before left 4 and 0.01, they must have been restored in between.
    const Case cases[] = {
        {"#NUMERICS\n$OVERALL_COUPLING\n; limit and tolerance\n5 0.001\n$ELE_GAUSS_POINTS\n2\n", 5,
         0.001, 2},
        {"$OVERALL_COUPLING\n 4 0.01\n#NUMERICS\n$ELE_GAUSS_POINTS\n2\n$OVERALL_COUPLING\n7 0.1\n",
         4, 0.01, 2},
        {"#NUMERICS\n$ELE_GAUSS_POINTS\n2\n#STOP\n$OVERALL_COUPLING\n5 0.001\n", 1, 1e-4, 2},
    };
    for (const Case& c : cases)
    {
        DeleteAllNumerics();
        // What goes to stderr is captured and dropped, as this test makes no claim about it.
        testing::internal::CaptureStderr();
        Read(c.text);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(overall_coupling.max_iterations, c.iterations) << c.text;
        EXPECT_EQ(overall_coupling.tolerance, c.tolerance) << c.text;
        ASSERT_EQ(numerics_list.size(), 1u);
        EXPECT_EQ(numerics_list[0]->gauss_points, c.gauss_points) << c.text;
    }
    // A model without a numerics file runs with the defaults.
    NUMRead(dir_ / "none");
    EXPECT_EQ(overall_coupling.max_iterations, 1);
    EXPECT_EQ(overall_coupling.tolerance, 1e-4);
    // Without a value, or without an iteration, no step would be solved.
    dir_.Write("model.num", "#NUMERICS\n$OVERALL_COUPLING\n$ELE_GAUSS_POINTS\n2\n");
    PMX_EXPECT_FATAL(NUMRead(Base()),
                     "Error in NUMRead: " + Path() + ":3: $OVERALL_COUPLING: no value given\n");
    // The limit comes first on this line, so the 0 is the iteration count and 1e-3 the tolerance.
    dir_.Write("model.num", "#NUMERICS\n$OVERALL_COUPLING\n0 1e-3\n");
    PMX_EXPECT_FATAL(NUMRead(Base()), "Error in NUMRead: " + Path() +
                                          ":3: $OVERALL_COUPLING: the iteration limit 0 is below 1\n");
}
}  // namespace
