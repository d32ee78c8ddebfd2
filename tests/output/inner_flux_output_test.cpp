// The output value FLUX of polyline profiles and point time curves: the
// inner flux of the nodes, written without changing the process's system.
#include <gtest/gtest.h>

#include "fem/assembly_test_support.h"
#include "geometry/gli_reader.h"
#include "geometry/gli_store.h"
#include "output/output_request.h"
#include "output/tecplot_test_support.h"

namespace
{
class InnerFluxOutput : public assembly_test::AssemblyTest
{
protected:
    // Steady groundwater flow (no storage) on two unit squares of two
    // triangles each, head h = 1 - x/2: the Darcy flux q = K/2 along x.
    void SetUp() override
    {
        AssemblyTest::SetUp();
        AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                {"0 tri 0 1 4", "0 tri 0 4 3", "0 tri 1 2 5", "0 tri 1 5 4"});
        ReadMaterials("", assembly_test::Medium(2, kK, "$STORAGE\n1 0.0\n"),
                      assembly_test::Numerics("GROUNDWATER_FLOW"));
        flow = &Create(GROUNDWATER_FLOW);
        SetValues(*flow, [](const assembly_test::Point& x) { return 1.0 - x[0] / 2.0; });
        const std::string base = dir_ / "m";
        dir_.Write("m.gli",
                   "#POINTS\n0 2 0 0\n1 2 1 0\n2 2 0.4 0 $NAME POINT_R\n"
                   "#POLYLINE\n$NAME\nRIGHT\n$POINTS\n0\n1\n#STOP\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GEOReadGliFile(base);
        GEOLIB::readGLIFile(base + ".gli", geo);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        all_meshes.front()->geo_objects = &geo;
        request.SetPcsType(GROUNDWATER_FLOW);
        request.nod_value_names = {"HEAD", "FLUX"};
        request.file_base_name = base;
        request.mesh = all_meshes.front().get();
        request.output_time = 1.0;
        time_step_number = 1;
    }
    void TearDown() override
    {
        GEOClearAll();
        time_step_number = 0;
        AssemblyTest::TearDown();
    }
    const GEOLIB::Polyline* Right() const
    {
        return geo.findPolylineVec(dir_ / "m.gli")->FindElementByName("RIGHT");
    }

    // The last number of a row.
    static double Last(const std::string& row)
    {
        std::istringstream in(row);
        double v = 0.0;
        for (double x; in >> x;) v = x;
        return v;
    }

    static constexpr double kK = 3e-4;
    CNQProcess* flow = nullptr;
    GEOLIB::GEOObjects geo;
    COutput request;
};

TEST_F(InnerFluxOutput, PolylineProfileAndPointCurve)
{
    std::vector<double>& b = flow->equation_system->b;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = 0.5 + i;
    const std::vector<double> rhs = b;
    const double q = kK / 2.0;

    request.SetGeomType(GEO_POLYLINE);
    request.SetGeomObject(const_cast<GEOLIB::Polyline*>(Right()));
    request.geo_name = "RIGHT";
    // The outflow through the right end: half of it at each of its nodes.
    EXPECT_NEAR(request.NODWritePLYDataTEC(1), q, 1e-12 * q);
    const std::vector<std::string> lines =
        tecplot_test::Lines(pmx_test::ReadFile(dir_ / "m_ply_RIGHT_t0_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(lines.size(), 3u + 2u);
    EXPECT_EQ(lines[1], " VARIABLES = \"DIST\" \"HEAD\" \"FLUX\" FLUX_INNER ");
    const int flux = flow->GetNodeValueIndex("FLUX");
    EXPECT_EQ(lines[3].substr(0, 57),
              tecplot_test::Row({0.0, 0.0, flow->FetchNodeValue(2, flux)}).substr(0, 57));
    EXPECT_NEAR(Last(lines[3]), -0.5 * q, 1e-12 * q);
    EXPECT_EQ(b, rhs);  // the writer leaves the system as it found it

    // The node nearest to the point is node 2, with the flux of all its
    // elements on one side.
    request.SetGeomType(GEO_POINT);
    request.SetGeomObject(geo.findPointVec(dir_ / "m.gli")->FindElementByName("POINT_R"));
    request.geo_name = "POINT_R";
    request.nod_value_names = {"FLUX"};
    request.NODWritePNTDataTEC(1.0, 1);
    const std::string row =
        tecplot_test::Lines(pmx_test::ReadFile(dir_ / "m_time_POINT_R_GROUNDWATER_FLOW.tec")).back();
    EXPECT_EQ(row.substr(0, 19), output_test::Sci(1.0) + " ");
    EXPECT_NEAR(Last(row), -0.5 * q, 1e-12 * q);
    EXPECT_EQ(b, rhs);
}
}  // namespace
