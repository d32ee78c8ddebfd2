// The localisation bands of the deformation process on a 4 x 4 mesh of
// quadrilaterals, with a stand-in element object that declares chosen
// elements localised (with given candidate angles) and lets a band leave an
// element through the face opposite its entry, at that face's midpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "deformation_model_support.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "mesh/element.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

// Faces of the mesh's quadrilaterals: 0 bottom, 1 right, 2 top, 3 left.
class LocalizingElement : public FiniteElement::CFiniteElementVec
{
public:
    LocalizingElement(CNQProcess* process, int code) : CFiniteElementVec(process, code, 2) {}

    // The elements that localise in the coming steps, with their angles.
    std::map<long, std::pair<double, double>> localizing;

    bool TestStrainLocalization(Mesh_Group::CElem& element) override
    {
        ElementStressRecord& record = *all_element_deformation_values.at(element.index);
        if (record.localized) return true;
        const auto it = localizing.find(element.index);
        if (it == localizing.end()) return false;
        record.localized = true;
        record.band_angles = {it->second.first, it->second.second};
        return true;
    }

    int IntersectBandWithEdges(int face, const double*, double* exit_point) override
    {
        const int exit_face = (face + 2) % 4;
        int local[kMaxFaceNodes];
        mesh_element->GetElementFaceNodes(exit_face, local);
        const std::array<double, 3> A = mesh_element->nodes[local[0]]->Coordinates();
        const std::array<double, 3> B = mesh_element->nodes[local[1]]->Coordinates();
        for (int r = 0; r < 3; ++r) exit_point[r] = 0.5 * (A[r] + B[r]);
        return exit_face;
    }
};

// The stand-in in place of the process's element object.
LocalizingElement& InstallStandIn(process::CNQProcessDeformation& p)
{
    DestroyedByMaker<FiniteElement::CFiniteElementVec> deleter;
    deleter.destroy = [](FiniteElement::CFiniteElementVec* object) { delete object; };
    auto* element = new LocalizingElement(&p, p.mesh->coordinate_code);
    p.fem_vec = FiniteElementVecPtr(element, deleter);
    return *element;
}

// A 4 x 4 square of 1 m quadrilaterals (element j 4 + i in row j, column
// i) on rollers, loaded on its top.
std::map<std::string, std::string> Square()
{
    return Files({{"pcs", Process("DEFORMATION")},
                  {"msh", QuadMesh(4, 4, 4.0, 4.0)},
                  {"gli", RectangleGeometry(4.0, 4.0)},
                  {"bc", Rollers("DEFORMATION")},
                  {"st", Block("SOURCE_TERM", "DEFORMATION", "DISPLACEMENT_Y1", "POLYLINE TOP",
                               "CONSTANT_NEUMANN -1e4")},
                  {"msp", Solid()},
                  {"mmp", Medium()},
                  {"num", Numerics("DEFORMATION")},
                  {"tim", TimeSteps("DEFORMATION", 2, 1.0)}});
}

const ElementStressRecord& Record(long e)
{
    return *all_element_deformation_values.at(static_cast<std::size_t>(e));
}

// The entry and exit point of an element's band segment (x, y).
std::vector<double> Segment(long e)
{
    const ElementStressRecord& r = Record(e);
    if (!r.band_points) return {};
    return {r.band_points->At(0, 0), r.band_points->At(1, 0), r.band_points->At(0, 1),
            r.band_points->At(1, 1)};
}

// Bands start at the first step with localised elements, at those with
// exactly one boundary face; a corner element (two boundary faces) and an
// inner element start none and lose their flags, in that step and in every
// later one no band reaches them. In the next step the band grows along the
// elements of its row that have localised by then, to the right boundary,
// where it stops. The seed takes the angle more nearly along its boundary
// face first, every later element the angle closer to the band's.
TEST(LocalizationBands, SeedGrowStopAtTheBoundary)
{
    const double pi = std::acos(-1.0);
    FlowModel model("", Square());
    model.SetUpDriver(
        [&](CSimulationDriver&, const std::string&)
        {
            process::CNQProcessDeformation& p = Deformation();
            LocalizingElement& element = InstallStandIn(p);
            // The seed in the left column (row 1), a corner, an inner one.
            element.localizing = {{4, {0.0, pi / 2}}, {0, {0.0, pi / 2}}, {10, {0.0, pi / 2}}};
            auto expect_cleared = [](long e)
            {
                EXPECT_FALSE(Record(e).localized) << e;
                EXPECT_TRUE(Record(e).band_angles.empty()) << e;
                EXPECT_FALSE(Record(e).band_points) << e;
            };
            p.TrackLocalizationBands();
            EXPECT_TRUE(localization_seeded);
            EXPECT_EQ(localization_band_elements, std::vector<long>{4});
            ASSERT_EQ(localization_band_tips.size(), 1u);
            EXPECT_EQ(localization_band_tips[0].element, 4);
            EXPECT_EQ(localization_band_tips[0].exit_face, 1);
            // Entry at the midpoint of the left face, exit opposite.
            EXPECT_EQ(Segment(4), (std::vector<double>{0.0, 1.5, 1.0, 1.5}));
            // The left face is vertical: pi / 2 runs along it, first.
            EXPECT_EQ(Record(4).band_angles, (std::vector<double>{pi / 2, 0.0}));
            expect_cleared(0);
            expect_cleared(10);

            // The rest of the row localises.
            element.localizing.insert({{5, {0.1, pi / 2}}, {6, {pi / 2, 0.2}}, {7, {0.0, pi / 2}}});
            p.TrackLocalizationBands();
            EXPECT_EQ(localization_band_elements, (std::vector<long>{4, 5, 6, 7}));
            ASSERT_EQ(localization_band_tips.size(), 1u);
            EXPECT_EQ(localization_band_tips[0].element, 7);
            EXPECT_EQ(localization_band_tips[0].flag, 1);
            EXPECT_EQ(localization_band_tips[0].exit_face, 1);  // the right boundary
            EXPECT_EQ(Segment(5), (std::vector<double>{1.0, 1.5, 2.0, 1.5}));
            EXPECT_EQ(Segment(7), (std::vector<double>{3.0, 1.5, 4.0, 1.5}));
            EXPECT_EQ(Record(5).band_angles, (std::vector<double>{pi / 2, 0.1}));
            EXPECT_EQ(Record(6).band_angles, (std::vector<double>{pi / 2, 0.2}));
            for (long e : {4, 5, 6, 7}) EXPECT_TRUE(Record(e).localized) << e;
            expect_cleared(0);
            expect_cleared(10);
        });
}

// A band stops at a neighbour that is not localised; bands start only once:
// an element on the boundary that localises in a later step is cleared like
// any other no band reaches. The deformation step runs the tracking (the
// next step would assemble the localised elements, which the element of
// the plasticity models does).
TEST(LocalizationBands, StopsAtANeighbourNotLocalised)
{
    const double pi = std::acos(-1.0);
    FlowModel model("", Square());
    model.SetUpDriver(
        [&](CSimulationDriver&, const std::string&)
        {
            process::CNQProcessDeformation& p = Deformation();
            LocalizingElement& element = InstallStandIn(p);
            strong_discontinuity = true;
            element.localizing = {{4, {0.0, pi / 2}}};
            testing::internal::CaptureStdout();
            p.RunLoadSteps(0);
            testing::internal::GetCapturedStdout();
            strong_discontinuity = false;
            EXPECT_EQ(localization_band_elements, std::vector<long>{4});
            // 6 does not localise: the band ends in 5; 7 (right boundary)
            // and 13 (top boundary) start no band.
            element.localizing = {{5, {0.0, pi / 2}}, {7, {0.0, pi / 2}}, {13, {0.0, pi / 2}}};
            p.TrackLocalizationBands();
            EXPECT_EQ(localization_band_elements, (std::vector<long>{4, 5}));
            ASSERT_EQ(localization_band_tips.size(), 1u);
            EXPECT_EQ(localization_band_tips[0].element, 5);
            for (long e : {7, 13})
            {
                EXPECT_FALSE(Record(e).localized) << e;
                EXPECT_TRUE(Record(e).band_angles.empty()) << e;
            }
            EXPECT_TRUE(Record(4).localized);
            EXPECT_TRUE(Record(5).localized);
        });
}

// Without a localised element nothing starts; bands start at the first step
// that has one.
TEST(LocalizationBands, NothingLocalised)
{
    FlowModel model("", Square());
    model.SetUpDriver(
        [&](CSimulationDriver&, const std::string&)
        {
            process::CNQProcessDeformation& p = Deformation();
            LocalizingElement& element = InstallStandIn(p);
            p.TrackLocalizationBands();
            EXPECT_FALSE(localization_seeded);
            EXPECT_TRUE(localization_band_tips.empty());
            element.localizing = {{8, {0.0, 1.0}}};
            p.TrackLocalizationBands();
            EXPECT_TRUE(localization_seeded);
            EXPECT_EQ(localization_band_elements, std::vector<long>{8});
        });
}
}  // namespace
