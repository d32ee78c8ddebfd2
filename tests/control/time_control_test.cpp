// The time-stepping file, copies of time controls and the critical times.
#include <gtest/gtest.h>

#include <limits>

#include "control/time_control.h"
#include "control/time_stepping_support.h"
#include "test_support.h"

using pmx_test::TempDir;

namespace
{
// Fixture for tests that go through a real file. Its helpers build on each other: ReadTimWarnings
// calls ReadTim, which calls WriteTim, so each call overwrites m.tim in the test's own temporary
// directory. What was read is then checked in the globals time_controls and time_splits.
class TimeSteppingFile : public pmx_test::TimeSteppingTest
{
protected:
    // Writes text as m.tim; answers the base path.
    std::string WriteTim(const std::string& text)
    {
        dir_.Write("m.tim", text);
        // The path goes back without ".tim" because TIMRead takes the base name and adds the
        // extension itself. Messages name the full file, which is what Path() gives.
        return dir_ / "m";
    }
    // Reads text as m.tim; answers what TIMRead printed.
    std::string ReadTim(const std::string& text, bool* found = nullptr)
    {
        WriteTim(text);
        // GoogleTest allows one capture per stream at a time, so a test must not hold its own
        // capture of standard output while it calls ReadTim.
        testing::internal::CaptureStdout();
        bool ok = TIMRead(dir_ / "m");
        std::string out = testing::internal::GetCapturedStdout();
        if (found)
            *found = ok;
        return out;
    }
    // Reads text as m.tim; answers the warnings on standard error.
    std::string ReadTimWarnings(const std::string& text)
    {
        // Standard error is captured around ReadTim's own capture of standard output. The two
        // streams are independent, so the nesting works; the "TIMRead" line is dropped here and
        // only the warnings come back.
        testing::internal::CaptureStderr();
        ReadTim(text);
        return testing::internal::GetCapturedStderr();
    }
    // The file name as the error messages print it, with the extension that WriteTim's answer
    // lacks.
    std::string Path() const { return dir_ / "m.tim"; }

    TempDir dir_;
};

// Two blocks that take different routes through the reader: a table of step lengths with an
// iteration table, whose bound stands on the line after MAX_TIME_STEP, and a control with a single
// parameter line. The second block leaves out end time, unit and steps so that the defaults show.
const char* const t5_file = R"(#TIME_STEPPING
$PCS_TYPE
LIQUID_FLOW
$TIME_START
0.0
$TIME_END
12.5
$TIME_UNIT
HOUR
$TIME_STEPS
10 0.5
5 1.0
$TIME_CONTROL
SELF_ADAPTIVE
5 1.2
10 0.8
MAX_TIME_STEP
100
$CRITICAL_TIME
2.25
#TIME_STEPPING
$PCS_TYPE
HEAT_TRANSPORT
$TIME_CONTROL
PI_AUTO_STEP_SIZE
12 1e-3 1e-6 0.1 0.5 4 100
#STOP
)";

// Shared by the tests for both kinds of line end, so that both must give the same controls. It has
// to return void because ASSERT_EQ leaves the function with a plain return; that ends only this
// function, not the test that called it.
void ExpectT5Controls()
{
    ASSERT_EQ(time_controls.size(), 2u);
    const CTimeDiscretization& liquid = *time_controls[0];
    EXPECT_EQ(liquid.pcs_type_name, "LIQUID_FLOW");
    EXPECT_EQ(liquid.start_time, 0.0);
    EXPECT_EQ(liquid.end_time, 12.5);
    EXPECT_EQ(liquid.time_unit, "HOUR");
    // Each "count length" line is expanded into single steps in file order: "10 0.5" and "5 1.0"
    // give 15 entries, ten of 0.5 followed by five of 1.0.
    std::vector<double> steps(10, 0.5);
    steps.insert(steps.end(), 5, 1.0);
    EXPECT_EQ(liquid.step_lengths, steps);
    EXPECT_EQ(liquid.control_name, "SELF_ADAPTIVE");
    EXPECT_EQ(liquid.adaptive_iterations, (std::vector<int>{5, 10}));
    EXPECT_EQ(liquid.adaptive_multipliers, (std::vector<double>{1.2, 0.8}));
    EXPECT_EQ(liquid.max_step, 100.0);
    EXPECT_EQ(liquid.critical_times, std::vector<double>{2.25});
    EXPECT_EQ(liquid.due_base_time, 0.0);

    const CTimeDiscretization& heat = *time_controls[1];
    EXPECT_EQ(heat.pcs_type_name, "HEAT_TRANSPORT");
    EXPECT_EQ(heat.control_name, "PI_AUTO_STEP_SIZE");
    // The line "12 1e-3 1e-6 0.1 0.5 4 100" holds, in order, the kind, relative and absolute
    // tolerance, first step length, smallest and largest step ratio, and largest step. The 12 is
    // stored as 1, the same value that a kind of 1 gives.
    EXPECT_EQ(heat.adaptive_kind, 1);
    EXPECT_EQ(heat.relative_tolerance, 1e-3);
    EXPECT_EQ(heat.absolute_tolerance, 1e-6);
    EXPECT_EQ(heat.step_length, 0.1);
    EXPECT_EQ(heat.min_step_ratio, 0.5);
    EXPECT_EQ(heat.max_step_ratio, 4.0);
    EXPECT_EQ(heat.max_step, 100.0);
    // From here on the values are defaults, since the second block has no $TIME_END, $TIME_UNIT or
    // $TIME_STEPS. Nothing may leak over from the first block's 12.5, HOUR or 15 steps.
    EXPECT_EQ(heat.end_time, 1.0);
    EXPECT_EQ(heat.time_unit, "SECOND");
    EXPECT_TRUE(heat.step_lengths.empty());
}

TEST_F(TimeSteppingFile, ReadsTheWorkedExample)
{
    bool found = false;
    EXPECT_EQ(ReadTim(t5_file, &found), "TIMRead\n");
    EXPECT_TRUE(found);
    ExpectT5Controls();
    EXPECT_EQ(TIMFindByProcessType("MASS_TRANSPORT"), nullptr);
    // Compares addresses, not contents: the lookup hands out the control held in time_controls,
    // not a copy, so a change made through it is seen by everyone.
    EXPECT_EQ(TIMFindByProcessType("HEAT_TRANSPORT"), time_controls[1].get());
}

TEST_F(TimeSteppingFile, ReadsWindowsLineEnds)
{
    // Turns each "\n" into "\r\n". A carriage return left on a line would become part of the name,
    // and "LIQUID_FLOW\r" matches no process type.
    std::string text;
    for (char c : std::string(t5_file))
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ReadTim(text);
    ExpectT5Controls();
}

TEST_F(TimeSteppingFile, MissingFileReadsNothingAndPrintsNothing)
{
    testing::internal::CaptureStdout();
    // A file that is not there is an answer of false, not an error that ends the run. The captured
    // output shows that the "TIMRead" line is printed only once a file has been found.
    EXPECT_FALSE(TIMRead(dir_ / "none"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(time_controls.empty());
}

TEST_F(TimeSteppingFile, PiKindBelowTenSetsNoRatiosAndNoLargestStep)
{
    ReadTim("#TIME_STEPPING\n$TIME_CONTROL\nPI_AUTO_STEP_SIZE\n1 1e-3 1e-6 0.1\n#STOP\n");
    ASSERT_EQ(time_controls.size(), 1u);
    const CTimeDiscretization& c = *time_controls[0];
    EXPECT_EQ(c.adaptive_kind, 1);
    // Reading this control replaces the default largest step of 1e10 by 0, although the line names
    // no largest step. The ratios 0.2 and 6 also hold without being given in the file.
    EXPECT_EQ(c.max_step, 0.0);
    EXPECT_EQ(c.min_step_ratio, 0.2);
    EXPECT_EQ(c.max_step_ratio, 6.0);
    EXPECT_EQ(c.step_length, 0.1);
}

// The step error is measured in units of m e_rel + e_abs: both 0 would
// divide by 0.
TEST_F(TimeSteppingFile, PiToleranceBothZeroIsRefused)
{
    // The reported line is that of the parameters, the fourth, and not that of the $TIME_CONTROL
    // keyword.
    PMX_EXPECT_FATAL(
        TIMRead(WriteTim("#TIME_STEPPING\n$TIME_CONTROL\nPI_AUTO_STEP_SIZE\n1 0 0.0 0.1\n#STOP\n")),
        "Error in TIMRead: " + Path() +
            ":4: PI_AUTO_STEP_SIZE: the relative and the absolute tolerance are both 0\n");
    // One tolerance of 0 is allowed as long as the other is positive: with 0 and 1e-6 the unit of
    // the error is still 1e-6.
    ReadTim("#TIME_STEPPING\n$TIME_CONTROL\nPI_AUTO_STEP_SIZE\n1 0 1e-6 0.1\n#STOP\n");
    EXPECT_EQ(time_controls.at(0)->absolute_tolerance, 1e-6);
}

TEST_F(TimeSteppingFile, NewControlHasTheDefaults)
{
    CTimeDiscretization c;
    EXPECT_EQ(c.relative_tolerance, 1e-4);
    EXPECT_EQ(c.absolute_tolerance, 1e-10);
    EXPECT_EQ(c.adaptive_kind, -1);
    EXPECT_EQ(c.end_time, 1.0);
    EXPECT_EQ(c.time_type_name, "CONSTANT");
    EXPECT_EQ(c.time_unit, "SECOND");
    EXPECT_EQ(c.max_step, 1e10);
    EXPECT_EQ(c.courant_factor, 0.5);
    EXPECT_EQ(c.courant_step, 1e-6);
    EXPECT_EQ(c.neumann_limit, 1e10);
    // Until the driver has chosen a step, a control without lengths sets no limit.
    EXPECT_EQ(c.time_step_length, std::numeric_limits<double>::max());
    // This is a global, not a field of the control, and $TIME_SPLITS in a file writes to it. The
    // value -1 is what holds while no file has set it.
    EXPECT_EQ(time_splits, -1);
}

TEST_F(TimeSteppingFile, SectionsCommentsUnitsSplitsAndTheEndOfTheFile)
{
    // One file for the reader's tolerance: text before the first block, comments after a value and
    // on lines of their own, blank lines and indentation between a keyword and its value. None of
    // these may cause a warning.
    std::string warnings = ReadTimWarnings(
        "text before the first block\n"
        "#TIME_STEPPING ; first\n"
        "$PCS_TYPE\n"
        "  GROUNDWATER_FLOW ; comment\n"
        "$TIME_STEPS\n"
        "; a comment line\n"
        "3 0.25\n"
        "0 7\n"
        "$TIME_END\n"
        "40\n"
        "$TIME_UNIT\n"
        "; the unit follows\n"
        "\n"
        "   DAY\n"
        "$TIME_SPLITS\n"
        "4\n"
        "$CRITICAL_TIME\n"
        "5\n"
        "1.5\n"
        "$TIME_CONTROL\n"
        "COURANT\n"
        "0.8 0.01 3\n"
        "#TIME_STEPPING\n"
        "$TIME_CONTROL\n"
        "STEP_SIZE_RESTRICTION\n"
        "0.1 10\n"
        "; a comment that mentions $PCS_TYPE\n"
        "$PCS_TYPE\n"
        "MASS_TRANSPORT\n"
        "#STOP\n"
        "#TIME_STEPPING\n"
        "$PCS_TYPE\n"
        "HEAT_TRANSPORT\n");
    // The file holds three #TIME_STEPPING lines, but the third comes after #STOP, where reading
    // ends.
    ASSERT_EQ(time_controls.size(), 2u);
    const CTimeDiscretization& gw = *time_controls[0];
    EXPECT_EQ(gw.pcs_type_name, "GROUNDWATER_FLOW");
    EXPECT_EQ(gw.step_lengths, std::vector<double>(3, 0.25));  // a count of 0 lists nothing
    EXPECT_EQ(gw.end_time, 40.0);
    EXPECT_EQ(gw.time_unit, "DAY");
    EXPECT_EQ(time_splits, 4);
    // Reading keeps critical times in file order, 5 before 1.5. Sorting is left to
    // CollectCriticalTimesFromOutputs.
    EXPECT_EQ(gw.critical_times, (std::vector<double>{5.0, 1.5}));
    EXPECT_EQ(gw.control_name, "COURANT");
    EXPECT_EQ(gw.courant_factor, 0.8);
    EXPECT_EQ(gw.courant_step, 0.01);
    EXPECT_EQ(gw.courant_update_steps, 3);
    const CTimeDiscretization& mt = *time_controls[1];
    // The comment line just above the real $PCS_TYPE also contains that word. It must not be taken
    // for the keyword, or the type would be read from the wrong line.
    EXPECT_EQ(mt.pcs_type_name, "MASS_TRANSPORT");
    EXPECT_EQ(mt.control_name, "STEP_SIZE_RESTRICTION");
    EXPECT_EQ(mt.min_step_ratio, 0.1);
    EXPECT_EQ(mt.max_step_ratio, 10.0);
    EXPECT_EQ(warnings, "");
}

// What a keyword needs and the file does not give ends the run, naming the
// file, the line and the keyword.
TEST_F(TimeSteppingFile, ValuesThatCannotBeReadEndTheRun)
{
    struct Case
    {
        const char* text;
        const char* message;  // after "<file>:"
    };
    const Case cases[] = {
        {"$TIME_START\n$TIME_UNIT\n", "2: $TIME_START: no value given"},
        {"$TIME_UNIT\n#STOP\n", "2: $TIME_UNIT: no value given"},
        {"$TIME_START\n-inf\n", "3: $TIME_START: \"-inf\" is not a finite number"},
        {"$TIME_STEPS\n2 x\n", "3: $TIME_STEPS: \"x\" is not a number"},
        {"$TIME_STEPS\nmany 1\n", "3: $TIME_STEPS: \"many\" is not an integer"},
        {"$TIME_STEPS\n1 2\n4\n", "4: $TIME_STEPS: a line needs a step count and a step length"},
        {"$TIME_STEPS\n-2 7\n", "3: $TIME_STEPS: the step count -2 is negative"},
        {"$TIME_STEPS\n2 0\n", "3: $TIME_STEPS: the step length 0 is not greater than 0"},
        {"$TIME_STEPS\n2 -1e-3\n", "3: $TIME_STEPS: the step length -0.001 is not greater than 0"},
        {"$TIME_START\n5\n$TIME_END\n4\n", "5: $TIME_END: the end time 4 is before the start time 5"},
        {"$CRITICAL_TIME\n5\nlater\n", "4: $CRITICAL_TIME: \"later\" is not a number"},
        {"$TIME_CONTROL\nPI_AUTOSTEP\nNEUMANN\n", "3: $TIME_CONTROL: \"PI_AUTOSTEP\" is no step-length control"},
        {"$TIME_CONTROL\nCOURANT\n$TIME_END\n2\n",
         "3: $TIME_CONTROL: COURANT needs a line of parameters after its name"},
        {"$TIME_CONTROL\nPI_AUTO_STEP_SIZE\n1 1e-3 1e-6 0\n",
         "4: PI_AUTO_STEP_SIZE: the first step length 0 is not greater than 0"},
        {"$TIME_CONTROL\nPI_AUTO_STEP_SIZE\n1 -1e-3 1e-6 1\n",
         "4: PI_AUTO_STEP_SIZE: a tolerance is negative"},
        {"$TIME_CONTROL\nSELF_ADAPTIVE\n5 1.2\n5 x\n", "5: SELF_ADAPTIVE: \"x\" is not a number"},
        {"$TIME_CONTROL\nSELF_ADAPTIVE\n5 1.2\n5\n",
         "5: SELF_ADAPTIVE: \"5\" is not an iteration threshold and a step multiplier"},
        {"$TIME_CONTROL\nSELF_ADAPTIVE\n5 0\n",
         "4: SELF_ADAPTIVE: the step multiplier 0 is not greater than 0"},
        {"$TIME_CONTROL\nSELF_ADAPTIVE\nMOVE 1\n", "4: SELF_ADAPTIVE: \"MOVE 1\" is not understood"},
        {"$TIME_CONTROL\nSELF_ADAPTIVE\nMAX_TIME_STEP\n$TIME_END\n",
         "4: SELF_ADAPTIVE: MAX_TIME_STEP has no value"},
        {"$TIME_CONTROL\nSELF_ADAPTIVE\nMIN_TIME_STEP -1\n",
         "4: SELF_ADAPTIVE: MIN_TIME_STEP -1 is negative"},
    };
    // Each case rewrites m.tim and must end the run with exactly this text, so a changed word or
    // line number in a message fails here.
    for (const Case& c : cases)
        PMX_EXPECT_FATAL(TIMRead(WriteTim(std::string("#TIME_STEPPING\n") + c.text)),
                         "Error in TIMRead: " + Path() + ":" + c.message + "\n");
}

TEST_F(TimeSteppingFile, TooManyListedStepsAreRefused)
{
    // The limit applies to the sum over the lines, not to each one: 5 + 9999996 = 10000001, one
    // above 10000000. Neither line alone would exceed it, and the second is the one reported.
    std::string text = "#TIME_STEPPING\n$TIME_STEPS\n5 1\n9999996 0.5\n#STOP\n";
    PMX_EXPECT_FATAL(TIMRead(WriteTim(text)), "Error in TIMRead: " + Path() +
                                        ":4: $TIME_STEPS lists more than 10000000 step lengths\n");
    // This count does not fit into 32 bits, yet it must be refused as too many steps and not as a
    // misread integer. The check has to come before the list is filled: 10^12 doubles would take 8
    // terabytes.
    PMX_EXPECT_FATAL(TIMRead(WriteTim("#TIME_STEPPING\n$TIME_STEPS\n1000000000000 1\n")),
                     "Error in TIMRead: " + Path() + ":3: $TIME_STEPS lists more than 10000000 step lengths\n");
}

TEST_F(TimeSteppingFile, UnknownProcessTypeEndsTheRun)
{
    // Type names are case-sensitive. The message comes from convertProcessType, so it carries no
    // file or line, and despite the word WARNING it ends the run.
    PMX_EXPECT_FATAL(TIMRead(WriteTim("#TIME_STEPPING\n$PCS_TYPE\nliquid_flow\n#STOP\n")),
                     "WARNING in convertProcessType: process type #liquid_flow# unknown\n");
}

TEST_F(TimeSteppingFile, TwoBlocksForOneTypeTheFirstIsFound)
{
    ReadTim("#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_END\n1\n"
            "#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_END\n2\n#STOP\n");
    ASSERT_EQ(time_controls.size(), 2u);
    // Both blocks are kept, but the lookup answers with the first match in file order, so the
    // second block's end time of 2 is not reached through it.
    EXPECT_EQ(TIMFindByProcessType("LIQUID_FLOW"), time_controls[0].get());
    TIMClear();
    EXPECT_TRUE(time_controls.empty());
    EXPECT_EQ(TIMFindByProcessType("LIQUID_FLOW"), nullptr);
}

TEST_F(TimeSteppingFile, StartTimeBecomesTheDueBaseTime)
{
    ReadTim("#TIME_STEPPING\n$TIME_START\n2.5\n$TIME_END\n9\n#STOP\n");
    ASSERT_EQ(time_controls.size(), 1u);
    // The due base time follows $TIME_START, so it is 2.5 here and 0 in the worked example, which
    // starts at 0.
    EXPECT_EQ(time_controls[0]->due_base_time, 2.5);
}

TEST_F(TimeSteppingFile, SelfAdaptiveBoundsOnTheirOwnOrTheNextLine)
{
    // A bound may stand beside its keyword, as with 50, or after it with a blank line between, as
    // with 0.01. The table goes on after the bounds, so "10 0.8" still belongs to it, until the
    // next $ keyword ends the section.
    std::string warnings = ReadTimWarnings(
        "#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\n5 1.2\nMAX_TIME_STEP 50\n"
        "MIN_TIME_STEP\n\n  0.01\n10 0.8\n$TIME_END\n3\n");
    ASSERT_EQ(time_controls.size(), 1u);
    const CTimeDiscretization& c = *time_controls[0];
    EXPECT_EQ(c.max_step, 50.0);
    EXPECT_EQ(c.min_step, 0.01);
    EXPECT_EQ(c.adaptive_iterations, (std::vector<int>{5, 10}));
    EXPECT_EQ(c.adaptive_multipliers, (std::vector<double>{1.2, 0.8}));
    EXPECT_EQ(c.end_time, 3.0);
    EXPECT_EQ(warnings, "");
}

TEST_F(TimeSteppingFile, SelfAdaptiveTableTooShortForItsProcessTypeIsRefused)
{
    // How many table lines are needed depends on the process type: 2 for GROUNDWATER_FLOW, 1 for
    // RICHARDS_FLOW. The message points to the line with SELF_ADAPTIVE, here the fifth.
    PMX_EXPECT_FATAL(TIMRead(WriteTim("#TIME_STEPPING\n$PCS_TYPE\nGROUNDWATER_FLOW\n$TIME_CONTROL\n"
                             "SELF_ADAPTIVE\n5 1.2\n#STOP\n")),
                     "Error in TIMRead: " + Path() +
                         ":5: SELF_ADAPTIVE for GROUNDWATER_FLOW needs 2 or more lines of iteration "
                         "threshold and step multiplier, found 1\n");
    // Here $PCS_TYPE follows the control, so the count can only be checked once the block is
    // complete. The control's own line, 3, must be remembered until then. The file also ends
    // without #STOP, which must not skip the check.
    PMX_EXPECT_FATAL(TIMRead(WriteTim("#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\nMAX_TIME_STEP\n3\n"
                             "$PCS_TYPE\nRICHARDS_FLOW\n")),
                     "Error in TIMRead: " + Path() +
                         ":3: SELF_ADAPTIVE for RICHARDS_FLOW needs 1 or more lines of iteration "
                         "threshold and step multiplier, found 0\n");
    // Without a process type the table is checked when the control is copied.
    ReadTim("#TIME_STEPPING\n$TIME_CONTROL\nSELF_ADAPTIVE\n5 1.2\n#STOP\n");
    EXPECT_EQ(time_controls.size(), 1u);
}

TEST_F(TimeSteppingFile, ErrorControlAdaptiveIsForTheBlocksProcess)
{
    CNQProcess* groundwater = AddProcess(GROUNDWATER_FLOW);
    CNQProcess* richards = AddProcess(RICHARDS_FLOW);
    // Without $PCS_TYPE: the first groundwater flow process.
    ReadTim("#TIME_STEPPING\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n#STOP\n");
    EXPECT_FALSE(groundwater->adaptive_error_control);  // reading touches no process
    // The switch is a separate step after reading: TIMRead only records the request, and this call
    // looks for the process in process_list. It therefore has to run once the processes exist.
    TIMSwitchOnErrorControl();
    EXPECT_TRUE(groundwater->adaptive_error_control);
    EXPECT_FALSE(richards->adaptive_error_control);
    EXPECT_EQ(time_controls[0]->control_name, "ERROR_CONTROL_ADAPTIVE");

    // $PCS_TYPE first: the process of that type.
    groundwater->adaptive_error_control = false;
    // Drops the earlier request, which would otherwise switch the groundwater process on again.
    TIMClear();
    ReadTim("#TIME_STEPPING\n$PCS_TYPE\nRICHARDS_FLOW\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n#STOP\n");
    TIMSwitchOnErrorControl();
    EXPECT_FALSE(groundwater->adaptive_error_control);
    EXPECT_TRUE(richards->adaptive_error_control);

    // $PCS_TYPE after the control: the groundwater flow process again.
    richards->adaptive_error_control = false;
    TIMClear();
    // The target is settled when the control is read, so a $PCS_TYPE further down comes too late
    // and the groundwater default stays. This differs from the SELF_ADAPTIVE table check, which
    // does use a type given later.
    ReadTim("#TIME_STEPPING\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n$PCS_TYPE\nRICHARDS_FLOW\n#STOP\n");
    TIMSwitchOnErrorControl();
    EXPECT_TRUE(groundwater->adaptive_error_control);
    EXPECT_FALSE(richards->adaptive_error_control);
}

TEST_F(TimeSteppingFile, ErrorControlAdaptiveWithoutAProcessIsReportedAndIgnored)
{
    AddProcess(GROUNDWATER_FLOW);
    // Reading stays silent even though no RICHARDS_FLOW process exists; the lack is noticed only
    // when the control is switched on.
    std::string warnings = ReadTimWarnings(
        "#TIME_STEPPING\n$PCS_TYPE\nRICHARDS_FLOW\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n#STOP\n");
    EXPECT_EQ(warnings, "");
    testing::internal::CaptureStderr();
    TIMSwitchOnErrorControl();
    warnings = testing::internal::GetCapturedStderr();
    // The groundwater process is the default only for a block without a type. It must not stand in
    // for a named type that has no process.
    EXPECT_FALSE(process_list[0]->adaptive_error_control);
    EXPECT_EQ(warnings, "Warning in TIMRead: " + Path() +
                            ":5: $TIME_CONTROL: ERROR_CONTROL_ADAPTIVE: there is no RICHARDS_FLOW "
                            "process; the adaptive error control is not switched on\n");
    // With no processes at all, the default type is missing too, and the warning then names
    // GROUNDWATER_FLOW although the file never mentions it.
    process_list.clear();
    TIMClear();
    ReadTim("#TIME_STEPPING\n$TIME_CONTROL\nERROR_CONTROL_ADAPTIVE\n");
    testing::internal::CaptureStderr();
    TIMSwitchOnErrorControl();
    warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings, "Warning in TIMRead: " + Path() +
                            ":3: $TIME_CONTROL: ERROR_CONTROL_ADAPTIVE: there is no GROUNDWATER_FLOW "
                            "process; the adaptive error control is not switched on\n");
}

using CopyForProcess = pmx_test::TimeSteppingTest;

TEST_F(CopyForProcess, TakesTheSettingsAndStartsItsHistoryAfresh)
{
    // The values are chosen to differ from the defaults, such as 9 against 1 for the end time, so
    // that a field the copy forgets shows up. A new field needs a line here and a decision whether
    // it is copied or reset.
    CTimeDiscretization source;
    source.accumulated_time = 0.5;
    source.step_length = 0.1;
    source.relative_tolerance = 1e-3;
    source.absolute_tolerance = 1e-6;
    source.min_step_ratio = 0.5;
    source.max_step_ratio = 4.0;
    source.previous_step_length = 0.2;
    source.previous_error = 0.3;
    source.adaptive_kind = 1;
    source.critical_times = {2.0};
    source.step_lengths = {1.0, 2.0};
    source.adaptive_iterations = {5, 10};
    source.adaptive_multipliers = {1.2, 0.8};
    source.start_time = 1.0;
    source.end_time = 9.0;
    source.due_base_time = 3.0;
    source.step_index = 2;
    source.repeat_step = true;
    source.pcs_type_name = "LIQUID_FLOW";
    source.time_type_name = "OTHER";
    source.control_name = "PI_AUTO_STEP_SIZE";
    source.time_unit = "DAY";
    source.max_step = 7.0;
    source.min_step = 0.01;
    source.courant_factor = 0.9;
    source.courant_step = 0.02;
    source.courant_update_steps = 3;
    source.last_nonlinear_error = 1e-5;
    source.neumann_limit = 4.0;
    source.time_step_length = 0.7;

    std::unique_ptr<CTimeDiscretization> copy = CTimeDiscretization::CopyForProcess(source, "HEAT_TRANSPORT");
    EXPECT_EQ(copy->pcs_type_name, "HEAT_TRANSPORT");
    EXPECT_EQ(copy->accumulated_time, 0.5);
    EXPECT_EQ(copy->step_length, 0.1);
    EXPECT_EQ(copy->relative_tolerance, 1e-3);
    EXPECT_EQ(copy->absolute_tolerance, 1e-6);
    EXPECT_EQ(copy->min_step_ratio, 0.5);
    EXPECT_EQ(copy->max_step_ratio, 4.0);
    EXPECT_EQ(copy->adaptive_kind, 1);
    // The last step length and error belong to the source's own run of steps. They start at 0 so
    // that the new process does not judge its first step by another's history.
    EXPECT_EQ(copy->previous_step_length, 0.0);
    EXPECT_EQ(copy->previous_error, 0.0);
    // Critical times are the one list that is not carried over; the step lengths and the iteration
    // table are.
    EXPECT_TRUE(copy->critical_times.empty());
    EXPECT_EQ(copy->step_lengths, source.step_lengths);
    EXPECT_EQ(copy->adaptive_iterations, source.adaptive_iterations);
    EXPECT_EQ(copy->adaptive_multipliers, source.adaptive_multipliers);
    EXPECT_EQ(copy->start_time, 1.0);
    EXPECT_EQ(copy->end_time, 9.0);
    // The source has a start time of 1 and a due base time of 3, which shows that the latter is
    // copied as it stands and not derived again from the start time.
    EXPECT_EQ(copy->due_base_time, 3.0);
    EXPECT_EQ(copy->step_index, 2);
    EXPECT_TRUE(copy->repeat_step);
    EXPECT_EQ(copy->time_type_name, "OTHER");
    EXPECT_EQ(copy->control_name, "PI_AUTO_STEP_SIZE");
    EXPECT_EQ(copy->time_unit, "DAY");
    EXPECT_EQ(copy->max_step, 7.0);
    EXPECT_EQ(copy->min_step, 0.01);
    EXPECT_EQ(copy->courant_factor, 0.9);
    EXPECT_EQ(copy->courant_step, 0.02);
    EXPECT_EQ(copy->courant_update_steps, 3);
    EXPECT_EQ(copy->last_nonlinear_error, 1e-5);
    // This and the step length below return to the values of a new control, not to the source's 4
    // and 0.7.
    EXPECT_EQ(copy->neumann_limit, 1e10);
    EXPECT_EQ(copy->time_step_length, std::numeric_limits<double>::max());
}

TEST_F(CopyForProcess, SelfAdaptiveTableIsCheckedForTheTypeOfTheCopy)
{
    // The source has no process type, as after reading a block without $PCS_TYPE, so its table of
    // one line has not yet been checked against any type.
    CTimeDiscretization source;
    source.control_name = "SELF_ADAPTIVE";
    source.adaptive_iterations = {5};
    source.adaptive_multipliers = {1.2};
    EXPECT_EQ(CTimeDiscretization::CopyForProcess(source, "RICHARDS_FLOW")->adaptive_iterations,
              std::vector<int>{5});
    // The same table that is enough for RICHARDS_FLOW is too short here, because the type passed
    // in decides. The message names the copied type where the reader would give file and line.
    PMX_EXPECT_FATAL(CTimeDiscretization::CopyForProcess(source, "MASS_TRANSPORT"),
                     "Error in CTimeDiscretization::CopyForProcess: the time control copied for "
                     "MASS_TRANSPORT: SELF_ADAPTIVE for MASS_TRANSPORT needs 2 or more lines of "
                     "iteration threshold and step multiplier, found 1\n");
}

using CriticalTimes = pmx_test::TimeSteppingTest;

TEST_F(CriticalTimes, OutputTimesAreAddedOnceAndSorted)
{
    output_requests.push_back(std::make_unique<COutput>());
    // Covers both sorts of duplicate: 3 stands twice in this list, and 5 is already among the
    // control's own critical times.
    output_requests.back()->time_list = {3.0, 5.0, 1e-310, 3.0};
    output_requests.push_back(std::make_unique<COutput>());
    output_requests.back()->time_list = {0.5, 7.0};
    CTimeDiscretization c;
    c.critical_times = {5.0, 1.0, 0.0};
    // Merges the lists of all outputs into the control's own: 3 + 4 + 2 = 9 values become 6, after
    // dropping the second 3, the second 5 and 1e-310.
    c.CollectCriticalTimesFromOutputs();
    // 1e-310 lies within the smallest normal double of 0: not added.
    EXPECT_EQ(c.critical_times, (std::vector<double>{0.0, 0.5, 1.0, 3.0, 5.0, 7.0}));

    CTimeDiscretization empty;
    output_requests.clear();
    empty.critical_times = {2.0, 1.0};
    // The sorting does not depend on there being outputs: with none, the control's own times still
    // come out in ascending order.
    empty.CollectCriticalTimesFromOutputs();
    EXPECT_EQ(empty.critical_times, (std::vector<double>{1.0, 2.0}));
}
}  // namespace
