// Quadrature rules of the seven element types on their reference elements
// (local coordinates as for the shape functions: lines, quadrilaterals and
// hexahedra on [-1, 1] per direction, triangles and tetrahedra in area and
// volume coordinates, prisms as triangle times [-1, 1], pyramids with their
// base square at t = -1 and the apex at t = +1).
//
// The constants are the decimal literals the element code has always used,
// so results agree with earlier runs to the last digit. Nothing here reports
// an error: a rule or point that does not exist gives 0 or writes nothing.
#pragma once

// Coordinate of point i of the n-point Gauss-Legendre rule on [-1, 1]
// (n = 1..4), points from the positive end down; 0 otherwise.
double GaussLegendrePoint(int n, int i);
// Its weight; 0 for a rule or point that does not exist.
double GaussLegendreWeight(int n, int i);

// out[0] = r, out[1] = s, out[2] = weight of point i (0..2) of the 3-point
// triangle rule; nothing is written for another i.
void TrianglePoint3(int i, double* out);
// out[0..2] = r, s, t, out[3] = weight of point i (0..4) of the 5-point
// tetrahedron rule (its first weight is negative).
void TetrahedronPoint5(int i, double* out);
// out[0..2] = r, s, t, out[3] = weight of point i (0..4) of the 5-point
// pyramid rule; the weights include no Jacobian, which vanishes at the apex.
void PyramidPoint5(int i, double* out);
// The same for point i (0..7) of the 8-point pyramid rule.
void PyramidPoint8(int i, double* out);

// Area coordinate k (0..2) of point i of the n-point triangle rule used by
// prisms (n = 1, 3, 4); 0 outside the table.
double TriangleGaussCoordinate(int n, int i, int k);
// Its weight; 0 outside the table.
double TriangleGaussWeight(int n, int i);

// The rule of each element type (mesh element types 1 line, 2 quadrilateral,
// 3 hexahedron, 4 triangle, 5 tetrahedron, 6 prism, 7 pyramid), given the
// points per direction n of quadrilaterals and hexahedra and the
// interpolation order that selects the pyramid rule (2: 8 points, else 5).

// Number of Gauss points: line 2, quadrilateral n^2, hexahedron n^3,
// triangle 3, tetrahedron 5, prism 6, pyramid 5 or 8; 0 for another type.
int ElementGaussPointCount(int element_type, int points_per_direction, int interpolation_order);
// Writes the local coordinates of Gauss point i into local[0..2] (unused
// ones 0) and returns its weight (0 for a point outside the rule).
double ElementGaussPoint(int element_type, int points_per_direction, int interpolation_order, int i,
                         double* local);
