/*
 * Fills the point list from the "#POINTS" lines and provides two tests of a point against a
 * triangle. One test compares areas in the x-y plane, the other adds up viewing angles in space.
 * Creating a point reads the global list, so its default name depends on which points are stored
 * at that moment.
 */
#include "geometry/gli_vertex.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "control/base/keyword_file.h"
#include "geometry/gli_file_support.h"
#include "geometry/gli_store.h"
#include "geometry/vector_arithmetic.h"

// The name follows the last stored point and not the id read later: after point 7 a new point is
// "POINT8", whatever number its line gives.
CGLVertex::CGLVertex()
{
    // One above the last id; in unsigned arithmetic, which the largest id
    // does not overflow.
    name = "POINT" + std::to_string(gli_points.empty()
                                        ? 0UL
                                        : static_cast<unsigned long>(gli_points.back()->id) + 1UL);
}

bool CGLVertex::IsInTrianglePlanar(const double* xs, const double* ys) const
{
    // Area of a triangle: |det((1, 1, 1), (x0, x1, x2), (y0, y1, y2))| / 2.
    auto area = [](double x0, double x1, double x2, double y0, double y1, double y2)
    {
        const double m[9] = {1.0, 1.0, 1.0, x0, x1, x2, y0, y1, y2};
        return 0.5 * std::abs(MDeterminant3(m));
    };
    // Inside the triangle or on its edge the three partial areas add up to A; outside they exceed
    // it. For corners (0,0), (1,0), (0,1) and the point (1,1), A is 0.5 and the sum is 1.5.
    const double A = area(xs[0], xs[1], xs[2], ys[0], ys[1], ys[2]);
    const double A1 = area(x, xs[1], xs[2], y, ys[1], ys[2]);
    const double A2 = area(xs[0], x, xs[2], ys[0], y, ys[2]);
    const double A3 = area(xs[0], xs[1], x, ys[0], ys[1], y);
    // The tolerance scales with the triangle. As the comparison is strict, a triangle of zero area
    // contains no point.
    return 1e-6 * A > std::abs(A - A1 - A2 - A3);
}

void ReadGliPointSection(KeywordFile& file)
{
    std::string line;
    while (file.GetLine(line))
    {
        if (Holds(line, "#")) return;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;  // blank line
        long id = 0;
        // A line that starts with text ends the section with a warning only, whereas one that
        // starts with a number must be a complete point.
        if (!ParseLong(first, id))
        {
            file.Warn("", "the point section ends at a line that is no point \"id x y z\"");
            return;
        }
        auto point = std::make_unique<CGLVertex>();
        LineValues values(line, &file, "#POINTS");
        if (values.ReadAll(point->id, point->x, point->y, point->z) < 4)
            file.Fail("#POINTS", "a point needs its number and three coordinates");
        // GEOVertexById returns null for negative ids, so such a point could never be referred to.
        if (point->id < 0)
            file.Fail("#POINTS", "the point number " + std::to_string(point->id) + " is negative");

        // "$MD" density: the number that follows the keyword.
        const std::size_t md = line.find("$MD");
        if (md != std::string::npos)
        {
            const std::string rest = line.substr(md + 3);
            if (!ParseCDouble(rest, point->mesh_density))
                file.Fail("$MD", "the mesh density is not a finite number");
        }
        // "$ID" name: the word that follows the keyword.
        const std::size_t id_at = line.find("$ID");
        if (id_at != std::string::npos)
        {
            std::istringstream rest(line.substr(id_at + 3));
            std::string name;
            // Only one word is taken, so "$ID well 1" gives "well"; without a word the default
            // name stays.
            if (rest >> name) point->name = name;
        }
        gli_points.push_back(std::move(point));
    }
}

double CalcTriangleAngleSum(const double* P, const double* A, const double* B, const double* C,
                            double eps)
{
    auto same = [P](const double* Q) { return P[0] == Q[0] && P[1] == Q[1] && P[2] == Q[2]; };
    // Must come first: a distance of zero would be a divisor in the cosines.
    if (same(A) || same(B) || same(C)) return 360.0;

    const double a[3] = {A[0] - P[0], A[1] - P[1], A[2] - P[2]};
    const double b[3] = {B[0] - P[0], B[1] - P[1], B[2] - P[2]};
    const double c[3] = {C[0] - P[0], C[1] - P[1], C[2] - P[2]};
    const double dA = MVectorNorm(a, 3);
    const double dB = MVectorNorm(b, 3);
    const double dC = MVectorNorm(c, 3);
    auto cosine = [](const double* u, const double* v, double du, double dv)
    { return std::clamp(MDotProduct3(u, v) / (du * dv), -1.0, 1.0); };
    const double cAB = cosine(b, a, dB, dA);
    const double cBC = cosine(c, b, dC, dB);
    const double cAC = cosine(c, a, dC, dA);
    const double degrees = 57.29577951307855;
    const double S = std::acos(cBC) * degrees + std::acos(cAB) * degrees + std::acos(cAC) * degrees;

    double R = S;
    // A cosine of 1 means that P sees two corners in the same direction and so lies outside the
    // side between them; -1 means that P lies between A and B.
    if (cAB == 1.0 || cBC == 1.0 || cAC == 1.0)
        R = 180.0;
    else if (cAB == -1.0)
        R = 360.0;
    // Tested last, so that closeness to a corner overrides the sum and the special cases.
    if (eps > dA || eps > dB || eps > dC) return 360.0;
    return R;
}
