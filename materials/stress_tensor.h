// Operations on symmetric second-order tensors in vector form: 4 entries
// xx, yy, zz, xy for two-dimensional elements, 6 entries xx, yy, zz, xy, xz,
// yz for three-dimensional ones. The shear entries are tensor components;
// the operations treat every array alike. The dimension code is 2 for the
// 4-entry and 3 for the 6-entry form (3 when a vector has more than 4
// components).
#pragma once

// The dimension code of a vector of that many components: 3 for more than
// 4, else 2.
inline int TensorDimensionCode(int components)
{
    return components > 4 ? 3 : 2;
}

// A:B = A_xx B_xx + A_yy B_yy + A_zz B_zz + 2 A_xy B_xy (+ 2 A_xz B_xz
// + 2 A_yz B_yz in three dimensions); 0 for another dimension code, without
// reading the arrays.
double TensorDoubleContraction(const double* A, const double* B, int dimension);

// tr(A B C) / 3 of the symmetric 3 x 3 matrices (xz and yz zero in two
// dimensions); 0 for another dimension code, without reading the arrays.
// With A = B = C = s, a deviator, it is the third invariant J3.
double TensorTripleContraction(const double* A, const double* B, const double* C, int dimension);

// Subtracts a third of xx + yy + zz from the three normal entries; returns
// the first invariant xx + yy + zz (not the mean).
double RemoveMeanStress(double* s);
