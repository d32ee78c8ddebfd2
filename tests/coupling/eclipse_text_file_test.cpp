// The text files of the ECLIPSE coupling: the line buffer, the replacement
// of deck sections and the well file.
#include "coupling/eclipse_text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "coupling/eclipse_coupling.h"
#include "coupling/exchange_files.h"
#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

TEST(EclipseTextFile, KeepsTheWholeFile)
{
    pmx_test::TempDir dir;
    const std::string long_line(300, 'x');
    const std::string text = "RUNSPEC\n" + long_line + "\n#STOP\nafter the stop\n";
    const std::string file = dir.Write("deck.data", text);
    EclipseTextFile buffer;
    ASSERT_EQ(buffer.Read(file), 0);
    // The readers see the lines before "#STOP"; the rest is kept, and the
    // line end at the end of the file gives a last, empty line.
    EXPECT_EQ(buffer.lines, (std::vector<std::string>{"RUNSPEC", long_line}));
    EXPECT_EQ(buffer.line_count, 2);
    EXPECT_EQ(buffer.tail, (std::vector<std::string>{"#STOP", "after the stop", ""}));
    ASSERT_TRUE(WriteLinesToFile(dir / "copy", buffer.AllLines(), buffer.windows_line_ends));
    EXPECT_EQ(pmx_test::ReadFile(dir / "copy"), text);

    // Windows line ends are read without their '\r' and written back as
    // they were.
    const std::string crlf = "A\r\nB\r\n";
    ASSERT_EQ(buffer.Read(dir.Write("crlf", crlf)), 0);
    EXPECT_EQ(buffer.lines, (std::vector<std::string>{"A", "B", ""}));
    ASSERT_TRUE(WriteLinesToFile(dir / "crlf", buffer.AllLines(), buffer.windows_line_ends));
    EXPECT_EQ(pmx_test::ReadFile(dir / "crlf"), crlf);

    testing::internal::CaptureStdout();
    EXPECT_EQ(buffer.Read(dir / "missing"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The file " + (dir / "missing") + " can not be opened!\n");
}

class DeckSection : public testing::Test
{
protected:
    std::string Deck(const std::string& text) { return dir_.Write("deck.DATA", text); }
    // Replaces and answers what was printed.
    std::string Replace(const std::string& file, const std::string& keyword,
                        const std::vector<std::string>& lines, bool count, bool expected)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(ReplaceDeckSection(file, keyword, lines, count), expected) << keyword;
        return testing::internal::GetCapturedStdout();
    }
    pmx_test::TempDir dir_;
};

TEST_F(DeckSection, ReplacesEverySectionAndKeepsTheTail)
{
    const std::string file =
        Deck("RUNSPEC\nTSTEP\n1*10 /\n\nSCHEDULE\nTSTEP\n1*10 /\n\n#STOP\nTSTEP\n1*10 /\n");
    EXPECT_EQ(Replace(file, "TSTEP", {"1*0.5 /"}, true, true), "");
    // The section after "#STOP" is no part of the deck and stays.
    EXPECT_EQ(pmx_test::ReadFile(file),
              "RUNSPEC\nTSTEP\n1*0.5 /\n\nSCHEDULE\nTSTEP\n1*0.5 /\n\n#STOP\nTSTEP\n1*10 /\n");

    // Without counting, the section is as long as the new lines; a longer
    // keyword that begins with the given one matches too.
    const std::string restart = Deck(" 'RSX'\n1\n2\n3\n");
    Replace(restart, " 'RS", {"7", "8"}, false, true);
    EXPECT_EQ(pmx_test::ReadFile(restart), " 'RSX'\n7\n8\n3\n");
}

TEST_F(DeckSection, RefusedReplacementsLeaveTheFile)
{
    const std::string deck = "TSTEP\n1*10 /\n2*5 /\n\nEND\n";
    const std::string file = Deck(deck);
    const auto old_time = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, old_time);
    const std::string length_message =
        "Replacing a Section in the Eclipse input file is not possible because the section "
        "length doesn't fit!\n";

    EXPECT_EQ(Replace(file, "TSTEP", {"1*0.5 /"}, true, false), length_message);
    EXPECT_EQ(Replace(file, "WCONINJE", {"x"}, true, false), "");
    // Not counting, the new lines run past the end of the file.
    EXPECT_EQ(Replace(file, "END", {"a", "b"}, false, false), length_message);
    EXPECT_EQ(pmx_test::ReadFile(file), deck);
    EXPECT_EQ(fs::last_write_time(file), old_time);

    // A counted section needs its empty line before the end of the file.
    const std::string open_end = Deck("TSTEP\n1*10 /");
    EXPECT_EQ(Replace(open_end, "TSTEP", {"1*0.5 /"}, true, false), length_message);
    EXPECT_EQ(pmx_test::ReadFile(open_end), "TSTEP\n1*10 /");

    PMX_EXPECT_FATAL(ReplaceDeckSection(dir_ / "none.DATA", "TSTEP", {}, true),
                     "The program is canceled");
}

class WellFile : public testing::Test
{
protected:
    // Reads the text as the well file; answers what was printed.
    std::string Read(const std::string& text)
    {
        const std::string file = dir_.Write("wells.txt", text);
        testing::internal::CaptureStdout();
        coupling_.ReadWellSection(file);
        return testing::internal::GetCapturedStdout();
    }
    void ExpectWell(std::size_t i, const std::string& name, const std::vector<double>& times,
                    const std::vector<std::string>& rates)
    {
        ASSERT_LT(i, coupling_.wells.size());
        const EclipseWell& well = *coupling_.wells[i];
        EXPECT_EQ(well.name, name);
        EXPECT_EQ(well.times, times) << name;
        EXPECT_EQ(well.rates, rates) << name;
    }
    pmx_test::TempDir dir_;
    EclipseCoupling coupling_;
};

TEST_F(WellFile, WellsWithTheirTimeCurves)
{
    const std::string out = Read(
        "$NAME\nINJ1\n$TIMECURVE\n0      1000\n10     500\n#\n"
        "$NAME\nINJ2\n$TIMECURVE\n0      200\n#STOP\n");
    ASSERT_EQ(coupling_.wells.size(), 2u);
    ExpectWell(0, "INJ1", {0, 10}, {"1000", "500"});
    ExpectWell(1, "INJ2", {0}, {"200"});
    EXPECT_NE(out.find("        ReadWellSection()ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("          Time: "), std::string::npos);
}

TEST_F(WellFile, ANameRightAfterTheRowsStartsTheNextWell)
{
    // The line that ends a curve is looked at again; a well's second curve
    // adds its rows to the one entry of the well. Rows keep the rate as
    // written and skip what follows it.
    Read(
        "$NAME\nINJ1\n$TIMECURVE\n0 1000\n5 2.5e3 m3/day\n$NAME\nINJ2\n$TIMECURVE\n1 7\n\n"
        "$TIMECURVE\n2 8\n#STOP\n$NAME\nINJ3\n$TIMECURVE\n4 9\n");
    ASSERT_EQ(coupling_.wells.size(), 3u);
    ExpectWell(0, "INJ1", {0, 5}, {"1000", "2.5e3"});
    ExpectWell(1, "INJ2", {1, 2}, {"7", "8"});
    // "#STOP" ends nothing: the reading goes on to the end of the file.
    ExpectWell(2, "INJ3", {4}, {"9"});
}

TEST_F(WellFile, MissingAndMalformedFiles)
{
    testing::internal::CaptureStdout();
    coupling_.ReadWellSection(dir_ / "missing.txt");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("File not found."), std::string::npos);
    EXPECT_TRUE(coupling_.wells.empty());

    // A curve without a name keeps no rows; a $NAME at the end of the file
    // names nothing.
    Read("$TIMECURVE\n0 1\n#\n$NAME\n");
    EXPECT_TRUE(coupling_.wells.empty());

    const std::string file = dir_.Write("bad.txt", "$NAME\nW\n$TIMECURVE\n0 1\nten 2\n");
    PMX_EXPECT_FATAL(
        coupling_.ReadWellSection(file),
        "Error in ReadWellSection: " + file + ":5: $TIMECURVE: the time \"ten\" is not a number");
    const std::string no_rate = dir_.Write("rate.txt", "$NAME\nW\n$TIMECURVE\n3\n");
    PMX_EXPECT_FATAL(
        coupling_.ReadWellSection(no_rate),
        "Error in ReadWellSection: " + no_rate + ":4: $TIMECURVE: the row of time 3 has no rate");
}
}  // namespace
