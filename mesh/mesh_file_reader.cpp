#include "mesh/mesh_file_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Bit k of the mask is set when character k of the (at most 64) characters
// is part of a token. Built without a branch per character, so that the
// unpredictable lengths of the tokens cost no mispredicted jumps here.
uint64_t TokenCharacters(const char* text, std::size_t count)
{
    uint64_t mask = 0;
    for (std::size_t k = 0; k < count; ++k)
        mask |= static_cast<uint64_t>(!IsSpace(text[k])) << k;
    return mask;
}

// Appends the blank-separated tokens of the text, in blocks of 64
// characters: a token begins where a token character follows a blank (or the
// start) and ends where a blank follows it (or the end).
void SplitTokens(const char* text, std::size_t count, std::vector<std::string_view>& tokens)
{
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t open = kNone;  // start of a token that runs on into the next block
    for (std::size_t base = 0; base < count; base += 64)
    {
        const std::size_t length = std::min<std::size_t>(64, count - base);
        const uint64_t inside = TokenCharacters(text + base, length);
        // bit k: character k - 1 belongs to a token (for k = 0, the open one)
        const uint64_t after = (inside << 1) | (open != kNone ? 1u : 0u);
        uint64_t starts = inside & ~after;
        uint64_t ends = ~inside & after;  // up to bit `length` (a token at the block's end)
        for (;;)
        {
            if (open == kNone)
            {
                if (!starts) break;
                open = base + static_cast<std::size_t>(__builtin_ctzll(starts));
                starts &= starts - 1;
            }
            else
            {
                if (!ends) break;
                const std::size_t end = base + static_cast<std::size_t>(__builtin_ctzll(ends));
                ends &= ends - 1;
                tokens.emplace_back(text + open, end - open);
                open = kNone;
            }
        }
    }
    if (open != kNone) tokens.emplace_back(text + open, count - open);
}

// An optional '-' and 1 to max_digits (at most 18, so no overflow) decimal
// digits; false for any other text.
bool DigitRun(std::string_view text, std::size_t max_digits, bool& negative, long& magnitude)
{
    negative = !text.empty() && text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t digits = text.size() - first;
    if (digits == 0 || digits > max_digits) return false;
    long n = 0;
    for (std::size_t k = first; k < text.size(); ++k)
    {
        const unsigned d = static_cast<unsigned>(text[k] - '0');
        if (d > 9) return false;
        n = 10 * n + static_cast<long>(d);
    }
    magnitude = n;
    return true;
}

// An integer of at most 18 digits, which a long holds.
bool PlainInteger(std::string_view text, long& value)
{
    bool negative = false;
    long magnitude = 0;
    if (!DigitRun(text, 18, negative, magnitude)) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// An integer of at most 15 digits is below 2^53, which a double holds
// exactly: its value needs no rounding ("-0" is minus zero, as the general
// parser reads it).
bool ExactInteger(std::string_view text, double& value)
{
    bool negative = false;
    long magnitude = 0;
    if (!DigitRun(text, 15, negative, magnitude)) return false;
    value = static_cast<double>(magnitude);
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
        // The record ends at ';'.
        const std::size_t end = line_.find(';');
        SplitTokens(line_.data(), end == std::string::npos ? line_.size() : end, tokens_);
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
    if (PlainInteger(text, plain)) return plain;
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
