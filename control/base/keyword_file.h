// Line readers and text operations shared by every keyword-file reader.
//
// Conventions of the model files: a block begins at a line holding '#' and its
// keyword ("#CURVE"); inside it, a line holding '$' introduces a sub-keyword
// whose data follow on the next lines; ';' begins a comment; a line holding
// "#STOP" ends the file. Lines of any length are read, a trailing '\r'
// (files written on Windows) is dropped.
#pragma once

#include <fstream>
#include <functional>
#include <string>

// A model file read line by line, with the number of the last line read so
// that messages can name file and line.
class KeywordFile
{
public:
    struct Position
    {
        std::streampos offset{0};
        long newlines = 0;
        bool partial = false;
    };

    explicit KeywordFile(const std::string& path);

    bool IsOpen() const { return is_open_; }
    const std::string& Path() const { return path_; }
    // The number of the line that holds the last character read (0 before any).
    long LineNumber() const { return newlines_ + (partial_ ? 1 : 0); }

    // The next line without its line end; false at the end of the file.
    bool GetLine(std::string& line);
    // The next whitespace-separated word, on whatever line it stands.
    bool NextWord(std::string& word);
    bool AtEnd();

    Position Tell();
    void Seek(const Position& position);

    // Warning on standard error naming this file and the last line read.
    void Warn(const std::string& text) const;

private:
    std::string path_;
    std::ifstream stream_;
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

// Reads one block line by line: every line holding a sub-keyword is handed
// to handle (without its comment), which reads that sub-keyword's data. The
// block ends at a line holding '#' or at the end of the file; returns the
// position before that line.
KeywordFile::Position ScanSubkeywords(KeywordFile& file,
                                      const std::function<void(const std::string&)>& handle);

bool HasSubkeywordMark(const std::string& line);  // holds '$'
bool HasKeywordMark(const std::string& line);     // holds '#'
bool IsKeywordLine(const std::string& line);      // holds '$' or '#'

// The next line of a sub-keyword's data, without its comment. False at a line
// holding '$' or '#' (the file is left before it, so that it is read again
// as the next sub-keyword or the end of the block) and at the end of the
// file. Blank and comment lines carry no data and are passed over.
bool NextDataLine(KeywordFile& file, std::string& data);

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
// targets. An absent value leaves its target unchanged; a value that does not
// parse leaves it unchanged too, is reported with file, line and keyword on
// standard error, and ends the reading of the line (as formatted extraction
// does).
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

    bool Failed() const { return failed_; }
    bool AtEnd();
    // The text not read yet, without leading blanks.
    std::string Rest();

private:
    bool NextToken(std::string& token);
    void Report(const std::string& token, const char* kind);

    std::string line_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    std::string file_;
    long line_number_ = 0;
    std::string keyword_;
};

// Number parsing of one whole token; false when the token is not a number.
bool ParseDouble(const std::string& token, double& value);
bool ParseLong(const std::string& token, long& value);
