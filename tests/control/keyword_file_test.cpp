// Line readers and text helpers shared by every model-file reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "test_support.h"

using pmx_test::TempDir;

namespace
{
TEST(ReadCommentedLine, SkipsBlankAndCommentLinesAndStripsTheComment)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "   \n; note\n  1.5 2 ; c\n"));
    EXPECT_EQ(ReadCommentedLine(file), "1.5 2");
    EXPECT_EQ(file.LineNumber(), 3);
    EXPECT_EQ(ReadCommentedLine(file), "");
}

// A line of 5000 characters must arrive whole, without its '\r', and a last line without a line
// end must still be returned before the empty answer that marks the end.
TEST(ReadCommentedLine, LongLinesCrlfAndMissingLastLineEnd)
{
    TempDir dir;
    std::string long_line(5000, 'x');
    KeywordFile file(dir.Write("a.txt", long_line + " 1\r\n  last ; c\r\nend"));
    EXPECT_EQ(ReadCommentedLine(file), long_line + " 1");
    EXPECT_EQ(ReadCommentedLine(file), "last");
    EXPECT_EQ(ReadCommentedLine(file), "end");
    EXPECT_EQ(ReadCommentedLine(file), "");
}

// The file keeps its position itself: every Tell is the byte offset of the
// next character to read, and a Seek back (within the stream's buffer,
// beyond it, to the start) or forward reads on from there, also after the
// end of a file whose last line has no line end. Lines of many lengths,
// words across line ends and '\r' line ends.
TEST(KeywordFilePosition, TellIsTheByteOffsetAndSeekReadsOnFromIt)
{
    TempDir dir;
    std::string text;
    std::vector<std::size_t> starts;  // of the lines
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)
    {
        starts.push_back(text.size());
        // Lengths run from 0 to 36 and every fifth line ends in "\r\n", so offsets cannot be
        // derived from a fixed line length, and a '\r' that is dropped from the text but not
        // counted would show up as a wrong offset.
        lines.push_back(std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26)));
        text += lines.back() + (i % 5 ? "\n" : "\r\n");
    }
    const std::size_t tail = text.size();
    text += "  word1 \n\n word2\tlast";
    KeywordFile file(dir.Write("a.txt", text));
    std::vector<KeywordFile::Position> marks;
    std::string line;
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        marks.push_back(file.Tell());
        // Tell is taken before each GetLine, so marks[k] is the start of line k and can be used
        // for the seeks below.
        ASSERT_EQ(marks.back().offset, std::streamoff(starts[k]));
        ASSERT_TRUE(file.GetLine(line));
        ASSERT_EQ(line, lines[k]);
    }
    EXPECT_EQ(file.Tell().offset, std::streamoff(tail));
    std::string word;
    ASSERT_TRUE(file.NextWord(word));
    EXPECT_EQ(word, "word1");
    const KeywordFile::Position after_word1 = file.Tell();
    // Two blanks and the five letters of "word1" make 7: NextWord stops right behind the word and
    // leaves the blank after it unread.
    EXPECT_EQ(after_word1.offset, std::streamoff(tail + 7));
    ASSERT_TRUE(file.NextWord(word));
    ASSERT_TRUE(file.NextWord(word));
    EXPECT_EQ(word, "last");
    // The last word ended at the end of the file, so no line is left, not even an empty one.
    EXPECT_FALSE(file.GetLine(line));
    EXPECT_EQ(file.Tell().offset, std::streamoff(text.size()));
    // 3000 generated lines and the three of the tail; words that cross line ends count those lines
    // too.
    EXPECT_EQ(file.LineNumber(), 3003);
    // Back by one line, by many, to the start, forward again.
    for (std::size_t k : {2999u, 2998u, 2500u, 0u, 1000u, 1001u, 2999u, 10u})
    {
        SCOPED_TRACE(k);
        file.Seek(marks[k]);
        ASSERT_TRUE(file.GetLine(line));
        EXPECT_EQ(line, lines[k]);
        // A position carries the line number along with the offset. Without it, error messages
        // after a Seek would name the wrong line.
        EXPECT_EQ(file.LineNumber(), static_cast<long>(k) + 1);
        EXPECT_EQ(file.Tell().offset, std::streamoff(k + 1 < lines.size() ? starts[k + 1] : tail));
    }
    file.Seek(after_word1);
    ASSERT_TRUE(file.NextWord(word));
    EXPECT_EQ(word, "word2");
    EXPECT_EQ(file.LineNumber(), 3003);
}

// The line holds both marks, and '#' wins over '$'. The caller's text stays as it was, so
// block_end is the only sign to go by.
TEST(ReadUntilSubkeyword, BlockEndStoresNothing)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "#BLOCK $KEY\n"));
    std::string line = "before";
    bool block_end = false;
    ReadUntilSubkeyword(file, line, block_end);
    EXPECT_TRUE(block_end);
    EXPECT_EQ(line, "before");
}

TEST(ReadUntilSubkeyword, StopsAtSubkeyAndAnswersWhereItStarted)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "1 2\n\n  $NEXT ; c\nrest\n"));
    std::string line;
    bool block_end = true;
    // The returned position is where the search began, not where the subkeyword was found, so a
    // caller can go back and read the skipped data lines. block_end starts as true to show that
    // the call resets it.
    KeywordFile::Position start = ReadUntilSubkeyword(file, line, block_end);
    EXPECT_FALSE(block_end);
    EXPECT_EQ(line, "$NEXT ");  // trailing blanks stay
    file.Seek(start);
    std::string again;
    ASSERT_TRUE(file.GetLine(again));
    EXPECT_EQ(again, "1 2");
    EXPECT_EQ(file.LineNumber(), 1);
}

// The mark is searched in the line before its comment is cut. A '$' in a comment therefore ends
// the search, although the returned text no longer shows it.
TEST(ReadUntilSubkeyword, DollarInACommentAlsoStops)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "data ; see $X\nnext\n"));
    std::string line;
    bool block_end = false;
    ReadUntilSubkeyword(file, line, block_end);
    EXPECT_FALSE(block_end);
    EXPECT_EQ(line, "data ");
    std::string next;
    file.GetLine(next);
    EXPECT_EQ(next, "next");
}

// Unlike ReadCommentedLine, this keeps leading blanks and the trailing comment and removes only
// the line end. At the end of the file it returns false and empties the line.
TEST(ReadNonCommentLine, SkipsEmptyBlankAndCommentLinesAndKeepsTheLineAsRead)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "   ; c\n\n   \n  1 2 ; x\r\n\t\nlast"));
    std::string line;
    ASSERT_TRUE(ReadNonCommentLine(file, line));
    EXPECT_EQ(line, "  1 2 ; x");
    EXPECT_EQ(file.LineNumber(), 4);
    ASSERT_TRUE(ReadNonCommentLine(file, line));  // only the space character is a blank
    EXPECT_EQ(line, "\t");
    ASSERT_TRUE(ReadNonCommentLine(file, line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(ReadNonCommentLine(file, line));
    EXPECT_EQ(line, "");
}

TEST(KeywordFile, NextWordCrossesLinesAndCountsThem)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "$TIME_UNIT\n\n   HOUR  rest\n"));
    std::string line, word;
    file.GetLine(line);
    ASSERT_TRUE(file.NextWord(word));
    EXPECT_EQ(word, "HOUR");
    EXPECT_EQ(file.LineNumber(), 3);
    ASSERT_TRUE(file.NextWord(word));
    EXPECT_EQ(word, "rest");
    EXPECT_FALSE(file.NextWord(word));
}

// Opening a missing file is no error in itself: reads answer as they do at the end of a file, and
// IsOpen is what tells the two apart.
TEST(KeywordFile, MissingFileReadsNothing)
{
    KeywordFile file("/nonexistent/pmx/file.txt");
    std::string line;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.GetLine(line));
    EXPECT_EQ(ReadCommentedLine(file), "");
}

TEST(TextHelpers, StripTrimSplitRemove)
{
    EXPECT_EQ(StripComment("   word   ; c"), "word");
    EXPECT_EQ(StripComment("    "), "");
    EXPECT_EQ(StripComment("a b"), "a b");
    EXPECT_EQ(TrimCharacter("__a_b__", '_'), "a_b");
    EXPECT_EQ(TrimCharacter("___", '_'), "");
    std::string rest;
    // The split is at the first delimiter only, so the rest may hold more of them. The rest is
    // emptied both when no delimiter is found and when nothing follows it, so the two cases look
    // alike there.
    EXPECT_EQ(SplitAtDelimiter("a:b:c", ":", rest), "a");
    EXPECT_EQ(rest, "b:c");
    EXPECT_EQ(SplitAtDelimiter("abc", ":", rest), "abc");
    EXPECT_EQ(rest, "");
    EXPECT_EQ(SplitAtDelimiter("a:", ":", rest), "a");
    EXPECT_EQ(rest, "");
    std::string blanks = " a b  c ";
    RemoveBlanks(blanks);
    EXPECT_EQ(blanks, "abc");
    EXPECT_TRUE(HasKeywordMark("x#y"));
    EXPECT_FALSE(HasKeywordMark("xy"));
    EXPECT_TRUE(HasSubkeywordMark("$A"));
    EXPECT_EQ(FindNamedEntry("anything"), nullptr);
}

// ReadAll returns how many values the line supplied, here 1 of 3, and later targets keep what they
// held. Callers must therefore set defaults beforehand or check the count.
TEST(LineValues, AbsentValuesKeepDefaultsSilently)
{
    double a = 7, b = 8;
    int n = 3;
    LineValues values("1.5");
    testing::internal::CaptureStderr();
    EXPECT_EQ(values.ReadAll(a, b, n), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(n, 3);
}

TEST(LineValues, MalformedOrNonFiniteValueEndsTheRunNamingFileLineAndKeyword)
{
    TempDir dir;
    const std::string path = dir.Write("m.tim", "\n10 abc 3\n10 -inf 3\n10 2.5 nan\n");
    // The reader's name given here opens each error message, after "Error in".
    KeywordFile file(path, "TIMRead");
    std::string line;
    file.GetLine(line);
    const auto next = [&]
    {
        file.GetLine(line);
        return LineValues(line, &file, "$TIME_STEPS");
    };
    int count = 0;
    double length = 0.25, third = 9;
    LineValues malformed = next();
    PMX_EXPECT_FATAL(malformed.ReadAll(count, length, third),
                     "Error in TIMRead: " + path + ":2: $TIME_STEPS: \"abc\" is not a number\n");
    LineValues infinite = next();
    PMX_EXPECT_FATAL(infinite.ReadAll(count, length, third),
                     "Error in TIMRead: " + path + ":3: $TIME_STEPS: \"-inf\" is not a finite number\n");
    LineValues not_a_number = next();
    PMX_EXPECT_FATAL(not_a_number.ReadAll(count, length, third),
                     "Error in TIMRead: " + path + ":4: $TIME_STEPS: \"nan\" is not a finite number\n");
    // An absent value is no error: the target keeps its value.
    LineValues short_line("10 2.5");
    EXPECT_EQ(short_line.ReadAll(count, length, third), 2);
    EXPECT_EQ(third, 9);
}

// An integer may be written as a decimal or with an exponent as long as its value is whole:
// "-2.5e3" is -2500 and "3.0" is 3, but "1.5" is refused. The whole text must be a number, so
// "1.5x" fails, and "1e400" fails because it exceeds the range of a double.
TEST(LineValues, NumberForms)
{
    struct Case
    {
        const char* text;
        bool is_double;
        bool is_integer;
    };
    const Case cases[] = {{"1", true, true},      {"-2.5e3", true, true}, {"3.0", true, true},
                          {"1.5", true, false},   {"1e400", false, false}, {"1.5x", false, false},
                          {"nan", false, false},  {"-inf", false, false},  {"INFINITY", false, false},
                          {"x", false, false},    {"", false, false},      {"+4", true, true}};
    for (const Case& c : cases)
    {
        double d;
        long l;
        EXPECT_EQ(ParseDouble(c.text, d), c.is_double) << c.text;
        EXPECT_EQ(ParseLong(c.text, l), c.is_integer) << c.text;
    }
}
}  // namespace
