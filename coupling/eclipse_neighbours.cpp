// The six neighbours of every ECLIPSE grid block, and their cache file
// root + ".neighbours":
//   Element  X  Y  Z  N1  N2  N3  N4  N5  N6
//   <block>  <centroid x, y, z>  <neighbours I-, I+, J-, J+, K-, K+>
// one row per block, fields separated by two blanks, every line ending with
// a line end. A later run takes the file when it has a row for every block,
// in order, whose centroid agrees with the block's within 0.001.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_text_file.h"
#include "coupling/exchange_files.h"
#include "coupling/words.h"

namespace
{
using CellKey = std::array<long, 3>;

// The neighbours of the cache row of block j; false when the row does not
// belong to the block or names a block outside the grid.
bool ReadCacheRow(const std::string& line, const GridBlock& block, long block_count,
                  std::array<int, 6>& neighbours)
{
    const std::vector<std::string> words = SplitWords(line, " ");
    if (words.size() != 10) return false;
    long number = -1;
    if (!ParseLong(words[0], number) || number != block.index) return false;
    for (int d = 0; d < 3; ++d)
    {
        double x = 0.0;
        if (!ParseDouble(words[1 + d], x) || !(std::fabs(x - block.centroid[d]) < 0.001))
            return false;
    }
    for (int s = 0; s < 6; ++s)
    {
        long n = -2;
        if (!ParseLong(words[4 + s], n) || n < -1 || n >= block_count) return false;
        neighbours[s] = static_cast<int>(n);
    }
    return true;
}
}  // namespace

bool EclipseCoupling::ReadNeighbourCache(const std::string& path)
{
    // A missing cache is no error.
    EclipseTextFile text;
    if (!FileExists(path) || text.Read(path) != 0 || text.lines.size() != blocks.size() + 2 ||
        !text.lines.back().empty())
        return false;
    std::vector<std::array<int, 6>> neighbours(blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (!ReadCacheRow(text.lines[b + 1], *blocks[b], block_count, neighbours[b])) return false;
    for (std::size_t b = 0; b < blocks.size(); ++b) blocks[b]->neighbours = neighbours[b];
    return true;
}

void EclipseCoupling::DetermineNeighbourElements(const std::string& root)
{
    std::cout << "        DetermineNeighbourElements()" << std::endl;
    const std::clock_t start = std::clock();
    const std::string path = root + ".neighbours";
    if (ReadNeighbourCache(path))
    {
        std::cout << "          Time: " << ProcessorSecondsSince(start) << " seconds." << std::endl;
        return;
    }

    std::cout << "           Create new *.neighbours file." << std::endl;
    // The blocks by their cell indices; a block's neighbour across a side is
    // the block one index further along that axis.
    std::map<CellKey, int> by_cell;
    for (const auto& block : blocks)
    {
        const auto [it, added] =
            by_cell.emplace(CellKey{block->i, block->j, block->k}, static_cast<int>(block->index));
        if (!added)
            ExitWithError("Error in DetermineNeighbourElements: the ECLIPSE blocks " +
                          std::to_string(it->second) + " and " + std::to_string(block->index) +
                          " have the same cell (" + std::to_string(block->i) + ", " +
                          std::to_string(block->j) + ", " + std::to_string(block->k) + ")");
    }
    const std::size_t tenth = std::max<std::size_t>(1, blocks.size() / 10);
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        if (b % tenth == 0)
            std::cout << "              " << b * 100 / blocks.size() << " %" << std::endl;
        GridBlock& block = *blocks[b];
        const CellKey sides[6] = {{block.i - 1, block.j, block.k}, {block.i + 1, block.j, block.k},
                                  {block.i, block.j - 1, block.k}, {block.i, block.j + 1, block.k},
                                  {block.i, block.j, block.k - 1}, {block.i, block.j, block.k + 1}};
        for (int s = 0; s < 6; ++s)
        {
            const auto it = by_cell.find(sides[s]);
            block.neighbours[s] = it == by_cell.end() ? -1 : it->second;
        }
    }

    std::ofstream out(PathForOpening(path), std::ios::binary);
    out.precision(12);
    out << "Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n";
    for (const auto& block : blocks)
    {
        out << block->index;
        for (double x : block->centroid) out << "  " << x;
        for (int n : block->neighbours) out << "  " << n;
        out << "\n";
    }
    out.flush();
    if (!out)
        std::cout << "Warning: the neighbour file " << path << " could not be written" << std::endl;
    std::cout << "          Time: " << ProcessorSecondsSince(start) << " seconds." << std::endl;
}
