// Two jobs at the start of every step's coupling loop:
// - the precipitation values of the step and, on a three-dimensional mesh,
//   the surface rasters: the primary variable and the normal flux on the
//   upward boundary triangles sampled onto the grid of the current raster
//   value file, written as ESRI ASCII grids next to it (NAME.pri.asc,
//   NAME.flx.asc);
// - the node values of the LINEAR polyline boundary conditions whose
//   support points name functions, renewed for the current time.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "conditions/boundary_condition_group.h"
#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
constexpr const char* kCaller = "CNQProcess::WriteRasterFiles";
constexpr double kMaxRasterCells = 1e8;

// trunc(q) as a long, within [-1, limit]: coordinates far off the grid
// convert safely, and the callers skip the indices outside it.
long CellIndex(double q, long limit)
{
    q = std::trunc(q);
    if (!(q > -1.0)) return -1;
    return q > static_cast<double>(limit) ? limit : static_cast<long>(q);
}

// The grid of a raster header: columns, rows, lower-left corner, cell size,
// no-data value. Rows are counted from the top edge in the file.
struct RasterGrid
{
    long ncols = 0;
    long nrows = 0;
    double x0 = 0.0;
    double y0 = 0.0;
    double cs = 0.0;
    double nodata = 0.0;

    // The grid of the term's header; a header that cannot size a grid ends
    // the run with a message naming the term's file.
    static RasterGrid FromHeader(const CSourceTerm& term)
    {
        const std::array<double, 6>& h = term.precipitation_header;
        bool finite = true;
        for (double value : h) finite = finite && std::isfinite(value);
        if (!finite || !(h[0] >= 1.0) || !(h[1] >= 1.0) || !(h[4] > 0.0) ||
            !(std::trunc(h[0]) * std::trunc(h[1]) <= kMaxRasterCells))
            ExitWithError(std::string("Error in ") + kCaller + ": the raster header of the " +
                          "PRECIPITATION file " + term.direct_file_name + " gives no grid (ncols " +
                          DoubleText(h[0]) + ", nrows " + DoubleText(h[1]) + ", cellsize " +
                          DoubleText(h[4]) +
                          "); it needs ncols >= 1, nrows >= 1, cellsize > 0, finite values and " +
                          "at most 100000000 cells");
        RasterGrid g;
        g.ncols = static_cast<long>(h[0]);
        g.nrows = static_cast<long>(h[1]);
        g.x0 = h[2];
        g.y0 = h[3];
        g.cs = h[4];
        g.nodata = h[5];
        return g;
    }
    long Cells() const { return ncols * nrows; }
    // Column of x, and file row of y (row 0 at the top edge).
    long Column(double x) const { return CellIndex((x - x0) / cs, ncols); }
    long FileRow(double y) const { return nrows - 1 - CellIndex((y - y0) / cs, nrows); }
    // Cell centre of column i and file row r.
    double CentreX(long i) const { return x0 + (static_cast<double>(i) + 0.5) * cs; }
    double CentreY(long r) const { return y0 + (static_cast<double>(nrows - r) - 0.5) * cs; }
};

// The value-file name without its last two extensions; a "." counts only
// inside the file's own name, not at its start.
std::string RasterBaseName(std::string name)
{
    for (int k = 0; k < 2; ++k)
    {
        const std::size_t name_start = name.find_last_of("/\\");
        const std::size_t first = name_start == std::string::npos ? 0 : name_start + 1;
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > first) name.erase(dot);
    }
    return name;
}

std::ofstream OpenRasterFile(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) ExitWithError("Failure to open file: " + path);
    return out;
}

// The value truncated to an integer (within the range of long long).
long long Truncated(double value)
{
    constexpr double kLimit = 9.2e18;
    return static_cast<long long>(std::max(-kLimit, std::min(kLimit, std::trunc(value))));
}

// The six header lines, fixed with one decimal.
void WriteRasterHeader(std::ostream& os, const RasterGrid& g)
{
    os << std::fixed << std::setprecision(1);
    os << "ncols" << std::setw(19) << g.ncols << "\n";
    os << "nrows" << std::setw(19) << g.nrows << "\n";
    os << "xllcorner" << std::setw(15) << g.x0 << "\n";
    os << "yllcorner" << std::setw(15) << g.y0 << "\n";
    os << "cellsize" << std::setw(16) << Truncated(g.cs) << "\n";
    os << "NODATA_value" << std::setw(11) << Truncated(g.nodata) << "\n";
}

// The process's values at the corners of a boundary triangle.
struct SurfaceValues
{
    const CNQProcess& process;
    int primary = -1;                         // new level of the first primary variable
    std::array<int, 3> velocity{-1, -1, -1};  // VELOCITY_X1, _Y1, _Z1; -1 without them

    bool HasVelocities() const { return velocity[0] >= 0; }
};

SurfaceValues ColumnsOf(const CNQProcess& p)
{
    SurfaceValues v{p};
    if (p.primary_names.empty())
        ExitWithError(std::string("Error in ") + kCaller + ": " + p.TypeName() +
                      " has no primary variable");
    v.primary = p.NodeValueColumn(p.primary_names.front(), kCaller) + 1;
    const char* names[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
    std::array<int, 3> found{-1, -1, -1};
    for (int d = 0; d < 3; ++d)
        for (std::size_t c = 0; c < p.node_value_names.size() && found[d] < 0; ++c)
            if (p.node_value_names[c] == names[d]) found[d] = static_cast<int>(c);
    if (found[0] >= 0 && found[1] >= 0 && found[2] >= 0) v.velocity = found;
    return v;
}

// Cells of a raster, with how each got its value.
enum class CellMark : char
{
    kNone,     // no-data
    kClamped,  // a face smaller than a cell: the value at a corner of it
    kCentre,   // the cell centre lies in a face: the value there
};

struct RasterCells
{
    explicit RasterCells(const RasterGrid& grid)
        : g(grid),
          pri(static_cast<std::size_t>(grid.Cells()), grid.nodata),
          flx(static_cast<std::size_t>(grid.Cells()), grid.nodata),
          mark(static_cast<std::size_t>(grid.Cells()), CellMark::kNone)
    {
    }
    const RasterGrid& g;
    std::vector<double> pri;
    std::vector<double> flx;
    std::vector<CellMark> mark;
};

// Samples one upward boundary triangle onto the cells of its box: the cells
// whose centre lies in it get the barycentric value; when its box holds no
// cell centre, the cells of the box that hold no value yet get the value at
// the sample point clamped onto the box (a corner of the triangle).
void SampleTriangle(const Mesh_Group::CElem& face, const SurfaceValues& values, bool with_flux,
                    RasterCells& cells)
{
    const RasterGrid& g = cells.g;
    const Mesh_Group::CNode* corner[3] = {face.nodes[0], face.nodes[1], face.nodes[2]};
    // The box (lo, hi in x and y), and the first corner that attains each
    // of its sides.
    double lo[2] = {1e20, 1e20}, hi[2] = {-1e20, -1e20};
    int at_lo[2] = {0, 0}, at_hi[2] = {0, 0};
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 2; ++d)
        {
            const double c = d == 0 ? corner[k]->x : corner[k]->y;
            if (c < lo[d])
            {
                lo[d] = c;
                at_lo[d] = k;
            }
            if (c > hi[d])
            {
                hi[d] = c;
                at_hi[d] = k;
            }
        }
    const double xmin = lo[0], xmax = hi[0], ymin = lo[1], ymax = hi[1];
    // The corners in the x-y plane.
    const double a[3] = {corner[0]->x, corner[0]->y, 0.0};
    const double b[3] = {corner[1]->x, corner[1]->y, 0.0};
    const double c[3] = {corner[2]->x, corner[2]->y, 0.0};
    const double A = MTriangleArea(a, b, c);
    if (!(A > 0.0)) return;

    const long iMin = std::max(g.Column(xmin), 0L);
    const long iMax = std::min(g.Column(xmax), g.ncols - 1);
    const long rStart = std::max(g.FileRow(ymax), 0L);
    const long rEnd = std::min(g.FileRow(ymin), g.nrows - 1);
    if (iMin > iMax || rStart > rEnd) return;
    bool box_holds_centre = false;
    for (long i = iMin; i <= iMax && !box_holds_centre; ++i)
        for (long r = rStart; r <= rEnd && !box_holds_centre; ++r)
        {
            const double px = g.CentreX(i), py = g.CentreY(r);
            box_holds_centre = px >= xmin && px <= xmax && py >= ymin && py <= ymax;
        }

    const Mesh_Group::ElementTransform& T = *face.Transform();
    for (long i = iMin; i <= iMax; ++i)
        for (long r = rStart; r <= rEnd; ++r)
        {
            const std::size_t cell = static_cast<std::size_t>(r * g.ncols + i);
            if (cells.mark[cell] == CellMark::kCentre ||
                (!box_holds_centre && cells.mark[cell] != CellMark::kNone))
                continue;
            double P[3] = {g.CentreX(i), g.CentreY(r), 0.0};
            if (!box_holds_centre)
            {
                // The sample point clamped onto the box: a corner of the face.
                auto take = [&](int k)
                {
                    P[0] = corner[k]->x;
                    P[1] = corner[k]->y;
                };
                if (xmin > P[0]) take(at_lo[0]);
                if (xmax < P[0]) take(at_hi[0]);
                if (ymin > P[1]) take(at_lo[1]);
                if (ymax < P[1]) take(at_hi[1]);
            }
            const double A0 = MTriangleArea(P, b, c);
            const double A1 = MTriangleArea(P, c, a);
            const double A2 = MTriangleArea(P, a, b);
            if (!(std::fabs(A - A0 - A1 - A2) < 1e-8)) continue;  // P outside the triangle
            const double w[3] = {A0 / A, A1 / A, A2 / A};
            double pri = 0.0;
            double v[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < 3; ++k)
            {
                const long node = face.node_indices[static_cast<std::size_t>(k)];
                pri += w[k] * values.process.FetchNodeValue(node, values.primary);
                if (with_flux)
                    for (int d = 0; d < 3; ++d)
                        v[d] += w[k] * values.process.FetchNodeValue(node, values.velocity[d]);
            }
            cells.pri[cell] = pri;
            // flux = 1000 v . n, n the face's upward normal (third transform column)
            if (with_flux)
                cells.flx[cell] = 1000.0 * (v[0] * T(0, 2) + v[1] * T(1, 2) + v[2] * T(2, 2));
            cells.mark[cell] = box_holds_centre ? CellMark::kCentre : CellMark::kClamped;
        }
}

// The cells row after row from the top: the flux with 4 decimals in width
// 9, the primary variable with 2 decimals in width 11, each after a blank.
void WriteRasterValues(std::ostream& flx, std::ostream& pri, const RasterCells& cells)
{
    flx << std::setprecision(4);
    pri << std::setprecision(2);
    const RasterGrid& g = cells.g;
    for (long r = 0; r < g.nrows; ++r)
    {
        for (long i = 0; i < g.ncols; ++i)
        {
            const std::size_t cell = static_cast<std::size_t>(r * g.ncols + i);
            flx << " " << std::setw(9) << cells.flx[cell];
            pri << " " << std::setw(11) << cells.pri[cell];
        }
        flx << "\n";
        pri << "\n";
    }
}

// The rasters of the process from the term's current value file.
void WriteSurfaceRasters(CNQProcess& process, CSourceTerm& term)
{
    CFEMesh* mesh = process.mesh;
    if (mesh && !mesh->face_normals_oriented)
    {
        if (mesh->coordinate_code / 10 == 3) mesh->OrientFaceNormals();
        mesh->face_normals_oriented = true;
    }
    const std::string name = term.LoadDirectValuesAtTime(current_time);
    if (!mesh || mesh->coordinate_code / 10 != 3) return;

    const RasterGrid grid = RasterGrid::FromHeader(term);
    const std::string base = RasterBaseName(name);
    std::ofstream flx = OpenRasterFile(base + ".flx.asc");
    std::ofstream pri = OpenRasterFile(base + ".pri.asc");
    WriteRasterHeader(flx, grid);
    WriteRasterHeader(pri, grid);

    const SurfaceValues values = ColumnsOf(process);
    if (!values.HasVelocities())
        std::cout << "Warning in CNQProcess::WriteRasterFiles: " << process.TypeName()
                  << " has no node velocities; " << base << ".flx.asc holds no-data only"
                  << std::endl;
    RasterCells cells(grid);
    for (const auto& face : mesh->face_list)
        if (face->mark && face->type == MshElemType::TRI && face->nodes.size() >= 3 &&
            face->node_indices.size() >= 3 && face->Transform())
            SampleTriangle(*face, values, values.HasVelocities(), cells);
    WriteRasterValues(flx, pri, cells);
    flx.close();
    pri.close();
    if (!flx || !pri)
        ExitWithError("Failure to write file: " + base + (flx ? ".pri.asc" : ".flx.asc"));
}
}  // namespace

void CNQProcess::WriteRasterFiles()
{
    // The first PRECIPITATION term of the process's type is the raster
    // source.
    for (const auto& term : source_terms)
        if (term->GetDisType() == PRECIPITATION && term->GetPcsType() == GetPcsType())
        {
            WriteSurfaceRasters(*this, *term);
            break;
        }
    RenewLinearPolylineBoundaryValues(*this);
}
