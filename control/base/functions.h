// Tabulated functions of the function file (base path + ".fct").
//
// A function is either a list of data lines (x, y and possibly more values
// per line), evaluated in x by linear or step interpolation, or a matrix of
// values over an x axis and a y axis, evaluated by bilinear interpolation.
// Conditions and source terms scale their values in time with a function of
// data lines; the fluid density reads a matrix function.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"

class CFCTFunction
{
public:
    // One data entry: `count` numbers of the function's store, from `offset`
    // on. A data line enters the list once per value read from it, all its
    // entries referring to the line's numbers (x first, y second); a matrix
    // entry refers to a single number.
    struct Entry
    {
        std::size_t offset = 0;
        std::size_t count = 0;
    };

    std::string type_name;          // "$TYPE": the name functions are found by
    std::string geometry_name;      // "$GEO_TYPE", second word, for points only
    std::string geometry_type;      // "$GEO_TYPE", first word
    std::string distribution_type;  // "$DIS_TYPE"; "TRANSIENT" selects the interval mode
    std::vector<std::string> variable_names;  // "$VARIABLES": the values per data line
    std::vector<Entry> data;
    std::vector<int> dimensions;  // "$DIMENSION": x count, y count
    int method = 1;
    // The numbers the entries refer to, owned by the function.
    std::vector<double> numbers;
    // Set when "$MATRIX" filled the data with exactly the table of "$DIMENSION".
    bool holds_matrix = false;

    // Reads the block after its "#FUNCTION" line; returns the position at which
    // the file reader goes on looking for the next block.
    KeywordFile::Position Read(KeywordFile& file);

    // The value at x. Interpolation 0 is linear, 1 takes the value of the left
    // end of the interval, any other the first y. Outside the data the end
    // value is returned with valid false. In the "TRANSIENT" mode the function
    // is defined only on the intervals [L0, L1], [L2, L3], ... of its data
    // lines and is -1 (valid false) between them. Without data: 1, and valid is
    // not written.
    double Value(double x, bool& valid, int interpolation) const;

    // A matrix of nx * ny values: nx + ny axis entries, then the table.
    bool HoldsMatrix() const;

    double EntryX(std::size_t k) const { return numbers[data[k].offset]; }
    double EntryY(std::size_t k) const { return numbers[data[k].offset + 1]; }
};

// The functions of the run in file order.
extern std::vector<std::unique_ptr<CFCTFunction>> fct_functions;

// Appends the "#FUNCTION" blocks of the function file; a missing file adds
// nothing, silently.
void FCTRead(const std::string& base_path);

// The first function of that name, or null.
CFCTFunction* FCTFindByName(const std::string& name);
// The function at that position of fct_functions, or null.
CFCTFunction* FCTFindByIndex(std::size_t index);

// Bilinear interpolation in the matrix function of that name at (x, y).
// Outside an axis the end of the axis is used and valid is set to 0; valid is
// never set to 1 here. A missing function, or one without a matrix, ends the
// run.
double FunctionTableValue2D(double x, double y, const std::string& name, int& valid);
