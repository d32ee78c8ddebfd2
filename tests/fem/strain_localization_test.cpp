// Strain localisation of the deformation element: principal stresses, the
// localisation test, the band's crossing of the element's edges, and the
// discontinuity element with its softening jump.
#include <cmath>
#include <string>
#include <vector>

#include "deformation_test_support.h"
#include "materials/local_iteration.h"

namespace
{
using deformation_test::DeformationTest;
using deformation_test::ElasticSolid;
using deformation_test::LinearField;
using deformation_test::Point;
using FiniteElement::CFiniteElementVec;

const std::vector<Point> kRectangle = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
const double kPi = 4.0 * std::atan(1.0);

class StrainLocalization : public DeformationTest
{
protected:
    // One rectangle of a softening Drucker-Prager solid.
    process::CNQProcessDeformation& Model(double friction = 30.0, double dilatancy = 10.0)
    {
        AddMeshWith(kRectangle, {"0 quad 0 1 2 3"}, "");
        ReadSolids(ElasticSolid(3e7, 0.25,
                                "$PLASTICITY\nDRUCKER-PRAGER\n1e4\n0\n" +
                                    assembly_test::Text(friction) + "\n" +
                                    assembly_test::Text(dilatancy) + "\n-1e6\n"));
        return CreateModel({{DEFORMATION, ""}});
    }
    static ElementStressRecord& Record() { return *all_element_deformation_values[0]; }
    // Every Gauss point at the stress with the plastic strain.
    static void SetState(const std::array<double, 4>& sigma, double kappa)
    {
        ElementStressRecord& r = Record();
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            for (int i = 0; i < 4; ++i) r.current_stress->At(i, g) = sigma[i];
            r.plastic_strain->At(g) = kappa;
        }
    }
};

TEST_F(StrainLocalization, PrincipalStresses)
{
    process::CNQProcessDeformation& p = Model();
    CFiniteElementVec& e = LoadVec(p);
    e.principal_stresses = {7.0, 8.0, 9.0};
    const double equal[4] = {1.0, 1.0, 0.3, 0.5};
    EXPECT_EQ(e.PrincipalStresses2D(equal), 0.0);
    EXPECT_EQ(e.principal_stresses[0], 7.0);
    // [[3, 1], [1, 1]]: 2 +- sqrt 2 at pi/8; [[1, -1], [-1, 3]]: the larger
    // at pi/8 + pi/2.
    const double a[4] = {3.0, 1.0, 0.5, 1.0};
    EXPECT_NEAR(e.PrincipalStresses2D(a), kPi / 8.0, 1e-15);
    const double b[4] = {1.0, 3.0, 0.5, -1.0};
    EXPECT_NEAR(e.PrincipalStresses2D(b), kPi / 8.0 + kPi / 2.0, 1e-15);
    EXPECT_NEAR(e.principal_stresses[0], 2.0 + std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(e.principal_stresses[1], 2.0 - std::sqrt(2.0), 1e-14);
    EXPECT_EQ(e.principal_stresses[2], 0.5);
}

// No plastic strain, or a hydrostatic mean stress, never localises; a
// plastic compression does, with the two band angles symmetric about the
// principal direction.
TEST_F(StrainLocalization, LocalisationTest)
{
    process::CNQProcessDeformation& p = Model();
    Mesh_Group::CElem& element = *p.mesh->element_list[0];
    // A plane-strain compression whose out-of-plane stress lies between the
    // in-plane ones: det Q < 0 at both candidate angles.
    const std::array<double, 4> compression = {-1e5, -3e5, -2.4e5, 2e4};
    SetState(compression, 0.0);
    LoadVec(p);
    EXPECT_FALSE(p.fem_vec->TestStrainLocalization(element));
    SetState({-1e5, -1e5, -1e5, 0.0}, 1e-3);
    EXPECT_FALSE(p.fem_vec->TestStrainLocalization(element));
    EXPECT_FALSE(Record().localized);

    SetState(compression, 1e-2);
    CFiniteElementVec& e = LoadVec(p);
    ASSERT_TRUE(e.TestStrainLocalization(element));
    const ElementStressRecord& r = Record();
    EXPECT_TRUE(r.localized);
    ASSERT_EQ(r.band_angles.size(), 2u);
    const double sigma[4] = {compression[0], compression[1], compression[2], compression[3]};
    const double theta_p = e.PrincipalStresses2D(sigma);
    EXPECT_NEAR(r.band_angles[0] + r.band_angles[1], kPi + 2.0 * theta_p, 1e-12);
    // A localised element is not tested again.
    EXPECT_FALSE(e.TestStrainLocalization(element));
}

TEST_F(StrainLocalization, BandCrossesEdges)
{
    process::CNQProcessDeformation& p = Model();
    CFiniteElementVec& e = LoadVec(p);
    // A vertical band (normal (1, 0)) through x = 0.5 crosses the bottom
    // edge (0, 0)-(2, 0) at (0.5, 0) and, skipping it, the top edge.
    Record().band_angles = {0.0, 0.0};
    const double point[2] = {0.5, 0.5};
    double out[2] = {-1.0, -1.0};
    EXPECT_EQ(e.IntersectBandWithEdges(-1, point, out), 0);
    EXPECT_NEAR(out[0], 0.5, 1e-15);
    EXPECT_NEAR(out[1], 0.0, 1e-15);
    EXPECT_EQ(e.IntersectBandWithEdges(0, point, out), 2);
    EXPECT_NEAR(out[0], 0.5, 1e-15);
    EXPECT_NEAR(out[1], 1.0, 1e-15);
    // A band of 45 degrees through the centre (1, 0.5): the bottom edge at
    // (1.5, 0).
    Record().band_angles = {kPi / 4.0, 0.0};
    const double centre[2] = {1.0, 0.5};
    EXPECT_EQ(e.IntersectBandWithEdges(-1, centre, out), 0);
    EXPECT_NEAR(out[0], 1.5, 1e-12);
    EXPECT_NEAR(out[1], 0.0, 1e-12);
}

// A localised rectangle with a vertical band through its middle, opened by
// a stretch across it: the jump grows, the band traction softens by H per
// unit jump, and the jump's strain counts as plastic strain.
TEST_F(StrainLocalization, DiscontinuityElementSoftens)
{
    process::CNQProcessDeformation& p = Model();
    strong_discontinuity = true;
    ElementStressRecord& r = Record();
    SetState({2e4, 0.0, 5e3, 0.0}, 1e-3);
    r.localized = true;
    r.band_angles = {0.0, kPi / 2.0};
    r.band_points = std::make_unique<Math_Group::Matrix>(3, 2);
    r.band_points->At(0, 0) = 1.0;
    r.band_points->At(0, 1) = 1.0;
    r.band_points->At(1, 1) = 1.0;
    LinearField stretch;
    stretch.G[0] = 1e-3;
    SetIncrements(p, stretch, 2);
    ResetLocalIterationWarnings();
    testing::internal::CaptureStderr();
    AssembleAll(p, 0);
    AssembleAll(p, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    strong_discontinuity = false;
    CSolidProperties& s = *solid_properties[0];
    const double alpha = s.friction_coefficient;
    const double c = alpha * std::sqrt(2.0 / (1.0 - 3.0 * alpha * alpha));
    const double H = -1e6 / (2.0 * (1.0 - 3.0 * alpha * alpha));
    // The first yield traction |t1| + c t0 of the stored stress: t = (2e4, 0).
    const double Y = c * 2e4;
    EXPECT_GT(r.jump, 0.0);
    EXPECT_NEAR(r.yield_traction, Y + H * r.jump, 1e-9 * Y);
    EXPECT_LT(r.yield_traction, Y);
    for (int g = 0; g < r.GaussPoints(); ++g) EXPECT_GT(r.plastic_strain->At(g), 1e-3) << g;
}

// A localised element whose band runs through its centre at the angle the
// localisation test gives a plane-strain compression (the biaxial run's
// state): the condensed stiffness of the assembly pass equals central
// differences of the internal forces with the jump solved at every
// perturbed state, whether the band softens or stays elastic, on a
// rectangle and on a distorted quadrilateral (Gauss weights unequal).
TEST_F(StrainLocalization, CondensedStiffnessIsConsistent)
{
    struct Case
    {
        const char* name;
        std::vector<Point> corners;
        double axial, lateral, shear;  // strain increments of the step
        double stored_shear;           // sigma_xy of the stored stress
        bool softens;
    };
    const std::vector<Case> cases = {
        {"rectangle, loading", kRectangle, -2e-3, 5e-4, -6e-4, 2e4, true},
        {"distorted, loading", {{0, 0, 0}, {1, 0, 0}, {1.1, 0.9, 0}, {-0.1, 1, 0}}, -2e-3, 5e-4,
         -6e-4, 2e4, true},
        // the mirror image: the band's shear traction is negative, the band
        // slips the other way
        {"rectangle, loading, mirrored", kRectangle, -2e-3, 5e-4, 6e-4, -2e4, true},
        {"rectangle, unloading", kRectangle, 2e-4, -5e-5, 6e-5, 2e4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        AddMeshWith(c.corners, {"0 quad 0 1 2 3"}, "");
        ReadSolids(ElasticSolid(3e7, 0.25, "$PLASTICITY\nDRUCKER-PRAGER\n1e4\n0\n30\n10\n-1e6\n"));
        process::CNQProcessDeformation& p = CreateModel({{DEFORMATION, ""}});
        strong_discontinuity = true;
        ElementStressRecord& r = Record();
        SetState({-1e5, -3e5, -2.4e5, c.stored_shear}, 1e-2);
        ASSERT_TRUE(LoadVec(p).TestStrainLocalization(*p.mesh->element_list[0]));
        // The band through the element's centre.
        double centre[2] = {0.0, 0.0};
        for (const Point& x : c.corners)
            for (int k = 0; k < 2; ++k) centre[k] += x[k] / 4.0;
        const double theta = r.band_angles[0];
        r.band_points = std::make_unique<Math_Group::Matrix>(3, 2);
        for (int side = 0; side < 2; ++side)
        {
            const double s = side == 0 ? -0.2 : 0.2;
            r.band_points->At(0, side) = centre[0] - s * std::sin(theta);
            r.band_points->At(1, side) = centre[1] + s * std::cos(theta);
        }
        // The band's yield traction is the stored stress's: a further
        // compression with shear loads the band, a small stretch unloads it.
        LinearField step;
        step.G[0] = c.lateral;
        step.G[4] = c.axial;
        step.G[1] = c.shear;
        SetIncrements(p, step, 2);
        ResetLocalIterationWarnings();
        testing::internal::CaptureStderr();
        ExpectConsistentStiffness(p, 2, 1e-6, 1e-7);
        AssembleAll(p, 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        strong_discontinuity = false;
        EXPECT_EQ(r.jump != 0.0, c.softens) << r.jump;
    }
}
}  // namespace

namespace
{
// Localisation is plane only: a hexahedron is refused.
TEST_F(StrainLocalization, SolidElementRefused)
{
    AddMeshWith(mesh_test::UnitCube(), {"0 hex 0 1 2 3 4 5 6 7"}, "");
    ReadSolids(ElasticSolid(3e7, 0.25, "$PLASTICITY\nDRUCKER-PRAGER\n1e4\n0\n30\n10\n-1e6\n"));
    process::CNQProcessDeformation& p = CreateModel({{DEFORMATION, ""}});
    LoadVec(p);
    PMX_EXPECT_FATAL(p.fem_vec->TestStrainLocalization(*p.mesh->element_list[0]),
                     "Error in FiniteElement::CFiniteElementVec::TestStrainLocalization: element "
                     "0: strain localisation (STRONG_DISCONTINUITY) is computed on plane models "
                     "only");
}
}  // namespace
