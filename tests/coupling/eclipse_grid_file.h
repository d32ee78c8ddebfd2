// ECLIPSE grid files and the meshes that match them, for the tests of the
// ECLIPSE coupling.
//
// A box grid has the cell edges xs (I), ys (J) and depths (K, downwards);
// its cells are numbered with I fastest, then J, then K, and cell (i, j, k)
// (from 0) is element i + nI (j + nJ k) of the mesh, whose node
// ix + (nI + 1) (iy + (nJ + 1) iz) lies at (xs[ix], ys[iy], -depths[iz]).
// The element's nodes are the cell's corners 0, 1, 3, 2, 4, 5, 7, 6.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "coupling/eclipse_array_file.h"

namespace eclipse_files
{
// One COORDS and CORNERS record: the cell indices (from 1), the active
// flag and the 24 corner values x, y, depth of corners 0 to 7 (r, theta in
// degrees and depth for a radial grid).
struct GridCell
{
    long i = 1, j = 1, k = 1;
    int active = 1;
    std::array<double, 24> corners{};
    bool coords_on_two_lines = false;
    bool without_corners_header = false;
};

struct BoxGrid
{
    std::vector<double> xs, ys, depths;

    int CellsI() const { return static_cast<int>(xs.size()) - 1; }
    int CellsJ() const { return static_cast<int>(ys.size()) - 1; }
    int CellsK() const { return static_cast<int>(depths.size()) - 1; }

    std::vector<GridCell> Cells() const
    {
        std::vector<GridCell> cells;
        for (int k = 0; k < CellsK(); ++k)
            for (int j = 0; j < CellsJ(); ++j)
                for (int i = 0; i < CellsI(); ++i)
                {
                    GridCell cell;
                    cell.i = i + 1;
                    cell.j = j + 1;
                    cell.k = k + 1;
                    for (int c = 0; c < 8; ++c)
                    {
                        cell.corners[3 * c] = xs[i + (c & 1)];
                        cell.corners[3 * c + 1] = ys[j + ((c >> 1) & 1)];
                        cell.corners[3 * c + 2] = depths[k + ((c >> 2) & 1)];
                    }
                    cells.push_back(cell);
                }
        return cells;
    }
    std::vector<std::array<double, 3>> MeshNodes() const
    {
        std::vector<std::array<double, 3>> nodes;
        for (double d : depths)
            for (double y : ys)
                for (double x : xs) nodes.push_back({x, y, -d});
        return nodes;
    }
    std::vector<std::string> MeshElements() const
    {
        const int nx = CellsI() + 1, ny = CellsJ() + 1;
        auto node = [&](int i, int j, int k) { return std::to_string(i + nx * (j + ny * k)); };
        std::vector<std::string> elements;
        for (int k = 0; k < CellsK(); ++k)
            for (int j = 0; j < CellsJ(); ++j)
                for (int i = 0; i < CellsI(); ++i)
                    elements.push_back("0 hex " + node(i, j, k) + " " + node(i + 1, j, k) + " " +
                                       node(i + 1, j + 1, k) + " " + node(i, j + 1, k) + " " +
                                       node(i, j, k + 1) + " " + node(i + 1, j, k + 1) + " " +
                                       node(i + 1, j + 1, k + 1) + " " + node(i, j + 1, k + 1));
        return elements;
    }
};

// The grid file: the RADIAL record, then a COORDS and a CORNERS record per
// cell, numbered by their position.
inline std::string GridFileText(const std::vector<GridCell>& cells, bool radial = false)
{
    std::ostringstream out;
    out << ArrayHeader("RADIAL", 1, "CHAR") << "\n"
        << (radial ? " 'TRUE    '" : " 'FALSE   '") << "\n";
    for (std::size_t n = 0; n < cells.size(); ++n)
    {
        const GridCell& c = cells[n];
        const long values[7] = {c.i, c.j, c.k, static_cast<long>(n + 1), c.active, 0, 0};
        out << ArrayHeader("COORDS", 7, "INTE") << "\n";
        for (int v = 0; v < 7; ++v)
            out << "  " << values[v] << (v == 6 || (c.coords_on_two_lines && v == 5) ? "\n" : "");
        const std::vector<double> corners(c.corners.begin(), c.corners.end());
        if (c.without_corners_header)
        {
            out << ArrayHeader("CORNERX", 24) << "\n";
            for (std::size_t v = 0; v < 24; ++v)
                out << ArrayValue(corners[v]) << (v % 4 == 3 ? "\n" : "");
        }
        else
            WriteArray(out, "CORNERS", corners);
    }
    return out.str();
}
}  // namespace eclipse_files
