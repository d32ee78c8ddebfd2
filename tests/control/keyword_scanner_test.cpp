// The keyword scanner: rule matching, the block scan with its three block
// ends, the steering calls of read functions, the file loop and the input
// messages.
#include <gtest/gtest.h>

#include "control/base/keyword_file.h"
#include "test_support.h"

using pmx_test::TempDir;

namespace
{
// What a test table's read functions saw: "<keyword>@<line>" per call.
struct Record
{
    std::vector<std::string> calls;
};

void Note(Record& record, BlockScan& scan)
{
    record.calls.push_back(std::string(scan.keyword) + "@" +
                           std::to_string(scan.file.LineNumber()));
}

void NoteWithValue(Record& record, BlockScan& scan)
{
    std::string data;
    std::string value;
    if (scan.DataLine(data)) scan.Values(data).Read(value);
    record.calls.push_back(std::string(scan.keyword) + "=" + value);
}

std::string Joined(const Record& record)
{
    std::string text;
    for (const std::string& call : record.calls) text += (text.empty() ? "" : " ") + call;
    return text;
}

TEST(KeywordScanner, MatchModesAndUnless)
{
    struct Case
    {
        const char* text;
        const char* keyword;
        Match match;
        const char* unless;
        bool matches;
    };
    const Case cases[] = {
        {"  $SIMULATOR x", "$SIMULATOR", Match::Anywhere, nullptr, true},
        {"$SIMULATOR x", "$SIMULATOR", Match::WholeLine, nullptr, false},
        {"$SIMULATOR", "$SIMULATOR", Match::WholeLine, nullptr, true},
        {"$SIMULATOR_PATH", "$SIMULATOR_PATH", Match::LineStart, nullptr, true},
        {"x $SIMULATOR_PATH", "$SIMULATOR_PATH", Match::LineStart, nullptr, false},
        {"$POROSITY_DISTRIBUTION", "$POROSITY", Match::Anywhere, "_DISTRIBUTION", false},
        {"$POROSITY", "$POROSITY", Match::Anywhere, "_DISTRIBUTION", true},
        {"$DIS_TYPE_CONDITION", "$DIS_TYPE", Match::LineStart, "_CONDITION", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesKeyword(c.text, c.keyword, c.match, c.unless), c.matches) << c.text;
}

// The three block ends: which keyword lines of the same text a block reads,
// and from which line the file loop goes on.
TEST(KeywordScanner, BlockEnds)
{
    const std::string text =
        "$A\n"
        "; a note # with a mark\n"  // line 2
        "$B ; and // slashes\n"     // line 3
        "\n"
        "#NEXT\n";  // line 5
    struct Case
    {
        BlockEnd end;
        const char* read;
        long next_line;  // the line the file loop reads next
    };
    const Case cases[] = {
        {BlockEnd::DataMark, "$A@1 $B@3", 4},  // the blank line before "#NEXT" is the loop's
        {BlockEnd::Mark, "$A@1", 2},
        {BlockEnd::MarkOrSlashes, "$A@1", 2},
    };
    TempDir dir;
    const std::string path = dir.Write("a.txt", text);
    for (const Case& c : cases)
    {
        KeywordFile file(path);
        Record record;
        const KeywordTable<Record> table{{{"$A", Note}, {"$B", Note}}, c.end};
        file.Seek(ScanBlock(record, file, table));
        std::string line;
        file.GetLine(line);
        EXPECT_EQ(Joined(record), c.read) << static_cast<int>(c.end);
        EXPECT_EQ(file.LineNumber(), c.next_line) << static_cast<int>(c.end);
    }
    // "//" ends only a MarkOrSlashes block; a single '/' does not.
    KeywordFile file(dir.Write("b.txt", "$A\n x/y\n$B // c\n$A\n"));
    Record record;
    ScanBlock(record, file,
              KeywordTable<Record>{{{"$A", Note}, {"$B", Note}}, BlockEnd::MarkOrSlashes});
    EXPECT_EQ(Joined(record), "$A@1");
}

// By default the first rule a line matches reads it; a table that tests
// every rule lets the line go on to the later rules, up to a rule marked
// last. The rules see the line without its comment, without any blank, as
// read, or without surrounding ':'.
TEST(KeywordScanner, FirstMatchEveryMatchAndLineText)
{
    TempDir dir;
    const std::string path = dir.Write("a.txt", "$A $B $C\n$ D\n ; $B\n:$E:\n");
    struct Case
    {
        KeywordTests tests;
        KeywordText text;
        char trim;
        const char* read;
    };
    const Case cases[] = {
        {KeywordTests::FirstMatch, KeywordText::Stripped, '\0', "$A@1"},
        {KeywordTests::EveryMatch, KeywordText::Stripped, '\0', "$A@1 $B@1"},  // $B is last
        {KeywordTests::FirstMatch, KeywordText::BlankFree, '\0', "$A@1 $D@2"},
        {KeywordTests::FirstMatch, KeywordText::Raw, '\0', "$A@1 $B@3"},
        {KeywordTests::FirstMatch, KeywordText::Stripped, ':', "$A@1 $E@4"},
    };
    for (const Case& c : cases)
    {
        KeywordFile file(path);
        Record record;
        const KeywordTable<Record> table{{{"$A", Note},
                                          {"$B", Note, Match::Anywhere, nullptr, kLastRule},
                                          {"$C", Note},
                                          {"$D", Note},
                                          {"$E", Note, Match::WholeLine}},
                                         BlockEnd::DataMark,
                                         c.text,
                                         c.tests,
                                         c.trim};
        testing::internal::CaptureStderr();
        ScanBlock(record, file, table);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Joined(record), c.read) << static_cast<int>(c.text) << " " << c.trim;
    }
}

// A read function that meets the next keyword line hands it back; one that
// runs into the block's end ends the block where it says.
TEST(KeywordScanner, TestAgainAndEndBlock)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "$LIST\n one\n $A ; x\n $END\n two\n#NEXT\n"));
    Record record;
    auto read_list = [](Record& r, BlockScan& scan)
    {
        std::string data;
        for (;;)
        {
            const KeywordFile::Position before = scan.file.Tell();
            data = ReadCommentedLine(scan.file);
            if (HasSubkeywordMark(data))
            {
                scan.TestAgain(data, 1, before);  // "$LIST" itself is not tested again
                return;
            }
            r.calls.push_back(data);
        }
    };
    auto read_end = [](Record& r, BlockScan& scan)
    {
        r.calls.push_back("end");
        scan.EndBlock(scan.line_start);
    };
    const KeywordTable<Record> table{{{"$LIST", read_list}, {"$A", Note}, {"$END", read_end}}};
    file.Seek(ScanBlock(record, file, table));
    EXPECT_EQ(Joined(record), "one $A@3 end");
    std::string line;
    file.GetLine(line);
    EXPECT_EQ(line, " $END");  // the file loop goes on at the line that ended the block
}

TEST(KeywordScanner, UnknownKeywordIsWarnedAndPassedOver)
{
    TempDir dir;
    const std::string path = dir.Write("m.thg", "$NAME\n a\n $SIZE 3 ; c\n  4\n$NAME\n b\n");
    KeywordFile file(path, "THGRead");
    Record record;
    testing::internal::CaptureStderr();
    ScanBlock(record, file, KeywordTable<Record>{{{"$NAME", NoteWithValue}}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning in THGRead: " + path +
                  ":3: $SIZE: matches no keyword of the block; the line and its values are passed "
                  "over\n");
    EXPECT_EQ(Joined(record), "$NAME=a $NAME=b");
}

// A table's `other` function takes the lines that no rule takes.
TEST(KeywordScanner, OtherLines)
{
    TempDir dir;
    KeywordFile file(dir.Write("a.txt", "1 2\n$A\n3 4\n#END\n"));
    Record record;
    const KeywordTable<Record> table{{{"$A", Note}},
                                     BlockEnd::DataMark,
                                     KeywordText::Stripped,
                                     KeywordTests::FirstMatch,
                                     '\0',
                                     [](Record& r, BlockScan& scan) { r.calls.push_back(scan.line); }};
    ScanBlock(record, file, table);
    EXPECT_EQ(Joined(record), "1 2 $A@2 3 4");
}

TEST(KeywordScanner, MessagesNameReaderFileLineAndKeyword)
{
    TempDir dir;
    const std::string path = dir.Write("m.thg", "#THING\n$SIZE\n x\n");
    KeywordFile file(path, "THGRead");
    std::string line;
    file.GetLine(line);
    file.GetLine(line);
    testing::internal::CaptureStderr();
    file.Warn("$SIZE", "too big");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning in THGRead: " + path + ":2: $SIZE: too big\n");
    const InputPlace place = file.Here();
    int size = 1;
    file.GetLine(line);
    PMX_EXPECT_FATAL(LineValues(line, &file, "$SIZE").Read(size),
                     "Error in THGRead: " + path + ":3: $SIZE: \"x\" is not an integer\n");
    PMX_EXPECT_FATAL(file.Fail("$SIZE", "must be positive"),
                     "Error in THGRead: " + path + ":3: $SIZE: must be positive\n");
    PMX_EXPECT_FATAL(file.FailAt(2, "", "no keyword"),
                     "Error in THGRead: " + path + ":2: no keyword\n");
    // A place kept for a check once the file is read names the line it was
    // taken at.
    PMX_EXPECT_FATAL(place.Fail("$SIZE", "names no curve"),
                     "Error in THGRead: " + path + ":2: $SIZE: names no curve\n");
}

// The file loop: blocks at their mark (not at a line that also holds
// `unless`), each line seen by each_line, the stop mark, the comment-free
// form of a stripped layout.
TEST(KeywordScanner, FileLoop)
{
    TempDir dir;
    const std::string path =
        dir.Write("m.thg",
                  "#THING\n$A\n#VERSION\n#THING//x\n; #THING\n#THING\n$A\n#STOP\n"
                  "#THING\n");
    struct Case
    {
        FileLayout layout;
        int blocks;
        int versions;
        bool stopped;
    };
    const Case cases[] = {
        {{"#THING"}, 4, 1, true},
        {{"#THING", "/"}, 3, 1, true},
        {{"#THING", nullptr, "#STOP", true}, 3, 1, true},
        {{"#THING", nullptr, nullptr}, 5, 1, false},
    };
    for (const Case& c : cases)
    {
        KeywordFile file(path);
        int blocks = 0;
        int versions = 0;
        const bool stopped = ReadBlocks(
            file, c.layout,
            [&]
            {
                ++blocks;
                Record record;
                return ScanBlock(record, file,
                                 KeywordTable<Record>{{{"$A", Note}}, BlockEnd::Mark});
            },
            [&](const std::string& line)
            { versions += line.find("#VERSION") != std::string::npos; });
        EXPECT_EQ(blocks, c.blocks)
            << c.layout.block << " " << (c.layout.unless ? c.layout.unless : "");
        EXPECT_EQ(versions, c.versions);
        EXPECT_EQ(stopped, c.stopped);
    }
}
}  // namespace
