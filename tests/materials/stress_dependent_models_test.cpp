// The medium models that read the Gauss-point stresses of the deformation
// process: porosity model 7 and the stress permeability models 2 and 3.
#include <cmath>
#include <string>

#include "materials_test_support.h"
#include "mesh/element.h"
#include "processes/deformation_process.h"

using materials_test::FakeElementPoint;
using materials_test::MaterialsTest;

namespace
{
class StressDependentModels : public MaterialsTest
{
protected:
    void TearDown() override
    {
        all_element_deformation_values.clear();
        MaterialsTest::TearDown();
    }
    // The stress record of a quadrilateral with 3 x 3 Gauss points, every
    // point holding sigma.
    ElementStressRecord& Record(const std::array<double, 4>& sigma)
    {
        Solid("$ELASTICITY\nPOISSION 0.25\nYOUNGS_MODULUS\n1 1e4\n");
        element_ = std::make_unique<Mesh_Group::CElem>(0);
        element_->setElementProperties(MshElemType::QUAD, false);
        all_element_deformation_values.push_back(
            std::make_unique<ElementStressRecord>(*element_, 3, false));
        ElementStressRecord& r = *all_element_deformation_values.back();
        for (int g = 0; g < 9; ++g)
            for (int k = 0; k < 4; ++k) r.current_stress->At(k, g) = sigma[k];
        return r;
    }
    // A Gauss point of the quadrilateral's rule.
    static FakeElementPoint PointOf(int g, int points = 9)
    {
        FakeElementPoint point;
        point.gauss_point = g;
        point.gauss_points = points;
        return point;
    }
    std::unique_ptr<Mesh_Group::CElem> element_;
};

// Porosity model 7: the curve at the mean stress -(sxx + syy + szz) / 3 of
// the record at the element object's Gauss point (a hydrostatic -3 MPa
// evaluates the curve at 3e6), in both porosity functions; a record of
// another Gauss rule is refused.
TEST_F(StressDependentModels, PorosityOfTheMeanStress)
{
    dir_.Write("m.nqd", "#CURVE\n0 0.3\n1e7 0.1\n#STOP\n");
    testing::internal::CaptureStdout();
    CURRead(dir_ / "m");
    testing::internal::GetCapturedStdout();
    CMediumProperties& m = Medium("$POROSITY\n7 1\n");
    ASSERT_EQ(m.porosity_model, 7);
    ElementStressRecord& r = Record({-3e6, -3e6, -3e6, 5e5});
    FakeElementPoint point = PointOf(4);
    EXPECT_NEAR(m.PorosityAtGaussPoint(&point), 0.24, 1e-15);
    m.element_object = &point;
    // Another point of the record.
    r.current_stress->At(0, 7) = -6e6;
    point.gauss_point = 7;
    EXPECT_NEAR(m.Porosity(0, 1.0), 0.3 - 0.02 * 4.0, 1e-15);

    FakeElementPoint other = PointOf(2, 4);
    PMX_EXPECT_FATAL(m.PorosityAtGaussPoint(&other),
                     "Error in CMediumProperties: porosity model 7 of medium DEFAULT reads the "
                     "stresses at Gauss point 2 of 4 of element 0, but its stress record keeps 9 "
                     "(the flow and the deformation need the same Gauss points, "
                     "$ELE_GAUSS_POINTS)");
}

// Stress model 2, fracture apertures b_i = C0 exp(C1 sigma_i / (R T)) +
// C_(2+i) against b0 = (6 k / C5)^(1/3): with b0 = C0 and no stress every
// factor is 1; a normal stress along x changes the flow in y and z only,
// factor (1 + exp(3 C1 sigma_x / (R T))) / 2. Without records the normal
// stresses are the linear functions of the point's coordinates.
TEST_F(StressDependentModels, PermeabilityStressModel2)
{
    CMediumProperties& m = Medium("$GEOMETRY_DIMENSION\n3\n");
    const double k = m.permeability_tensor[0], C0 = 1e-4, T = 300.0;
    const double R = 8314.41;
    m.stress_permeability_model = 2;
    m.stress_permeability_coefficients.assign(18, 0.0);
    std::vector<double>& C = m.stress_permeability_coefficients;
    C[0] = C0;
    C[1] = R * T / 1e6;  // exp(sigma / 1e6)
    C[5] = 6.0 * k / (C0 * C0 * C0);
    FakeElementPoint point = PointOf(0);
    point.coordinates = {2.0, 3.0, -1.0};
    m.element_object = &point;
    // Without records: sigma_x = 0.5e6 + 0.25e6 y at y = 3, the others 0.
    C[6] = 0.5e6;
    C[8] = 0.25e6;
    double factors[3] = {0, 0, 0};
    m.PermeabilityFunctionStress(factors, T);
    const double opened = (1.0 + std::exp(3.0 * 1.25)) / 2.0;
    EXPECT_NEAR(factors[0], 1.0, 1e-12);
    EXPECT_NEAR(factors[1], opened, 1e-12 * opened);
    EXPECT_NEAR(factors[2], opened, 1e-12 * opened);
    // With records: the record's normal stresses at the Gauss point.
    ElementStressRecord& r = Record({0.0, 0.0, 0.0, 0.0});
    r.current_stress->At(1, 0) = -1e6;  // sigma_y closes the y fractures
    m.PermeabilityFunctionStress(factors, T);
    const double closed = (1.0 + std::exp(-3.0)) / 2.0;
    EXPECT_NEAR(factors[0], closed, 1e-12);
    EXPECT_NEAR(factors[1], 1.0, 1e-12);
    EXPECT_NEAR(factors[2], closed, 1e-12);
}

// Stress model 3: at the reference stresses C7 and C8 (MPa, effective: the
// liquid pressure taken off) every factor is 1, in two and three
// dimensions; a negative pressure counts as 0.
TEST_F(StressDependentModels, PermeabilityStressModel3)
{
    for (int dimension : {2, 3})
    {
        SCOPED_TRACE(dimension);
        Reset();
        all_element_deformation_values.clear();
        CMediumProperties& m = Medium("$GEOMETRY_DIMENSION\n" + std::to_string(dimension) + "\n");
        m.stress_permeability_model = 3;
        m.stress_permeability_coefficients.assign(24, 0.0);
        std::vector<double>& C = m.stress_permeability_coefficients;
        // E(s) = s / (s / C3 - C2) + C4 + C5 + C6, v = C1 - E, w = min(v, v^2)
        C[1] = 0.5, C[2] = 10.0, C[3] = 0.2, C[4] = 0.01, C[5] = 0.02, C[6] = 0.03;
        C[7] = 12.0, C[8] = 20.0;
        const double p = 2e6;
        // sigma_x - p = 12 MPa, sigma_y - p = 20 MPa (3-D), sigma_z - p = 20 MPa (2-D)
        ElementStressRecord& r = Record({14e6, dimension == 3 ? 22e6 : 0.0, 22e6, 0.0});
        FakeElementPoint point = PointOf(3);
        point.pressure = p;
        m.element_object = &point;
        double factors[3] = {0, 0, 0};
        m.PermeabilityFunctionStress(factors, 300.0);
        EXPECT_NEAR(factors[0], 1.0, 1e-12);
        EXPECT_NEAR(factors[1], 1.0, 1e-12);
        if (dimension == 3)
        {
            EXPECT_NEAR(factors[2], 1.0, 1e-12);
        }
        // A negative liquid pressure is no effective-stress pressure.
        point.pressure = -p;
        r.current_stress->At(0, 3) = 12e6;
        m.PermeabilityFunctionStress(factors, 300.0);
        EXPECT_NEAR(factors[0], 1.0, 1e-12);
    }
}
}  // namespace
