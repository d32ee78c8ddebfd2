// The Gauss-point stress records of the deformation elements: their shapes
// by element type and solid model, their binary form and the copies
// between stress levels.
#include <cstring>
#include <sstream>
#include <string>

#include "deformation_test_support.h"

namespace
{
using deformation_test::DeformationTest;
using deformation_test::Point;

class StressRecord : public DeformationTest
{
protected:
    // One element of the type in a mesh of its own, for the solid block.
    Mesh_Group::CElem& ElementOf(const std::vector<Point>& nodes, const std::string& element,
                                 const std::string& solid)
    {
        ReadSolids(solid);
        return *AddMesh(nodes, {element}).element_list.front();
    }
};

const std::vector<Point> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Point> kTetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<Point> kPrism = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
const std::vector<Point> kPyramid = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};

// Gauss points: 3 triangle, 5 tetrahedron, 6 prism, b^e otherwise; 4 stress
// components up to dimension 2, 6 in three; the history matrices by model.
TEST_F(StressRecord, ShapesByTypeAndModel)
{
    struct Case
    {
        std::vector<Point> nodes;
        std::string element;
        int b;
        int G;
        int ns;
    };
    const std::vector<Case> cases = {
        {kSquare, "0 quad 0 1 2 3", 3, 9, 4},
        {kSquare, "0 quad 0 1 2 3", 2, 4, 4},
        {kSquare, "0 tri 0 1 2", 3, 3, 4},
        {{{0, 0, 0}, {1, 0, 0}}, "0 line 0 1", 3, 3, 4},
        {mesh_test::UnitCube(), "0 hex 0 1 2 3 4 5 6 7", 3, 27, 6},
        {mesh_test::UnitCube(), "0 hex 0 1 2 3 4 5 6 7", 2, 8, 6},
        {kTetra, "0 tet 0 1 2 3", 3, 5, 6},
        {kPrism, "0 pris 0 1 2 3 4 5", 2, 6, 6},
        {kPyramid, "0 pyra 0 1 2 3 4", 2, 8, 6},
    };
    const std::string elastic = deformation_test::ElasticSolid(1e4, 0.3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element + " b = " + std::to_string(c.b));
        Reset();
        const Mesh_Group::CElem& e = ElementOf(c.nodes, c.element, elastic);
        ElementStressRecord r(e, c.b, false);
        EXPECT_EQ(r.GaussPoints(), c.G);
        EXPECT_EQ(r.last_stress->Rows(), c.ns);
        EXPECT_EQ(r.last_stress->Cols(), c.G);
        EXPECT_EQ(r.current_stress, r.stress_level_1.get());
        EXPECT_FALSE(r.stress_level_2);
        EXPECT_FALSE(r.plastic_strain || r.yield_stress || r.model_history || r.camclay_history_1);
        EXPECT_FALSE(r.band_points);
        EXPECT_TRUE(r.band_angles.empty());
    }
    // The history of each model.
    struct Model
    {
        const char* plasticity;
        int rows;
    };
    const Model models[] = {{"DRUCKER-PRAGER", 5}, {"SINGLE_YIELD_SURFACE", 23}, {"CAM-CLAY", 10}};
    for (const Model& m : models)
    {
        SCOPED_TRACE(m.plasticity);
        Reset();
        std::string parameters;
        for (int i = 0; i < m.rows; ++i) parameters += "1\n";
        const Mesh_Group::CElem& e = ElementOf(
            mesh_test::UnitCube(), "0 hex 0 1 2 3 4 5 6 7",
            deformation_test::ElasticSolid(1e4, 0.3,
                                           std::string("$PLASTICITY\n") + m.plasticity + "\n" +
                                               parameters + "$CREEP LUBBY2\n1 2 3 4 5 6 7\n"));
        ElementStressRecord r(e, 2, true);
        ASSERT_TRUE(r.plastic_strain && r.yield_stress && r.stress_level_2);
        EXPECT_EQ(r.plastic_strain->Rows(), 8);
        EXPECT_EQ(r.yield_stress->Cols(), 1);
        const bool single = std::string(m.plasticity) == "SINGLE_YIELD_SURFACE";
        EXPECT_EQ(static_cast<bool>(r.hardening_history), single);
        if (single)
        {
            EXPECT_EQ(r.hardening_history->Rows(), 7);
            EXPECT_EQ(r.hardening_history->Cols(), 8);
        }
        EXPECT_EQ(static_cast<bool>(r.camclay_history_1), std::string(m.plasticity) == "CAM-CLAY");
        // LUBBY2's internal values take the place of the model-2 history.
        ASSERT_TRUE(r.model_history);
        EXPECT_EQ(r.model_history->Rows(), 6);
        EXPECT_EQ(r.model_history->Cols(), 1);
    }
}

// A quadrilateral with b = 3 and no plasticity writes 2 x 4 x 9 doubles and
// 17 bytes; a Drucker-Prager hexahedron with b = 2 the two stress levels of
// 6 x 8, plastic strain and yield value of 8, and the 17 bytes. A record
// read back into a fresh one restores every value bit for bit; a short
// stream is reported.
TEST_F(StressRecord, BinaryForm)
{
    const Mesh_Group::CElem& quad =
        ElementOf(kSquare, "0 quad 0 1 2 3", deformation_test::ElasticSolid(1e4, 0.3));
    ElementStressRecord q(quad, 3, false);
    std::ostringstream quad_bytes;
    q.WriteBinary(quad_bytes);
    EXPECT_EQ(quad_bytes.str().size(), 593u);
    EXPECT_EQ(q.BinarySize(), 593);

    Reset();
    const Mesh_Group::CElem& hex = ElementOf(
        mesh_test::UnitCube(), "0 hex 0 1 2 3 4 5 6 7",
        deformation_test::ElasticSolid(1e4, 0.3, "$PLASTICITY\nDRUCKER-PRAGER\n1\n2\n30\n10\n0\n"));
    ElementStressRecord written(hex, 2, true);
    // Distinct values everywhere, the band included.
    double v = 0.1;
    for (Math_Group::Matrix* m :
         {written.last_stress.get(), written.stress_level_1.get(), written.stress_level_2.get(),
          written.plastic_strain.get(), written.yield_stress.get()})
        for (int i = 0; i < m->Rows(); ++i)
            for (int j = 0; j < m->Cols(); ++j) m->At(i, j) = (v *= -1.37);
    std::ostringstream hex_bytes;
    written.WriteBinary(hex_bytes);
    EXPECT_EQ(hex_bytes.str().size(), 913u);

    written.band_points = std::make_unique<Math_Group::Matrix>(2, 2);
    written.band_points->At(1, 0) = 1.0 / 3.0;
    written.band_angles = {0.7, 2.1};
    written.jump = -3.5e-7;
    written.yield_traction = 1.25e5;
    written.localized = true;
    std::ostringstream bytes;
    written.WriteBinary(bytes);
    EXPECT_EQ(bytes.str().size(), 913u + 4 * 8 + 8);

    ElementStressRecord read(hex, 2, false);
    read.band_points = std::make_unique<Math_Group::Matrix>(2, 2);
    read.band_angles.assign(2, 0.0);
    std::istringstream in(bytes.str());
    ASSERT_TRUE(read.ReadBinary(in));
    auto same = [](const Math_Group::Matrix& a, const Math_Group::Matrix& b)
    {
        for (int i = 0; i < a.Rows(); ++i)
            for (int j = 0; j < a.Cols(); ++j)
            {
                const double x = a.At(i, j), y = b.At(i, j);
                if (std::memcmp(&x, &y, sizeof(double)) != 0) return false;
            }
        return true;
    };
    EXPECT_TRUE(same(*read.last_stress, *written.last_stress));
    EXPECT_TRUE(same(*read.stress_level_1, *written.stress_level_1));
    EXPECT_TRUE(same(*read.plastic_strain, *written.plastic_strain));
    EXPECT_TRUE(same(*read.yield_stress, *written.yield_stress));
    EXPECT_TRUE(same(*read.band_points, *written.band_points));
    EXPECT_EQ(read.band_angles[0], 0.7);
    EXPECT_EQ(read.jump, -3.5e-7);
    EXPECT_EQ(read.yield_traction, 1.25e5);
    EXPECT_TRUE(read.localized);
    // The second level is not written; the read record keeps its own.
    EXPECT_EQ(read.current_stress, read.stress_level_1.get());

    // Short streams: in the matrices, in the last byte.
    for (std::size_t keep : {std::size_t{100}, bytes.str().size() - 1})
    {
        ElementStressRecord shorter(hex, 2, false);
        shorter.band_points = std::make_unique<Math_Group::Matrix>(2, 2);
        shorter.band_angles.assign(2, 0.0);
        std::istringstream cut(bytes.str().substr(0, keep));
        EXPECT_FALSE(shorter.ReadBinary(cut)) << keep;
    }
}

// CopyStressLevel: set, the second level takes the first and becomes the
// current one; clear, the first takes the second.
TEST_F(StressRecord, StressLevels)
{
    const Mesh_Group::CElem& quad =
        ElementOf(kSquare, "0 quad 0 1 2 3", deformation_test::ElasticSolid(1e4, 0.3));
    ElementStressRecord r(quad, 2, true);
    r.stress_level_1->At(1, 2) = 5.0;
    r.CopyStressLevel(true);
    EXPECT_EQ(r.current_stress, r.stress_level_2.get());
    EXPECT_EQ(r.stress_level_2->At(1, 2), 5.0);
    r.stress_level_2->At(1, 2) = 7.0;
    r.CopyStressLevel(false);
    EXPECT_EQ(r.current_stress, r.stress_level_1.get());
    EXPECT_EQ(r.stress_level_1->At(1, 2), 7.0);
    EXPECT_EQ(GaussPointStressTrace(r, 2), 7.0);
}

// A pyramid with one point per direction keeps fewer points than the
// element integrates with; a material group without a solid has none.
TEST_F(StressRecord, RefusedRecords)
{
    const Mesh_Group::CElem& pyramid =
        ElementOf(kPyramid, "0 pyra 0 1 2 3 4", deformation_test::ElasticSolid(1e4, 0.3));
    PMX_EXPECT_FATAL(ElementStressRecord(pyramid, 1, false),
                     "Error in ElementStressRecord: element 0 keeps 1 Gauss points with 1 per "
                     "direction ($ELE_GAUSS_POINTS), but the deformation element integrates it "
                     "with 8");
    Reset();
    ReadSolids(deformation_test::ElasticSolid(1e4, 0.3));
    const Mesh_Group::CElem& other = *AddMesh(kSquare, {"1 quad 0 1 2 3"}).element_list.front();
    PMX_EXPECT_FATAL(ElementStressRecord(other, 3, false),
                     "Error in ElementStressRecord: element 0 has material group 1, for which the "
                     "solid file (.msp) gives no solid; it holds 1 solids");
}
}  // namespace
