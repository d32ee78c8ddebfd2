/*
 * Reads text input whose blocks and entries are marked by '#' and '$', and turns its words into
 * checked numbers. KeywordFile keeps its own byte offset and line count beside the stream, so that
 * Tell and Seek can give back a line already read. ScanFile finds the start of a block and calls a
 * reader function, which returns the position where the search goes on. BlockScan delivers the
 * lines or words inside a block and tracks that position, while LineValues takes single values off
 * a line.
 */
#include "control/base/keyword_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "control/base/messages.h"

namespace
{
// The farthest Seek steps back in the stream's buffer instead of seeking.
constexpr std::streamoff kBackInBuffer = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// Binary mode makes each byte read count as one byte of offset, which at_ depends on. A file that
// does not open is no error here: reads just return false.
KeywordFile::KeywordFile(const std::string& path, std::string reader)
    : path_(path), reader_(std::move(reader)), stream_(path, std::ios::binary)
{
    is_open_ = stream_.is_open();
}

bool KeywordFile::GetLine(std::string& line)
{
    if (!is_open_ || !std::getline(stream_, line))
    {
        line.clear();
        return false;
    }
    // Counted before the '\r' is dropped below, so that at_ stays a true file offset: "ab\r\n"
    // adds 3 here and 1 for the line end.
    at_ += static_cast<std::streamoff>(line.size());
    if (stream_.eof())  // last line without a line end
        partial_ = true;
    else
    {
        ++at_;
        ++newlines_;
        partial_ = false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool KeywordFile::NextWord(std::string& word)
{
    word.clear();
    if (!is_open_)
        return false;
    int c;
    while ((c = stream_.get()) != EOF && IsSpace(static_cast<char>(c)))
    {
        ++at_;
        if (c == '\n')
        {
            ++newlines_;
            partial_ = false;
        }
        else
            partial_ = true;
    }
    if (c == EOF)
        return false;
    ++at_;
    partial_ = true;
    word.push_back(static_cast<char>(c));
    // Only peeks at the character after the word, so the line end stays unread and a following
    // GetLine returns the rest of this line.
    while ((c = stream_.peek()) != EOF && !IsSpace(static_cast<char>(c)))
    {
        word.push_back(static_cast<char>(stream_.get()));
        ++at_;
    }
    return true;
}

bool KeywordFile::AtEnd()
{
    return !is_open_ || stream_.peek() == EOF;
}

KeywordFile::Position KeywordFile::Tell()
{
    Position p;
    if (!is_open_)
        return p;
    // Once a read has hit the end, the stream's flags would make tellg fail, so they are cleared
    // and the offset is taken from the real end.
    if (stream_.eof())
    {
        stream_.clear();
        stream_.seekg(0, std::ios::end);
        at_ = stream_.tellg();
    }
    p.offset = at_;
    p.newlines = newlines_;
    p.partial = partial_;
    return p;
}

// Restores the line count along with the offset, so that later messages still name the right line.
// The position must come from Tell of the same file.
void KeywordFile::Seek(const Position& position)
{
    if (!is_open_)
        return;
    stream_.clear();
    // The readers mostly go back to the line they just read, which the
    // stream's buffer still holds: stepping back in it saves the system
    // calls of a seek and the reading of the buffer again.
    const std::streamoff back = at_ - position.offset;
    bool there = back == 0;
    if (back > 0 && back <= kBackInBuffer)
    {
        std::streambuf& buffer = *stream_.rdbuf();
        std::streamoff stepped = 0;
        while (stepped < back && buffer.sungetc() != std::char_traits<char>::eof()) ++stepped;
        // sungetc stops at the start of the buffer; after such a partial step the absolute seekg
        // below still lands correctly. A move forward (back negative) uses seekg too.
        there = stepped == back;
    }
    if (!there)
        stream_.seekg(position.offset);
    at_ = position.offset;
    newlines_ = position.newlines;
    partial_ = position.partial;
}

void KeywordFile::Fail(const std::string& keyword, const std::string& text) const
{
    FailAt(LineNumber(), keyword, text);
}

void InputPlace::Fail(const std::string& keyword, const std::string& text) const
{
    ExitWithError(InputMessage("Error", reader, path, line, keyword, text));
}

void KeywordFile::FailAt(long line, const std::string& keyword, const std::string& text) const
{
    InputPlace{reader_, path_, line}.Fail(keyword, text);
}

void KeywordFile::Warn(const std::string& keyword, const std::string& text) const
{
    WarnInput(reader_, path_, LineNumber(), keyword, text);
}

// Cuts the line at its first ';' and trims spaces and tabs at both ends. For "  a b ; note" first
// is 2 and the ';' is at 6; end moves back to 5, which leaves "a b".
std::string StripComment(const std::string& line)
{
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first]))
        ++first;
    if (first == line.size())
        return std::string();
    std::size_t end = line.find(';', first);
    if (end == std::string::npos)
        end = line.size();
    while (end > first && IsBlank(line[end - 1]))
        --end;
    return line.substr(first, end - first);
}

std::string ReadCommentedLine(KeywordFile& file)
{
    std::string line;
    while (file.GetLine(line))
    {
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first == line.size() || line[first] == ';')
            continue;
        // Never empty, because the first character is neither blank nor ';'. Callers can therefore
        // take an empty string as the end of the file.
        return StripComment(line);
    }
    return std::string();
}

bool ReadNonCommentLine(KeywordFile& file, std::string& line)
{
    while (file.GetLine(line))
    {
        std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line[first] != ';')
            return true;
    }
    line.clear();
    return false;
}

// The returned position is the one before the first line read, not that of the line that stopped
// the search. A '$' line is itself put into line; a '#' line sets block_end and leaves line as it
// was. The end of the file leaves block_end false.
KeywordFile::Position ReadUntilSubkeyword(KeywordFile& file, std::string& line, bool& block_end)
{
    KeywordFile::Position start = file.Tell();
    block_end = false;
    std::string raw;
    while (file.GetLine(raw))
    {
        if (HasKeywordMark(raw))
        {
            block_end = true;
            break;
        }
        std::size_t first = 0;
        while (first < raw.size() && IsBlank(raw[first]))
            ++first;
        if (first < raw.size())
        {
            std::size_t end = raw.find(';', first);
            line = raw.substr(first, end == std::string::npos ? std::string::npos : end - first);
        }
        if (HasSubkeywordMark(raw))
            break;
    }
    return start;
}

bool HasSubkeywordMark(const std::string& line) { return line.find('$') != std::string::npos; }

bool HasKeywordMark(const std::string& line) { return line.find('#') != std::string::npos; }

bool IsKeywordLine(const std::string& line) { return HasSubkeywordMark(line) || HasKeywordMark(line); }

bool NextDataLine(KeywordFile& file, std::string& data)
{
    for (;;)
    {
        // Taken anew for each line, so that Seek gives back just the keyword line and not the
        // comment lines skipped before it.
        KeywordFile::Position before = file.Tell();
        std::string raw;
        if (!file.GetLine(raw))
            return false;
        // The raw line is tested, so a mark in a comment counts too: "5 ; see #3" ends the data
        // here, while NextCommentFreeDataLine returns "5" for it.
        if (IsKeywordLine(raw))
        {
            file.Seek(before);
            return false;
        }
        data = StripComment(raw);
        if (!data.empty())
            return true;
    }
}

bool NextCommentFreeDataLine(KeywordFile& file, std::string& data)
{
    for (;;)
    {
        const KeywordFile::Position before = file.Tell();
        std::string raw;
        if (!file.GetLine(raw))
            return false;
        std::string text = StripComment(raw);
        if (text.empty())
            continue;
        if (IsKeywordLine(text))
        {
            file.Seek(before);
            return false;
        }
        data = std::move(text);
        return true;
    }
}

void RemoveBlanks(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    text.swap(out);
}

// Splitting "a:b" at ":" returns "a" and puts "b" into rest; without a delimiter the whole text is
// returned and rest is empty. rest must not be the same string as text, since it is written before
// the result is copied.
std::string SplitAtDelimiter(const std::string& text, const std::string& delimiters,
                             std::string& rest)
{
    std::size_t pos = text.find_first_of(delimiters);
    if (pos == std::string::npos)
    {
        rest.clear();
        return text;
    }
    std::size_t from = pos + delimiters.size();
    rest = from < text.size() ? text.substr(from) : std::string();
    return text.substr(0, pos);
}

std::string TrimCharacter(const std::string& text, char c)
{
    std::size_t first = text.find_first_not_of(c);
    if (first == std::string::npos)
        return std::string();
    std::size_t last = text.find_last_not_of(c);
    return text.substr(first, last - first + 1);
}

const void* FindNamedEntry(const std::string&) { return nullptr; }

namespace
{
// The number of the whole token as strtod reads it, also when it is not
// finite; false when the token is no number or overflows.
bool ParseAnyDouble(const std::string& token, double& value)
{
    if (token.empty())
        return false;
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0')
        return false;
    // Overflow is an error; underflow to a denormal or zero is accepted.
    if (errno == ERANGE && std::isinf(v))
        return false;
    value = v;
    return true;
}
}  // namespace

// value is written only on success, so a preset value survives a bad token. Words such as "nan"
// and "inf", which strtod accepts, are refused.
bool ParseDouble(const std::string& token, double& value)
{
    double v = 0.0;
    if (!ParseAnyDouble(token, v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ParseLong(const std::string& token, long& value)
{
    if (token.empty())
        return false;
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(begin, &end, 10);
    if (end != begin && *end == '\0' && errno == 0)
    {
        value = v;
        return true;
    }
    // "3.0" or "1e3": accepted when the number is integral and in range.
    double d;
    // The upper bound is strict because a 64-bit LONG_MAX, 2^63 - 1, rounds up to 2^63 as a
    // double, and casting that to long would be undefined. LONG_MIN converts exactly.
    if (ParseDouble(token, d) && std::floor(d) == d && d >= static_cast<double>(LONG_MIN) &&
        d < static_cast<double>(LONG_MAX))
    {
        value = static_cast<long>(d);
        return true;
    }
    return false;
}

std::string NumberProblem(const std::string& token, const char* kind)
{
    double v = 0.0;
    if (ParseAnyDouble(token, v) && !std::isfinite(v))
        return "\"" + token + "\" is not a finite number";
    return "\"" + token + "\" is not " + kind;
}

// The line number is fetched now, since the file may have been read further by the time a bad
// value is reported.
LineValues::LineValues(const std::string& line, const KeywordFile* file, std::string keyword)
    : line_(line), keyword_(std::move(keyword)), file_(file),
      line_number_(file ? file->LineNumber() : 0)
{
}

bool LineValues::NextToken(std::string& token)
{
    while (pos_ < line_.size() && IsSpace(line_[pos_]))
        ++pos_;
    if (pos_ >= line_.size())
        return false;
    std::size_t start = pos_;
    while (pos_ < line_.size() && !IsSpace(line_[pos_]))
        ++pos_;
    token = line_.substr(start, pos_ - start);
    return true;
}

void LineValues::Report(const std::string& token, const char* kind) const
{
    const std::string text = NumberProblem(token, kind);
    if (file_)
        file_->FailAt(line_number_, keyword_, text);
    InputPlace{"", "(input)", 0}.Fail(keyword_, text);
}

// False means only that the line has no more words; target then keeps its value, so callers can
// preset defaults. A word that is no finite number goes to Report, which ends the run.
bool LineValues::Read(double& target)
{
    std::string token;
    if (!NextToken(token))
        return false;
    if (!ParseDouble(token, target))
        Report(token, "a number");
    return true;
}

bool LineValues::Read(long& target)
{
    std::string token;
    if (!NextToken(token))
        return false;
    if (!ParseLong(token, target))
        Report(token, "an integer");
    return true;
}

bool LineValues::Read(int& target)
{
    std::string token;
    if (!NextToken(token))
        return false;
    long v;
    // v is unset when ParseLong fails, so the assignment below relies on Report not returning. The
    // range test matters where long is wider than int: 3000000000 fits 64 bits but not 32.
    if (!ParseLong(token, v) || v < INT_MIN || v > INT_MAX)
        Report(token, "an integer");
    target = static_cast<int>(v);
    return true;
}

bool LineValues::Read(std::string& target)
{
    return NextToken(target);
}

bool LineValues::AtEnd()
{
    while (pos_ < line_.size() && IsSpace(line_[pos_]))
        ++pos_;
    return pos_ >= line_.size();
}

std::string LineValues::Rest()
{
    AtEnd();
    return pos_ < line_.size() ? line_.substr(pos_) : std::string();
}

bool MatchesKeyword(const std::string& text, const char* keyword, Match match, const char* unless)
{
    if (unless && text.find(unless) != std::string::npos)
        return false;
    switch (match)
    {
    case Match::Anywhere:
        return text.find(keyword) != std::string::npos;
    case Match::WholeLine:
        return text == keyword;
    case Match::LineStart:
        return text.rfind(keyword, 0) == 0;
    }
    return false;
}

BlockScan::BlockScan(KeywordFile& f, BlockEnd end, KeywordText text, char trim)
    : file(f), end_(end), text_(text), trim_(trim)
{
}

bool BlockScan::NextLine()
{
    resume_ = file.Tell();
    if (text_ == KeywordText::Words)
        return NextWord();
    std::string raw;
    for (;;)
    {
        const KeywordFile::Position start = file.Tell();
        // With DataMark, resume_ stays where this call began, ahead of blank and comment lines
        // skipped before the closing line. In the other modes it moves along with each line and
        // ends at the start of the closing line, so that the file loop can see that line again.
        if (end_ != BlockEnd::DataMark)
            resume_ = start;
        if (!file.GetLine(raw))
        {
            ended_ = true;
            return false;
        }
        // These two modes test the raw line, so a mark in a comment closes the block; DataMark
        // tests the text without its comment.
        if ((end_ == BlockEnd::Mark || end_ == BlockEnd::MarkOrSlashes) &&
            (HasKeywordMark(raw) ||
             (end_ == BlockEnd::MarkOrSlashes && raw.find("//") != std::string::npos)))
        {
            ended_ = true;
            return false;
        }
        std::string text = StripComment(raw);
        if (text.empty() && text_ != KeywordText::Raw)  // a blank or comment line
            continue;
        if (end_ == BlockEnd::DataMark && HasKeywordMark(text))
        {
            ended_ = true;
            return false;
        }
        if (text_ == KeywordText::BlankFree)
            RemoveBlanks(text);
        else if (text_ == KeywordText::Raw)
            text = raw;
        if (trim_ != '\0')
            text = TrimCharacter(text, trim_);
        line = std::move(text);
        line_start = start;
        return true;
    }
}

bool BlockScan::NextWord()
{
    std::string word;
    // With ByRule a word holding '#' is delivered like any other. When a word closes the block,
    // resume_ still lies before it, as NextLine set it.
    if (!file.NextWord(word) || (end_ != BlockEnd::ByRule && HasKeywordMark(word)))
    {
        ended_ = true;
        return false;
    }
    line = std::move(word);
    line_start = resume_;
    return true;
}

void BlockScan::EndBlock(const KeywordFile::Position& resume)
{
    ended_ = true;
    resume_ = resume;
}

// Puts up a line for another test, which TakeAgain grants once and only while the block has not
// ended.
void BlockScan::TestAgain(const std::string& text, std::size_t first,
                          const KeywordFile::Position& start)
{
    again_ = true;
    again_first_ = first;
    line = text;
    if (text_ == KeywordText::BlankFree)
        RemoveBlanks(line);
    line_start = start;
}

bool BlockScan::TakeAgain(std::size_t& first)
{
    if (!again_ || ended_)
        return false;
    again_ = false;
    first = again_first_;
    return true;
}

// A '$' inside a comment gives no warning, since the comment is cut off first. "$FOO 3" is
// reported as "$FOO".
void BlockScan::PassOver() const
{
    const std::string text = StripComment(line);
    const std::size_t mark = text.find('$');
    if (mark == std::string::npos)
        return;
    const std::size_t end = text.find_first_of(" \t", mark);
    file.Warn(text.substr(mark, end == std::string::npos ? std::string::npos : end - mark),
              "matches no keyword of the block; the line and its values are passed over");
}

namespace
{
// The one file loop: every line (without its comment when stripped) goes to
// each_line; a line that block_of gives a read function for is the start of
// a block, which that function reads.
using BlockReader = std::function<KeywordFile::Position()>;
bool ScanFile(KeywordFile& file, const char* stop, bool stripped,
              const std::function<void(const std::string&)>& each_line,
              const std::function<const BlockReader*(const std::string&)>& block_of)
{
    std::string raw;
    while (file.GetLine(raw))
    {
        const std::string line = stripped ? StripComment(raw) : raw;
        // Tested first, so the stop line reaches neither each_line nor a block reader. With stop
        // null the scan runs to the end of the file.
        if (stop && line.find(stop) != std::string::npos)
            return true;
        if (each_line)
            each_line(line);
        // The search goes on at the position the reader returns, so a '#' line that closed one
        // block can open the next. That position must lie after the block's own start line, or the
        // same block would be read over and over.
        if (const BlockReader* read = block_of(line))
            file.Seek((*read)());
    }
    return false;
}
}  // namespace

bool ReadBlocks(KeywordFile& file, const FileLayout& layout,
                const std::function<KeywordFile::Position()>& read_block,
                const std::function<void(const std::string&)>& each_line)
{
    return ScanFile(file, layout.stop, layout.stripped, each_line,
                    [&](const std::string& line) {
                        return MatchesKeyword(line, layout.block, Match::Anywhere, layout.unless)
                                   ? &read_block
                                   : nullptr;
                    });
}

bool ReadBlocks(KeywordFile& file, const std::vector<BlockKind>& kinds, const char* stop)
{
    return ScanFile(file, stop, false, nullptr,
                    [&](const std::string& line) -> const BlockReader* {
                        // The loop variable must be a reference: the returned pointer leads into
                        // kinds and is used after the lambda has returned. When several kinds
                        // match a line, the first in the list wins.
                        for (const BlockKind& kind : kinds)
                            if (line.find(kind.block) != std::string::npos)
                                return &kind.read;
                        return nullptr;
                    });
}
