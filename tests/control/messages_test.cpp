// Messages, the protocol file, memory wrappers and timers of the utility layer.
#include <gtest/gtest.h>

#include <filesystem>

#include "control/base/memory.h"
#include "control/base/messages.h"
#include "control/base/timers.h"
#include "test_support.h"

using pmx_test::TempDir;

namespace
{
// A plain function pointer takes only lambdas without captures, so the tests reach the message
// functions' target through the global message_protocol_path.
std::string Captured(void (*write)())
{
    testing::internal::CaptureStdout();
    write();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(Messages, FormatsOnStandardOutput)
{
    EXPECT_EQ(Captured([] { MsgLine("x"); }), "x\n            ");
    EXPECT_EQ(Captured([] { MsgError("e"); }), "\n!!!!!!!!  e\n\n            ");
    EXPECT_EQ(Captured([] { MsgText("t"); }), "t");
    EXPECT_EQ(Captured([] { MsgLong(-42); }), "-42");
    EXPECT_EQ(Captured([] { MsgDouble(1.5, 0, 0); }), "1.5");
    // %g treats precision 0 as 1, so 1.5 rounds to one significant digit, "2", padded to width 10.
    // With width and precision both 0, the line above still expects the full "1.5".
    EXPECT_EQ(Captured([] { MsgDouble(1.5, 10, 0); }), "         2");  // "% *.*g" with precision 0
    EXPECT_EQ(Captured([] { MsgDouble(1.25, 8, 3); }), "    1.25");
}

TEST(Messages, ExistingProtocolFileReceivesThem)
{
    TempDir dir;
    std::string protocol = dir.Write("m.msg", "old\n");
    message_protocol_path = protocol;
    std::string out = Captured([] {
        MsgText("a");
        MsgLine("b");
        MsgLong(3);
    });
    // The path is global, so it is cleared before the checks; otherwise later messages would still
    // go to this file.
    message_protocol_path.clear();
    EXPECT_EQ(out, "");
    // "old" survives because messages are appended, and the 12 blanks MsgLine leaves after its
    // newline indent the 3.
    EXPECT_EQ(pmx_test::ReadFile(protocol), "old\nab\n            3");
}

TEST(Messages, UnwritableProtocolFallsBackToStandardOutput)
{
    TempDir dir;
    message_protocol_path = dir / "no_such_folder/m.msg";
    std::string out = Captured([] { MsgText("a"); });
    message_protocol_path.clear();
    EXPECT_EQ(out,
              "\n!!!!!!!!  Fehler: Schreibzugriff auf Message-Protokolldatei nicht moeglich!!\n\n"
              "            a");
    EXPECT_FALSE(std::filesystem::exists(dir / "no_such_folder"));
}

TEST(Messages, ExitWithErrorPrintsAndEndsWithOne)
{
    PMX_EXPECT_FATAL(ExitWithError("Error in X: bad"), "Error in X: bad\n");
}

TEST(Memory, WrappersFollowTheirNullRules)
{
    EXPECT_EQ(MemAlloc(0), nullptr);
    void* block = MemAlloc(16);
    ASSERT_NE(block, nullptr);
    block = MemRealloc(block, 64);
    ASSERT_NE(block, nullptr);
    // Size 0 answers null, and the test then drops block without a MemFree.
    EXPECT_EQ(MemRealloc(block, 0), nullptr);
    void* fresh = MemRealloc(nullptr, 8);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(MemFree(fresh), nullptr);
    EXPECT_EQ(MemFree(nullptr), nullptr);
}

TEST(Timers, ElapsedBeforeAnyStartIsMinusOne)
{
    // Timer 0 must not have been started earlier in this test program.
    EXPECT_EQ(TimerElapsed(0), -1);
    TimerStart(3);
    long elapsed = TimerElapsed(3);
    EXPECT_GE(elapsed, 0);
    // The bound of 1 allows for a clock tick between the two calls.
    EXPECT_LE(elapsed, 1);
}
}  // namespace
