#include "control/base/functions.h"

#include <iostream>
#include <limits>

#include "control/base/messages.h"

std::vector<std::unique_ptr<CFCTFunction>> fct_functions;

namespace
{
std::string Named(const CFCTFunction& function)
{
    return "function \"" + function.type_name + "\"";
}

// The value line of a keyword: the next line that carries data, without its
// comment. A line that begins a block or a keyword is no value: it is left for
// the block and the value is reported missing.
std::string ValueLine(KeywordFile& file, const char* keyword)
{
    KeywordFile::Position start = file.Tell();
    std::string line = ReadCommentedLine(file);
    if (line.empty() || HasKeywordMark(line) || HasSubkeywordMark(line))
    {
        file.Seek(start);
        file.Fail(keyword, "no value line");
    }
    return line;
}

std::string FirstWord(KeywordFile& file, const char* keyword)
{
    std::string word;
    LineValues(ValueLine(file, keyword)).Read(word);
    return word;
}

void ReadType(CFCTFunction& f, BlockScan& scan) { f.type_name = FirstWord(scan.file, "$TYPE"); }

void ReadGeoType(CFCTFunction& f, BlockScan& scan)
{
    LineValues values(ValueLine(scan.file, "$GEO_TYPE"));
    values.Read(f.geometry_type);
    if (f.geometry_type.find("POINT") != std::string::npos)
        values.Read(f.geometry_name);
}

void ReadDisType(CFCTFunction& f, BlockScan& scan)
{
    f.distribution_type = FirstWord(scan.file, "$DIS_TYPE");
}

void ReadVariables(CFCTFunction& f, BlockScan& scan)
{
    LineValues values(ValueLine(scan.file, "$VARIABLES"));
    std::string word, previous;
    while (values.Read(word) && word != previous)  // a repeated word ends the list
    {
        f.variable_names.push_back(word);
        previous = word;
    }
}

void ReadDimension(CFCTFunction& f, BlockScan& scan)
{
    std::string line = ValueLine(scan.file, "$DIMENSION");
    int nx = 0, ny = 0;
    LineValues(line, &scan.file, "$DIMENSION").ReadAll(nx, ny);
    f.dimensions.push_back(nx);
    f.dimensions.push_back(ny);
}

// nx * ny lines "x y z", x running fastest: the x of the first row form the x
// axis, every change of y adds to the y axis, every z is a table value. A
// table of the wrong size ends the block at the "$MATRIX" line.
void ReadMatrix(CFCTFunction& f, BlockScan& scan)
{
    KeywordFile& file = scan.file;
    if (f.dimensions.size() < 2)
        file.Fail("", "$MATRIX of " + Named(f) + " comes before its $DIMENSION");
    const long long nx = f.dimensions[0];
    const long long ny = f.dimensions[1];
    if (nx < 1 || ny < 1)
        file.Fail("", "$DIMENSION of " + Named(f) + " must give two positive counts, not " +
                          std::to_string(nx) + " " + std::to_string(ny));

    std::vector<double> x_axis, y_axis, table;
    for (long long k = 0; k < nx * ny; ++k)
    {
        KeywordFile::Position start = file.Tell();
        std::string line = ReadCommentedLine(file);
        if (line.empty())
            break;
        if (HasKeywordMark(line) || HasSubkeywordMark(line))
        {
            file.Seek(start);
            break;
        }
        double x = 0, y = 0, z = 0;
        LineValues values(line, &file, "$MATRIX");
        if (values.ReadAll(x, y, z) < 3)
        file.Fail("$MATRIX", "a line needs x, y and z");
        if (static_cast<long long>(table.size()) < nx)
            x_axis.push_back(x);
        if (y_axis.empty() || y != y_axis.back())
            y_axis.push_back(y);
        table.push_back(z);
    }

    const bool data_before = !f.data.empty();
    for (const std::vector<double>* part : {&x_axis, &y_axis, &table})
        for (double v : *part)
        {
            f.data.push_back({f.numbers.size(), 1});
            f.numbers.push_back(v);
        }
    if (static_cast<long long>(f.data.size()) != nx * ny + nx + ny)
    {
        std::cout << "FCT function: Error! The number of data does not correspond to the specified matrix size"
                  << std::endl;
        file.Fail("", "$MATRIX of " + Named(f) + ": " + std::to_string(x_axis.size()) + " x values, " +
                  std::to_string(y_axis.size()) + " y values and " + std::to_string(table.size()) +
                  " table values for $DIMENSION " + std::to_string(nx) + " " + std::to_string(ny));
    }
    f.holds_matrix = !data_before;
}

// Data lines up to a line that holds '$' (passed over) or '#' (which ends
// the block at the "$DATA" line).
void ReadData(CFCTFunction& f, BlockScan& scan)
{
    KeywordFile& file = scan.file;
    const std::size_t n = f.variable_names.size();
    for (;;)
    {
        std::string line = ReadCommentedLine(file);
        if (line.empty() || HasKeywordMark(line))
        {
            scan.EndBlock(scan.line_start);
            return;
        }
        if (HasSubkeywordMark(line))
            return;
        if (n == 0) file.Fail("$DATA", "the data of " + Named(f) + " come without $VARIABLES");
        const std::size_t offset = f.numbers.size();
        f.numbers.resize(offset + n, 0.0);
        LineValues values(line, &file, "$DATA");
        std::size_t read = 0;
        while (read < n && values.Read(f.numbers[offset + read]))
            ++read;
        if (read == 0)
        {
            f.numbers.resize(offset);
            continue;
        }
        if (read < n)
            file.Fail("$DATA", "the line holds " + std::to_string(read) + " of the " + std::to_string(n) +
                      " values named by $VARIABLES");
        for (std::size_t i = 0; i < read; ++i)
            f.data.push_back({offset, n});
    }
}

// Every raw line of a block is tested for each keyword in this order, each
// anywhere in the line.
const KeywordTable<CFCTFunction> kFunctionTable{
    {
        {"$TYPE", ReadType},
        {"$GEO_TYPE", ReadGeoType},
        {"$DIS_TYPE", ReadDisType},
        {"$VARIABLES", ReadVariables},
        {"$DIMENSION", ReadDimension},
        {"$MATRIX", ReadMatrix},
        {"$DATA", ReadData},
    },
    BlockEnd::Mark,
    KeywordText::Raw,
    KeywordTests::EveryMatch,
};

// y at x on the straight line through entries a and b.
double Interpolate(const CFCTFunction& f, std::size_t a, std::size_t b, double x)
{
    const double dx = f.EntryX(b) - f.EntryX(a);
    if (dx == 0.0)
        return f.EntryY(a);
    return f.EntryY(a) + (f.EntryY(b) - f.EntryY(a)) * (x - f.EntryX(a)) / dx;
}

// The indices below and above v on the axis of count entries from first;
// equal indices when v hits an entry or lies outside (valid then 0).
void Bracket(const CFCTFunction& f, std::size_t first, std::size_t count, double v, int& valid,
             std::size_t& low, std::size_t& high)
{
    auto axis = [&](std::size_t i) { return f.numbers[f.data[first + i].offset]; };
    low = high = 0;
    if (v < axis(0))
    {
        valid = 0;
        return;
    }
    if (v > axis(count - 1))
    {
        valid = 0;
        low = high = count - 1;
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        if (axis(i) == v)
        {
            low = high = i;
            return;
        }
        if (axis(i) > v)
        {
            low = i - 1;
            high = i;
            return;
        }
    }
}
}  // namespace

KeywordFile::Position CFCTFunction::Read(KeywordFile& file)
{
    return ScanBlock(*this, file, kFunctionTable);
}

double CFCTFunction::Value(double x, bool& valid, int interpolation) const
{
    const std::size_t m = data.size();
    if (m == 0)
        return 1.0;
    for (const Entry& entry : data)
        if (entry.count < 2)
            ExitWithError("Error in CFCTFunction::Value: " + Named(*this) +
                          " has no y values (its data lines hold fewer than two values)");

    valid = true;
    if (x < EntryX(0))
    {
        valid = false;
        return EntryY(0);
    }
    if (x > EntryX(m - 1))
    {
        valid = false;
        return EntryY(m - 1);
    }

    if (distribution_type != "TRANSIENT")
    {
        if (x == EntryX(0))
            return EntryY(0);
        // The last entry below x belongs to line k; the entry after it begins
        // line k + 1, which is not below x.
        std::size_t k = m;
        for (std::size_t j = 0; j < m; ++j)
            if (EntryX(j) < x)
                k = j;
        if (k == m)  // x is NaN
        {
            valid = false;
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (interpolation == 0)
            return Interpolate(*this, k, k + 1, x);
        if (interpolation == 1)
            return EntryY(k);
        return EntryY(0);
    }

    // Interval mode: c even entries lie below x; the function is defined on
    // [e_{2c-2}, e_{2c}] when c is odd.
    std::size_t c = 0;
    for (std::size_t j = 0; j < m; j += 2)
        if (EntryX(j) < x)
            ++c;
    if (c % 2 == 1 && 2 * c < m)
    {
        valid = true;
        return Interpolate(*this, 2 * c - 2, 2 * c, x);
    }
    valid = false;
    return -1.0;
}

bool CFCTFunction::HoldsMatrix() const
{
    if (!holds_matrix || dimensions.size() < 2 || dimensions[0] < 1 || dimensions[1] < 1)
        return false;
    const long long nx = dimensions[0];
    const long long ny = dimensions[1];
    return static_cast<long long>(data.size()) == nx * ny + nx + ny;
}

void FCTRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".fct", "FCTRead");
    if (!file.IsOpen())
        return;
    std::cout << "FCTRead" << std::endl;
    // The file has no end mark: "#STOP" is a line like any other.
    ReadBlocks(file, {"#FUNCTION", nullptr, nullptr},
               [&file]
               {
                   auto function = std::make_unique<CFCTFunction>();
                   const KeywordFile::Position resume = function->Read(file);
                   fct_functions.push_back(std::move(function));
                   return resume;
               });
}

CFCTFunction* FCTFindByName(const std::string& name)
{
    for (const auto& function : fct_functions)
        if (function->type_name == name)
            return function.get();
    return nullptr;
}

CFCTFunction* FCTFindByIndex(std::size_t index)
{
    return index < fct_functions.size() ? fct_functions[index].get() : nullptr;
}

double FunctionTableValue2D(double x, double y, const std::string& name, int& valid)
{
    const CFCTFunction* f = FCTFindByName(name);
    if (!f)
        ExitWithError("Error in FunctionTableValue2D: no function \"" + name + "\" in the function file");
    if (!f->HoldsMatrix())
        ExitWithError("Error in FunctionTableValue2D: function \"" + name +
                      "\" holds no complete $MATRIX table");
    const std::size_t nx = static_cast<std::size_t>(f->dimensions[0]);
    const std::size_t ny = static_cast<std::size_t>(f->dimensions[1]);
    auto X = [&](std::size_t i) { return f->numbers[f->data[i].offset]; };
    auto Y = [&](std::size_t j) { return f->numbers[f->data[nx + j].offset]; };
    auto Z = [&](std::size_t i, std::size_t j) { return f->numbers[f->data[nx + ny + j * nx + i].offset]; };

    std::size_t i_lo, i_hi, j_lo, j_hi;
    Bracket(*f, 0, nx, x, valid, i_lo, i_hi);
    Bracket(*f, nx, ny, y, valid, j_lo, j_hi);

    // Linear in x along the rows j_lo and j_hi, then linear in y between them.
    auto row = [&](std::size_t j) {
        if (X(i_hi) == X(i_lo))
            return Z(i_lo, j);
        return Z(i_lo, j) + (Z(i_hi, j) - Z(i_lo, j)) * (x - X(i_lo)) / (X(i_hi) - X(i_lo));
    };
    const double d = row(j_lo);
    const double w = row(j_hi);
    if (Y(j_hi) == Y(j_lo))
        return d;
    return d + (w - d) * (y - Y(j_lo)) / (Y(j_hi) - Y(j_lo));
}
