// Malformed models run as a new user would run them: each ends with exit
// code 1 and a message naming the file (and its line where it has one),
// never with exit code 0, a signal, a sanitizer report or a run that does
// not end. The valid variants of the same models (line ends written on
// Windows, very long comment lines, no "#STOP", no final line end) give the
// results of the model as shipped, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

// The models the cases start from: a folder and the base name of its files.
struct BaseModel
{
    // Relative to what Repository() returns, so a folder that moves has to be changed here as
    // well.
    const char* folder;  // below the repository
    // Serves twice: RunModel passes it to the program as its one argument, and FileOf puts it in
    // front of an extension to get a file name.
    const char* base;
};
// The key is the short name that the tables below use. It has to tell the models apart by itself,
// since four of them share the base name "m". Look-ups go through at(), so a misspelt key in a
// table throws std::out_of_range instead of running some other model.
const std::map<std::string, BaseModel> kModels = {
    {"strip", {"examples/groundwater_strip", "strip"}},
    {"plume", {"examples/tracer_plume", "plume"}},
    {"box", {"tests/data/box", "m"}},
    {"square", {"tests/data/conditions/square", "m"}},
    {"source", {"tests/data/flow_steps/groundwater_source", "m"}},
    {"liquid", {"tests/data/flow_steps/liquid_line", "m"}},
};

// Goes two levels up from the folder in PMX_TEST_DATA, so the tests do not depend on the directory
// they are started from. The folders in kModels are appended to this path.
fs::path Repository()
{
    return fs::path(PMX_TEST_DATA) / ".." / "..";
}

// A change of one file of the model: the first `from` in it becomes `to`;
// an empty `from` puts `to` at the end of the file; a null `to` removes the
// file. A `from` that the file does not hold fails the case (the fixture
// has moved under it).
struct Edit
{
    const char* file;  // the extension (".mmp") or a file name ("restart.txt")
    const char* from;
    const char* to;
};

// One row of the table kBadInputs. The rows are aggregate initializers, so the order of the
// members is the order of the columns, and a row may stop after the message because the last
// member has a default. A new member without a default would have to go before it and into all the
// rows.
struct BadInput
{
    // Becomes the last part of the test's name through CaseName. GoogleTest accepts letters,
    // digits and underscores there and wants the names of one suite to be unique.
    const char* name;
    // A key of kModels, not a folder or a base name.
    const char* model;
    // Applied in the order listed, each to the result of the one before, so several edits may
    // change the same file: StepTooShortToAdvance changes the .tim file three times. An empty list
    // runs the model as shipped, which the cases with a blocked file do.
    std::vector<Edit> edits;
    // A fragment of the message; it names the file (and the line).
    const char* message;
    // A file name made a folder before the run, so that it cannot be written.
    const char* blocked = nullptr;
};

// GoogleTest prints the parameter of a failed case with this operator; without it the struct would
// appear as raw bytes. It is found by argument-dependent look-up, so it has to stay in the
// namespace of BadInput.
std::ostream& operator<<(std::ostream& os, const BadInput& c)
{
    return os << c.name;
}

// The model copied into a fresh folder; every file whose name begins with
// the base name and the other files of the fixture folder.
void CopyModel(const BaseModel& model, const pmx_test::TempDir& dir)
{
    // The iterator does not descend, so subfolders of a fixture stay behind. The target has to be
    // a folder without these files: copy_file throws if the file is already there.
    for (const auto& entry : fs::directory_iterator(Repository() / model.folder))
        if (entry.is_regular_file() && entry.path().filename() != "README.md")
            fs::copy_file(entry.path(), dir / entry.path().filename().string());
}

// A leading dot decides: for the strip, ".mmp" becomes "strip.mmp", while "restart.txt" is taken
// as it is.
std::string FileOf(const BaseModel& model, const Edit& edit)
{
    return edit.file[0] == '.' ? std::string(model.base) + edit.file : std::string(edit.file);
}

// Has to return void, because ASSERT_NE leaves the function with a plain return. That return ends
// this edit but not the calling test: the file stays as it was, the case counts as failed, and the
// caller goes on with its next step.
void ApplyEdit(const BaseModel& model, const pmx_test::TempDir& dir, const Edit& edit)
{
    const std::string path = dir / FileOf(model, edit);
    // Comes before any use of the two texts, since a std::string must not be built from a null
    // pointer.
    if (!edit.to)
    {
        fs::remove(path);
        return;
    }
    std::string text = pmx_test::ReadFile(path);
    const std::string from = edit.from;
    // Needs its own branch: find("") gives 0, so the replacement below would put the text at the
    // start of the file instead of the end.
    if (from.empty())
        text += edit.to;
    else
    {
        // Finds the first match alone, so a text that occurs more than once needs some of its
        // surroundings to be told apart. The storage cases search for "1 1.0e-4\n $PERM", with the
        // start of the next line, to reach the value that stands right before the permeability
        // keyword.
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << FileOf(model, edit) << " holds no \"" << from << "\"";
        text.replace(at, from.size(), edit.to);
    }
    // The whole text goes back to the file, where the next edit of the same file reads it.
    dir.Write(FileOf(model, edit), text);
}

// Shared by the malformed and the valid runs. It judges nothing itself: the callers check the exit
// code, the texts and the time limit in the result.
ProgramResult RunModel(const BaseModel& model, const pmx_test::TempDir& dir)
{
    ProgramOptions options;
    // The checks search r.output and r.errors, so both streams have to be collected.
    options.capture = true;
    // The program gets a bare base name, which it resolves here. The result files land beside the
    // inputs, where Results and the checks for single files look for them.
    options.working_directory = dir.path();
    // Far above the few seconds any of these models takes: a run that
    // needs it does not end.
    options.time_limit = 120.0;
    return RunProgram(PMX_EXECUTABLE, {model.base}, options);
}

// A run that the sanitizers or the time limit ended.
void ExpectNoCrash(const ProgramResult& r)
{
    // The exit code alone does not tell a crash from a refused model: AddressSanitizer ends a
    // program with code 1 by default, the very code expected of a malformed model, and the
    // undefined-behaviour sanitizer by default prints "runtime error:" and lets the program go on.
    // Hence the search for their reports in both streams.
    EXPECT_FALSE(r.timed_out) << "the run did not end";
    for (const char* report : {"runtime error:", "AddressSanitizer", "LeakSanitizer"})
    {
        EXPECT_EQ(r.output.find(report), std::string::npos) << r.output;
        EXPECT_EQ(r.errors.find(report), std::string::npos) << r.errors;
    }
}

// The last lines of a program's output, for the message of a failed case.
std::string Tail(const std::string& text)
{
    // Steps back from one line end to the one before, at most 12 times. A final line end uses up
    // the first step, so such a text yields its last 11 lines, led by the line end in front of
    // them. For "a\nb\n" the position goes 4, 3, 1 and then npos, which stands for the whole text.
    std::size_t at = text.size();
    // The test for at > 0 keeps at - 1 from wrapping round to npos, for an empty text or one that
    // begins with a line end; rfind would then start again from the end of the text.
    for (int lines = 0; lines < 12 && at != std::string::npos && at > 0; ++lines)
        at = text.rfind('\n', at - 1);
    return text.substr(at == std::string::npos ? 0 : at);
}

// Holds no state of its own: a case gets all it needs from its row and works in its own folder, so
// the cases may run in any order.
class BadInputRun : public ::testing::TestWithParam<BadInput>
{
};

// The steps build on each other: the edits need the copied files, the folder that blocks a result
// has to exist before the program tries to write there, and the run comes last.
TEST_P(BadInputRun, EndsWithExitCode1AndAMessageNamingTheFile)
{
    const BadInput& c = GetParam();
    const BaseModel& model = kModels.at(c.model);
    pmx_test::TempDir dir;
    CopyModel(model, dir);
    for (const Edit& edit : c.edits)
        ApplyEdit(model, dir, edit);
    // The folder takes the name of the result file, so the program cannot create that file. The
    // rows that use this have no edits: the model is valid and the failed write alone has to give
    // exit code 1.
    if (c.blocked)
    {
        // A folder that holds a file: no removal of the result file takes it.
        fs::create_directory(dir / c.blocked);
        dir.Write(std::string(c.blocked) + "/kept", "");
    }
    const ProgramResult r = RunModel(model, dir);
    // Comes before the exit code is looked at, because a sanitizer can end the run with the same
    // code 1.
    ExpectNoCrash(r);
    EXPECT_EQ(r.exit_code, 1) << Tail(r.output) << Tail(r.errors);
    // The two streams are joined for the search, so a row does not say which of them carries its
    // message.
    EXPECT_NE((r.output + r.errors).find(c.message), std::string::npos)
        << "no \"" << c.message << "\" in:\n" << Tail(r.output) << Tail(r.errors);
}

const BadInput kBadInputs[] = {
    // --- numbers that are not finite ---
    {"TimeStartMinusInfinityWithoutSteps", "strip",
     {{".tim", "$TIME_START\n  0", "$TIME_START\n  -inf"}, {".tim", " $TIME_STEPS\n  20 50.0\n", ""}},
     "strip.tim:6: $TIME_START: \"-inf\" is not a finite number"},
    {"TimeEndNaN", "strip", {{".tim", "$TIME_END\n  1000", "$TIME_END\n  nan"}},
     "strip.tim:8: $TIME_END: \"nan\" is not a finite number"},
    {"StepLengthNaN", "strip", {{".tim", "20 50.0", "20 nan"}},
     "strip.tim:10: $TIME_STEPS: \"nan\" is not a finite number"},
    {"StepLengthInfinite", "strip", {{".tim", "20 50.0", "20 inf"}},
     "strip.tim:10: $TIME_STEPS: \"inf\" is not a finite number"},
    {"BoundaryValueNaN", "strip", {{".bc", "CONSTANT 10.0", "CONSTANT nan"}},
     "strip.bc:10: $DIS_TYPE: \"nan\" is not a finite number"},
    {"BoundaryValueInfinite", "strip", {{".bc", "CONSTANT 10.0", "CONSTANT -INF"}},
     "strip.bc:10: $DIS_TYPE: \"-INF\" is not a finite number"},
    {"InitialValueNaN", "strip", {{".ic", "CONSTANT 8.0", "CONSTANT nan"}},
     "strip.ic:10: $DIS_TYPE: \"nan\" is not a finite number"},
    {"SourceValueNaN", "source", {{".st", "CONSTANT 2.0", "CONSTANT NaN"}},
     "m.st:9: $DIS_TYPE: \"NaN\" is not a finite number"},
    {"FunctionValueInfinite", "square", {{".fct", "1 1\n", "1 inf\n"}},
     "m.fct:8: $DATA: \"inf\" is not a finite number"},
    {"CurveValueNaN", "square", {{".nqd", "0 1\n1 2", "0 1\n1 nan"}},
     "m.nqd:6: #CURVE: \"1 nan\" does not begin with two finite numbers x and y"},
    {"PermeabilityNaN", "strip", {{".mmp", "ISOTROPIC 1.0e-4", "ISOTROPIC nan"}},
     "strip.mmp:10: $PERMEABILITY_TENSOR: \"nan\" is not a finite number"},
    {"PointCoordinateInfinite", "strip", {{".gli", "6 5 2 0", "6 5 inf 0"}},
     "strip.gli:10: #POINTS: \"inf\" is not a finite number"},
    {"NodeCoordinateNaN", "strip", {{".msh", "12 1 1 0", "12 1 nan 0"}}, "strip.msh:18: $NODES record 13 of 55: y \"nan\" is not a finite number"},
    {"SolverToleranceNaN", "strip", {{".num", "2 1 1e-16", "2 1 nan"}},
     "strip.num:6: $LINEAR_SOLVER: \"nan\" is not a finite number"},
    {"DensityInfinite", "plume", {{".mfp", "1 1000", "1 inf"}},
     "plume.mfp:5: $DENSITY: \"inf\" is not a finite number"},
    {"RestartValueNaN", "square", {{"restart.txt", "2.5", "nan"}},
     "restart.txt:7: node 0: value 2 of 2 is missing or no number"},

    // --- malformed or missing values that a keyword needs ---
    {"BoundaryValueMissing", "strip", {{".bc", "CONSTANT 10.0", "CONSTANT"}},
     "strip.bc:10: $DIS_TYPE: the CONSTANT value is missing"},
    {"BoundaryValueNotANumber", "strip", {{".bc", "CONSTANT 10.0", "CONSTANT ten"}},
     "strip.bc:10: $DIS_TYPE: \"ten\" is not a number"},
    {"InitialValueMissing", "strip", {{".ic", "CONSTANT 8.0", "CONSTANT"}},
     "strip.ic:10: $DIS_TYPE: the CONSTANT value is missing"},
    {"PermeabilityMissing", "strip", {{".mmp", "ISOTROPIC 1.0e-4", "ISOTROPIC"}},
     "strip.mmp:10: $PERMEABILITY_TENSOR: ISOTROPIC needs the value of the permeability"},
    {"StepLengthNotANumber", "strip", {{".tim", "20 50.0", "20 fifty"}},
     "strip.tim:10: $TIME_STEPS: \"fifty\" is not a number"},
    {"SolverToleranceNotANumber", "strip", {{".num", "2 1 1e-16", "2 1 small"}},
     "strip.num:6: $LINEAR_SOLVER: \"small\" is not a number"},
    {"StorageNotANumber", "strip", {{".mmp", "1 1.0e-4\n $PERM", "1 high\n $PERM"}},
     "strip.mmp:8: $STORAGE: \"high\" is not a number"},
    {"OutputIntervalNotANumber", "strip", {{".out", "STEPS 5", "STEPS five"}},
     "strip.out:13: $TIM_TYPE: \"five\" is not an integer"},
    {"GeometryDimensionMissing", "strip", {{".mmp", "$GEOMETRY_DIMENSION\n  2", "$GEOMETRY_DIMENSION"}},
     "strip.mmp:3: $GEOMETRY_DIMENSION: no value line"},

    // --- values out of their range ---
    {"GeometryDimensionHuge", "strip", {{".mmp", "$GEOMETRY_DIMENSION\n  2", "$GEOMETRY_DIMENSION\n  99999999"}},
     "strip.mmp:4: $GEOMETRY_DIMENSION: 99999999 is not 1, 2 or 3"},
    {"GeometryDimensionSeven", "strip", {{".mmp", "$GEOMETRY_DIMENSION\n  2", "$GEOMETRY_DIMENSION\n  7"}},
     "strip.mmp:4: $GEOMETRY_DIMENSION: 7 is not 1, 2 or 3"},
    {"GeometryDimensionZero", "box", {{".mmp", "$GEOMETRY_DIMENSION\n  3", "$GEOMETRY_DIMENSION\n  0"}},
     "m.mmp:4: $GEOMETRY_DIMENSION: 0 is not 1, 2 or 3"},
    {"StepLengthZero", "strip", {{".tim", "20 50.0", "20 0"}},
     "strip.tim:10: $TIME_STEPS: the step length 0 is not greater than 0"},
    {"StepLengthNegative", "strip", {{".tim", "20 50.0", "20 -50"}},
     "strip.tim:10: $TIME_STEPS: the step length -50 is not greater than 0"},
    {"StepCountNegative", "strip", {{".tim", "20 50.0", "-20 50.0"}},
     "strip.tim:10: $TIME_STEPS: the step count -20 is negative"},
    {"StepTooShortToAdvance", "strip", {{".tim", "$TIME_START\n  0", "$TIME_START\n  1e20"},
                                         {".tim", "$TIME_END\n  1000", "$TIME_END\n  2e20"},
                                         {".tim", "20 50.0", "20 1e-300"}},
     "Error in CSimulationDriver::RunTimeLoop: the time 1e+20 does not advance with step 1"},
    {"NoStepLength", "strip", {{".tim", " $TIME_STEPS\n  20 50.0\n", ""}},
     "Error in CSimulationDriver::RunTimeLoop: no time control gives a step length at time 0 (no "
     "$TIME_STEPS are listed and no $TIME_CONTROL computes one)"},
    {"StepCountZero", "strip", {{".tim", "20 50.0", "0 50.0"}},
     "Error in CSimulationDriver::RunTimeLoop: no time control gives a step length at time 0"},
    {"TimeEndBeforeStart", "strip", {{".tim", "$TIME_END\n  1000", "$TIME_END\n  -5"}},
     "strip.tim:8: $TIME_END: the end time -5 is before the start time 0"},
    {"SolverToleranceZero", "strip", {{".num", "2 1 1e-16", "2 1 0"}},
     "strip.num:6: $LINEAR_SOLVER: the tolerance 0 is not greater than 0"},
    {"SolverToleranceNegative", "strip", {{".num", "2 1 1e-16", "2 1 -1e-10"}},
     "strip.num:6: $LINEAR_SOLVER: the tolerance -1e-10 is not greater than 0"},
    {"SolverIterationsZero", "strip", {{".num", "1e-16 1000", "1e-16 0"}},
     "strip.num:6: $LINEAR_SOLVER: the iteration limit 0 is below 1"},
    {"ThetaAboveOne", "strip", {{".num", "1000 1.0 1 2", "1000 1.5 1 2"}},
     "strip.num:6: $LINEAR_SOLVER: theta 1.5 is not between 0 and 1"},
    {"PreconditionerUnknown", "strip", {{".num", "1000 1.0 1 2", "1000 1.0 1000 2"}},
     "strip.num:6: $LINEAR_SOLVER: preconditioner code 1000 does not exist"},
    {"StorageCodeUnknown", "strip", {{".num", "1000 1.0 1 2", "1000 1.0 1 9"}},
     "strip.num:6: $LINEAR_SOLVER: storage model 9 does not exist"},
    {"SolverMethodUnknown", "strip", {{".num", "  2 1 1e-16", "  99 1 1e-16"}},
     "strip.num:6: $LINEAR_SOLVER: linear solver method 99 does not exist (1 to 12)"},
    {"NonlinearIterationsZero", "strip", {{".num", "#STOP", " $NON_LINEAR_SOLVER\n  PICARD 1e-3 0 0.0\n#STOP"}},
     "strip.num:8: $NON_LINEAR_SOLVER: the iteration limit 0 is below 1"},
    {"OutputIntervalZero", "strip", {{".out", "STEPS 5", "STEPS 0"}},
     "strip.out:13: $TIM_TYPE: the step interval 0 is below 1"},
    {"OutputIntervalNegative", "strip", {{".out", "STEPS 5", "STEPS -3"}},
     "strip.out:13: $TIM_TYPE: the step interval -3 is below 1"},
    {"PermeabilityNegative", "strip", {{".mmp", "ISOTROPIC 1.0e-4", "ISOTROPIC -1.0e-4"}},
     "strip.mmp:10: $PERMEABILITY_TENSOR: the permeability -0.0001 is negative"},
    {"StorageNegative", "strip", {{".mmp", "1 1.0e-4\n $PERM", "1 -1.0e-4\n $PERM"}},
     "strip.mmp:8: $STORAGE: the storage -0.0001 is negative"},
    {"PorosityNegative", "strip", {{".mmp", "1 0.25", "1 -0.25"}},
     "strip.mmp:6: $POROSITY: the porosity -0.25 is negative"},
    {"ViscosityZero", "liquid", {{".mfp", "1 1e-3", "1 0.0"}},
     "m.mfp:5: $VISCOSITY: the viscosity 0 is not greater than 0"},
    {"DensityZeroInLiquidFlow", "liquid", {{".mfp", "1 1000.0", "1 0"}},
     "m.mfp:3: $DENSITY: the density 0 is not greater than 0"},
    {"MaterialGroupHuge", "strip", {{".msh", "0 0 quad 0 1 12 11", "0 2147483647 quad 0 1 12 11"}},
     "strip.msh:63: $ELEMENTS record 1 of 40: the material group 2147483647 is not a valid group number"},
    {"MaterialGroupNegative", "strip", {{".msh", "0 0 quad 0 1 12 11", "0 -1 quad 0 1 12 11"}},
     "strip.msh:63: $ELEMENTS record 1 of 40: the material group -1 is not a valid group number"},
    {"MaterialGroupWithoutMedium", "strip", {{".msh", "0 0 quad 0 1 12 11", "0 1 quad 0 1 12 11"}},
     "Error: not enough MMP data: strip.mmp describes 1 media, the mesh has material groups 0 to 1"},
    {"PointNumberHuge", "strip", {{".gli", "6 5 2 0", "9223372036854775807 5 2 0"}},
     "strip.gli: point \"OBSERVATION\" has the id 9223372036854775807, which names no point"},
    {"PointNumberNegative", "strip", {{".gli", "6 5 2 0", "-6 5 2 0"}},
     "strip.gli:10: #POINTS: the point number -6 is negative"},
    {"ElementNumberTwice", "strip", {{".msh", "1 0 quad 1 2 13 12", "0 0 quad 1 2 13 12"}},
     "strip.msh:64: $ELEMENTS record 2 of 40: element 0 is given twice"},
    {"ElementWithARepeatedNode", "strip", {{".msh", "0 0 quad 0 1 12 11", "0 0 quad 0 1 12 12"}},
     "strip.msh:63: $ELEMENTS record 1 of 40: element 0: node 12 is given twice"},
    {"ElementFlat", "strip", {{".msh", "11 0 1 0", "11 3 0 0"}, {".msh", "12 1 1 0", "12 2 0 0"}},
     "element 0 of the mesh is degenerate"},
    {"DeactivatedSubdomainNegative", "strip",
     {{".pcs", "#STOP", " $DEACTIVATED_SUBDOMAIN\n  1\n  -1\n#STOP"}},
     "strip.pcs:7: $DEACTIVATED_SUBDOMAIN: material group -1 is negative"},
    {"ReloadIntervalZero", "strip", {{".pcs", "#STOP", " $RELOAD\n  1 0\n#STOP"}},
     "strip.pcs:6: $RELOAD: the interval 0 is below 1"},

    // --- names and models that do not exist ---
    {"DistributionTypeUnknown", "strip", {{".bc", "CONSTANT 10.0", "WOBBLY 10.0"}},
     "strip.bc:10: $DIS_TYPE: \"WOBBLY\" is no distribution of a boundary condition"},
    {"GeometryTypeUnknown", "strip", {{".bc", "POLYLINE LEFT", "LINE LEFT"}},
     "strip.bc:8: $GEO_TYPE: \"LINE\" is no geometry of a boundary condition"},
    {"PolylineUnknownInCondition", "strip", {{".bc", "POLYLINE LEFT", "POLYLINE LEFTMOST"}},
     "strip.bc:8: $GEO_TYPE: POLYLINE \"LEFTMOST\" is not in the geometry"},
    {"SourceGeometryTypeUnknown", "source", {{".st", "POINT MIDDLE", "PIONT MIDDLE"}},
     "m.st:7: $GEO_TYPE: \"PIONT\" is no geometry type"},
    {"InitialDistributionUnknown", "strip", {{".ic", "CONSTANT 8.0", "CONSTNAT 8.0"}},
     "strip.ic:10: $DIS_TYPE: \"CONSTNAT\" is no distribution of an initial condition"},
    {"BoundaryFunctionUnknown", "strip", {{".bc", "CONSTANT 8.0\n", "CONSTANT 8.0\n $FCT_TYPE\n  NOSUCH\n"}},
     "strip.bc:21: $FCT_TYPE: the function \"NOSUCH\" is not in the function file (.fct)"},
    {"BoundaryCurveUnknown", "strip", {{".bc", "CONSTANT 8.0\n", "CONSTANT 8.0\n $TIM_TYPE\n  CURVE 3\n"}},
     "strip.bc:21: $TIM_TYPE: curve 3 is not in the curve file (.nqd), which has 0 curves"},
    {"SourceFunctionUnknown", "source", {{".st", "CONSTANT 2.0\n", "CONSTANT 2.0\n $FCT_TYPE\n  NOSUCH\n"}},
     "m.st:11: $FCT_TYPE: the function \"NOSUCH\" is not in the function file (.fct)"},
    {"RestartFileMissing", "square", {{".ic", "RESTART restart.txt", "RESTART missing.txt"}},
     "m.ic:32: $DIS_TYPE: cannot open the RESTART file \"missing.txt\""},
    {"RestartFileShort", "square", {{"restart.txt", "7.0 9.0", "7.0"}},
     "restart.txt:8: node 8: value 2 of 2 is missing or no number"},
    {"SurfaceOnUndefinedPolyline", "box", {{".gli", "  LEFT_EDGE\n#SURFACE", "  LEFT_EDG\n#SURFACE"}},
     "m.gli:46: $POLYLINES: surface \"LEFT\": \"LEFT_EDG\" names no polyline of the geometry file"},
    {"OutputSurfaceUnknown", "box", {{".out", "SURFACE LEFT", "SURFACE FRONT"}},
     "m.out:34: $GEO_TYPE: SURFACE \"FRONT\" is not in the geometry"},
    {"OutputPolylineUnknown", "strip", {{".out", "POLYLINE MIDDLE", "POLYLINE MIDDEL"}},
     "strip.out:25: $GEO_TYPE: POLYLINE \"MIDDEL\" is not in the geometry"},
    {"OutputFormatUnknown", "strip", {{".out", "PVD", "PVX"}},
     "strip.out:11: $DAT_TYPE: \"PVX\" is no output format"},
    {"OutputPointUnknown", "strip", {{".out", "POINT OBSERVATION", "POINT OBSERVER"}},
     "strip.out:43: $GEO_TYPE: POINT \"OBSERVER\" is not in the geometry"},
    {"PorosityModelUnknown", "strip", {{".mmp", "1 0.25", "42 0.25"}},
     "strip.mmp:6: $POROSITY: no valid porosity model"},
    {"StorageModelUnknown", "strip", {{".mmp", "1 1.0e-4\n $PERM", "42 1.0e-4\n $PERM"}},
     "strip.mmp:8: $STORAGE: no valid storativity model"},
    {"PermeabilityTensorUnknown", "strip", {{".mmp", "ISOTROPIC 1.0e-4", "SPHERICAL 1.0e-4"}},
     "strip.mmp:10: $PERMEABILITY_TENSOR: no valid permeability tensor type"},
    {"ProcessTypeUnknown", "strip", {{".pcs", "GROUNDWATER_FLOW", "GROUNDWATER_FLOOD"}},
     "strip.pcs:4: $PCS_TYPE: \"GROUNDWATER_FLOOD\" is no process type"},
    {"SourceTermFileNodeNegative", "source",
     {{".pcs", "#STOP", "$ST_RHS\n2\n#STOP"},
      {"m_GROUNDWATER_FLOW_ST_RHS.asc", "",
       "$PCS_TYPE\nGROUNDWATER_FLOW\ngeo_node_number msh_node_number CurveIndex node_value\n1\n"
       "-4 -4 -1 2.0\n"}},
     "m_GROUNDWATER_FLOW_ST_RHS.asc: row 1: the node -4 and row -4 are not in the"},

    // --- a solve that fails ---
    // An impermeable strip without storage and a well: the system has no
    // solution, the solver breaks down; the step is not taken as solved.
    {"LinearSolverBreakdown", "strip",
     {{".mmp", "ISOTROPIC 1.0e-4", "ISOTROPIC 0"},
      {".mmp", "1 1.0e-4\n $PERM", "1 0\n $PERM"},
      {".num", "1000 1.0 1 2", "1000 1.0 0 2"},
      {".st", "", "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
                   " $GEO_TYPE\n  POINT OBSERVATION\n $DIS_TYPE\n  CONSTANT 1e-3\n#STOP\n"}},
     "Error in CNQProcess::RunNonlinearLoop: breakdown of the linear solver of GROUNDWATER_FLOW in "
     "step 1 at time 50"},
    // Under the PI control the step is repeated shorter until it cannot be.
    {"LinearSolverBreakdownUnderThePIControl", "source",
     {{".mmp", "ISOTROPIC 1.0", "ISOTROPIC 0"},
      {".mmp", "1 1.0\n", "1 0\n"},
      {".num", "1000 1.0 1 2", "1000 1.0 0 2"}},
     "Error: time step cannot be reduced further at time 0"},
    {"PIFirstStepZero", "source", {{".tim", "1 1e-2 1e-4 0.5", "1 1e-2 1e-4 0"}},
     "m.tim:11: PI_AUTO_STEP_SIZE: the first step length 0 is not greater than 0"},

    // --- the files of the later readers and the process data files ---
    {"SolidDensityNotANumber", "strip", {{".msp", "", "#SOLID_PROPERTIES\n $DENSITY\n  1 abc\n#STOP\n"}},
     "strip.msp:3: $DENSITY: \"abc\" is not a number"},
    {"ComponentDiffusionNaN", "plume", {{".mcp", "1 0.0", "1 nan"}},
     "plume.mcp:8: $DIFFUSION: \"nan\" is not a finite number"},
    {"ReloadFileValueNaN", "strip",
     {{".pcs", "#STOP", " $RELOAD\n  2\n#STOP"},
      {"strip_GROUNDWATER_FLOW_HEAD_primary_value.asc", "", "nan nan\n"}},
     "Error in CNQProcess::ReadPrimaryValues: strip_GROUNDWATER_FLOW_HEAD_primary_value.asc holds 2 "
     "values for each of the 55 corner nodes of GROUNDWATER_FLOW; value 1 of node 0 is missing or "
     "malformed"},

    // --- results that cannot be written ---
    {"DomainFileCannotBeWritten", "strip", {},
     "Error: result files not written: strip_domain_GROUNDWATER_FLOW_quad.tec\n",
     "strip_domain_GROUNDWATER_FLOW_quad.tec"},
    {"CollectionCannotBeWritten", "strip", {}, "Error: result files not written: strip_GROUNDWATER_FLOW.pvd\n",
     "strip_GROUNDWATER_FLOW.pvd"},
    {"StepFileCannotBeWritten", "box", {}, "Error: result files not written: m_GROUNDWATER_FLOW0.vtu\n", "m_GROUNDWATER_FLOW0.vtu"},
};

// A result file that cannot be written stops no other: the run writes the
// rest and ends with exit code 1 and a last line naming what is missing.
TEST(BadInput, OtherResultsAreWrittenWhenOneFileCannotBe)
{
    const BaseModel& model = kModels.at("strip");
    pmx_test::TempDir dir;
    CopyModel(model, dir);
    // Two files that fail at different steps, so the closing message has to collect more than one
    // name and the run has to carry on after the first failure.
    for (const char* name : {"strip_domain_GROUNDWATER_FLOW_quad.tec", "strip_GROUNDWATER_FLOW5.vtu"})
    {
        fs::create_directory(dir / name);
        dir.Write(std::string(name) + "/kept", "");
    }
    const ProgramResult r = RunModel(model, dir);
    ExpectNoCrash(r);
    EXPECT_EQ(r.exit_code, 1);
    // In the order they failed: the domain file at step 0, the step file at 5.
    const std::string last = "Error: result files not written: strip_domain_GROUNDWATER_FLOW_quad.tec, "
                             "strip_GROUNDWATER_FLOW5.vtu\n";
    // Stops the test before the subtraction below: the sizes are unsigned, so for a shorter output
    // the difference would wrap round and substr would throw.
    ASSERT_GE(r.output.size(), last.size());
    // Compares the very end of the output, so the test also fails if anything is printed after the
    // message.
    EXPECT_EQ(r.output.substr(r.output.size() - last.size()), last) << Tail(r.output);
    // Step 20 is the last one of the strip, 20 steps of 50 up to the time 1000. Its file shows
    // that output went on after the failure at step 5. A regular file is asked for, since a folder
    // of that name would exist too.
    for (const char* name : {"strip_GROUNDWATER_FLOW20.vtu", "strip_ply_MIDDLE_t2_GROUNDWATER_FLOW.tec",
                             "strip_time_OBSERVATION_GROUNDWATER_FLOW.tec"})
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
    // The collection lists the steps that were written.
    const std::string pvd = pmx_test::ReadFile(dir / "strip_GROUNDWATER_FLOW.pvd");
    // The search cannot hit step 15 by mistake: in "strip_GROUNDWATER_FLOW15.vtu" a 1 stands
    // between FLOW and the 5.
    EXPECT_EQ(pvd.find("strip_GROUNDWATER_FLOW5.vtu"), std::string::npos) << pvd;
    EXPECT_NE(pvd.find("strip_GROUNDWATER_FLOW20.vtu"), std::string::npos) << pvd;
}

// Without it GoogleTest would number the cases, and a number would come to mean another case
// whenever a row is put in between.
std::string CaseName(const testing::TestParamInfo<BadInput>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Models, BadInputRun, testing::ValuesIn(kBadInputs), CaseName);

// --- valid variants ---

// The files a run of the model writes, by name: the files of the folder that
// the model did not bring.
std::map<std::string, std::string> Results(const pmx_test::TempDir& dir,
                                           const std::map<std::string, std::string>& inputs)
{
    std::map<std::string, std::string> written;
    for (const auto& entry : fs::directory_iterator(dir.path()))
    {
        const std::string name = entry.path().filename().string();
        // Told apart by name alone: a run that wrote over one of its inputs would not show up
        // here.
        if (!inputs.count(name)) written[name] = pmx_test::ReadFile(entry.path().string());
    }
    return written;
}

// Goes through CopyModel instead of reading the fixture folder, so that the list matches what a
// run is given, with README.md left out. Results subtracts these names, and a file missing here
// would be taken for a result.
std::map<std::string, std::string> ModelFiles(const BaseModel& model)
{
    pmx_test::TempDir dir;
    CopyModel(model, dir);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        files[entry.path().filename().string()] = pmx_test::ReadFile(entry.path().string());
    return files;
}

// The results of the model as shipped (run once per model).
const std::map<std::string, std::string>& ReferenceResults(const std::string& name)
{
    // The lock is held during the run of the model, so a second caller waits for the results
    // instead of starting the same run again. The store lives as long as the process: separate
    // test processes each make their own reference run.
    static std::mutex lock;
    static std::map<std::string, std::map<std::string, std::string>> results;
    std::lock_guard<std::mutex> guard(lock);
    // A stored entry is returned by reference and stays valid after the lock is released: std::map
    // does not move its entries when others are added, and none is removed or replaced here.
    auto found = results.find(name);
    if (found != results.end())
        return found->second;
    const BaseModel& model = kModels.at(name);
    pmx_test::TempDir dir;
    CopyModel(model, dir);
    const ProgramResult r = RunModel(model, dir);
    // ASSERT_EQ cannot be used in a function that returns a value. The test that asked first
    // reports the failure; the results are stored all the same, and later callers get them without
    // another run.
    EXPECT_EQ(r.exit_code, 0) << r.output << r.errors;
    // The assignment yields the entry in the map, so the returned reference is to the stored copy
    // and not to a temporary.
    return results[name] = Results(dir, ModelFiles(model));
}

// The change is a plain function pointer because the test compares it with LongCommentLines to
// make an exception for the mesh file; a std::function could not be compared that way.
struct ValidVariant
{
    // Forms the second half of the test's name in VariantName, so it is bound to letters, digits
    // and underscores.
    const char* name;
    // The text of a model file, changed.
    std::string (*change)(const std::string& text);
};

// Turns "a\nb\n" into "a\r\nb\r\n". The texts have to come with plain line ends: one that already
// has "\r\n" would get a second '\r'.
std::string WindowsLineEnds(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// Each comment has 1048576 letters after its "; ", far beyond a line buffer of fixed size. One
// stands before all other lines and one after the last, behind any #STOP. The text has to end with
// a line end, or the second comment would join its last line.
std::string LongCommentLines(const std::string& text)
{
    return "; " + std::string(1 << 20, 'x') + "\n" + text + "; " + std::string(1 << 20, 'y') + "\n";
}

// Cuts from the last #STOP to the end of the file, so whatever follows it goes too, while the line
// end before it stays. A file without the keyword is returned unchanged.
std::string NoStop(const std::string& text)
{
    const std::size_t at = text.rfind("#STOP");
    return at == std::string::npos ? text : text.substr(0, at);
}

// Removes all line ends at the end, not just one: "#STOP\n\n" becomes "#STOP", and the last line
// then ends with the file. An empty text stays empty.
std::string NoFinalLineEnd(const std::string& text)
{
    std::string out = text;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The order in the tuple, model key first and variant second, has to match the order of the
// arguments of Combine below.
class ValidVariantRun : public ::testing::TestWithParam<std::tuple<const char*, ValidVariant>>
{
};

TEST_P(ValidVariantRun, GivesTheResultsOfTheModelAsShipped)
{
    const std::string name = std::get<0>(GetParam());
    const ValidVariant& variant = std::get<1>(GetParam());
    const BaseModel& model = kModels.at(name);
    // Used twice: as the texts to change and, after the run, as the names that are not results.
    const std::map<std::string, std::string> inputs = ModelFiles(model);
    const std::map<std::string, std::string>& reference = ReferenceResults(name);
    // Without this check a reference without files would match a run that wrote nothing, and the
    // comparison below would pass without comparing anything.
    ASSERT_FALSE(reference.empty());

    pmx_test::TempDir dir;
    // The change is made to all input files in one run, so a failure does not say by itself which
    // reader stumbled.
    for (const auto& [file, text] : inputs)
        // The mesh file of the layout with a header line keeps its first
        // line first (the layout is told by it).
        dir.Write(file, variant.change == LongCommentLines && file.find(".msh") != std::string::npos
                            ? text
                            : variant.change(text));
    const ProgramResult r = RunModel(model, dir);
    ExpectNoCrash(r);
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    const std::map<std::string, std::string> written = Results(dir, inputs);
    // Equal counts here, together with each reference name being found below, mean that both runs
    // wrote the same set of files. A file too many would otherwise go unnoticed, since the loop
    // goes over the reference.
    ASSERT_EQ(written.size(), reference.size());
    for (const auto& [file, text] : reference)
    {
        // Has to stop the test, because at() on the next line would throw for a missing file.
        ASSERT_TRUE(written.count(file)) << file;
        // Written as a comparison inside EXPECT_TRUE so that a difference prints the file's name;
        // EXPECT_EQ would print both files in full.
        EXPECT_TRUE(written.at(file) == text) << file << " differs";
    }
}

const ValidVariant kValidVariants[] = {
    {"WindowsLineEnds", WindowsLineEnds},
    {"LongCommentLines", LongCommentLines},
    {"NoStop", NoStop},
    {"NoFinalLineEnd", NoFinalLineEnd},
};

// Joins the two parts, as in "strip_NoStop". Both are needed for a unique name, since a variant
// occurs once for each model.
std::string VariantName(const testing::TestParamInfo<std::tuple<const char*, ValidVariant>>& info)
{
    return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Three models times four variants give 12 tests, and the reference run of a model is shared by
// its four. The strings are keys of kModels.
INSTANTIATE_TEST_SUITE_P(Models, ValidVariantRun,
                         testing::Combine(testing::Values("strip", "box", "plume"),
                                          testing::ValuesIn(kValidVariants)),
                         VariantName);
}  // namespace
