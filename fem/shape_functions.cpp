/*
 * Evaluates closed-form polynomials, and their derivatives, at one local point for lines,
 * quadrilaterals, hexahedra, triangles, tetrahedra, prisms and pyramids. Shapes built on signed
 * coordinates loop over the node tables, while those built on area or volume coordinates write out
 * their products node by node. A shape function and its derivative partner have to keep the same
 * node order, since callers pair their outputs by index. In each set the values sum to one and the
 * derivatives in one direction sum to zero, a quick check after any change. No state is kept, but
 * the point is read while output is being written, so the two arrays must not overlap.
 */
#include "fem/shape_functions.h"

namespace
{
// Corner positions of the 4-node quadrilateral.
constexpr double kQuadCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
// All nodes of the 9-node quadrilateral.
constexpr double kQuad9Nodes[9][2] = {{1, 1},  {-1, 1}, {-1, -1}, {1, -1}, {0, 1},
                                      {-1, 0}, {0, -1}, {1, 0},   {0, 0}};
// All nodes of the 8-node serendipity quadrilateral.
constexpr double kQuad8Nodes[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1},
                                      {0, -1},  {1, 0},  {0, 1}, {-1, 0}};
// All nodes of the 20-node hexahedron.
constexpr double kHexNodes[20][3] = {
    {1, 1, 1},   {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},  {-1, 0, 1},  {0, -1, 1}, {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1}, {1, 1, 0},   {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
// Base corners of the pyramid, then the middles of the base edges.
constexpr double kPyramidBase[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
// Middle i lies between base corners i and (i + 1) % 4: middle 0 at (0, -1) sits between (-1, -1)
// and (1, -1). Exactly one coordinate of each entry is 0, which the quadratic pyramid functions
// test to find the direction of the edge.
constexpr double kPyramidBaseMiddles[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// 1-D quadratic Lagrange function of the node at a (-1, 0 or +1), and its
// derivative.
double Lagrange3(double a, double x)
{
    // Only the sign of a selects the branch. For a = -1 the result is 1 at x = -1 and 0 at x = 0
    // and x = 1.
    if (a < 0) return 0.5 * x * (x - 1.0);
    if (a > 0) return 0.5 * x * (x + 1.0);
    return 1.0 - x * x;
}
double Lagrange3Derivative(double a, double x)
{
    // The branches must mirror those of Lagrange3. Together they cancel: (x - 0.5) + (x + 0.5) -
    // 2x = 0.
    if (a < 0) return x - 0.5;
    if (a > 0) return x + 0.5;
    return -2.0 * x;
}
}  // namespace

// ------------------------------------------------------------------ line

void LineShapeLinear(double* N, const double* u)
{
    const double r = u[0];
    N[0] = 0.5 * (1.0 - r);
    N[1] = 0.5 * (1.0 + r);
}

void LineShapeQuadratic(double* N, const double* u)
{
    const double r = u[0];
    // N0 = r(r - 1)/2, N1 = r(r + 1)/2, N2 = 1 - r^2
    N[0] = 0.5 * r * (r - 1.0);
    N[1] = 0.5 * r * (r + 1.0);
    N[2] = 1.0 - r * r;
}

// The slopes are constant, so the point is not read; the parameter stays so that the function fits
// the ShapeFunction signature.
void LineGradLinear(double* dN, const double*)
{
    dN[0] = -0.5;
    dN[1] = 0.5;
}

void LineGradQuadratic(double* dN, const double* u)
{
    const double r = u[0];
    // The same three slopes as Lagrange3Derivative for nodes -1, +1 and 0, in the order of
    // LineShapeQuadratic.
    dN[0] = r - 0.5;
    dN[1] = r + 0.5;
    dN[2] = -2.0 * r;
}

// --------------------------------------------------------- quadrilateral

void QuadShapeLinear(double* N, const double* u)
{
    // N_i = (1 + r r_i)(1 + s s_i)/4
    for (int i = 0; i < 4; ++i)
        N[i] = 0.25 * (1.0 + u[0] * kQuadCorners[i][0]) * (1.0 + u[1] * kQuadCorners[i][1]);
}

void QuadGradLinear(double* dN, const double* u)
{
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kQuadCorners[i][0], si = kQuadCorners[i][1];
        // Differentiating (1 + r r_i) leaves the sign r_i, and the s factor stays as it is. At the
        // centre, node 1 at (-1, 1) gets -0.25 in r and +0.25 in s.
        dN[i] = 0.25 * ri * (1.0 + u[1] * si);
        dN[4 + i] = 0.25 * si * (1.0 + u[0] * ri);
    }
}

void QuadShapeQuadratic(double* N, const double* u)
{
    // Biquadratic Lagrange functions: N_i = L_i(r) L_i(s), L the 1-D
    // quadratic function of the node's coordinate.
    for (int i = 0; i < 9; ++i)
        N[i] = Lagrange3(kQuad9Nodes[i][0], u[0]) * Lagrange3(kQuad9Nodes[i][1], u[1]);
}

void QuadGradQuadratic(double* dN, const double* u)
{
    for (int i = 0; i < 9; ++i)
    {
        const double ri = kQuad9Nodes[i][0], si = kQuad9Nodes[i][1];
        // Each factor depends on one coordinate only, so one is differentiated and the other kept.
        // For the centre node at r = 0.5, s = 0 this gives -1 * 1 = -1 in r and 0.75 * 0 = 0 in s.
        dN[i] = Lagrange3Derivative(ri, u[0]) * Lagrange3(si, u[1]);
        dN[9 + i] = Lagrange3(ri, u[0]) * Lagrange3Derivative(si, u[1]);
    }
}

// The corner order comes from kQuad8Nodes and differs from that of the other quadrilateral
// functions, so values must not be paired by index with theirs.
void QuadShapeSerendipity8(double* N, const double* u)
{
    const double r = u[0], s = u[1];
    for (int i = 0; i < 4; ++i)
    {
        // Scaling by the node's signs moves each corner to rho = sigma = 1, so one formula serves
        // all four. There it gives 2 * 2 * 1 / 4 = 1, and at an adjacent edge middle the last
        // factor is 0.
        const double rho = r * kQuad8Nodes[i][0], sigma = s * kQuad8Nodes[i][1];
        // corners: (1 + rho)(1 + sigma)(rho + sigma - 1)/4
        N[i] = 0.25 * (1.0 + rho) * (1.0 + sigma) * (rho + sigma - 1.0);
    }
    for (int i = 4; i < 8; ++i)
    {
        // The exact comparison with 0.0 below works because the table holds literal 0 and +-1.
        // Node 4 at (0, -1) takes the first form and is 0.5 * 1 * 2 = 1 at its own position.
        const double ri = kQuad8Nodes[i][0], si = kQuad8Nodes[i][1];
        // on an edge s = s_i: (1 - r^2)(1 + sigma)/2; on r = r_i: (1 - s^2)(1 + rho)/2
        N[i] =
            ri == 0.0 ? 0.5 * (1.0 - r * r) * (1.0 + s * si) : 0.5 * (1.0 - s * s) * (1.0 + r * ri);
    }
}

// ------------------------------------------------------------ hexahedron

void HexShapeLinear(double* N, const double* u)
{
    // N_i = (1 + rho)(1 + sigma)(1 + tau)/8
    for (int i = 0; i < 8; ++i)
        N[i] = 0.125 * (1.0 + u[0] * kHexNodes[i][0]) * (1.0 + u[1] * kHexNodes[i][1]) *
               (1.0 + u[2] * kHexNodes[i][2]);
}

void HexGradLinear(double* dN, const double* u)
{
    for (int i = 0; i < 8; ++i)
    {
        const double a = 1.0 + u[0] * kHexNodes[i][0];
        const double b = 1.0 + u[1] * kHexNodes[i][1];
        const double c = 1.0 + u[2] * kHexNodes[i][2];
        // Each derivative drops its own factor and keeps the other two. At the centre, node 6 at
        // (-1, -1, -1) gets -0.125 in all three directions.
        dN[i] = 0.125 * kHexNodes[i][0] * b * c;
        dN[8 + i] = 0.125 * kHexNodes[i][1] * a * c;
        dN[16 + i] = 0.125 * kHexNodes[i][2] * a * b;
    }
}

// Corner values are negative in the interior: at the centre each corner gives -0.25 and each edge
// middle 0.25, so 8 * -0.25 + 12 * 0.25 = 1.
void HexShapeQuadratic(double* N, const double* u)
{
    for (int i = 0; i < 8; ++i)
    {
        const double rho = u[0] * kHexNodes[i][0], sigma = u[1] * kHexNodes[i][1],
                     tau = u[2] * kHexNodes[i][2];
        // corners: (1 + rho)(1 + sigma)(1 + tau)(rho + sigma + tau - 2)/8
        N[i] = 0.125 * (1.0 + rho) * (1.0 + sigma) * (1.0 + tau) * (rho + sigma + tau - 2.0);
    }
    for (int i = 8; i < 20; ++i)
    {
        // middles: (1 - x^2)(1 + p)(1 + q)/4, x the coordinate that is 0 at the node
        double value = 0.25;
        // Table rows 8 to 19 have exactly one zero coordinate, giving one quadratic and two linear
        // factors. Node 8 at (0, 1, 1) yields 0.25 * 1 * 2 * 2 = 1 at its own position.
        for (int d = 0; d < 3; ++d)
            value *= kHexNodes[i][d] == 0.0 ? 1.0 - u[d] * u[d] : 1.0 + u[d] * kHexNodes[i][d];
        N[i] = value;
    }
}

// Expects coordinates already multiplied by the corner's signs and differentiates with respect to
// those scaled coordinates, so the caller has to apply the sign once more. At (1, 1, 1) with d = 0
// the result is 0.125 * 2 * 2 * 3 = 1.5.
double HexQuadraticEdgeTerm(double r, double s, double t, int d)
{
    // N0 = (1 + r)(1 + s)(1 + t)(r + s + t - 2)/8, so for instance
    // dN0/dr = (1 + s)(1 + t)(2r + s + t - 1)/8
    switch (d)
    {
        case 0:
            return 0.125 * (1.0 + s) * (1.0 + t) * (2.0 * r + s + t - 1.0);
        case 1:
            return 0.125 * (1.0 + r) * (1.0 + t) * (r + 2.0 * s + t - 1.0);
        case 2:
            return 0.125 * (1.0 + r) * (1.0 + s) * (r + s + 2.0 * t - 1.0);
        // A direction outside 0 to 2 yields zero without any report.
        default:
            return 0.0;
    }
}

void HexGradQuadratic(double* dN, const double* u)
{
    for (int i = 0; i < 8; ++i)
    {
        const double ri = kHexNodes[i][0], si = kHexNodes[i][1], ti = kHexNodes[i][2];
        // corner i is corner 0 seen from the point mirrored into the first octant
        const double r = u[0] * ri, s = u[1] * si, t = u[2] * ti;
        // The outer ri is the chain-rule factor of r = u[0] * ri. Corner 1 at its own position has
        // ri = -1 and a term of 1.5, so its r derivative is -1.5; without the factor the sign
        // would be lost.
        dN[i] = ri * HexQuadraticEdgeTerm(r, s, t, 0);
        dN[20 + i] = si * HexQuadraticEdgeTerm(r, s, t, 1);
        dN[40 + i] = ti * HexQuadraticEdgeTerm(r, s, t, 2);
    }
    for (int i = 8; i < 20; ++i)
    {
        // factor d of the middle function and its derivative
        double f[3], df[3];
        for (int d = 0; d < 3; ++d)
        {
            const double c = kHexNodes[i][d];
            f[d] = c == 0.0 ? 1.0 - u[d] * u[d] : 1.0 + u[d] * c;
            // For a linear factor 1 + u c the derivative is the node's sign c itself.
            df[d] = c == 0.0 ? -2.0 * u[d] : c;
        }
        // Product rule with one factor replaced per direction. For node 16 at (1, 1, 0) and the
        // point (1, 1, 0.5), f is {2, 2, 0.75} and df is {1, 1, -1}, so the r entry is 0.375 and
        // the t entry is -1.
        dN[i] = 0.25 * df[0] * f[1] * f[2];
        dN[20 + i] = 0.25 * f[0] * df[1] * f[2];
        dN[40 + i] = 0.25 * f[0] * f[1] * df[2];
    }
}

// -------------------------------------------------------------- triangle

void TriShapeLinear(double* N, const double* u)
{
    // Node 0 takes the remainder of the other two. A negative value here means that the point lies
    // beyond the edge 1-2; the function does not check for it.
    N[0] = 1.0 - u[0] - u[1];
    N[1] = u[0];
    N[2] = u[1];
}

void TriGradLinear(double* dN, const double*)
{
    dN[0] = -1.0;
    dN[1] = 1.0;
    dN[2] = 0.0;
    dN[3] = -1.0;
    dN[4] = 0.0;
    dN[5] = 1.0;
}

void TriShapeQuadratic(double* N, const double* u)
{
    const double r = u[0], s = u[1], L0 = 1.0 - r - s;
    // corners L(2L - 1), edge middles 4 L_a L_b
    N[0] = L0 * (2.0 * L0 - 1.0);
    N[1] = r * (2.0 * r - 1.0);
    N[2] = s * (2.0 * s - 1.0);
    // The edge middles follow the corners as 0-1, 1-2, 2-0. Midway along edge 0-1, r = L0 = 0.5
    // gives 4 * 0.25 = 1.
    N[3] = 4.0 * r * L0;
    N[4] = 4.0 * r * s;
    N[5] = 4.0 * s * L0;
}

void TriGradQuadratic(double* dN, const double* u)
{
    const double r = u[0], s = u[1], L0 = 1.0 - r - s;
    // L0 falls by one per unit of r or s, so the derivative of L0 (2 L0 - 1) is -(4 L0 - 1). The
    // same rule turns 4 r L0 into 4 (L0 - r) in entry 3.
    dN[0] = 1.0 - 4.0 * L0;
    dN[1] = 4.0 * r - 1.0;
    dN[2] = 0.0;
    dN[3] = 4.0 * (L0 - r);
    dN[4] = 4.0 * s;
    dN[5] = -4.0 * s;

    // The s derivatives begin here, after the six r entries.
    dN[6] = 1.0 - 4.0 * L0;
    dN[7] = 0.0;
    dN[8] = 4.0 * s - 1.0;
    dN[9] = -4.0 * r;
    dN[10] = 4.0 * r;
    dN[11] = 4.0 * (L0 - s);
}

// ----------------------------------------------------------- tetrahedron

void TetShapeLinear(double* N, const double* u)
{
    N[0] = 1.0 - u[0] - u[1] - u[2];
    N[1] = u[0];
    N[2] = u[1];
    N[3] = u[2];
}

void TetGradLinear(double* dN, const double*)
{
    for (int d = 0; d < 3; ++d)
    {
        dN[4 * d] = -1.0;
        // Coordinate d belongs to node d + 1, so for d = 1 the row is -1, 0, 1, 0.
        for (int i = 1; i < 4; ++i) dN[4 * d + i] = (i == d + 1) ? 1.0 : 0.0;
    }
}

void TetShapeQuadratic(double* N, const double* u)
{
    const double r = u[0], s = u[1], t = u[2], L0 = 1.0 - r - s - t;
    // corners L(2L - 1), edge middles 4 L_a L_b (edges 0-1, 1-2, 2-0, 1-3, 2-3, 0-3)
    N[0] = L0 * (2.0 * L0 - 1.0);
    N[1] = r * (2.0 * r - 1.0);
    N[2] = s * (2.0 * s - 1.0);
    N[3] = t * (2.0 * t - 1.0);
    N[4] = 4.0 * r * L0;
    N[5] = 4.0 * r * s;
    N[6] = 4.0 * s * L0;
    N[7] = 4.0 * r * t;
    N[8] = 4.0 * s * t;
    N[9] = 4.0 * t * L0;
}

void TetGradQuadratic(double* dN, const double* u)
{
    const double r = u[0], s = u[1], t = u[2], L0 = 1.0 - r - s - t;
    // Node 0 has the same derivative in all three directions, because L0 = 1 - r - s - t has slope
    // -1 in each.
    const double corner0 = 1.0 - 4.0 * L0;
    // Three views into the one output array, ten nodes per direction. Columns follow
    // TetShapeQuadratic: N5 = 4 r s gives 4 s in dr, 4 r in ds and 0 in dt.
    double* dr = dN;
    double* ds = dN + 10;
    double* dt = dN + 20;

    dr[0] = corner0;
    dr[1] = 4.0 * r - 1.0;
    dr[2] = 0.0;
    dr[3] = 0.0;
    dr[4] = 4.0 * (L0 - r);
    dr[5] = 4.0 * s;
    dr[6] = -4.0 * s;
    dr[7] = 4.0 * t;
    dr[8] = 0.0;
    dr[9] = -4.0 * t;

    ds[0] = corner0;
    ds[1] = 0.0;
    ds[2] = 4.0 * s - 1.0;
    ds[3] = 0.0;
    ds[4] = -4.0 * r;
    ds[5] = 4.0 * r;
    ds[6] = 4.0 * (L0 - s);
    ds[7] = 0.0;
    ds[8] = 4.0 * t;
    ds[9] = -4.0 * t;

    dt[0] = corner0;
    dt[1] = 0.0;
    dt[2] = 0.0;
    dt[3] = 4.0 * t - 1.0;
    dt[4] = -4.0 * r;
    dt[5] = 0.0;
    dt[6] = -4.0 * s;
    dt[7] = 4.0 * r;
    dt[8] = 4.0 * s;
    dt[9] = 4.0 * (L0 - t);
}

// ----------------------------------------------------------------- prism

void PrismShapeLinear(double* N, const double* u)
{
    const double r = u[0], s = u[1], t = u[2], L0 = 1.0 - r - s;
    // The two line functions along t; they sum to one, so each pair i and i + 3 adds up to the
    // triangle function of that corner.
    const double lower = 0.5 * (1.0 - t), upper = 0.5 * (1.0 + t);
    N[0] = L0 * lower;
    N[1] = r * lower;
    N[2] = s * lower;
    N[3] = L0 * upper;
    N[4] = r * upper;
    N[5] = s * upper;
}

void PrismGradLinear(double* dN, const double* u)
{
    const double r = u[0], s = u[1], t = u[2], L0 = 1.0 - r - s;
    const double lower = 0.5 * (1.0 - t), upper = 0.5 * (1.0 + t);
    // Only L0, r and s vary within a layer, so the r and s rows are triangle slopes weighted by
    // the layer. The t row is the triangle function times the slope -0.5 or +0.5.
    const double dr[6] = {-lower, lower, 0.0, -upper, upper, 0.0};
    const double ds[6] = {-lower, 0.0, lower, -upper, 0.0, upper};
    const double dt[6] = {-0.5 * L0, -0.5 * r, -0.5 * s, 0.5 * L0, 0.5 * r, 0.5 * s};
    for (int i = 0; i < 6; ++i)
    {
        dN[i] = dr[i];
        dN[6 + i] = ds[i];
        dN[12 + i] = dt[i];
    }
}

void PrismShapeQuadratic(double* N, const double* u)
{
    const double r = u[0], s = u[1], t = u[2], L0 = 1.0 - r - s;
    const double L[3] = {L0, r, s};
    // Zero on both triangle faces and one at t = 0. Subtracting it in the corner formula makes the
    // corner vanish at the middle of its vertical edge: L = 1, t = 0 gives 0.5 * (1 - 1) = 0.
    const double bubble = 1.0 - t * t;
    for (int i = 0; i < 6; ++i)
    {
        // Nodes i and i + 3 sit above one another and share a triangle corner.
        const double Li = L[i % 3];
        // With this sign 1 + tau is 2 on the node's own face and 0 on the opposite one.
        const double tau = i < 3 ? -t : t;
        // corners (L/2)((1 + tau)(2L - 1) - (1 - t^2))
        N[i] = 0.5 * Li * ((1.0 + tau) * (2.0 * Li - 1.0) - bubble);
    }
    // triangle-edge middles 2 L_a L_b (1 -+ t), vertical-edge middles L (1 - t^2)
    N[6] = 2.0 * r * L0 * (1.0 - t);
    N[7] = 2.0 * r * s * (1.0 - t);
    N[8] = 2.0 * s * L0 * (1.0 - t);
    N[9] = 2.0 * r * L0 * (1.0 + t);
    N[10] = 2.0 * r * s * (1.0 + t);
    N[11] = 2.0 * s * L0 * (1.0 + t);
    N[12] = L0 * bubble;
    N[13] = r * bubble;
    N[14] = s * bubble;
}

void PrismGradQuadratic(double* dN, const double* u)
{
    const double r = u[0], s = u[1], t = u[2], L0 = 1.0 - r - s;
    const double L[3] = {L0, r, s};
    // dL/dr and dL/ds of L0, r, s
    const double dLdr[3] = {-1.0, 1.0, 0.0};
    const double dLds[3] = {-1.0, 0.0, 1.0};
    const double bubble = 1.0 - t * t;
    double* dr = dN;
    double* ds = dN + 15;
    double* dt = dN + 30;
    for (int i = 0; i < 6; ++i)
    {
        // dNdL is taken with respect to the node's own area coordinate; dLdr[k] and dLds[k] then
        // convert it to r and s. Corner 0 therefore gets -dNdL in both directions.
        const int k = i % 3;
        const double Li = L[k];
        const double ti = i < 3 ? -1.0 : 1.0;
        // dN/dL = ((1 + tau)(4L - 1) - (1 - t^2))/2, dN/dt = (L/2)(t_i (2L - 1) + 2t)
        const double dNdL = 0.5 * ((1.0 + ti * t) * (4.0 * Li - 1.0) - bubble);
        dr[i] = dNdL * dLdr[k];
        ds[i] = dNdL * dLds[k];
        dt[i] = 0.5 * Li * (ti * (2.0 * Li - 1.0) + 2.0 * t);
    }
    for (int layer = 0; layer < 2; ++layer)
    {
        const double f = layer == 0 ? 1.0 - t : 1.0 + t;
        const double df = layer == 0 ? -1.0 : 1.0;
        // Edge middles of the lower face start at node 6, those of the upper face at node 9, each
        // in the order 0-1, 1-2, 2-0.
        const int i = 6 + 3 * layer;
        dr[i] = 2.0 * (L0 - r) * f;
        dr[i + 1] = 2.0 * s * f;
        dr[i + 2] = -2.0 * s * f;
        ds[i] = -2.0 * r * f;
        ds[i + 1] = 2.0 * r * f;
        ds[i + 2] = 2.0 * (L0 - s) * f;
        dt[i] = 2.0 * r * L0 * df;
        dt[i + 1] = 2.0 * r * s * df;
        dt[i + 2] = 2.0 * s * L0 * df;
    }
    // Vertical-edge middles are an area coordinate times bubble, so the r and s slopes are those
    // of L0, r and s, and the t slope brings in -2t.
    dr[12] = -bubble;
    dr[13] = bubble;
    dr[14] = 0.0;
    ds[12] = -bubble;
    ds[13] = 0.0;
    ds[14] = bubble;
    dt[12] = -2.0 * t * L0;
    dt[13] = -2.0 * t * r;
    dt[14] = -2.0 * t * s;
}

// --------------------------------------------------------------- pyramid

void PyramidShapeLinear(double* N, const double* u)
{
    // At t = 1 all base functions vanish whatever r and s are, so the whole top square of the
    // local cube maps to the apex.
    const double t = u[2];
    for (int i = 0; i < 4; ++i)
        // base corners (1 + rho)(1 + sigma)(1 - t)/8
        N[i] = 0.125 * (1.0 + u[0] * kPyramidBase[i][0]) * (1.0 + u[1] * kPyramidBase[i][1]) *
               (1.0 - t);
    // apex (1 + t)/2
    N[4] = 0.5 * (1.0 + t);
}

void PyramidGradLinear(double* dN, const double* u)
{
    const double t = u[2];
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kPyramidBase[i][0], si = kPyramidBase[i][1];
        const double a = 1.0 + u[0] * ri, b = 1.0 + u[1] * si;
        dN[i] = 0.125 * ri * b * (1.0 - t);
        dN[5 + i] = 0.125 * si * a * (1.0 - t);
        dN[10 + i] = -0.125 * a * b;
    }
    // The apex function depends on t alone. These entries are the last of each group of five, so
    // the loop over the base corners leaves them unset.
    dN[4] = 0.0;
    dN[9] = 0.0;
    dN[14] = 0.5;
}

void PyramidShapeQuadratic(double* N, const double* u)
{
    const double r = u[0], s = u[1], t = u[2];
    for (int i = 0; i < 4; ++i)
    {
        const double rho = r * kPyramidBase[i][0], sigma = s * kPyramidBase[i][1];
        // base corners -(1/16)(1 + rho)(1 + sigma)(1 - t)
        //   (4 - 3 rho - 3 sigma + 2 rho sigma + 2t - rho t - sigma t + 2 rho sigma t)
        const double q = 4.0 - 3.0 * rho - 3.0 * sigma + 2.0 * rho * sigma + 2.0 * t - rho * t -
                         sigma * t + 2.0 * rho * sigma * t;
        // At the node's own corner rho = sigma = 1 and t = -1, so the three factors multiply to 8
        // and q is -2, giving -0.0625 * 8 * -2 = 1.
        N[i] = -0.0625 * (1.0 + rho) * (1.0 + sigma) * (1.0 - t) * q;
    }
    // apex t(1 + t)/2
    N[4] = 0.5 * t * (1.0 + t);
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kPyramidBaseMiddles[i][0], si = kPyramidBaseMiddles[i][1];
        // on an edge s = s_i: (1/8)(1 - r^2)(1 + sigma)(1 - t)(2 - sigma - sigma t),
        // on an edge r = r_i the same with r and s exchanged
        const double x = ri == 0.0 ? r : s;
        // p is the scaled coordinate across the edge, 1 on the edge itself and -1 on the opposite
        // one, where 1 + p makes the function vanish. At the node x = 0, p = 1, t = -1 gives 0.125
        // * 1 * 2 * 2 * 2 = 1.
        const double p = ri == 0.0 ? s * si : r * ri;
        N[5 + i] = 0.125 * (1.0 - x * x) * (1.0 + p) * (1.0 - t) * (2.0 - p - p * t);
    }
    for (int i = 0; i < 4; ++i)
        // middles of the edges to the apex (1/4)(1 - t^2)(1 + rho)(1 + sigma)
        N[9 + i] =
            0.25 * (1.0 - t * t) * (1.0 + r * kPyramidBase[i][0]) * (1.0 + s * kPyramidBase[i][1]);
}

void PyramidGradQuadratic(double* dN, const double* u)
{
    const double r = u[0], s = u[1], t = u[2];
    double* dr = dN;
    double* ds = dN + 13;
    double* dt = dN + 26;
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kPyramidBase[i][0], si = kPyramidBase[i][1];
        const double rho = r * ri, sigma = s * si;
        // N = -A q / 16 with A = (1 + rho)(1 + sigma)(1 - t)
        const double A = (1.0 + rho) * (1.0 + sigma) * (1.0 - t);
        const double q = 4.0 - 3.0 * rho - 3.0 * sigma + 2.0 * rho * sigma + 2.0 * t - rho * t -
                         sigma * t + 2.0 * rho * sigma * t;
        // The signs ri and si enter through rho and sigma; t is not scaled, so the t derivatives
        // carry no such factor.
        const double dA_dr = ri * (1.0 + sigma) * (1.0 - t);
        const double dA_ds = si * (1.0 + rho) * (1.0 - t);
        const double dA_dt = -(1.0 + rho) * (1.0 + sigma);
        const double dq_dr = ri * (-3.0 + 2.0 * sigma - t + 2.0 * sigma * t);
        const double dq_ds = si * (-3.0 + 2.0 * rho - t + 2.0 * rho * t);
        const double dq_dt = 2.0 - rho - sigma + 2.0 * rho * sigma;
        dr[i] = -0.0625 * (dA_dr * q + A * dq_dr);
        ds[i] = -0.0625 * (dA_ds * q + A * dq_ds);
        dt[i] = -0.0625 * (dA_dt * q + A * dq_dt);
    }
    dr[4] = 0.0;
    ds[4] = 0.0;
    dt[4] = t + 0.5;
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kPyramidBaseMiddles[i][0], si = kPyramidBaseMiddles[i][1];
        const bool along_r = ri == 0.0;  // the edge runs in r, at s = s_i
        const double x = along_r ? r : s;
        const double c = along_r ? si : ri;
        const double p = along_r ? s * si : r * ri;
        // N = (1/8)(1 - x^2)(1 + p)(1 - t)(2 - p - p t)
        const double dN_dx = 0.125 * (-2.0 * x) * (1.0 + p) * (1.0 - t) * (2.0 - p - p * t);
        // The last bracket is the derivative of (1 + p)(2 - p - p t) with respect to p: (2 - p - p
        // t) - (1 + p)(1 + t).
        const double dN_dp = 0.125 * (1.0 - x * x) * (1.0 - t) * (1.0 - t - 2.0 * p * (1.0 + t));
        const double dN_dt = 0.125 * (1.0 - x * x) * (1.0 + p) * (2.0 * p * t - 2.0);
        // x and p stand for different coordinates depending on the edge, so the two derivatives
        // are routed back here. Only p carries the node's sign, hence the factor c on dN_dp alone.
        dr[5 + i] = along_r ? dN_dx : c * dN_dp;
        ds[5 + i] = along_r ? c * dN_dp : dN_dx;
        dt[5 + i] = dN_dt;
    }
    for (int i = 0; i < 4; ++i)
    {
        const double ri = kPyramidBase[i][0], si = kPyramidBase[i][1];
        const double a = 1.0 + r * ri, b = 1.0 + s * si, bubble = 1.0 - t * t;
        dr[9 + i] = 0.25 * bubble * ri * b;
        ds[9 + i] = 0.25 * bubble * a * si;
        // The factor is 0.25 times the slope -2t of bubble. It is zero at t = 0, the level of
        // these nodes, where their functions peak along t.
        dt[9 + i] = -0.5 * t * a * b;
    }
}
