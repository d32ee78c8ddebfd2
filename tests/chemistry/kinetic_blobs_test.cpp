// The interfacial areas of the blob classes on the mesh nodes and the check
// of the blob classes.
#include <gtest/gtest.h>

#include "chemistry/kinetic_config.h"
#include "kinetic_test_support.h"
#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"

namespace
{
using kinetic_test::ExpectInOrder;

// The nodes x = 0, 0.5, 1 under the points LEFT, MIDDLE, RIGHT.
class KineticBlobs : public kinetic_test::KineticFile
{
protected:
    // The base fixture is set up first and torn down last, so the mesh exists only while the
    // base's geometry and files do. Two line elements join the three nodes.
    void SetUp() override
    {
        KineticFile::SetUp();
        all_meshes.push_back(
            mesh_test::BuildMesh({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}, {"0 line 0 1", "0 line 1 2"}));
    }
    void TearDown() override
    {
        MSHDestroyAll();
        KineticFile::TearDown();
    }
    // Returns a copy, and at() throws for a missing blob class instead of reading past the end.
    std::vector<double> Areas(std::size_t blob) const { return kinetic_blobs.at(blob)->interfacial_area; }
};

TEST_F(KineticBlobs, AreasOnTheNodesOfTheirGeometry)
{
    // The order of entries matters in the first class: DOMAIN gives 5.0 to all three nodes, then
    // POINT LEFT replaces the value of node 0 with 2.0.
    Read("#BLOB_PROPERTIES\n$NAME\ndomain_then_point\n$INTERFACIAL_AREA\nDOMAIN 5.0\nPOINT LEFT 2.0\n"
         "#BLOB_PROPERTIES\n$NAME\nleft\n$INTERFACIAL_AREA\nPOLYLINE LEFT_HALF 1.0\n"
         "#BLOB_PROPERTIES\n$NAME\nright\n$INTERFACIAL_AREA\nPOLYLINE RIGHT_HALF 3.0\n"
         "SURFACE NOWHERE 4.0\n"
         "#BLOB_PROPERTIES\n$NAME\nnone\n#STOP\n");
    testing::internal::CaptureStderr();
    ConfigureKinBlobs(geo_, geo_name_);
    // The whole error output is compared, so the unknown surface must give exactly one warning and
    // the other entries none.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning in ConfigureKinBlobs: $INTERFACIAL_AREA: surface \"NOWHERE\" does not exist; "
              "the entry is skipped\n");
    // A later entry overwrites an earlier one; each polyline touches its
    // own nodes only; -1 where no entry gives a value.
    EXPECT_EQ(Areas(0), (std::vector<double>{2.0, 5.0, 5.0}));
    // The middle node lies on both polylines, yet each class keeps its own value there: 1.0 here
    // and 3.0 in the next one. The skipped surface leaves the polyline's values in place.
    EXPECT_EQ(Areas(1), (std::vector<double>{1.0, 1.0, -1.0}));
    EXPECT_EQ(Areas(2), (std::vector<double>{-1.0, 3.0, 3.0}));
    EXPECT_EQ(Areas(3), (std::vector<double>{-1.0, -1.0, -1.0}));
}

TEST_F(KineticBlobs, CheckReplacesInvalidValues)
{
    // Sets D50 to the rejected limit 0 and leaves out $GEOMETRY, whose exponent the check then
    // finds negative and replaces.
    Read("#BLOB_PROPERTIES\n$NAME\nb\n$D50\n0\n$CALC_SHERWOOD\n0 0 0\n$INTERFACIAL_AREA\n"
         "POINT RIGHT 2.0\n#STOP\n");
    ConfigureKinBlobs(geo_, geo_name_);
    testing::internal::CaptureStdout();
    CheckKinBlobs();
    // Comparing the full text also fixes the order of the warnings. Only node 2, under RIGHT, has
    // a user value, hence the count of 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nChecking defined blob classes\nb\n"
              "  Warning: D50 <= 0., D50 is set to 1.E-4\n"
              "  Warning: Geometry_expo < 0., Geometry_expo is set to 0.66\n"
              "  Warning: no value for node 0 , Interfacial area is set to zero.\n"
              "  Warning: no value for node 1 , Interfacial area is set to zero.\n"
              "  Values for interfacial Surfaces have been defined for 1 nodes by user.\n");
    const CKinBlob& b = *kinetic_blobs[0];
    EXPECT_EQ(b.d50, 1e-4);
    // Zero is a valid Sherwood value.
    EXPECT_EQ(b.Sh_factor, 0.0);
    EXPECT_EQ(b.Re_expo, 0.0);
    EXPECT_EQ(b.Sc_expo, 0.0);
    EXPECT_EQ(b.Geometry_expo, 0.66);
    // The -1 of nodes 0 and 1 has become 0, while the user's 2.0 is kept.
    EXPECT_EQ(Areas(0), (std::vector<double>{0.0, 0.0, 2.0}));

    // Negative Sherwood values get their defaults.
    Read("#BLOB_PROPERTIES\n$NAME\nc\n$D50\n1e-3\n$CALC_SHERWOOD\n-1 -1 -1\n$GEOMETRY\n0\n#STOP\n");
    // ConfigureKinBlobs is not called for this class, so no node has an area and the reported
    // count is 0.
    testing::internal::CaptureStdout();
    CheckKinBlobs();
    ExpectInOrder(testing::internal::GetCapturedStdout(),
                  {"  Warning: Sh_factor < 0., Sh_factor is set to 1.15\n",
                   "  Warning: Re_expo < 0., Re_expo is set to 0.654\n",
                   "  Warning: Sc_expo < 0., Sc_expo is set to 0.486\n",
                   "  Values for interfacial Surfaces have been defined for 0 nodes by user.\n"});
    EXPECT_EQ(kinetic_blobs[0]->Sh_factor, 1.15);
    // An exponent of exactly 0 given by the user is kept; only negative ones are replaced.
    EXPECT_EQ(kinetic_blobs[0]->Geometry_expo, 0.0);
}

TEST_F(KineticBlobs, NoMesh)
{
    // Removes the mesh made by SetUp, so the configuration must end with the fatal message;
    // TearDown then destroys an already empty mesh list.
    MSHDestroyAll();
    PMX_EXPECT_FATAL(ConfigureKinBlobs(geo_, geo_name_), "No mesh in KRConfig\n");
}
}  // namespace
