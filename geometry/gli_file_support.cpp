/*
 * Turns pieces of geometry file text into values, lines and paths. The two parse functions convert
 * a number at the start of a text and leave their target alone on failure. The ReadGli functions
 * build on them and end in KeywordFile::Fail otherwise, so their caller goes on only with a value
 * set.
 */
#include "geometry/gli_file_support.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "control/base/keyword_file.h"

// Text after the number is ignored: "12 m" gives 12, "0x10" gives 16 and "010" gives 8.
bool ParseCInteger(const std::string& text, long& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long v = std::strtol(begin, &end, 0);
    if (end == begin || errno == ERANGE) return false;
    value = v;
    return true;
}

bool ParseCDouble(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // An overflowing number comes back from strtod as infinity and is refused here, as are the
    // words "inf" and "nan".
    if (end == begin || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// With "data/model.gli" and "sub\pts.txt" the result is "data/sub/pts.txt"; an empty name or one
// starting with a slash gets no directory.
std::string ResolveGeometryFileName(const std::string& gli_path, const std::string& name)
{
    std::string file = name;
    for (char& c : file)
        if (c == '\\') c = '/';
    if (file.empty() || file[0] == '/') return file;
    const std::size_t slash = gli_path.find_last_of("/\\");
    if (slash == std::string::npos) return file;
    return gli_path.substr(0, slash + 1) + file;
}

std::string NextGliLine(KeywordFile& file)
{
    std::string line;
    file.GetLine(line);
    return line;
}

std::string NextGliLineWithoutBlanks(KeywordFile& file)
{
    std::string line = NextGliLine(file);
    RemoveBlanks(line);
    return line;
}

namespace
{
[[noreturn]] void ReportNoValue(const KeywordFile& file, const std::string& text,
                                const char* keyword, const char* kind)
{
    file.Fail(keyword, NumberProblem(text, kind));
}
}  // namespace

template <typename Int>
void ReadGliInteger(const KeywordFile& file, const std::string& text, const char* keyword,
                    Int& target)
{
    long value = 0;
    // Where long is wider than int, 3000000000 parses but does not fit an int target; the range
    // test reports it instead of letting the cast change it.
    if (ParseCInteger(text, value) && value >= std::numeric_limits<Int>::min() &&
        value <= std::numeric_limits<Int>::max())
        target = static_cast<Int>(value);
    else
        ReportNoValue(file, text, keyword, "an integer");
}
// The template body is visible only in this source file, so each type that callers use needs an
// instantiation here.
template void ReadGliInteger(const KeywordFile&, const std::string&, const char*, int&);
template void ReadGliInteger(const KeywordFile&, const std::string&, const char*, long&);

void ReadGliDouble(const KeywordFile& file, const std::string& text, const char* keyword,
                   double& target)
{
    double value = 0.0;
    if (ParseCDouble(text, value))
        target = value;
    else
        ReportNoValue(file, text, keyword, "a number");
}
