// The formatted ECLIPSE grid file and its check against the first mesh.
//
// The file is a sequence of records, each a header line whose characters 3
// to 10 hold the keyword padded to eight characters, then its data lines:
//   'RADIAL  '   next line 'FALSE   ' or 'TRUE    '
//   'COORDS  '   next line (or two): I J K cell-number active-flag ...
//   'CORNERS '   two lines below the COORDS header (three when its data
//                take two lines): 24 values on six lines, x y z of corners
//                0 to 7; z is the depth. A radial grid gives r, theta in
//                degrees and the depth.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <sstream>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "coupling/coupling_mesh.h"
#include "coupling/eclipse_array_header.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_text_file.h"
#include "coupling/exchange_files.h"
#include "coupling/words.h"
#include "mesh/mesh.h"

namespace
{
// Characters 3 to 10 of a line: the keyword of a record header.
std::string RecordKeyword(const std::string& line)
{
    return line.size() < 10 ? std::string() : line.substr(2, 8);
}

// "(I, J, K)" of a block, for messages.
std::string CellText(const GridBlock& block)
{
    return "(" + std::to_string(block.i) + ", " + std::to_string(block.j) + ", " +
           std::to_string(block.k) + ")";
}

// The blocks of one grid file as they are read.
class GridFileReader
{
public:
    GridFileReader(const std::string& file, const std::vector<std::string>& lines)
        : file_(file), lines_(lines)
    {
    }

    [[noreturn]] void Fail(std::size_t line, const std::string& keyword,
                           const std::string& text) const
    {
        ExitWithError(InputMessage("Error", "ReadEclipseGrid", file_, static_cast<long>(line) + 1,
                                   keyword, text));
    }

    // The first five integers of the COORDS record whose header is line h:
    // from the line after it, and the next one when that holds fewer.
    void ReadCoords(std::size_t h, GridBlock& block) const
    {
        std::vector<std::string> words;
        for (std::size_t l = h + 1; l <= h + 2 && l < lines_.size() && words.size() < 5; ++l)
        {
            if (IsArrayHeader(lines_[l])) break;
            const std::vector<std::string> more = SplitWords(lines_[l], " ");
            words.insert(words.end(), more.begin(), more.end());
        }
        long values[5] = {};
        for (int v = 0; v < 5; ++v)
            if (static_cast<std::size_t>(v) >= words.size() || !ParseLong(words[v], values[v]))
                Fail(h, "COORDS",
                     "the record ends before its five integers I, J, K, the cell number and "
                     "the active flag");
        block.i = values[0];
        block.j = values[1];
        block.k = values[2];
        block.active = static_cast<int>(values[4]);
    }

    // The 24 corner values on the six lines after the CORNERS header at
    // line c.
    void ReadCorners(std::size_t c, GridBlock& block) const
    {
        std::vector<std::string> words;
        for (std::size_t l = c + 1; l <= c + 6 && l < lines_.size(); ++l)
        {
            const std::vector<std::string> more = SplitWords(lines_[l], " ");
            words.insert(words.end(), more.begin(), more.end());
        }
        if (words.size() < 24)
            Fail(c, "CORNERS",
                 "the record of the cell " + CellText(block) + " ends before its 24 values");
        for (int v = 0; v < 24; ++v)
        {
            double value = 0.0;
            if (!ParseDouble(words[v], value) || !std::isfinite(value))
                Fail(c, "CORNERS",
                     "the value \"" + words[v] + "\" of the cell " + CellText(block) +
                         " is not a number");
            std::array<double, 8>* coordinate[3] = {&block.corner_x, &block.corner_y,
                                                    &block.corner_z};
            (*coordinate[v % 3])[v / 3] = value;
        }
    }

    // The line of the CORNERS header of the COORDS record at line h: two
    // lines below it, or three.
    std::size_t CornersHeader(std::size_t h, const GridBlock& block) const
    {
        for (std::size_t offset = 2; offset <= 3; ++offset)
            if (h + offset < lines_.size() && RecordKeyword(lines_[h + offset]) == "CORNERS ")
                return h + offset;
        Fail(h, "COORDS",
             "Error in the file structure of the grid file! The cell " + CellText(block) +
                 " has no CORNERS header two or three lines below its COORDS header");
    }

private:
    const std::string& file_;
    const std::vector<std::string>& lines_;
};
}  // namespace

void EclipseCoupling::ReadEclipseGrid(const std::string& path)
{
    std::cout << "        ReadEclipseGrid()";
    const std::clock_t start = std::clock();
    EclipseTextFile text;
    if (text.Read(path) != 0) ExitWithError("The program is canceled");
    const std::vector<std::string>& lines = text.lines;
    const GridFileReader reader(path, lines);

    blocks.clear();
    block_count = active_block_count = 0;
    grid_max_i = grid_max_j = grid_max_k = 0;
    for (std::size_t l = 0; l + 1 < lines.size(); ++l)
    {
        const std::string keyword = RecordKeyword(lines[l]);
        if (keyword == "RADIAL  ")
        {
            const std::string value = RecordKeyword(lines[l + 1]);
            if (value == "FALSE   ")
                radial = false;
            else if (value == "TRUE    ")
                radial = true;
            else
                ExitWithError(
                    "The phrase below the keyword RADIAL does not contain TRUE or FALSE! The "
                    "program is aborted!");
        }
        else if (keyword == "COORDS  ")
        {
            auto block = std::make_unique<GridBlock>();
            reader.ReadCoords(l, *block);
            if (block->active != 1) continue;
            reader.ReadCorners(reader.CornersHeader(l, *block), *block);
            grid_max_i = std::max(grid_max_i, static_cast<int>(block->i));
            grid_max_j = std::max(grid_max_j, static_cast<int>(block->j));
            grid_max_k = std::max(grid_max_k, static_cast<int>(block->k));
            ++block_count;
            ++active_block_count;
            block->index = block_count - 1;
            blocks.push_back(std::move(block));
        }
    }

    if (radial)
    {
        // r and theta (degrees, from the y axis towards the x axis) into x
        // and y.
        for (auto& block : blocks)
            for (int c = 0; c < 8; ++c)
            {
                const double theta = block->corner_y[c] * 3.141592653589793 / 180.0;
                const double r = block->corner_x[c];
                block->corner_x[c] = r * std::sin(theta);
                block->corner_y[c] = r * std::cos(theta);
            }
        // The model must lie on the positive x axis, symmetric about it: the
        // y of all corners read so far sum to zero.
        double sum_y = 0.0;
        for (const auto& block : blocks)
        {
            for (int c = 0; c < 8; ++c) sum_y += block->corner_y[c];
            for (int c = 0; c < 8; ++c)
            {
                if (std::trunc(block->corner_x[c]) < 0.0 || !(sum_y > -1e-9) || !(sum_y < 1e-8))
                    ExitWithError(
                        "The Radialmodell is not perpendicular to the positive I axis (East "
                        "direction)!!");
                radial_east_aligned = true;
            }
        }
    }
    std::cout << "                     Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;
}

bool EclipseCoupling::CompareElements()
{
    std::cout << "        CompareElements() ";
    const std::clock_t start = std::clock();
    const CFEMesh& mesh = CouplingMesh("CompareElements");
    if (static_cast<long>(mesh.element_list.size()) != block_count ||
        static_cast<long>(blocks.size()) != block_count)
    {
        std::cout << "Error: The number of elements between Harnix and Eclipse is not equal!"
                  << std::endl;
        return false;
    }
    for (long e = 0; e < block_count; ++e)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[e];
        GridBlock& block = *blocks[e];
        if (element.nodes.size() != 8)
        {
            std::cout << "Error: element " << e << " has " << element.nodes.size()
                      << " nodes; the ECLIPSE cell " << CellText(block) << " has eight corners"
                      << std::endl;
            return false;
        }
        // Node n is corner kCornerOfElementNode[n]; the mesh's z is the
        // negative depth.
        for (int n = 0; n < 8; ++n)
        {
            const Mesh_Group::CNode& node = *element.nodes[n];
            const int c = kCornerOfElementNode[n];
            if (!(std::fabs(node.x - block.corner_x[c]) <= 1e-7) ||
                !(std::fabs(node.y - block.corner_y[c]) <= 1e-7) ||
                !(std::fabs(node.z + block.corner_z[c]) <= 1e-7))
            {
                std::ostringstream message;
                message.precision(12);
                message << "Error: node " << n << " (mesh node " << node.index << ") of element "
                        << e << " lies at (" << node.x << ", " << node.y << ", " << node.z
                        << "); corner " << c << " of the ECLIPSE cell " << CellText(block)
                        << " lies at (" << block.corner_x[c] << ", " << block.corner_y[c] << ", "
                        << -block.corner_z[c] << ")";
                std::cout << message.str() << std::endl;
                return false;
            }
        }
        block.centroid = element.centroid;
        block.volume = element.volume;
    }
    std::cout << "                    Time: " << ProcessorSecondsSince(start) << " seconds."
              << std::endl;
    return true;
}
