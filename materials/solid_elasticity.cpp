// The elastic part of a solid: Young's modulus by model, the Lame constants
// and bulk modulus, the isotropic and the transversely isotropic elasticity
// matrices, and the check of the mechanical data when the deformation
// element first binds the solid.
//
// Vectors of stress and strain hold xx, yy, zz, xy (and xz, yz in three
// dimensions); shear strains are engineering strains, so the shear diagonal
// of an elasticity matrix holds the shear modulus itself.
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "materials/solid_properties.h"

namespace
{
constexpr double kDegree = 0.01745329252;  // radians per degree

double Entry(const Math_Group::Matrix* m, int row)
{
    return m && row < m->Rows() ? m->At(row, 0) : 0.0;
}

// Engineering-shear component pairs of the 6-vector: xy, xz, yz.
constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

// The data of the Young's modulus models; null while the member holds the
// swelling parameters that share it.
const Math_Group::Matrix* ModulusData(const CSolidProperties& solid)
{
    return solid.youngs_modulus_data_source == YoungsModulusData::youngs_modulus
               ? solid.youngs_modulus_data.get()
               : nullptr;
}

// Young's modulus E and the constants it gives with the Poisson ratio.
void SetElasticConstants(CSolidProperties& solid, double E)
{
    solid.youngs_modulus = E;
    const double nu = solid.poisson_ratio;
    // lambda = E nu / ((1 + nu)(1 - 2 nu)), G = E / (2 (1 + nu)), K = lambda + 2 G / 3
    solid.lame_lambda = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    solid.shear_modulus = E / (2.0 * (1.0 + nu));
    solid.bulk_modulus = (3.0 * solid.lame_lambda + 2.0 * solid.shear_modulus) / 3.0;
}
}  // namespace

// --- Young's modulus and the constants ---------------------------------------

void CSolidProperties::ComputeLameConstants()
{
    // E by model
    double E = 0.0;
    const Math_Group::Matrix* data = ModulusData(*this);
    if (youngs_modulus_model == 0 && data && data->Cols() >= 2)
        E = InterpolateTwoColumnTable(data, 0.0);
    else if (youngs_modulus_model == 1)
        E = Entry(data, 0);
    SetElasticConstants(*this, E);
}

void CSolidProperties::ComputeLameConstantsFromVariable(double x)
{
    const Math_Group::Matrix* data = ModulusData(*this);
    // E = E0 / (1 + a x^b)
    const double E = Entry(data, 0) / (1.0 + Entry(data, 1) * std::pow(x, Entry(data, 2)));
    SetElasticConstants(*this, E);
}

void CSolidProperties::IsotropicElasticityMatrix(int dimension, Math_Group::Matrix& D) const
{
    // D_ii = lambda + 2G and D_ij = lambda on the normal block, G on the
    // shear diagonal
    D.Fill(0.0);
    const double lambda = lame_lambda, G = shear_modulus;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D.At(i, j) = i == j ? lambda + 2.0 * G : lambda;
    D.At(3, 3) = G;
    if (dimension == 3) D.At(4, 4) = D.At(5, 5) = G;
}

// --- Transversely isotropic elasticity -------------------------------------

namespace
{
// The normal of the plane of isotropy of model 10 in three dimensions, or
// its in-plane vector (n[0], n[1]) in two (unit length); false for a zero
// vector.
bool IsotropyPlaneNormal(const Math_Group::Matrix& data, int dimension, double* n)
{
    const double o1 = Entry(&data, 4), o2 = Entry(&data, 5), o3 = Entry(&data, 6);
    if (dimension == 3 && (o3 < -1.0 || o3 > 1.0))
    {
        // angles in degrees
        const double a = o1 * kDegree, b = o2 * kDegree;
        if (o3 < -1.0)
        {
            n[0] = std::sin(a) * std::cos(b);
            n[1] = -std::sin(b);
            n[2] = std::cos(a) * std::cos(b);
        }
        else
        {
            n[0] = std::sin(a) * std::sin(b);
            n[1] = std::cos(a) * std::sin(b);
            n[2] = std::cos(b);
        }
        return true;
    }
    if (dimension != 3 && o2 > 1.0)
    {
        n[0] = std::cos(o1 * kDegree);
        n[1] = std::sin(o1 * kDegree);
        n[2] = 0.0;
        return true;
    }
    // the vector itself, made unit
    n[0] = o1;
    n[1] = o2;
    n[2] = dimension == 3 ? o3 : 0.0;
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0)) return false;
    for (int i = 0; i < 3; ++i) n[i] /= length;
    return true;
}

// The rotation R (3 x 3, row-major) into the material axes of model 10.
void MaterialRotation(const Math_Group::Matrix& data, int dimension, const double* n, double* R)
{
    for (int i = 0; i < 9; ++i) R[i] = 0.0;
    if (dimension != 3)
    {
        // two dimensions: R = [[cos a, sin a], [-sin a, cos a]] by angle, or
        // [[ny, -nx], [nx, ny]] by vector, with z kept
        if (Entry(&data, 5) > 1.0)
        {
            const double c = n[0], s = n[1];
            R[0] = c, R[1] = s, R[3] = -s, R[4] = c;
        }
        else
        {
            R[0] = n[1], R[1] = -n[0], R[3] = n[0], R[4] = n[1];
        }
        R[8] = 1.0;
        return;
    }
    const double nx = n[0], ny = n[1], nz = n[2];
    R[6] = nx, R[7] = ny, R[8] = nz;
    if (nx != 0.0)
    {
        // c = 1 / sqrt(nz^2 / nx^2 + 1); rows ((nz / nx) c, 0, -c) and q / |q|
        const double c = 1.0 / std::sqrt(nz * nz / (nx * nx) + 1.0);
        R[0] = nz / nx * c, R[1] = 0.0, R[2] = -c;
        const double q[3] = {-c * ny, nz * (nz / nx) * c + nx * c, -(nz / nx) * c * ny};
        const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        for (int j = 0; j < 3; ++j) R[3 + j] = q[j] / length;
    }
    else
    {
        R[0] = 1.0;
        R[3] = 0.0, R[4] = nz, R[5] = -ny;
    }
}

// The strain transformation of engineering strains for the rotation r
// (6 x 6 into T; the 2-D form takes its rows and columns 0 to 3).
void StrainTransformation(const double* r, double T[6][6])
{
    auto R = [r](int i, int j) { return r[3 * i + j]; };
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j) T[i][j] = R(i, j) * R(i, j);
        T[i][3] = R(i, 0) * R(i, 1);
        T[i][4] = R(i, 0) * R(i, 2);
        T[i][5] = R(i, 1) * R(i, 2);
    }
    for (int k = 0; k < 3; ++k)
    {
        const int p = kPairs[k][0], q = kPairs[k][1];
        double* row = T[3 + k];
        for (int j = 0; j < 3; ++j) row[j] = 2.0 * R(p, j) * R(q, j);
        row[3] = R(p, 0) * R(q, 1) + R(p, 1) * R(q, 0);
        row[4] = R(p, 0) * R(q, 2) + R(p, 2) * R(q, 0);
        row[5] = R(p, 1) * R(q, 2) + R(p, 2) * R(q, 1);
    }
}
}  // namespace

void CSolidProperties::TransverseIsotropicElasticityMatrix(int dimension)
{
    if (youngs_modulus_model < 10 || youngs_modulus_model > 13) return;
    if (!youngs_modulus_data || youngs_modulus_data_source != YoungsModulusData::youngs_modulus)
        ExitWithError("Error in CSolidProperties::TransverseIsotropicElasticityMatrix: " +
                      BlockName() + ": YOUNGS_MODULUS model " +
                      std::to_string(youngs_modulus_model) + " has no parameters");
    const int size = dimension == 3 ? 6 : 4;
    if (youngs_modulus_model == 10)
    {
        double n[3], R[9], T6[6][6];
        if (!IsotropyPlaneNormal(*youngs_modulus_data, dimension, n))
            ExitWithError(
                "Error in CSolidProperties::TransverseIsotropicElasticityMatrix: " + BlockName() +
                ": the orientation of YOUNGS_MODULUS model 10 is the zero vector");
        MaterialRotation(*youngs_modulus_data, dimension, n, R);
        StrainTransformation(R, T6);
        rotation_transform = std::make_unique<Math_Group::Matrix>(size, size);
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j) rotation_transform->At(i, j) = T6[i][j];
    }
    TransverseIsotropicLocalMatrix(dimension);
}

void CSolidProperties::TransverseIsotropicLocalMatrix(int dimension)
{
    const Math_Group::Matrix& data = *youngs_modulus_data;
    const double E1 = Entry(&data, 0), E2 = Entry(&data, 1), nu2 = Entry(&data, 2),
                 G2 = Entry(&data, 3), nu1 = poisson_ratio;
    // g = (E2 / E1) nu2^2; delta = (1 + nu1)(1 - nu1 - 2g) / (E1^2 E2)
    const double g = E2 / E1 * nu2 * nu2;
    const double delta = (1.0 + nu1) * (1.0 - nu1 - 2.0 * g) / (E1 * E1 * E2);
    // in-plane t, in-plane coupling u, coupling with the axis v, axis w,
    // in-plane shear modulus A
    const double t = (1.0 - g) / (E1 * E2 * delta);
    const double u = (nu1 + g) / (E1 * E2 * delta);
    const double v = nu2 * (1.0 + nu1) / (E1 * E1 * delta);
    const double w = (1.0 - nu1 * nu1) / (E1 * E1 * delta);
    const double A = E1 / (2.0 * (1.0 + nu1));

    // The axis of symmetry of the material matrix: x for model 11, y for
    // model 12 and for model 10 in two dimensions, z for model 13 and for
    // model 10 in three dimensions.
    int axis = 2;
    if (youngs_modulus_model == 11) axis = 0;
    if (youngs_modulus_model == 12 || (youngs_modulus_model == 10 && dimension != 3)) axis = 1;
    const int size = dimension == 3 ? 6 : 4;
    Math_Group::Matrix D(size, size);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            if (i == axis && j == axis)
                D.At(i, j) = w;
            else if (i == axis || j == axis)
                D.At(i, j) = v;
            else
                D.At(i, j) = i == j ? t : u;
        }
    // Shear moduli: a pair in the plane of isotropy takes A, one with the
    // axis G2.
    for (int k = 0; k < (dimension == 3 ? 3 : 1); ++k)
    {
        const bool with_axis = kPairs[k][0] == axis || kPairs[k][1] == axis;
        D.At(3 + k, 3 + k) = with_axis ? G2 : A;
    }

    anisotropic_elasticity = std::make_unique<Math_Group::Matrix>(size, size);
    if (youngs_modulus_model != 10 || !rotation_transform)
    {
        anisotropic_elasticity->Assign(D);
        return;
    }
    // T^T D T
    const Math_Group::Matrix& T = *rotation_transform;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < size; ++k)
                for (int l = 0; l < size; ++l) sum += T.At(k, i) * D.At(k, l) * T.At(l, j);
            anisotropic_elasticity->At(i, j) = sum;
        }
}

// --- The check of a bound solid --------------------------------------------

std::string CSolidProperties::BlockName() const
{
    long group = -1;
    for (std::size_t i = 0; i < solid_properties.size(); ++i)
        if (solid_properties[i].get() == this) group = static_cast<long>(i);
    return "#SOLID_PROPERTIES block at line " + std::to_string(block_line) + " of " +
           file_base_name + ".msp (material group " + std::to_string(group) + ")";
}

void CSolidProperties::CheckForDeformation(int dimension)
{
    if (checked_for_deformation) return;
    auto fail = [this](const std::string& text) {
        ExitWithError("Error in CSolidProperties::CheckForDeformation: " + BlockName() + ": " +
                      text);
    };
    auto check_poisson = [&](double low, double high, const char* what)
    {
        if (!(poisson_ratio > low && poisson_ratio < high))
            fail(std::string(what) + " " + DoubleText(poisson_ratio) +
                 " ($ELASTICITY) lies outside (" + DoubleText(low) + ", " + DoubleText(high) + ")");
    };
    const Math_Group::Matrix* data = youngs_modulus_data.get();
    if (plasticity_model == 3)
    {
        // Cam-clay takes its moduli from the stress; with swelling pressure
        // type 3 it reads the nine swelling parameters.
        if (swelling_pressure_type == 3 &&
            (youngs_modulus_data_source != YoungsModulusData::swelling || !data ||
             data->Rows() < 9))
            fail(
                "CAM-CLAY with $SWELLING_PRESSURE_TYPE 3 needs its nine swelling parameters, "
                "but YOUNGS_MODULUS replaced them");
        check_poisson(-1.0, 0.5, "Poisson's ratio");
        checked_for_deformation = true;
        return;
    }
    const int m = youngs_modulus_model;
    if (youngs_modulus_data_source == YoungsModulusData::swelling)
        fail(
            "YOUNGS_MODULUS data are needed, but the block holds the swelling parameters of "
            "$SWELLING_PRESSURE_TYPE " +
            std::to_string(swelling_pressure_type) + " in their place");
    const bool transverse = m >= 10 && m <= 13;
    if (!(m == 0 || m == 1 || m == 2 || transverse) || !data)
        fail(
            "the deformation needs YOUNGS_MODULUS of model 0, 1, 2 or 10 to 13 with its data "
            "(model " +
            std::to_string(m) + ")");
    const int rows_needed = m == 2 ? 3 : (transverse ? 7 : 1);
    if (data->Rows() < rows_needed || (m == 0 && data->Cols() < 2))
        fail("YOUNGS_MODULUS model " + std::to_string(m) + " needs " +
             (m == 0 ? std::string("a table of at least one row")
                     : std::to_string(rows_needed) + " values"));
    if (!transverse)
    {
        check_poisson(-1.0, 0.5, "Poisson's ratio");
        checked_for_deformation = true;
        return;
    }
    // E1, E2, G2 > 0, nu1 in (-1, 1), delta > 0
    const double E1 = data->At(0, 0), E2 = data->At(1, 0), nu2 = data->At(2, 0),
                 G2 = data->At(3, 0);
    if (!(E1 > 0.0 && E2 > 0.0 && G2 > 0.0))
        fail("YOUNGS_MODULUS model " + std::to_string(m) +
             " needs positive moduli E1, E2 and G2 (" + DoubleText(E1) + ", " + DoubleText(E2) +
             ", " + DoubleText(G2) + ")");
    check_poisson(-1.0, 1.0, "the in-plane Poisson's ratio");
    const double g = E2 / E1 * nu2 * nu2;
    const double delta = (1.0 + poisson_ratio) * (1.0 - poisson_ratio - 2.0 * g) / (E1 * E1 * E2);
    if (!(delta > 0.0))
        fail("YOUNGS_MODULUS model " + std::to_string(m) +
             " gives no positive definite elasticity: (1 + nu1)(1 - nu1 - 2 (E2 / E1) nu2^2) = " +
             DoubleText(delta * E1 * E1 * E2) + " is not positive");
    double n[3];
    if (m == 10 && !IsotropyPlaneNormal(*data, dimension, n))
        fail("the orientation of YOUNGS_MODULUS model 10 is the zero vector");
    checked_for_deformation = true;
}
