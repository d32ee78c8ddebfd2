// The Tecplot files of geometry objects: polyline profiles, point time
// curves, the time-value file and the surface files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "control/base/step_state.h"
#include "output/tecplot_test_support.h"

namespace
{
using namespace tecplot_test;

// Tests the Tecplot writers for requests bound to a polyline, a point or a surface of the strip
// model. The fixture fills one groundwater flow process with known node values; each test then
// reads a request from generated text, calls a COutput writer directly and compares the file or
// console text with what the same value formula predicts. The step number outlives a single test,
// so it is set to 0 on the way in and put back on the way out. The surface fixture further down
// builds on this setup.
class TecplotGeometry : public TecplotModel
{
protected:
    // A groundwater flow on the strip: HEAD (old 0, new 1), FLUX (2).
    void SetUp() override
    {
        TecplotModel::SetUp();
        ReadModel(kStripGeometry, kStripMesh);
        // The 10 nodes and 4 elements have to match kStripMesh. HEAD takes two columns, old and
        // new, which is why FLUX ends up in column 2.
        flow = &AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {"FLUX"}, {}, 10, 4);
        FillValues(*flow, 1);
        saved_step = time_step_number;
        time_step_number = 0;
    }
    void TearDown() override
    {
        time_step_number = saved_step;
        TecplotModel::TearDown();
    }
    // A request of the geometry read from an output request file.
    COutput& GeometryRequest(const std::string& geometry, const std::string& values,
                             const std::string& type = "GROUNDWATER_FLOW")
    {
        // The values are pasted in directly before $GEO_TYPE, so the caller passes whole lines,
        // each with its own line end; otherwise the keyword would run into the last name.
        ReadRequests("#OUTPUT\n $NOD_VALUES\n" + values + " $GEO_TYPE\n  " + geometry +
                     "\n $PCS_TYPE\n  " + type + "\n#STOP\n");
        // The request just read is taken from the end of the list, so a test may call this several
        // times. Each call also runs init() again on the requests read before it.
        COutput& o = *output_requests.back();
        o.output_time = 15.0;
        return o;
    }

    CNQProcess* flow = nullptr;
    int saved_step = 0;
};

TEST_F(TecplotGeometry, PolylineProfileHasOneHeaderAndAZonePerOutput)
{
    COutput& o = GeometryRequest("POLYLINE BOTTOM", "  HEAD\n  NOTHING\n");
    testing::internal::CaptureStdout();
    // Three outputs go to one file whose name keeps t0 throughout, so that number does not follow
    // the step. Only the zone title changes, because the node values stay as SetUp filled them.
    for (int n = 0; n < 3; ++n)
    {
        o.output_time = 10.0 * n;
        EXPECT_EQ(o.NODWritePLYDataTEC(n), 0.0);
    }
    // The name without process is reported on standard output and left out.
    const std::string warning = "Warning in COutput::NODWritePLYDataTEC - no PCS data for NOTHING\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), warning + warning + warning);
    std::string zone;
    // BOTTOM runs from (0,0) to (4,0) through nodes 0 to 4 at unit spacing, so the distance column
    // equals the node number. Column 1 is the new HEAD; an old value from column 0 would fail
    // here.
    for (long n = 0; n < 5; ++n) zone += Sci(n) + " " + Sci(NodeValue(1, 1, n)) + " \n";
    EXPECT_EQ(File("_ply_BOTTOM_t0_GROUNDWATER_FLOW.tec"),
              " TITLE = \"Profiles along polylines\"\n"
              " VARIABLES = \"DIST\" \"HEAD\" \n"
              " ZONE T=\"TIME=0.000000000000e+00\"\n" + zone +
              " ZONE T=\"TIME=1.000000000000e+01\"\n" + zone +
              " ZONE T=\"TIME=2.000000000000e+01\"\n" + zone);
}

TEST_F(TecplotGeometry, PolylineColumns)
{
    // FLUX brings the inner flux, 0 in the initial output; a saturation of
    // a multiphase flow its complement.
    CNQProcess& multi = AddProcess(MULTI_PHASE_FLOW, {"PRESSURE1", "SATURATION1"}, {}, {}, 10, 4);
    multi.type_code = 1212;
    FillValues(multi, 2);
    COutput& o = GeometryRequest("POLYLINE RIGHT", "  FLUX\n  SATURATION1\n", "LIQUID_FLOW");
    // Without a process type the file name loses its process suffix, and one request can draw FLUX
    // from the groundwater flow and SATURATION1 from the multiphase flow.
    o.SetPcsType(INVALID_PROCESS);
    EXPECT_EQ(o.NODWritePLYDataTEC(0), 0.0);
    const std::vector<std::string> lines = Lines(File("_ply_RIGHT_t0.tec"));
    // Title, variables and zone make three lines; RIGHT has only the nodes 4 and 9, which give the
    // two rows.
    ASSERT_EQ(lines.size(), 3u + 2u);
    EXPECT_EQ(lines[1], " VARIABLES = \"DIST\" \"FLUX\" FLUX_INNER \"SATURATION1\" SATURATION2 ");
    // PRESSURE1 fills columns 0 and 1 and SATURATION1 columns 2 and 3, so column 3 is the new
    // saturation. The leading 2 is the fill number given to FillValues for this process.
    const double s = NodeValue(2, 3, 9);
    // The last row is node 9, at distance 1 from the start of RIGHT. Lines() strips the line end
    // that Row() adds, so it is put back before comparing.
    EXPECT_EQ(lines[4] + "\n", Row({1.0, NodeValue(1, 2, 9), 0.0, s, 1.0 - s}));
}

TEST_F(TecplotGeometry, PolylineFailures)
{
    COutput& point = GeometryRequest("POINT WELL", "  HEAD\n");
    testing::internal::CaptureStderr();
    // A successful write returns 0.0 as well, so the return value cannot tell failure from
    // success; the message is the real check. This one goes to the error stream, the missing mesh
    // below to standard output.
    EXPECT_EQ(point.NODWritePLYDataTEC(0), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "COutput::NODWritePLYDataTEC geometric object is not a polyline\n");
    COutput& line = GeometryRequest("POLYLINE BOTTOM", "  HEAD\n");
    // The mesh is cleared only after the request has been read, because init() binds it.
    line.mesh = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(line.NODWritePLYDataTEC(0), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in COutput::NODWritePLYDataTEC - no MSH data\n");
    // This is the second request of the test, hence t1 in the name.
    EXPECT_FALSE(std::filesystem::exists(base + "_ply_BOTTOM_t1_GROUNDWATER_FLOW.tec"));
}

TEST_F(TecplotGeometry, PointTimeCurve)
{
    struct Case
    {
        std::string point, zone;
        long node;
    };
    // The zone names a point by its name when that holds "POINT"; WELL is
    // nearest to node 7.
    const Case cases[] = {{"POINT0", " ZONE T=\"POINT=POINT0\"", 0},
                          {"WELL", " ZONE T=\"POINT=POINTWELL\"", 7}};
    for (const Case& c : cases)
    {
        COutput& o = GeometryRequest("POINT " + c.point, "  HEAD\n");
        // The time column comes from the argument, giving 0, 2.5 and 5, and not from the request's
        // output_time of 15.
        for (int step = 0; step < 3; ++step) o.NODWritePNTDataTEC(2.5 * step, step);
        const std::string h = Sci(NodeValue(1, 1, c.node)) + " \n";
        EXPECT_EQ(File("_time_" + c.point + "_GROUNDWATER_FLOW.tec"),
                  " TITLE = \"Time curves in points\"\n"
                  " VARIABLES = \"TIME \"  \"HEAD\" \n" +
                      c.zone + "\n" + Sci(0.0) + " " + h + Sci(2.5) + " " + h + Sci(5.0) + " " + h)
            << c.point;
    }
    // FLUX is the inner flux of the request's process, 0 at step 0.
    COutput& o = GeometryRequest("POINT WELL", "  FLUX\n");
    o.NODWritePNTDataTEC(0.0, 0);
    // The name carries no request number, so this request shares its file with the WELL case
    // above; only the last row belongs to the call just made.
    EXPECT_EQ(Lines(File("_time_WELL_GROUNDWATER_FLOW.tec")).back(), Sci(0.0) + " " + Sci(0.0) + " ");
}

TEST_F(TecplotGeometry, TimeValueFileHasItsHeaderBeforeTheFirstRow)
{
    COutput& o = GeometryRequest("POLYLINE BOTTOM", "  HEAD\n");
    o.WriteTimeValueTEC(1.5);
    // The time is read from output_time at each call, so the rows show 15 and then 20 under a
    // single header.
    o.output_time = 20.0;
    o.WriteTimeValueTEC(-2.0);
    EXPECT_EQ(File("_POLYLINE_BOTTOM_TIM_GROUNDWATER_FLOW.tec"),
              "VARIABLES = \"Time\",\"Value\"\nZONE T=BOTTOM\n" + Sci(15.0) + " " + Sci(1.5) +
                  "\n" + Sci(20.0) + " " + Sci(-2.0) + "\n");
}
}  // namespace

namespace
{
// Adds requests on RIGHT_PART, the surface bounded by the corners (2,0), (4,0), (4,1) and (2,1).
class TecplotSurface : public TecplotGeometry
{
protected:
    COutput& SurfaceRequest(const std::string& values, const std::string& extra = "")
    {
        // The extra text lands after the process type and before #STOP, so it can add further
        // keywords such as $DIS_TYPE; like the values it must end its own lines.
        ReadRequests("#OUTPUT\n $NOD_VALUES\n" + values +
                     " $GEO_TYPE\n  SURFACE RIGHT_PART\n $PCS_TYPE\n  GROUNDWATER_FLOW\n" + extra +
                     "#STOP\n");
        COutput& o = *output_requests.back();
        o.output_time = 15.0;
        return o;
    }
    // The nodes of the surface's two quadrilaterals.
    const std::vector<long> surface_nodes = {2, 3, 4, 7, 8, 9};
};

TEST_F(TecplotSurface, FluxWeightedAverage)
{
    std::vector<long> nodes;
    mesh->CollectNodesOnSurface(*GEOSurfaceByName("RIGHT_PART"), nodes);
    std::sort(nodes.begin(), nodes.end());
    // The sums below rely on this node set, so the test stops here if the surface picks up other
    // nodes. Sorting first makes the collection order irrelevant.
    ASSERT_EQ(nodes, surface_nodes);
    COutput& o = SurfaceRequest("  HEAD\n  FLUX\n", " $DIS_TYPE\n  AVERAGE\n");
    // Flux weights |F| = 1, 2, ... on the surface nodes, negative ones too.
    for (long n = 0; n < 10; ++n) flow->StoreNodeValue(n, 2, n % 2 ? -(n + 1.0) : n + 1.0);
    // The weights on the surface are 3, 4, 5, 8, 9 and 10, together 39. The signed fluxes times
    // their weights sum to 9 - 16 + 25 - 64 + 81 - 100 = -65, so the FLUX average is about -1.67:
    // the sign counts in the value but not in the weight.
    o.NODWriteSFCAverageDataTEC(0.0, 0);
    // Without any flux the values are averaged plainly.
    for (long n = 0; n < 10; ++n) flow->StoreNodeValue(n, 2, 0.0);
    // With all weights 0 a weighted mean would divide by zero, so each of the six nodes counts one
    // sixth instead.
    o.NODWriteSFCAverageDataTEC(1.0, 1);

    double weighted_head = 0, weighted_flux = 0, weights = 0, plain_head = 0;
    for (long n : surface_nodes)
    {
        const double w = n + 1.0;
        weighted_head += w * NodeValue(1, 1, n);
        weighted_flux += w * (n % 2 ? -w : w);
        weights += w;
        plain_head += NodeValue(1, 1, n) / 6.0;
    }
    EXPECT_EQ(File("_TBC_SURFACE_RIGHT_PART.tec"),
              " TITLE = \"Time curve at surface\"\n VARIABLES = Time HEAD FLUX \n"
              " ZONE T=\"SFC=RIGHT_PART\"\n" +
                  Row({0.0, weighted_head / weights, weighted_flux / weights}) +
                  Row({1.0, plain_head, 0.0}));
}

TEST_F(TecplotSurface, AverageNeedsSurfaceMeshAndFluxes)
{
    COutput& o = SurfaceRequest("  HEAD\n", " $DIS_TYPE\n  AVERAGE\n");
    struct Case
    {
        std::function<void()> change;
        std::string message;
    };
    // The order matters: the second case first restores the surface name, or the geometry warning
    // would come again, and it destroys the meshes last because the loop cannot bring them back.
    const Case cases[] = {
        {[&] { o.geo_name = "NONE"; },
         "Warning in COutput::NODWriteSFCAverageDataTEC - no GEO data\n"},
        {[&]
         {
             o.geo_name = "RIGHT_PART";
             MSHDestroyAll();
         },
         "Warning in COutput::NODWriteSFCAverageDataTEC - no MSH data\n"},
    };
    for (const Case& c : cases)
    {
        c.change();
        testing::internal::CaptureStdout();
        o.NODWriteSFCAverageDataTEC(0.0, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(base + "_TBC_SURFACE_RIGHT_PART.tec"));
}

TEST_F(TecplotSurface, ProfileGoesToTheWorkingFolder)
{
    const std::filesystem::path saved = std::filesystem::current_path();
    // The writer uses a name relative to the working folder, which belongs to the whole process.
    // It is restored before the first ASSERT, so an early return cannot leave later tests in the
    // temporary folder.
    std::filesystem::current_path(dir.path());
    COutput& o = SurfaceRequest("  HEAD\n  FLUX\n");
    o.WriteSurfaceProfileTEC(3);
    std::filesystem::current_path(saved);
    const std::vector<std::string> lines =
        Lines(pmx_test::ReadFile(dir / "GROUNDWATER_FLOW_sfc_RIGHT_PART_t3.tec"));
    ASSERT_EQ(lines.size(), 3u + 6u);
    EXPECT_EQ(lines[0], " TITLE = \"Profile at surface\"");
    EXPECT_EQ(lines[1], " VARIABLES = \"X\",\"Y\",\"Z\",HEAD,FLUX,");
    EXPECT_EQ(lines[2], " ZONE T=\"TIME=1.500000000000e+01\"");
    // HEAD at its new level, FLUX at its only column.
    std::vector<std::string> rows(lines.begin() + 3, lines.end());
    // Both sides are sorted as text, so the order in which the writer visits the nodes does not
    // matter.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> expected;
    for (long n : surface_nodes)
    {
        const Mesh_Group::CNode& node = *mesh->node_list[n];
        const std::string row = Row({node.x, node.y, node.z, NodeValue(1, 1, n), NodeValue(1, 2, n)});
        // Only the line end is cut off; the blank after the last number stays, as it does in the
        // lines read from the file.
        expected.push_back(row.substr(0, row.size() - 1));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
}

TEST_F(TecplotSurface, ElementFileIsNotWritten)
{
    COutput& o = SurfaceRequest("  HEAD\n");
    o.ele_value_names = {"VOLUME"};
    testing::internal::CaptureStdout();
    o.WriteSurfaceElementFileTEC();
    // The expected text holds the message once, so the second call has to stay silent.
    o.WriteSurfaceElementFileTEC();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "COutput::ELEWriteSFC_TECData - implementation not finished\n");
    EXPECT_FALSE(std::filesystem::exists(base + "_surface_ele_GROUNDWATER_FLOW.tec"));
}
}  // namespace
