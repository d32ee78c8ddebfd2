// The elastic part of the solid: Young's modulus by model, the Lame
// constants, the isotropic and transversely isotropic elasticity matrices,
// the check of a solid bound by the deformation element, and the stress
// tensor operations.
#include <cmath>
#include <string>
#include <vector>

#include "materials/stress_tensor.h"
#include "materials_test_support.h"

using materials_test::AddProcess;
using materials_test::MaterialsTest;

namespace
{
class Elasticity : public MaterialsTest
{
protected:
    // A solid with Poisson's ratio nu and the YOUNGS_MODULUS value line.
    CSolidProperties& Elastic(double nu, const std::string& youngs)
    {
        return Solid("$ELASTICITY\nPOISSION " + std::to_string(nu) + "\nYOUNGS_MODULUS\n" + youngs +
                     "\n");
    }
};

// Engineering-strain elasticity matrices as plain rows.
using Rows = std::vector<std::vector<double>>;

Rows RowsOf(const Math_Group::Matrix& m)
{
    Rows r(m.Rows(), std::vector<double>(m.Cols()));
    for (int i = 0; i < m.Rows(); ++i)
        for (int j = 0; j < m.Cols(); ++j) r[i][j] = m.At(i, j);
    return r;
}

void ExpectSameMatrix(const Rows& a, const Rows& b, double relative, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    double scale = 0.0;
    for (const auto& row : b)
        for (double x : row) scale = std::fmax(scale, std::fabs(x));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j)
            EXPECT_NEAR(a[i][j], b[i][j], relative * scale)
                << what << " (" << i << ", " << j << ")";
}

bool PositiveDefinite(Rows a)
{
    const std::size_t n = a.size();
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < n; ++i)
            if (std::fabs(a[i][j] - a[j][i]) > 1e-12 * (std::fabs(a[i][j]) + 1.0)) return false;
    for (std::size_t j = 0; j < n; ++j)
    {
        double d = a[j][j];
        for (std::size_t k = 0; k < j; ++k) d -= a[j][k] * a[j][k];
        if (!(d > 0.0)) return false;
        d = std::sqrt(d);
        a[j][j] = d;
        for (std::size_t i = j + 1; i < n; ++i)
        {
            double s = a[i][j];
            for (std::size_t k = 0; k < j; ++k) s -= a[i][k] * a[j][k];
            a[i][j] = s / d;
        }
    }
    return true;
}

// E = 1, nu = 0.2: lambda = 5/18, G = 5/12, K = 5/9; the table takes its
// value at 0, model 2 gives E0 / (1 + a x^b) only from the variable, and the
// other models give 0 from ComputeLameConstants.
TEST_F(Elasticity, YoungsModulusModelsAndConstants)
{
    struct Case
    {
        const char* youngs;
        double E;
    };
    const Case cases[] = {{"1 1", 1.0},          {"0 2\n-10 2\n10 0", 1.0},
                          {"2 6 2 2", 0.0},      {"10 1 1 0.2 1 0 0 1", 0.0},
                          {"13 1 1 0.2 1", 0.0}, {"7 1", 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.youngs);
        MSPClear();
        CSolidProperties& s = Elastic(0.2, c.youngs);
        s.ComputeLameConstants();
        EXPECT_DOUBLE_EQ(s.youngs_modulus, c.E);
        EXPECT_NEAR(s.lame_lambda, c.E * 5.0 / 18.0, 1e-15);
        EXPECT_NEAR(s.shear_modulus, c.E * 5.0 / 12.0, 1e-15);
        EXPECT_NEAR(s.bulk_modulus, c.E * 5.0 / 9.0, 1e-15);
    }
    MSPClear();
    CSolidProperties& s = Elastic(0.2, "2 6 2 2");
    // E = 6 / (1 + 2 * 1^2) = 2
    s.ComputeLameConstantsFromVariable(1.0);
    EXPECT_DOUBLE_EQ(s.youngs_modulus, 2.0);
    EXPECT_DOUBLE_EQ(s.bulk_modulus, 2.0 * 5.0 / 9.0);
    // Swelling parameters in the shared member are no Young's modulus.
    MSPClear();
    AddProcess(RICHARDS_FLOW, {"PRESSURE1"});
    CSolidProperties& w = Solid("YOUNGS_MODULUS\n1 5\n$SWELLING_PRESSURE_TYPE\n3 1 2 3 4 5 6\n");
    w.ComputeLameConstants();
    EXPECT_EQ(w.youngs_modulus, 0.0);
}

TEST_F(Elasticity, IsotropicMatrix)
{
    CSolidProperties& s = Elastic(0.25, "1 10");
    s.ComputeLameConstants();
    const double lambda = 4.0, G = 4.0;  // 10 * 0.25 / (1.25 * 0.5), 10 / 2.5
    Math_Group::Matrix D2(4, 4), D3(6, 6);
    D2 = 9.0;
    D3 = 9.0;
    s.IsotropicElasticityMatrix(2, D2);
    s.IsotropicElasticityMatrix(3, D3);
    ExpectSameMatrix(RowsOf(D2),
                     {{lambda + 2 * G, lambda, lambda, 0},
                      {lambda, lambda + 2 * G, lambda, 0},
                      {lambda, lambda, lambda + 2 * G, 0},
                      {0, 0, 0, G}},
                     1e-15, "plane");
    EXPECT_EQ(D3.At(4, 4), G);
    EXPECT_EQ(D3.At(5, 5), G);
    EXPECT_EQ(D3.At(3, 4), 0.0);
    EXPECT_EQ(D3.At(0, 2), lambda);
}

// Models 11 to 13: the normal block is the inverse of the transversely
// isotropic compliance with the axis x, y or z (1/E1 in the plane, 1/E2
// along the axis, -nu1/E1 between the in-plane directions, -nu2/E1 with
// the axis); a shear in the plane takes E1 / (2 (1 + nu1)), one with the
// axis G2.
TEST_F(Elasticity, TransverselyIsotropicModels)
{
    const double E1 = 2e4, E2 = 1e4, nu2 = 0.25, G2 = 3e3, nu1 = 0.3;
    const double A = E1 / (2 * (1 + nu1));
    for (int model : {11, 12, 13})
        for (int d : {2, 3})
        {
            SCOPED_TRACE(std::to_string(model) + " in " + std::to_string(d) + "-D");
            MSPClear();
            CSolidProperties& s = Elastic(nu1, std::to_string(model) + " 2e4 1e4 0.25 3e3 0 0 0");
            s.TransverseIsotropicElasticityMatrix(d);
            ASSERT_TRUE(s.anisotropic_elasticity);
            const Math_Group::Matrix& D = *s.anisotropic_elasticity;
            ASSERT_EQ(D.Rows(), d == 3 ? 6 : 4);
            const int axis = model - 11;
            double S[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                {
                    if (i == j)
                        S[i][j] = i == axis ? 1 / E2 : 1 / E1;
                    else
                        S[i][j] = i == axis || j == axis ? -nu2 / E1 : -nu1 / E1;
                }
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                {
                    double product = 0.0;
                    for (int k = 0; k < 3; ++k) product += D.At(i, k) * S[k][j];
                    EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12) << i << " " << j;
                }
            // shear diagonal by component pair: xy, xz, yz
            const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (int k = 0; k < (d == 3 ? 3 : 1); ++k)
            {
                const bool with_axis = pairs[k][0] == axis || pairs[k][1] == axis;
                EXPECT_DOUBLE_EQ(D.At(3 + k, 3 + k), with_axis ? G2 : A) << k;
            }
            EXPECT_TRUE(PositiveDefinite(RowsOf(D)));
        }
}

// Model 10 turns the matrix of its plane of isotropy into the mesh axes: a
// normal along x, y or z reproduces models 11, 12 and 13 (the vector made
// unit first); in two dimensions the angle 0 (o2 > 1) gives model 12 and
// the in-plane vector (1, 0) model 11.
TEST_F(Elasticity, RotatedModelReproducesTheAxisModels)
{
    struct Case
    {
        int d;
        const char* orientation;
        int model;
    };
    const Case cases[] = {{3, "0 0 1", 13},   {3, "1 0 0", 11},   {3, "0 1 0", 12},
                          {3, "0 0 0.5", 13}, {3, "0.5 0 0", 11}, {3, "0 0 -2", 13},
                          {2, "0 2 0", 12},   {2, "1 0 0", 11},   {2, "3 0 0", 11},
                          {2, "0 0.5 0", 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.orientation) + " in " + std::to_string(c.d) + "-D");
        MSPClear();
        CSolidProperties& rotated =
            Elastic(0.3, std::string("10 2e4 1e4 0.25 3e3 ") + c.orientation);
        rotated.TransverseIsotropicElasticityMatrix(c.d);
        ASSERT_TRUE(rotated.rotation_transform);
        CSolidProperties& axis = Elastic(0.3, std::to_string(c.model) + " 2e4 1e4 0.25 3e3");
        axis.TransverseIsotropicElasticityMatrix(c.d);
        ExpectSameMatrix(RowsOf(*rotated.anisotropic_elasticity),
                         RowsOf(*axis.anisotropic_elasticity), 1e-12, c.orientation);
    }
}

// Every matrix of valid parameters is symmetric positive definite, whatever
// the orientation.
TEST_F(Elasticity, ValidParametersGivePositiveDefiniteMatrices)
{
    const char* parameters[] = {"2e4 1e4 0.25 3e3", "1e3 5e4 0.05 1e2", "7 7 0.2 2.9"};
    const char* orientations[] = {"1 2 3", "30 40 -2", "20 50 2", "0.3 -0.4 0.1"};
    for (const char* p : parameters)
        for (int d : {2, 3})
            for (int model = 10; model <= 13; ++model)
                for (const char* o : orientations)
                {
                    const std::string youngs = std::to_string(model) + " " + p + " " + o;
                    SCOPED_TRACE(youngs + " in " + std::to_string(d) + "-D");
                    MSPClear();
                    CSolidProperties& s = Elastic(0.3, youngs);
                    s.CheckForDeformation(d);
                    s.TransverseIsotropicElasticityMatrix(d);
                    EXPECT_TRUE(PositiveDefinite(RowsOf(*s.anisotropic_elasticity)));
                }
}

// Solids bind for every Young's modulus model, Cam-clay with and without
// swelling type 3, and swelling type 3 followed by YOUNGS_MODULUS; each
// failing check names the solid's block.
TEST_F(Elasticity, BindingCheck)
{
    AddProcess(RICHARDS_FLOW, {"PRESSURE1"});
    const std::string camclay = "$PLASTICITY\nCAM-CLAY\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
    const std::string swelling = "$SWELLING_PRESSURE_TYPE\n3 1 2 3 4 5 6\n";
    const char* models[] = {"0 1\n0 1e4",          "1 1e4",
                            "2 1e4 1 2",           "10 2e4 1e4 0.25 3e3 0 2 1",
                            "11 2e4 1e4 0.25 3e3", "12 2e4 1e4 0.25 3e3",
                            "13 2e4 1e4 0.25 3e3"};
    std::vector<std::string> binding;
    for (const char* m : models)
        binding.push_back("$ELASTICITY\nPOISSION 0.3\nYOUNGS_MODULUS\n" + std::string(m) + "\n");
    binding.push_back(camclay);
    binding.push_back(swelling + camclay);
    binding.push_back(swelling + "YOUNGS_MODULUS\n1 1e4\n");
    for (const std::string& block : binding)
        for (int d : {2, 3})
        {
            SCOPED_TRACE(block);
            MSPClear();
            CSolidProperties& s = Solid(block);
            s.CheckForDeformation(d);
            EXPECT_TRUE(s.checked_for_deformation);
        }

    struct Failure
    {
        std::string block;
        int d;
        const char* message;
    };
    const std::vector<Failure> failures = {
        {"$DENSITY\n1 2000\n", 3,
         "the deformation needs YOUNGS_MODULUS of model 0, 1, 2 or 10 to 13 with its data "
         "(model -1)"},
        {"YOUNGS_MODULUS\n5 1e4\n", 3, "(model 5)"},
        {swelling, 2,
         "YOUNGS_MODULUS data are needed, but the block holds the swelling parameters"},
        {swelling + camclay + "YOUNGS_MODULUS\n1 1e4\n", 2,
         "CAM-CLAY with $SWELLING_PRESSURE_TYPE 3 needs its nine swelling parameters"},
        {"$ELASTICITY\nPOISSION 0.5\nYOUNGS_MODULUS\n1 1e4\n", 2,
         "Poisson's ratio 0.5 ($ELASTICITY) lies outside (-1, 0.5)"},
        {"$ELASTICITY\nPOISSION -1\n" + camclay, 3, "Poisson's ratio -1 ($ELASTICITY)"},
        {"YOUNGS_MODULUS\n11 2e4 0 0.25 3e3\n", 3,
         "YOUNGS_MODULUS model 11 needs positive moduli E1, E2 and G2 (20000, 0, 3000)"},
        {"$ELASTICITY\nPOISSION 1\nYOUNGS_MODULUS\n12 2e4 1e4 0.25 3e3\n", 3,
         "the in-plane Poisson's ratio 1 ($ELASTICITY) lies outside (-1, 1)"},
        {"$ELASTICITY\nPOISSION 0.3\nYOUNGS_MODULUS\n13 1e4 2e4 0.9 3e3\n", 3,
         "YOUNGS_MODULUS model 13 gives no positive definite elasticity"},
        {"YOUNGS_MODULUS\n10 2e4 1e4 0.25 3e3 0 0 0\n", 3,
         "the orientation of YOUNGS_MODULUS model 10 is the zero vector"},
        {"YOUNGS_MODULUS\n10 2e4 1e4 0.25 3e3 0 0 7\n", 2,
         "the orientation of YOUNGS_MODULUS model 10 is the zero vector"},
    };
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.block);
        MSPClear();
        ReadSolids("#SOLID_PROPERTIES\n$NAME\nfirst\n#SOLID_PROPERTIES\n" + f.block + "#STOP\n");
        ASSERT_EQ(solid_properties.size(), 2u);
        CSolidProperties& s = *solid_properties[1];
        const std::string where =
            "Error in CSolidProperties::CheckForDeformation: "
            "#SOLID_PROPERTIES block at line 4 of " +
            (dir_ / "m") + ".msp (material group 1): ";
        PMX_EXPECT_FATAL(s.CheckForDeformation(f.d), where);
        PMX_EXPECT_FATAL(s.CheckForDeformation(f.d), f.message);
    }
    // The zero vector also stops the matrix of the set-up.
    MSPClear();
    CSolidProperties& zero = Elastic(0.3, "10 2e4 1e4 0.25 3e3 0 0 0");
    PMX_EXPECT_FATAL(zero.TransverseIsotropicElasticityMatrix(3),
                     "the orientation of YOUNGS_MODULUS model 10 is the zero vector");
}

// The contractions and the mean-stress removal, and the invariants of a
// deviator: s:s = 2 J2, tr(s^3) / 3 = J3 = det s.
TEST(StressTensor, Operations)
{
    double s[4] = {3, 3, 3, 0};
    EXPECT_EQ(RemoveMeanStress(s), 9.0);
    for (double x : s) EXPECT_EQ(x, 0.0);
    const double shear[4] = {0, 0, 0, 1};
    EXPECT_EQ(TensorDoubleContraction(shear, shear, 2), 2.0);
    EXPECT_EQ(TensorDoubleContraction(shear, shear, 4), 0.0);
    EXPECT_EQ(TensorTripleContraction(shear, shear, shear, 1), 0.0);
    // s = diag(2, -1, -1): J2 = 3, J3 = 2
    const double d[6] = {2, -1, -1, 0, 0, 0};
    EXPECT_DOUBLE_EQ(TensorDoubleContraction(d, d, 3), 6.0);
    EXPECT_DOUBLE_EQ(TensorTripleContraction(d, d, d, 3), 2.0);
    // A general 3-D deviator: J3 = det s.
    const double g[6] = {1.5, -0.5, -1.0, 0.7, -0.3, 0.4};
    const double det = g[0] * (g[1] * g[2] - g[5] * g[5]) - g[3] * (g[3] * g[2] - g[5] * g[4]) +
                       g[4] * (g[3] * g[5] - g[1] * g[4]);
    EXPECT_NEAR(TensorTripleContraction(g, g, g, 3), det, 1e-14);
    // The 2-D form is the 3-D one without xz and yz.
    const double p2[4] = {1.5, -0.5, -1.0, 0.7};
    const double p3[6] = {1.5, -0.5, -1.0, 0.7, 0.0, 0.0};
    const double q2[4] = {0.2, 0.9, -0.4, -0.3};
    const double q3[6] = {0.2, 0.9, -0.4, -0.3, 0.0, 0.0};
    EXPECT_DOUBLE_EQ(TensorTripleContraction(p2, q2, p2, 2),
                     TensorTripleContraction(p3, q3, p3, 3));
    EXPECT_DOUBLE_EQ(TensorDoubleContraction(p2, q2, 2), TensorDoubleContraction(p3, q3, 3));
    EXPECT_EQ(KroneckerDelta(2, 2), 1.0);
    EXPECT_EQ(KroneckerDelta(2, 3), 0.0);
}
}  // namespace
