// The main road from end to end: models are read, stepped and written, and
// their results equal the exact answers (the groundwater and tracer examples
// of examples/, and a steady flow through a strip of triangles).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "output/tecplot_test_support.h"

namespace
{
using namespace tecplot_test;

// The numbers of the rows of a Tecplot zone that follow its zone line.
std::vector<std::vector<double>> ZoneRows(const std::vector<std::string>& lines, std::size_t zone_line,
                                          std::size_t count)
{
    std::vector<std::vector<double>> rows;
    for (std::size_t i = zone_line + 1; i < lines.size() && rows.size() < count; ++i)
    {
        std::istringstream in(lines[i]);
        std::vector<double> row;
        for (double v; in >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::size_t> ZoneLines(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) at.push_back(i);
    return at;
}

TEST(ExampleRun, GroundwaterStripReachesTheExactHeadAndFlow)
{
    pmx_test::TempDir dir;
    const std::filesystem::path example =
        std::filesystem::path(PMX_TEST_DATA) / ".." / ".." / "examples" / "groundwater_strip";
    for (const auto& entry : std::filesystem::directory_iterator(example))
        if (entry.path().filename().string().rfind("strip.", 0) == 0)
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
    const ProgramResult r = pmx_test::RunPmxProgram({"strip"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    auto file = [&](const std::string& suffix) { return pmx_test::ReadFile(dir / ("strip" + suffix)); };

    // h = 10 - 0.2 x after the strip has filled; the solver's tolerance and
    // the decay of the start (a factor 0.17 per step) leave 1e-9.
    const std::vector<std::string> domain = Lines(file("_domain_GROUNDWATER_FLOW_quad.tec"));
    const std::vector<std::size_t> zones = ZoneLines(domain, "ZONE");
    ASSERT_EQ(zones.size(), 11u);  // steps 0, 2, ..., 20
    EXPECT_EQ(CountLines(file("_domain_GROUNDWATER_FLOW_quad.tec"), "VARIABLES"), 11);
    const auto first = ZoneRows(domain, zones.front(), 55);
    const auto last = ZoneRows(domain, zones.back(), 55);
    ASSERT_EQ(last.size(), 55u);
    for (std::size_t n = 0; n < 55; ++n)
    {
        ASSERT_EQ(last[n].size(), 4u);
        EXPECT_EQ(first[n][3], 8.0);
        EXPECT_NEAR(last[n][3], 10.0 - 0.2 * last[n][0], 1e-9) << n;
    }

    // The viewer reads the same heads from the .vtu of the same steps.
    EXPECT_EQ(RunTecplotCheck({{dir / "strip_domain_GROUNDWATER_FLOW_quad.tec", 0,
                                dir / "strip_GROUNDWATER_FLOW0.vtu"},
                               {dir / "strip_domain_GROUNDWATER_FLOW_quad.tec", 10,
                                dir / "strip_GROUNDWATER_FLOW20.vtu"}}),
              0);
    const std::string pvd = file("_GROUNDWATER_FLOW.pvd");
    EXPECT_EQ(CountLines(pvd, "    <DataSet"), 5);
    for (int step : {0, 5, 10, 15, 20})
        EXPECT_TRUE(std::filesystem::exists(dir / ("strip_GROUNDWATER_FLOW" + std::to_string(step) + ".vtu")));

    // The profile along the middle: one header, a zone of 11 nodes per output.
    const std::string middle = file("_ply_MIDDLE_t2_GROUNDWATER_FLOW.tec");
    EXPECT_EQ(CountLines(middle, " VARIABLES"), 1);
    const std::vector<std::string> middle_lines = Lines(middle);
    const std::vector<std::size_t> middle_zones = ZoneLines(middle_lines, " ZONE");
    ASSERT_EQ(middle_zones.size(), 11u);
    const auto profile = ZoneRows(middle_lines, middle_zones.back(), 11);
    ASSERT_EQ(profile.size(), 11u);
    for (const auto& row : profile) EXPECT_NEAR(row[1], 10.0 - 0.2 * row[0], 1e-9);

    // The time curve has a row at every call: step 0 and the 20 steps.
    const std::vector<std::string> curve = Lines(file("_time_OBSERVATION_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(curve.size(), 3u + 21u);
    EXPECT_NEAR(std::stod(curve.back().substr(curve.back().find(' '))), 9.0, 1e-9);

    // The flow through the outflow end: K dh/L times the section 4 m.
    const std::vector<std::string> outflow = Lines(file("_POLYLINE_RIGHT_TIM_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(outflow.size(), 2u + 21u);
    const double Q = 1e-4 * 2.0 / 10.0 * 4.0;
    EXPECT_NEAR(std::stod(outflow.back().substr(outflow.back().find(' '))), Q, 1e-6 * Q);
    // Along the middle line, which runs with the flow, nothing crosses.
    const std::vector<std::string> along = Lines(file("_POLYLINE_MIDDLE_TIM_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(along.size(), 2u + 21u);
    EXPECT_NEAR(std::stod(along.back().substr(along.back().find(' '))), 0.0, 1e-6 * Q);
}

TEST(ExampleRun, SteadyFlowThroughTheOutflowEnd)
{
    // Steady groundwater flow through 0 <= x <= 3, 0 <= y <= 1 (the strip of
    // the flow-step fixtures, here in triangles), K = 3e-4, head 1 at x = 0
    // and 0 at x = 3: Q = K (1 - 0) / 3 * 1 m = 1e-4 through the right end.
    pmx_test::TempDir dir;
    const std::string model = std::string(PMX_TEST_DATA) + "/flow_steps/groundwater_square";
    for (const char* extension : {".pcs", ".gli", ".bc", ".tim", ".num", ".mmp"})
        std::filesystem::copy_file(model + "/m" + extension, dir / (std::string("m") + extension));
    dir.Write("m.msh",
              "#FEM_MSH\n$NODES\n8\n0 0 0 0\n1 1 0 0\n2 2 0 0\n3 3 0 0\n"
              "4 0 1 0\n5 1 1 0\n6 2 1 0\n7 3 1 0\n$ELEMENTS\n6\n"
              "0 0 tri 0 1 5\n1 0 tri 0 5 4\n2 0 tri 1 2 6\n3 0 tri 1 6 5\n"
              "4 0 tri 2 3 7\n5 0 tri 2 7 6\n#STOP\n");
    // The profile of the inner fluxes along the right end, and the flux of
    // the element velocities through it, at the end of each step.
    dir.Write("m.out",
              "#OUTPUT\n $NOD_VALUES\n  HEAD\n  FLUX\n $GEO_TYPE\n  POLYLINE RIGHT\n"
              " $PCS_TYPE\n  GROUNDWATER_FLOW\n $TIM_TYPE\n  STEPS 1\n#STOP\n");
    const ProgramResult r = pmx_test::RunPmxProgram({"m"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    const double Q = 3e-4 / 3.0;

    // Each row of the profile: distance, head, FLUX, FLUX_INNER; half the
    // outflow leaves through each of the two nodes.
    const std::vector<std::string> profile = Lines(pmx_test::ReadFile(dir / "m_ply_RIGHT_t0_GROUNDWATER_FLOW.tec"));
    const std::vector<std::size_t> zones = ZoneLines(profile, " ZONE");
    ASSERT_EQ(zones.size(), 3u);  // steps 0, 1, 2
    for (const auto& row : ZoneRows(profile, zones.back(), 2))
    {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_NEAR(row[1], 0.0, 1e-12);
        EXPECT_NEAR(row[3], -0.5 * Q, 1e-6 * Q);
    }
    // The time-value file: after each step the sum of the inner fluxes, then
    // the flux of the element velocities; at step 0 only the latter (0).
    const std::vector<std::string> totals = Lines(pmx_test::ReadFile(dir / "m_POLYLINE_RIGHT_TIM_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(totals.size(), 2u + 1u + 2u + 2u);
    EXPECT_NEAR(std::stod(totals[2].substr(totals[2].find(' '))), 0.0, 1e-300);
    for (std::size_t i = 3; i < totals.size(); ++i)
        EXPECT_NEAR(std::stod(totals[i].substr(totals[i].find(' '))), Q, 1e-6 * Q) << totals[i];
}

TEST(ExampleRun, TracerPlumeFollowsOgataBanks)
{
    pmx_test::TempDir dir;
    const std::filesystem::path example =
        std::filesystem::path(PMX_TEST_DATA) / ".." / ".." / "examples" / "tracer_plume";
    for (const auto& entry : std::filesystem::directory_iterator(example))
        if (entry.path().filename().string().rfind("plume.", 0) == 0)
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
    const ProgramResult r = pmx_test::RunPmxProgram({"plume"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    // The last zone of the middle profile against the exact solution, within
    // the 0.005 that the README states.
    const std::vector<std::string> middle =
        Lines(pmx_test::ReadFile(dir / "plume_ply_MIDDLE_t1_MASS_TRANSPORT.tec"));
    const std::vector<std::size_t> zones = ZoneLines(middle, " ZONE");
    ASSERT_EQ(zones.size(), 6u);  // steps 0, 20, ..., 100
    const auto rows = ZoneRows(middle, zones.back(), 101);
    ASSERT_EQ(rows.size(), 101u);
    const double u = 4e-5, D = 4e-5, t = 1.25e6, w = 2.0 * std::sqrt(D * t);
    for (const auto& row : rows)
    {
        ASSERT_EQ(row.size(), 2u);
        const double x = row[0];
        const double exact =
            0.5 * (std::erfc((x - u * t) / w) + std::exp(u * x / D) * std::erfc((x + u * t) / w));
        EXPECT_NEAR(row[1], exact, 0.005) << x;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "plume_MASS_TRANSPORT100.vtu"));
}

// The channel of the overland flow example settles on the normal depth of
// Manning's law, 0.454150 m, at every node of its last profile (within 1e-9
// m, the README's figure), its head parallel to the bed.
TEST(ExampleRun, OverlandChannelReachesTheNormalDepth)
{
    pmx_test::TempDir dir;
    const std::filesystem::path example =
        std::filesystem::path(PMX_TEST_DATA) / ".." / ".." / "examples" / "overland_channel";
    for (const auto& entry : std::filesystem::directory_iterator(example))
        if (entry.path().filename().string().rfind("channel.", 0) == 0)
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
    const ProgramResult r = pmx_test::RunPmxProgram({"channel"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    const double d = std::pow(2.0 * 0.03 / (5.0 * std::sqrt(0.002)), 0.6);
    const std::vector<std::string> profile =
        Lines(pmx_test::ReadFile(dir / "channel_ply_CHANNEL_t0_OVERLAND_FLOW.tec"));
    const std::vector<std::size_t> zones = ZoneLines(profile, " ZONE");
    ASSERT_EQ(zones.size(), 6u);  // steps 0, 10, ..., 50
    const auto rows = ZoneRows(profile, zones.back(), 41);
    ASSERT_EQ(rows.size(), 41u);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        ASSERT_EQ(rows[i].size(), 3u);
        EXPECT_NEAR(rows[i][2], d, 1e-9) << i;
        EXPECT_NEAR(rows[i][1], 1.0 - 0.002 * 5.0 * static_cast<double>(i) + d, 1e-9) << i;
    }
}
}  // namespace

TEST(ExampleRun, BoxOfHexahedraTakesTheExactLinearHead)
{
    // The 3-D fixture: a Darcy flux q = 1e-5 m/s enters the box across its
    // left face (x = 0), the head is 8 m on its right face (x = 4 m), K =
    // 1e-4 m/s: h = 8 + (q / K)(4 - x), which trilinear hexahedra hold
    // exactly; the solver's tolerance leaves 1e-9.
    pmx_test::TempDir dir;
    const std::filesystem::path box = std::filesystem::path(PMX_TEST_DATA) / "box";
    for (const auto& entry : std::filesystem::directory_iterator(box))
        if (entry.path().filename().string().rfind("m.", 0) == 0)
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
    const ProgramResult r = pmx_test::RunPmxProgram({"m"}, "", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output << r.errors;
    const auto exact = [](double x) { return 8.0 + 0.1 * (4.0 - x); };

    // Along the axis: distance from the left face, head.
    const std::vector<std::string> axis = Lines(pmx_test::ReadFile(dir / "m_ply_AXIS_t1_GROUNDWATER_FLOW.tec"));
    const std::vector<std::size_t> zones = ZoneLines(axis, " ZONE");
    ASSERT_EQ(zones.size(), 2u);  // steps 0 and 1
    const auto rows = ZoneRows(axis, zones.back(), 5);
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows)
    {
        ASSERT_EQ(row.size(), 2u);
        EXPECT_NEAR(row[1], exact(row[0]), 1e-9) << row[0];
    }
    // The middle of the box after the step.
    const std::vector<std::string> middle = Lines(pmx_test::ReadFile(dir / "m_time_MIDDLE_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(middle.size(), 3u + 2u);
    EXPECT_NEAR(std::stod(middle.back().substr(middle.back().find(' '))), exact(2.0), 1e-9);
    // Every node of the left face after the step (a file per step): x, y,
    // z, head.
    const std::vector<std::string> face = Lines(pmx_test::ReadFile(dir / "GROUNDWATER_FLOW_sfc_LEFT_t1.tec"));
    const std::vector<std::size_t> face_zones = ZoneLines(face, " ZONE");
    ASSERT_EQ(face_zones.size(), 1u);
    const auto nodes = ZoneRows(face, face_zones.back(), 9);
    ASSERT_EQ(nodes.size(), 9u);
    for (const auto& node : nodes)
    {
        ASSERT_EQ(node.size(), 4u);
        EXPECT_EQ(node[0], 0.0);
        EXPECT_NEAR(node[3], exact(0.0), 1e-9);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "m_GROUNDWATER_FLOW1.vtu"));
}
