#include "control/base/keyword_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "control/base/messages.h"

namespace
{
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

KeywordFile::KeywordFile(const std::string& path) : path_(path), stream_(path, std::ios::binary)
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
    if (stream_.eof())  // last line without a line end
        partial_ = true;
    else
    {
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
    partial_ = true;
    word.push_back(static_cast<char>(c));
    while ((c = stream_.peek()) != EOF && !IsSpace(static_cast<char>(c)))
        word.push_back(static_cast<char>(stream_.get()));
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
    if (stream_.eof())
    {
        stream_.clear();
        stream_.seekg(0, std::ios::end);
    }
    p.offset = stream_.tellg();
    p.newlines = newlines_;
    p.partial = partial_;
    return p;
}

void KeywordFile::Seek(const Position& position)
{
    if (!is_open_)
        return;
    stream_.clear();
    stream_.seekg(position.offset);
    newlines_ = position.newlines;
    partial_ = position.partial;
}

void KeywordFile::Warn(const std::string& text) const { WarnInput(path_, LineNumber(), text); }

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

KeywordFile::Position ScanSubkeywords(KeywordFile& file,
                                      const std::function<void(const std::string&)>& handle)
{
    KeywordFile::Position position;
    for (;;)
    {
        std::string line;
        bool block_end = false;
        position = ReadUntilSubkeyword(file, line, block_end);
        if (block_end)
            break;
        if (!HasSubkeywordMark(line))
        {
            // Only a '$' inside a comment or the end of the file stops the
            // scan at a line without a sub-keyword.
            if (file.AtEnd())
                break;
            continue;
        }
        handle(line);
    }
    return position;
}

bool HasSubkeywordMark(const std::string& line) { return line.find('$') != std::string::npos; }

bool HasKeywordMark(const std::string& line) { return line.find('#') != std::string::npos; }

bool IsKeywordLine(const std::string& line) { return HasSubkeywordMark(line) || HasKeywordMark(line); }

bool NextDataLine(KeywordFile& file, std::string& data)
{
    for (;;)
    {
        KeywordFile::Position before = file.Tell();
        std::string raw;
        if (!file.GetLine(raw))
            return false;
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

void RemoveBlanks(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    text.swap(out);
}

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

bool ParseDouble(const std::string& token, double& value)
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
    if (ParseDouble(token, d) && std::floor(d) == d && d >= static_cast<double>(LONG_MIN) &&
        d <= static_cast<double>(LONG_MAX))
    {
        value = static_cast<long>(d);
        return true;
    }
    return false;
}

LineValues::LineValues(const std::string& line, const KeywordFile* file, std::string keyword)
    : line_(line), keyword_(std::move(keyword))
{
    if (file)
    {
        file_ = file->Path();
        line_number_ = file->LineNumber();
    }
}

bool LineValues::NextToken(std::string& token)
{
    if (failed_)
        return false;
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

void LineValues::Report(const std::string& token, const char* kind)
{
    failed_ = true;
    std::string text = "\"" + token + "\" is not " + kind;
    if (!keyword_.empty())
        text = keyword_ + ": " + text;
    text += "; the value keeps its default";
    WarnInput(file_.empty() ? std::string("(input)") : file_, line_number_, text);
}

bool LineValues::Read(double& target)
{
    std::string token;
    if (!NextToken(token))
        return false;
    if (!ParseDouble(token, target))
    {
        Report(token, "a number");
        return false;
    }
    return true;
}

bool LineValues::Read(long& target)
{
    std::string token;
    if (!NextToken(token))
        return false;
    if (!ParseLong(token, target))
    {
        Report(token, "an integer");
        return false;
    }
    return true;
}

bool LineValues::Read(int& target)
{
    std::string token;
    if (!NextToken(token))
        return false;
    long v;
    if (!ParseLong(token, v) || v < INT_MIN || v > INT_MAX)
    {
        Report(token, "an integer");
        return false;
    }
    target = static_cast<int>(v);
    return true;
}

bool LineValues::Read(std::string& target)
{
    return NextToken(target);
}

bool LineValues::AtEnd()
{
    if (failed_)
        return true;
    while (pos_ < line_.size() && IsSpace(line_[pos_]))
        ++pos_;
    return pos_ >= line_.size();
}

std::string LineValues::Rest()
{
    AtEnd();
    return pos_ < line_.size() ? line_.substr(pos_) : std::string();
}
