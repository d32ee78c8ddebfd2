#include "mesh/mesh_file_reader.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// A token of at most 15 decimal digits after an optional '-' holds an
// integer below 2^53, which a double holds exactly: its value needs no
// rounding ("-0" is minus zero, as the general parser reads it).
bool ExactInteger(std::string_view text, double& value)
{
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t digits = text.size() - first;
    if (digits == 0 || digits > 15) return false;
    long long n = 0;
    for (std::size_t k = first; k < text.size(); ++k)
    {
        const unsigned d = static_cast<unsigned>(text[k] - '0');
        if (d > 9) return false;
        n = 10 * n + static_cast<long long>(d);
    }
    value = static_cast<double>(n);
    if (negative) value = -value;
    return true;
}
}  // namespace

MeshFileReader::MeshFileReader(const std::string& path) : file_(path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) file_size_ = size;
}

void MeshFileReader::Rewind()
{
    file_.Seek(KeywordFile::Position{});
    tokens_.clear();
}

bool MeshFileReader::NextRecord()
{
    while (file_.GetLine(line_))
    {
        tokens_.clear();
        // One pass: a token ends at a blank, the line at its end or at ';'.
        const char* p = line_.data();
        const char* const end = p + line_.size();
        while (p < end && *p != ';')
        {
            if (IsSpace(*p))
            {
                ++p;
                continue;
            }
            const char* const start = p;
            while (p < end && *p != ';' && !IsSpace(*p)) ++p;
            tokens_.emplace_back(start, static_cast<std::size_t>(p - start));
        }
        if (!tokens_.empty()) return true;
    }
    tokens_.clear();
    return false;
}

void MeshFileReader::RequireRecord()
{
    if (!NextRecord()) Fail("the file ends before this record");
}

void MeshFileReader::RejectKeywordLine()
{
    if (tokens_.empty()) return;
    const char first = tokens_[0].front();
    if (first == '$' || first == '#')
        Fail("\"" + TokenText(0) + "\" stands where a record was expected (the count announces " +
             "more records than the section holds)");
}

// The plain forms ("-12", "0.25e-3") are read in place; any other text (a
// sign '+', "3.0" for an integer, hexadecimal, out of range, not finite)
// takes the general parsers, which accept and refuse what they always did.
// Both give the correctly rounded value, so the numbers are the same.
long MeshFileReader::Integer(std::size_t i, const char* what)
{
    if (i >= tokens_.size()) Fail(std::string(what) + " is missing");
    const std::string_view text = tokens_[i];
    long plain = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), plain);
    if (error == std::errc() && end == text.data() + text.size()) return plain;
    token_.assign(text);
    long value = 0;
    if (!ParseLong(token_, value))
        Fail(std::string(what) + " \"" + token_ + "\" is not an integer");
    return value;
}

double MeshFileReader::Number(std::size_t i, const char* what)
{
    if (i >= tokens_.size()) Fail(std::string(what) + " is missing");
    const std::string_view text = tokens_[i];
    double plain = 0.0;
    if (ExactInteger(text, plain)) return plain;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), plain);
    if (error == std::errc() && end == text.data() + text.size() && std::isfinite(plain))
        return plain;
    token_.assign(text);
    double value = 0.0;
    if (!ParseDouble(token_, value) || !std::isfinite(value))
        Fail(std::string(what) + " \"" + token_ + "\" is not a finite number");
    return value;
}

long MeshFileReader::Count(std::size_t i, const char* what)
{
    const long count = Integer(i, what);
    if (count < 0) Fail(std::string(what) + " " + std::to_string(count) + " is negative");
    if (static_cast<std::uintmax_t>(count) > file_size_ / 2)
        Fail(std::string(what) + " " + std::to_string(count) + " is more than the file can hold");
    return count;
}

void MeshFileReader::Fail(const std::string& text) const
{
    if (!*section_) file_.Fail("", text);
    file_.Fail(std::string(section_) + " record " + std::to_string(record_) + " of " +
                   std::to_string(record_total_),
               text);
}
