/*
 * Contracts symmetric tensors stored as 4 or 6 entries and strips the mean from one. The pair
 * contraction works on the vectors directly, while the triple one first expands each operand
 * through FullMatrix, so that one matrix-product trace covers both forms. RemoveMeanStress changes
 * its argument in place.
 */
#include "materials/stress_tensor.h"

double TensorDoubleContraction(const double* A, const double* B, int dimension)
{
    if (dimension != 2 && dimension != 3) return 0.0;
    // the normal entries once, the shear entries twice
    double sum = A[0] * B[0] + A[1] * B[1] + A[2] * B[2] + 2.0 * A[3] * B[3];
    if (dimension == 3) sum += 2.0 * (A[4] * B[4] + A[5] * B[5]);
    return sum;
}

namespace
{
// The symmetric 3 x 3 matrix of a tensor in vector form.
void FullMatrix(const double* v, int dimension, double m[3][3])
{
    const double xz = dimension == 3 ? v[4] : 0.0;
    const double yz = dimension == 3 ? v[5] : 0.0;
    m[0][0] = v[0];
    m[1][1] = v[1];
    m[2][2] = v[2];
    m[0][1] = m[1][0] = v[3];
    m[0][2] = m[2][0] = xz;
    m[1][2] = m[2][1] = yz;
}
}  // namespace

double TensorTripleContraction(const double* A, const double* B, const double* C, int dimension)
{
    if (dimension != 2 && dimension != 3) return 0.0;
    double a[3][3], b[3][3], c[3][3];
    FullMatrix(A, dimension, a);
    FullMatrix(B, dimension, b);
    FullMatrix(C, dimension, c);
    // tr(A B C) = sum_ijk a_ij b_jk c_ki
    double trace = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) trace += a[i][j] * b[j][k] * c[k][i];
    return trace / 3.0;
}

double RemoveMeanStress(double* s)
{
    const double I1 = s[0] + s[1] + s[2];
    const double mean = I1 / 3.0;
    // I1 is taken before this loop overwrites the normal entries: (3, 0, 0) becomes (2, -1, -1)
    // and 3 is returned.
    for (int i = 0; i < 3; ++i) s[i] -= mean;
    return I1;
}
