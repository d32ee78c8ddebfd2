// The command line, the start banner and the check of the process file, run
// on the real pmx executable.
#include <gtest/gtest.h>

#include "control/program_entry.h"
#include "test_support.h"

using pmx_test::RunPmxProgram;
using pmx_test::TempDir;

namespace
{
// Runs pmx with chosen arguments and console text, then compares its exit code and output with the
// texts below. Runs with options alone go through one parameterised test that demands the whole
// output. Runs that go on to a model are given a TempDir without a process file, so they end with
// a known error, and the tests look for pieces of their longer output. ModelDirectoryOf is the
// exception, being called directly.
const std::string usage =
    "Usage: pmx [MODEL_ROOT] [OPTIONS]\n"
    "Where OPTIONS are:\n"
    "  -h [--help]       print this message and exit\n"
    "  -b [--build-info] print build info and exit\n"
    "  --version         print pmx version and exit\n";
const std::string build_info =
    "pmx version: 5.1.06(QJ)\n"
    "pmx date: 08.06.2011\n"
    "cmake command line arguments: \n"
    "git commit info: n/a\n"
    "subversion info: 8772M\n"
    "build timestamp: n/a\n";
const std::string prompt = "          File name (without extension): ";
// Ten blanks and 51 signs make 61 columns; framed_empty reaches the same width with 10 + 2 + 47 +
// 2.
const std::string frame = "          " + std::string(51, '#');
const std::string framed_empty = "          ##" + std::string(47, ' ') + "##";

struct OptionCase
{
    std::vector<std::string> args;
    std::string output;
};

class OptionsOnly : public ::testing::TestWithParam<OptionCase>
{
};

// Equality on the whole output also proves that neither the banner nor the file name prompt
// appears when only these options are given.
TEST_P(OptionsOnly, PrintBlocksAndEndWithZero)
{
    ProgramResult r = RunPmxProgram(GetParam().args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, GetParam().output);
}

// GoogleTest accepts only letters, digits and underscores in a case name, so dashes are dropped.
// The index keeps names unique should two argument lists shrink to the same letters: {"-h", "-b"}
// at index 5 becomes "hb5".
std::string CaseName(const ::testing::TestParamInfo<OptionCase>& info)
{
    std::string name;
    for (const std::string& a : info.param.args)
        for (char c : a)
            if (std::isalnum(static_cast<unsigned char>(c)))
                name.push_back(c);
    return name + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionsOnly,
    ::testing::Values(OptionCase{{"-h"}, usage}, OptionCase{{"--help"}, usage},
                      OptionCase{{"-b"}, build_info}, OptionCase{{"--build-info"}, build_info},
                      OptionCase{{"--version"}, "5.1.06(QJ)\n"},
                      OptionCase{{"-h", "-b"}, usage + build_info},
                      OptionCase{{"--help", "-b"}, usage + build_info}),
    CaseName);

TEST(CommandLine, ModelRootAsLastArgumentIsRefused)
{
    // The option needs a value after it; with none, the usage text is printed but the exit code is
    // 1, unlike the 0 of -h.
    ProgramResult r = RunPmxProgram({"-m"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(usage), std::string::npos);
}

TEST(CommandLine, MissingProcessFileEndsWithOne)
{
    TempDir dir;
    ProgramResult r = RunPmxProgram({"nosuch"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    // the name stands behind the prompt (MsgLine echo), then the error
    std::string tail = prompt + "nosuch\n            " + " Error: Cannot find file nosuch\n";
    // Must stop the test here: with a shorter output the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(r.output.size(), tail.size());
    EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
}

TEST(CommandLine, VersionThenModelPrintsVersionAndRunsModel)
{
    TempDir dir;
    ProgramResult r = RunPmxProgram({"--version", "nosuch"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    // rfind with position 0 can match only at the start, so this is a "begins with" check.
    EXPECT_EQ(r.output.rfind("5.1.06(QJ)\n\n", 0), 0u);
    EXPECT_NE(r.output.find("nosuch\n             Error: Cannot find file nosuch\n"),
              std::string::npos);
}

TEST(CommandLine, BaseNameFromConsoleIsNotEchoed)
{
    TempDir dir;
    // Only the first word of the console line becomes the name. As it is not echoed, the error
    // follows the prompt directly, without the name and line break seen when the name is an
    // argument.
    ProgramResult r = RunPmxProgram({}, "nosuch and the rest\n", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(prompt + " Error: Cannot find file nosuch\n"), std::string::npos);
}

TEST(CommandLine, SecondBareNameIsIgnoredAndModelRootReplacesTheFirst)
{
    TempDir dir;
    ProgramResult two = RunPmxProgram({"a", "b"}, "", dir.path());
    EXPECT_NE(two.output.find("Cannot find file a\n"), std::string::npos);
    // Here the value of -m wins although a bare name came first, so the error names b and not a.
    ProgramResult root = RunPmxProgram({"a", "-m", "b"}, "", dir.path());
    EXPECT_NE(root.output.find("Cannot find file b\n"), std::string::npos);
    EXPECT_EQ(root.exit_code, 1);
}

TEST(CommandLine, OnlyTheProcessFileDecides)
{
    TempDir dir;
    // All these files exist for model m, yet the run still ends with the error.
    for (const char* ext : {".gli", ".msh", ".tim", ".bc", ".ic", ".st", ".mmp", ".mfp", ".out"})
        dir.Write(std::string("m") + ext, "#STOP\n");
    ProgramResult r = RunPmxProgram({"m"}, "", dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(" Error: Cannot find file m\n"), std::string::npos);
}

TEST(StartBanner, FrameAndCentredVersionLine)
{
    TempDir dir;
    ProgramResult r = RunPmxProgram({"nosuch"}, "", dir.path());
    const std::string version_line =
        "          ##      Version 5.1.06(QJ)  Date 08.06.2011      ##";
    EXPECT_EQ(version_line.size(), 61u);
    // The output must open with an empty line and the top of the frame; the closing part is
    // searched separately, so the lines in between stay unchecked.
    EXPECT_EQ(r.output.rfind("\n" + frame + "\n" + framed_empty + "\n", 0), 0u);
    std::string closing =
        framed_empty + "\n" + version_line + "\n" + framed_empty + "\n" + frame + "\n\n" + prompt;
    EXPECT_NE(r.output.find(closing), std::string::npos);
}

// The result keeps its separator. In "dir\sub/model" the cut falls at the backslash though a slash
// follows, and a name without either gives an empty directory.
TEST(ModelDirectory, BackslashWinsOverALaterSlash)
{
    EXPECT_EQ(ModelDirectoryOf("dir\\sub/model"), "dir\\");
    EXPECT_EQ(ModelDirectoryOf("dir/model"), "dir/");
    EXPECT_EQ(ModelDirectoryOf("a/b/model"), "a/b/");
    EXPECT_EQ(ModelDirectoryOf("model"), "");
}
}  // namespace
