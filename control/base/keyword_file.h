// Line readers, text operations and the keyword scanner shared by every
// model-file reader.
//
// Conventions of the model files: a block begins at a line holding '#' and its
// keyword ("#CURVE"); inside it, a line holding '$' introduces a sub-keyword
// whose data follow on the next lines; ';' begins a comment; a line holding
// "#STOP" ends the file. Lines of any length are read, a trailing '\r'
// (files written on Windows) is dropped.
//
// A reader is a table. Each rule names a sub-keyword, how a line matches it
// and the function that reads its values into the reader's target; the one
// block scan (ScanBlock) tests every line of a block against the rules in
// table order, and the one file loop (ReadBlocks) finds the blocks:
//
//     void ReadName(CThing& thing, BlockScan& scan)
//     {
//         std::string data;
//         if (scan.DataLine(data)) scan.Values(data).Read(thing.name);
//     }
//     const KeywordTable<CThing> kThingTable{{
//         {"$NAME", ReadName},
//         {"$SIZE", ReadMember<CThing, &CThing::size>},
//         {"$POINTS", ReadPoints, Match::Anywhere, "POINTS_FILE"},  // not on a "$POINTS_FILE" line
//     }};
//
//     bool THGRead(const std::string& base_path)
//     {
//         KeywordFile file(base_path + ".thg", "THGRead");
//         if (!file.IsOpen()) return false;
//         ReadBlocks(file, {"#THING"}, [&] {
//             auto thing = std::make_unique<CThing>();
//             const KeywordFile::Position end = ScanBlock(*thing, file, kThingTable);
//             things.push_back(std::move(thing));
//             return end;
//         });
//         return true;
//     }
//
// Malformed input is reported through the file, which names its reader, its
// path and the line: scan.Fail(text) ends the run with "Error in THGRead:
// <file>:<line>: $SIZE: <text>", scan.Warn(text) writes "Warning in THGRead:
// <file>:<line>: $SIZE: <text>" on standard error. A sub-keyword line that no
// rule takes is warned about in the same form and passed over.
//
// What differs between the model files is data of the table, not code: which
// line ends a block (BlockEnd), which text of a line the rules see
// (KeywordText: without comment, without blanks, raw, or word by word), the
// match mode and "unless" word of each rule, whether a line is read by its
// first matching rule or by every one (the condition files test every rule;
// a rule marked `last` ends the tests all the same), and a function for the
// lines of a block without sub-keywords (`other`).
#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Where a value was read: the reader, the file and the line, for a check
// made once the file is closed (a name that only a later file can resolve).
struct InputPlace
{
    std::string reader;
    std::string path;
    long line = 0;

    // "Error in <reader>: <file>:<line>: <keyword>: <text>", exit code 1:
    // the one end of every fatal input error.
    [[noreturn]] void Fail(const std::string& keyword, const std::string& text) const;
};

// A model file read line by line, with the number of the last line read so
// that messages can name file and line. The file keeps its position itself:
// the readers ask for it at nearly every line, and a stream answers that
// with a system call.
class KeywordFile
{
public:
    struct Position
    {
        std::streampos offset{0};
        long newlines = 0;
        bool partial = false;
    };

    // reader: the name messages give the reader of this file ("NUMRead").
    explicit KeywordFile(const std::string& path, std::string reader = std::string());

    bool IsOpen() const { return is_open_; }
    const std::string& Path() const { return path_; }
    const std::string& Reader() const { return reader_; }
    // The number of the line that holds the last character read (0 before any).
    long LineNumber() const { return newlines_ + (partial_ ? 1 : 0); }

    // The next line without its line end; false at the end of the file.
    bool GetLine(std::string& line);
    // The next whitespace-separated word, on whatever line it stands.
    bool NextWord(std::string& word);
    bool AtEnd();

    Position Tell();
    void Seek(const Position& position);

    // The two messages about this file's input, naming the reader, the file,
    // the last line read and the keyword (left out when empty): "Error in
    // <reader>: <file>:<line>: <keyword>: <text>" ending the run with exit
    // code 1, and "Warning in <reader>: ..." on standard error.
    [[noreturn]] void Fail(const std::string& keyword, const std::string& text) const;
    void Warn(const std::string& keyword, const std::string& text) const;
    // The same for a line read earlier.
    [[noreturn]] void FailAt(long line, const std::string& keyword, const std::string& text) const;
    // The file and its last line read.
    InputPlace Here() const { return {reader_, path_, LineNumber()}; }

private:
    std::string path_;
    std::string reader_;
    std::ifstream stream_;
    std::streamoff at_ = 0;  // the characters consumed: the stream's position
    bool is_open_ = false;
    long newlines_ = 0;     // line ends consumed
    bool partial_ = false;  // characters of the next line consumed already
};

// The next line that carries data, without its comment and surrounding
// blanks; the empty text at the end of the file.
std::string ReadCommentedLine(KeywordFile& file);

// The next line that is neither empty nor made only of blanks (space
// characters) and whose first non-blank character is not ';', exactly as read
// (leading blanks and comment kept); false at the end of the file.
bool ReadNonCommentLine(KeywordFile& file, std::string& line);

// Reads lines until one holds '$' or '#'. A line holding '#' sets block_end
// and stores nothing; otherwise the comment-free text of the last line read
// is stored in line (a blank line leaves it unchanged). Returns the position
// at which the scan started.
KeywordFile::Position ReadUntilSubkeyword(KeywordFile& file, std::string& line, bool& block_end);

// Whether the text holds the part anywhere.
inline bool Holds(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
bool HasSubkeywordMark(const std::string& line);  // holds '$'
bool HasKeywordMark(const std::string& line);     // holds '#'
bool IsKeywordLine(const std::string& line);      // holds '$' or '#'

// The next line of a sub-keyword's data, without its comment. False at a line
// holding '$' or '#' (the file is left before it, so that it is read again
// as the next sub-keyword or the end of the block) and at the end of the
// file. Blank and comment lines carry no data and are passed over.
bool NextDataLine(KeywordFile& file, std::string& data);
// The same where only the text before a comment counts: a line whose text
// holds '$' or '#' ends the data, a mark inside a comment does not (comment
// lines are passed over like blank ones).
bool NextCommentFreeDataLine(KeywordFile& file, std::string& data);

// The text from the first non-blank character to the first ';' after it,
// without trailing blanks; empty for a blank line.
std::string StripComment(const std::string& line);
void RemoveBlanks(std::string& text);
// The part before the first delimiter character; rest receives the text that
// begins delimiters.size() characters after that position (empty when the
// text holds no delimiter).
std::string SplitAtDelimiter(const std::string& text, const std::string& delimiters,
                             std::string& rest);
// Removes leading and trailing occurrences of c.
std::string TrimCharacter(const std::string& text, char c);
// Entries of the named-entry list; no reader adds any, so this is always null.
const void* FindNamedEntry(const std::string& name);

// Parses the whitespace-separated values of one data line into typed
// targets. An absent value leaves its target unchanged (Read answers false);
// a value that does not parse, or a number that is not finite, ends the run
// with a message naming the file's reader, the file, its line and the
// keyword ("\"x\" is not a number", "\"inf\" is not a finite number").
class LineValues
{
public:
    LineValues(const std::string& line, const KeywordFile* file = nullptr,
               std::string keyword = std::string());

    bool Read(double& target);
    bool Read(int& target);
    bool Read(long& target);
    bool Read(std::string& target);

    template <typename... T>
    int ReadAll(T&... targets)
    {
        int count = 0;
        ((Read(targets) && ++count) && ...);
        return count;
    }

    bool AtEnd();
    // The text not read yet, without leading blanks.
    std::string Rest();

private:
    bool NextToken(std::string& token);
    [[noreturn]] void Report(const std::string& token, const char* kind) const;

    std::string line_;
    std::size_t pos_ = 0;
    std::string keyword_;
    const KeywordFile* file_ = nullptr;
    long line_number_ = 0;
};

// Number parsing of one whole token; false when the token is not a number
// or (ParseDouble) a number that is not finite ("nan", "inf"), which no
// value of a model file may be.
bool ParseDouble(const std::string& token, double& value);
bool ParseLong(const std::string& token, long& value);
// What is wrong with a token that does not parse as `kind` ("a number", "an
// integer"): "\"x\" is not a number", or "\"inf\" is not a finite number".
std::string NumberProblem(const std::string& token, const char* kind);

// ---------------------------------------------------------------------------
// The keyword scanner: one rule type, one block scan, one file loop.

// How a line matches a rule's keyword.
enum class Match
{
    Anywhere,   // the line holds the keyword
    WholeLine,  // the line is the keyword
    LineStart   // the line begins with the keyword
};

// Which line ends a block (it is left to the file loop, which reads it again).
enum class BlockEnd
{
    // A line whose text before its comment holds '#'; the blank and comment
    // lines before it are left to the file loop too.
    DataMark,
    // A line holding '#' anywhere, its comment included.
    Mark,
    // A line holding '#' or "//" anywhere, its comment included.
    MarkOrSlashes,
    // No line: a rule ends the block (its end mark is one of its keywords),
    // or the end of the file does.
    ByRule,
};

// The text of a block line that the rules are tested against.
enum class KeywordText
{
    Stripped,   // without its comment and surrounding blanks
    BlankFree,  // the same with every blank removed
    Raw,        // the line as read, its comment included
    Words,      // the next word, on whatever line it stands (the block is a word list)
};

// Whether the text matches the keyword: by the match mode, and not when the
// text also holds `unless` (e.g. "POINTS" for the keyword "POINT").
bool MatchesKeyword(const std::string& text, const char* keyword, Match match = Match::Anywhere,
                    const char* unless = nullptr);

// One block being scanned, as the rules' read functions see it: the file,
// the rule's keyword and line, the value lines after it, the messages that
// name file, line and keyword, and the ways a read function can steer the
// scan (EndBlock, TestAgain, a new `line`).
class BlockScan
{
public:
    BlockScan(KeywordFile& file, BlockEnd end, KeywordText text, char trim = '\0');

    KeywordFile& file;
    const char* keyword = "";  // the keyword of the rule being read
    // The text the rules are tested against (see KeywordText). A read
    // function may put the line it read in its place: the later rules of a
    // rule that is not `last` are tested against that.
    std::string line;
    KeywordFile::Position line_start;  // where the line begins

    // The next data line after the keyword line, without its comment; false,
    // leaving the file before it, at a line holding '$' or '#' (see
    // NextDataLine) and at the end of the file.
    bool DataLine(std::string& data) { return NextDataLine(file, data); }
    // The same with the marks of comments left out (NextCommentFreeDataLine).
    bool CommentFreeDataLine(std::string& data) { return NextCommentFreeDataLine(file, data); }
    // The values of a data line, reported with this file, line and keyword.
    LineValues Values(const std::string& data) const { return LineValues(data, &file, keyword); }

    [[noreturn]] void Fail(const std::string& text) const { file.Fail(keyword, text); }
    void Warn(const std::string& text) const { file.Warn(keyword, text); }

    // The block ends here (a value list ran into its end); the file loop goes
    // on at resume.
    void EndBlock(const KeywordFile::Position& resume);
    // A keyword line that ended a read function's value list: once the read
    // function returns, it is tested against the rules from rule `first` on,
    // as a line beginning at start.
    void TestAgain(const std::string& text, std::size_t first, const KeywordFile::Position& start);

    // The scan itself (used by ScanBlock).
    bool NextLine();
    bool Ended() const { return ended_; }
    bool TakeAgain(std::size_t& first);
    void PassOver() const;  // a line no rule takes: warned when it holds '$'
    KeywordFile::Position Resume() const { return resume_; }

private:
    bool NextWord();

    BlockEnd end_;
    KeywordText text_;
    char trim_;
    bool ended_ = false;
    KeywordFile::Position resume_;
    bool again_ = false;
    std::size_t again_first_ = 0;
};

// Whether a line is read by the first rule it matches or by every one.
enum class KeywordTests
{
    FirstMatch,
    EveryMatch,
};

// One rule of a reader's table: the sub-keyword, the function that reads its
// values into the target, how a line matches it, a word that keeps a line
// from matching, and whether a match ends the tests of that line also in a
// table that tests every rule.
template <typename Target>
struct KeywordRule
{
    const char* keyword;
    void (*read)(Target&, BlockScan&);
    Match match = Match::Anywhere;
    const char* unless = nullptr;
    bool last = false;
};
constexpr bool kLastRule = true;  // KeywordRule::last

// A reader's table: its rules in test order and the syntax of its blocks.
template <typename Target>
struct KeywordTable
{
    std::vector<KeywordRule<Target>> rules;
    BlockEnd end = BlockEnd::DataMark;
    KeywordText text = KeywordText::Stripped;
    KeywordTests tests = KeywordTests::FirstMatch;
    // Taken off both ends of a stripped line before it is tested ('\0': none).
    char trim = '\0';
    // A line that no rule takes (a data line of a block without
    // sub-keywords); without it such a line is passed over.
    void (*other)(Target&, BlockScan&) = nullptr;
};

// Tests the scan's line against the rules from `first` on and runs the
// read functions of those it matches.
template <typename Target>
void ApplyRules(Target& target, BlockScan& scan, const KeywordTable<Target>& table,
                std::size_t first)
{
    for (;;)
    {
        bool taken = false;
        for (std::size_t k = first; k < table.rules.size() && !scan.Ended(); ++k)
        {
            const KeywordRule<Target>& rule = table.rules[k];
            if (!MatchesKeyword(scan.line, rule.keyword, rule.match, rule.unless)) continue;
            taken = true;
            scan.keyword = rule.keyword;
            rule.read(target, scan);
            if (table.tests == KeywordTests::FirstMatch || rule.last) break;
        }
        if (!taken)
        {
            if (table.other)
                table.other(target, scan);
            else
                scan.PassOver();
        }
        if (!scan.TakeAgain(first)) return;
    }
}

// The block scan: reads the lines of one block (its '#' line already read)
// into the target by the table's rules, up to the line that ends the block
// or the end of the file, and returns the position at which the file loop
// goes on.
template <typename Target>
KeywordFile::Position ScanBlock(Target& target, KeywordFile& file,
                                const KeywordTable<Target>& table)
{
    BlockScan scan(file, table.end, table.text, table.trim);
    while (!scan.Ended() && scan.NextLine()) ApplyRules(target, scan, table, 0);
    return scan.Resume();
}

// Where the file loop finds blocks.
struct FileLayout
{
    const char* block;             // a line holding this begins a block ("#NUMERICS")
    const char* unless = nullptr;  // ... unless it also holds this
    const char* stop = "#STOP";    // a line holding this ends the file (null: none does)
    bool stripped = false;         // the marks are looked for in the comment-free text
};

// The file loop: reads the file line by line; every line goes to each_line
// (when given), a line holding the block mark to read_block, which reads the
// block and returns where the loop goes on. Ends at the stop mark (true) or
// at the end of the file (false).
bool ReadBlocks(KeywordFile& file, const FileLayout& layout,
                const std::function<KeywordFile::Position()>& read_block,
                const std::function<void(const std::string&)>& each_line = nullptr);

// One kind of block of a file that holds several kinds: the mark that begins
// it and the function that reads it and returns where the loop goes on.
struct BlockKind
{
    const char* block;
    std::function<KeywordFile::Position()> read;
};

// The file loop of a file with several kinds of block: each line is tested
// for the marks of the kinds in order, and the first mark it holds reads its
// block. Ends at the stop mark (true; null: none) or at the end of the file
// (false).
bool ReadBlocks(KeywordFile& file, const std::vector<BlockKind>& kinds, const char* stop = "#STOP");

// The read function of a sub-keyword with one value for one member, from the
// next data line; an absent value keeps the member.
template <typename Object, auto Member>
void ReadMember(Object& object, BlockScan& scan)
{
    std::string data;
    if (scan.DataLine(data)) scan.Values(data).Read(object.*Member);
}
