// Shape functions and their local derivatives of the seven element types, in
// a linear (corner nodes) and a quadratic (all nodes) form.
//
// Each function is called as (output, local point): the point is three
// doubles r, s, t (components the type does not have are ignored); the output
// is caller-owned and filled completely. Shape functions write one value per
// node in the element's node order; derivative functions write the
// derivatives direction-major: entry d * n + i is dN_i / d(local coordinate
// d), n being the node count (d = 0 r, 1 s, 2 t).
//
// Local coordinates and nodes (the quadratic nodes follow the corners):
//   line         r in [-1, 1]; nodes -1, +1, middle 0.
//   triangle     area coordinates r, s (L0 = 1 - r - s); corners (0,0),
//                (1,0), (0,1), then the middles of edges 0-1, 1-2, 2-0.
//   quadrilateral r, s in [-1, 1]; corners (1,1), (-1,1), (-1,-1), (1,-1),
//                then (0,1), (-1,0), (0,-1), (1,0) and the centre.
//   tetrahedron  volume coordinates r, s, t (L0 = 1 - r - s - t); corners
//                (0,0,0), (1,0,0), (0,1,0), (0,0,1), then the middles of edges
//                0-1, 1-2, 2-0, 1-3, 2-3, 0-3.
//   hexahedron   r, s, t in [-1, 1]; corners of the t = +1 face in the
//                quadrilateral order, then those of t = -1; then the middles
//                of the top edges, the bottom edges and the vertical edges.
//   prism        triangle r, s times t in [-1, 1]; corners of t = -1, then
//                t = +1; then the triangle-edge middles of t = -1 and t = +1,
//                then the middles of the vertical edges.
//   pyramid      r, s in [-1, 1], t in [-1, 1]; base corners at t = -1:
//                (-1,-1), (1,-1), (1,1), (-1,1), apex (0,0,1); then the base
//                edge middles and the middles of the edges to the apex.
#pragma once

// Signature shared by every shape and derivative function.
using ShapeFunction = void (*)(double* out, const double* u);

void LineShapeLinear(double* N, const double* u);
void LineShapeQuadratic(double* N, const double* u);
void LineGradLinear(double* dN, const double* u);
void LineGradQuadratic(double* dN, const double* u);

void QuadShapeLinear(double* N, const double* u);
void QuadShapeQuadratic(double* N, const double* u);
void QuadGradLinear(double* dN, const double* u);
void QuadGradQuadratic(double* dN, const double* u);
// 8-node serendipity quadrilateral of face integration; its corners start at
// (-1,-1): (-1,-1), (1,-1), (1,1), (-1,1), then (0,-1), (1,0), (0,1), (-1,0).
void QuadShapeSerendipity8(double* N, const double* u);

void HexShapeLinear(double* N, const double* u);
void HexShapeQuadratic(double* N, const double* u);
void HexGradLinear(double* dN, const double* u);
void HexGradQuadratic(double* dN, const double* u);
// Derivative in direction d of the 20-node corner function of node 0, at
// (r, s, t); the other corners follow by symmetry.
double HexQuadraticEdgeTerm(double r, double s, double t, int d);

void TriShapeLinear(double* N, const double* u);
void TriShapeQuadratic(double* N, const double* u);
void TriGradLinear(double* dN, const double* u);
void TriGradQuadratic(double* dN, const double* u);

void TetShapeLinear(double* N, const double* u);
void TetShapeQuadratic(double* N, const double* u);
void TetGradLinear(double* dN, const double* u);
void TetGradQuadratic(double* dN, const double* u);

void PrismShapeLinear(double* N, const double* u);
void PrismShapeQuadratic(double* N, const double* u);
void PrismGradLinear(double* dN, const double* u);
void PrismGradQuadratic(double* dN, const double* u);

void PyramidShapeLinear(double* N, const double* u);
void PyramidShapeQuadratic(double* N, const double* u);
void PyramidGradLinear(double* dN, const double* u);
void PyramidGradQuadratic(double* dN, const double* u);
