// The runner of outside programs: the search along PATH, arguments passed
// as they are, and a program that cannot start told from one that ran.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/base/run_program.h"
#include "test_support.h"

namespace
{
using pmx_test::ReadFile;
using pmx_test::TempDir;

const std::string kStandIn = std::string(PMX_STAND_INS) + "/phreeqc_stand_in";
const std::vector<std::string> kArguments = {"phinp.dat", "phinp.out", "phreeqc.dat"};

// PATH replaced for one test.
class RunProgramPath : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
    }
    void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
    static void SetPath(const std::string& path) { setenv("PATH", path.c_str(), 1); }
    std::string old_path_;
};

TEST_F(RunProgramPath, NameWithoutSlashIsTheFirstExecutableAlongPath)
{
    TempDir first, second, work;
    // The first directory's "phreeqc" cannot run; the second's does.
    first.Write("phreeqc", "not a program\n");
    std::filesystem::create_symlink(kStandIn, second / "phreeqc");
    work.Write("phinp.dat", "");
    SetPath(first.path() + ":" + second.path() + ":" + old_path_);
    ProgramOptions options;
    options.working_directory = work.path();
    const ProgramResult r = RunProgram("phreeqc", kArguments, options);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ReadFile(work / "phreeqc_calls.txt"), "1\n");
    // The program's own exit code 127 is a run, not a failure to start.
    work.Write("stand_in.txt", "exit 127\n");
    const ProgramResult ran = RunProgram("phreeqc", kArguments, options);
    EXPECT_TRUE(ran.started);
    EXPECT_EQ(ran.exit_code, 127);
    EXPECT_TRUE(ran.start_error.empty());
}

// No shell: an argument with blanks and ";" arrives as one argument.
TEST(RunProgram, ArgumentsArriveAsGiven)
{
    ProgramOptions options;
    options.capture = true;
    const ProgramResult r = RunProgram("printf", {"[%s]\\n", "a b; echo c", "$HOME"}, options);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "[a b; echo c]\n[$HOME]\n");
}

// A program that cannot start: reported with its name and the reason, exit
// code 127, not started.
TEST_F(RunProgramPath, ProgramsThatCannotStart)
{
    TempDir dir;
    const std::string plain = dir.Write("phreeqc", "not a program\n");
    struct Case
    {
        std::string name, path, working_directory, reason;
    };
    const Case cases[] = {
        {"pmx_no_such_program", dir.path(), "", "not found in the directories of PATH"},
        {"phreeqc", dir.path(), "", "found as " + plain + ", which is not executable"},
        {plain, dir.path(), "", "not an executable file"},
        {dir / "missing", dir.path(), "", "no such file"},
        {kStandIn, dir.path(), dir / "nowhere",
         "cannot change to the directory " + dir / "nowhere" + ": No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SetPath(c.path);
        ProgramOptions options;
        options.working_directory = c.working_directory;
        testing::internal::CaptureStderr();
        const ProgramResult r = RunProgram(c.name, kArguments, options);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(r.started) << c.name;
        EXPECT_EQ(r.exit_code, 127) << c.name;
        EXPECT_EQ(r.start_error, c.reason);
        EXPECT_EQ(errors, "Error: cannot run " + c.name + ": " + c.reason + "\n");
    }
}
}  // namespace
