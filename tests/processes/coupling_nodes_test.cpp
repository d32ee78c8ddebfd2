// Coupling values between processes through the nodes of a shared surface
// ($CPL_TYPE): the surface water (OVERLAND_FLOW, layered GROUNDWATER_FLOW)
// and the unsaturated zone (RICHARDS_FLOW) on meshes of the 2 m x 2 m
// square at z = 0. The processes are created on their meshes, the tests
// set their node values and call the coupling on zeroed systems.
#include <cmath>
#include <map>

#include "conditions/nodal_source_value.h"
#include "geometry/gli_store.h"
#include "process_test_support.h"
#include "solvers/linear_solver_record.h"

namespace
{
using Point = std::array<double, 3>;

// Surface node k of the 3 x 3 grid: (k mod 3, k div 3, z).
Point GridPoint(int k, double z)
{
    return {double(k % 3), double(k / 3), z};
}

// The eight triangles of the grid, two per unit square split along the
// diagonal from its lower-left corner.
std::vector<std::array<int, 3>> GridTriangles()
{
    std::vector<std::array<int, 3>> triangles;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
        {
            const int n = 3 * r + c;
            triangles.push_back({n, n + 1, n + 4});
            triangles.push_back({n, n + 4, n + 3});
        }
    return triangles;
}

class CouplingNodes : public process_test::ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        dir_.Write("m.gli", process_test::kSquareGeometry);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GEOReadGliFile(dir_ / "m");
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        ProcessTest::TearDown();
        GEOClearAll();
    }

    // The triangle grid at z = 0 for the process type, on the geometry
    // named; with_loose_node adds node 9 at (0.5, 1.5, 0) in no element.
    CFEMesh& SurfaceMesh(const std::string& type, const std::string& geo,
                         bool with_loose_node = false)
    {
        std::vector<Point> nodes;
        for (int k = 0; k < 9; ++k) nodes.push_back(GridPoint(k, 0.0));
        if (with_loose_node) nodes.push_back({0.5, 1.5, 0.0});
        std::vector<std::string> elements;
        for (const auto& t : GridTriangles())
            elements.push_back("0 tri " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " +
                               std::to_string(t[2]));
        return Named(AddMesh(nodes, elements), type, geo, 0);
    }
    // Prisms below the grid, down to z = -1 in `layers` layers. The node
    // layers are numbered from the bottom when bottom_first, else from the
    // top with each layer's grid nodes in reverse order (node k of the top
    // layer sits above grid node 8 - k).
    CFEMesh& PrismMesh(const std::string& type, const std::string& geo, int layers,
                       bool bottom_first)
    {
        std::vector<Point> nodes;
        auto id = [&](int layer_from_top, int k)
        { return bottom_first ? 9 * (layers - layer_from_top) + k : 9 * layer_from_top + (8 - k); };
        nodes.resize(static_cast<std::size_t>(9 * (layers + 1)));
        for (int l = 0; l <= layers; ++l)
            for (int k = 0; k < 9; ++k)
                nodes[static_cast<std::size_t>(id(l, k))] = GridPoint(k, -double(l) / layers);
        std::vector<std::string> elements;
        for (int l = 0; l < layers; ++l)
            for (const auto& t : GridTriangles())
            {
                std::string e = "0 pris";
                for (int k : t) e += " " + std::to_string(id(l, k));
                for (int k : t) e += " " + std::to_string(id(l + 1, k));
                elements.push_back(e);
            }
        return Named(AddMesh(nodes, elements), type, geo, layers);
    }
    static CFEMesh& Named(CFEMesh& mesh, const std::string& type, const std::string& geo,
                          int layers)
    {
        mesh.pcs_type_name = type;
        mesh.geo_name = geo;
        mesh.SetNumberOfLayers(layers);
        return mesh;
    }

    // A process of the type coupled to cpl ("" leaves $CPL_TYPE out).
    CNQProcess& Coupled(ProcessTypeId type, const std::string& cpl)
    {
        AddTimeControl(ProcessTypeName(type));
        return AddProcess(type, cpl.empty() ? "" : "$CPL_TYPE\n" + cpl + "\n");
    }
    void Create() { ConfigureAndCreate(); }
    // A process of the type on the prisms below the grid, coupled to the
    // OVERLAND_FLOW process on the grid; both created on the geometry
    // named. Answers the lower process; the upper one is the first.
    CNQProcess& Below(ProcessTypeId type, const std::string& geo, int layers, bool bottom_first)
    {
        SurfaceMesh("OVERLAND_FLOW", geo);
        PrismMesh(ProcessTypeName(type), geo, layers, bottom_first);
        Coupled(OVERLAND_FLOW, "");
        CNQProcess& p = Coupled(type, "OVERLAND_FLOW");
        Create();
        return p;
    }
    // A process of the surface type on the grid of TOP, coupled to the
    // partner type, above a one-layer prism mesh of the partner's own
    // process; both created. Answers the surface process.
    CNQProcess& Above(ProcessTypeId partner, ProcessTypeId surface = OVERLAND_FLOW,
                      bool with_loose_node = false)
    {
        SurfaceMesh(ProcessTypeName(surface), "TOP", with_loose_node);
        PrismMesh(ProcessTypeName(partner), "TOP", 1, true);
        CNQProcess& p = Coupled(surface, ProcessTypeName(partner));
        Coupled(partner, "");
        Create();
        return p;
    }

    static void Fill(CNQProcess& p, const std::string& name, const std::vector<double>& values)
    {
        const int column = p.GetNodeValueIndex(name);
        ASSERT_GE(column, 0) << name;
        for (std::size_t k = 0; k < values.size(); ++k)
            p.StoreNodeValue(static_cast<long>(k), column, values[k]);
    }
    static double Value(const CNQProcess& p, const std::string& name, long node, int offset = 0)
    {
        return p.FetchNodeValue(node, p.GetNodeValueIndex(name) + offset);
    }
    // SetCPL on a zeroed right-hand side; answers what it printed.
    static std::string Couple(CNQProcess& p)
    {
        std::fill(p.equation_system->b.begin(), p.equation_system->b.end(), 0.0);
        testing::internal::CaptureStdout();
        p.SetCPL();
        return testing::internal::GetCapturedStdout();
    }
    static const std::vector<double>& Rhs(const CNQProcess& p) { return p.equation_system->b; }

    pmx_test::TempDir dir_;
    static bool RhsIsZero(const CNQProcess& p)
    {
        return std::all_of(Rhs(p).begin(), Rhs(p).end(), [](double b) { return b == 0.0; });
    }
};

// Depths 0.1, 0.2, ... at the grid nodes.
std::vector<double> Depths(int n = 9)
{
    std::vector<double> d;
    for (int k = 0; k < n; ++k) d.push_back(0.1 * (k + 1));
    return d;
}

TEST_F(CouplingNodes, NoPartnerNamed)
{
    SurfaceMesh("OVERLAND_FLOW", "TOP");
    CNQProcess& p = Coupled(OVERLAND_FLOW, "");
    Create();
    Fill(p, "FLUX", std::vector<double>(9, 5.0));
    // The default, an empty entry, and a word that names no process type.
    for (const char* cpl : {"PARTITIONED", "", "MONOLITHIC"})
    {
        p.cpl_type_name = cpl;
        EXPECT_EQ(Couple(p), "") << cpl;
        EXPECT_TRUE(RhsIsZero(p)) << cpl;
        EXPECT_EQ(Value(p, "FLUX", 0), 5.0) << cpl;
    }
}

// A missing partner, partner mesh or surface: one line, nothing changed,
// the run goes on.
TEST_F(CouplingNodes, PartnerNotFound)
{
    CNQProcess& p = Above(RICHARDS_FLOW);
    CNQProcess& richards = *process_list[1];
    CFEMesh& richards_mesh = *richards.mesh;
    p.cpl_type_name = "HEAT_TRANSPORT";
    Fill(p, "WDEPTH", Depths());
    Fill(p, "FLUX", std::vector<double>(9, 5.0));
    EXPECT_EQ(Couple(p), "Fatal error in CNQProcess::SetCPL: no PCS data\n");
    p.cpl_type_name = "RICHARDS_FLOW";
    richards.mesh = nullptr;
    EXPECT_EQ(Couple(p), "Fatal error in CNQProcess::SetCPL: no MSH data\n");
    richards.mesh = &richards_mesh;
    richards_mesh.geo_name = "NOWHERE";
    EXPECT_EQ(Couple(p), "Fatal error in CNQProcess::SetCPL: no GEO data\n");
    EXPECT_TRUE(RhsIsZero(p));
    EXPECT_EQ(Value(p, "FLUX", 0), 5.0);
}

// The surface water above a RICHARDS_FLOW mesh: -0.02314 WDEPTH / A at
// each own coupling node, A its patch area; the last value into FLUX (the
// head tables' only FLUX column) at the first coupling node.
TEST_F(CouplingNodes, SurfaceWaterLeaksIntoTheUnsaturatedZone)
{
    CNQProcess& p = Above(RICHARDS_FLOW);
    const std::vector<double> depths = Depths();
    Fill(p, "WDEPTH", depths);
    EXPECT_EQ(Couple(p),
              "      ->CPL: RICHARDS_FLOW: CPL nodes = 9\n"
              "      ->CPL: OVERLAND_FLOW: CPL nodes = 9\n");
    for (long k = 0; k < 9; ++k)
    {
        const double expected = -0.02314 * depths[k] / process_test::kGridPatchAreas[k];
        // The patch areas are sums of cross products: a few roundings.
        EXPECT_NEAR(Rhs(p)[k], expected, 1e-14 * std::fabs(expected)) << k;
        EXPECT_EQ(Value(p, "WDEPTH", k), depths[k]);
    }
    EXPECT_NEAR(Value(p, "FLUX", 0), -0.02314 * 0.9 / (1.0 / 3), 1e-15);
    EXPECT_EQ(Value(p, "COUPLING", 0), 0.0);
}

// A coupling node in no triangle has no patch area: it gets nothing, with a
// warning; the others are coupled.
TEST_F(CouplingNodes, NodeWithoutPatchArea)
{
    CNQProcess& p = Above(RICHARDS_FLOW, OVERLAND_FLOW, true);
    Fill(p, "WDEPTH", Depths(10));
    const std::string out = Couple(p);
    EXPECT_NE(out.find("      ->CPL: OVERLAND_FLOW: CPL nodes = 10\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Warning in CNQProcess::SetCPL: node 9 of OVERLAND_FLOW has no patch area; "
                       "it gets no coupling value\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(Rhs(p)[9], 0.0);
    EXPECT_NEAR(Rhs(p)[4], -0.02314 * 0.5, 1e-15);
    for (double b : Rhs(p)) EXPECT_TRUE(std::isfinite(b));
}

// RICHARDS_FLOW under an OVERLAND_FLOW mesh: at each source-term node,
// 0.02314 * 0.01 times the mean partner depth over the lowest-numbered
// element at the partner node nearest to it (the two meshes number their
// nodes differently); the last value into the second FLUX column.
TEST_F(CouplingNodes, SurfaceWaterInfiltrates)
{
    CNQProcess& p = Below(RICHARDS_FLOW, "TOP", 1, true);
    CNQProcess& overland = *process_list[0];
    const std::vector<double> depths = Depths();
    Fill(overland, "WDEPTH", depths);
    // Richards nodes 9 + k lie on grid node k: 9 on node 0 (element 0:
    // nodes 0 1 4), 13 on node 4 (element 0 too), 17 on node 8 (element 6:
    // nodes 4 5 8).
    for (long n : {13L, 9L, 17L})
    {
        p.st_nodes.push_back(std::make_shared<CNodalSourceValue>());
        p.st_nodes.back()->msh_node_number = p.st_nodes.back()->geo_node_number = n;
    }
    const std::string out = Couple(p);
    EXPECT_EQ(out,
              "      ->CPL: OVERLAND_FLOW: CPL nodes = 9\n"
              "      ->CPL: RICHARDS_FLOW: CPL nodes = 9\nCPL value = 0\n");
    const double f = 0.02314 * 0.01;
    const double element0 = (0.1 + 0.2 + 0.5) / 3, element6 = (0.5 + 0.6 + 0.9) / 3;
    std::vector<double> expected(18, 0.0);
    expected[9] = expected[13] = f * element0;
    expected[17] = f * element6;
    for (std::size_t n = 0; n < 18; ++n) EXPECT_NEAR(Rhs(p)[n], expected[n], 1e-18) << n;
    // The first own coupling node is the top node 9; the second FLUX column.
    EXPECT_NEAR(Value(p, "FLUX", 9, 1), f * element6, 1e-18);
    EXPECT_EQ(Value(p, "FLUX", 9, 0), 0.0);
}

// A layered GROUNDWATER_FLOW mesh under an OVERLAND_FLOW mesh: of the 27
// coupling nodes of its three node layers only the first 27 / (2 + 1), the
// top layer, get 2e-11 times the partner's depth at the nearest partner
// node; values of 1e-13 or less are added but not printed.
TEST_F(CouplingNodes, SurfaceWaterFeedsTheTopLayer)
{
    CNQProcess& p = Below(GROUNDWATER_FLOW, "PLAN", 2, false);
    CNQProcess& overland = *process_list[0];
    // Grid node k has the depth 1e-3 (k even: 2e-14, not printed) or
    // 0.25 * k (printed).
    std::vector<double> depths;
    for (int k = 0; k < 9; ++k) depths.push_back(k % 2 == 0 ? 1e-3 : 0.25 * k);
    Fill(overland, "WDEPTH", depths);
    Fill(p, "FLUX", std::vector<double>(27, 7.0));
    const std::string out = Couple(p);
    // Own node n of the top layer sits above grid node 8 - n: printed for
    // n = 1, 3, 5, 7 (grid nodes 7, 5, 3, 1).
    EXPECT_EQ(out,
              "      ->CPL: OVERLAND_FLOW: CPL nodes = 9\n"
              "      ->CPL: GROUNDWATER_FLOW: CPL nodes = 27\n"
              "CPL value = 3.5e-11\nCPL value = 2.5e-11\n"
              "CPL value = 1.5e-11\nCPL value = 5e-12\n");
    for (long n = 0; n < 27; ++n)
    {
        const double expected = n < 9 ? 2e-11 * depths[static_cast<std::size_t>(8 - n)] : 0.0;
        EXPECT_NEAR(Rhs(p)[n], expected, 1e-26) << n;
    }
    EXPECT_EQ(Value(p, "FLUX", 0), 0.0);
    EXPECT_EQ(Value(p, "FLUX", 1), 7.0);
}

// A partner whose mesh carries neither RICHARDS_FLOW nor OVERLAND_FLOW:
// the summary lines, and FLUX 0 at the first own coupling node.
TEST_F(CouplingNodes, PartnerMeshWithoutExchange)
{
    CNQProcess& p = Above(GROUNDWATER_FLOW);
    Fill(p, "WDEPTH", Depths());
    Fill(p, "FLUX", std::vector<double>(9, 5.0));
    EXPECT_EQ(Couple(p),
              "      ->CPL: GROUNDWATER_FLOW: CPL nodes = 9\n"
              "      ->CPL: OVERLAND_FLOW: CPL nodes = 9\n");
    EXPECT_TRUE(RhsIsZero(p));
    EXPECT_EQ(Value(p, "FLUX", 0), 0.0);
    EXPECT_EQ(Value(p, "FLUX", 1), 5.0);
}

// No own node on the surface: the warning, and FLUX stays.
TEST_F(CouplingNodes, NoOwnCouplingNode)
{
    CNQProcess& p = Above(RICHARDS_FLOW);
    for (auto& node : p.mesh->node_list) node->z = 3.0;  // above the surface's plane
    Fill(p, "FLUX", std::vector<double>(9, 5.0));
    EXPECT_EQ(Couple(p),
              "      ->CPL: RICHARDS_FLOW: CPL nodes = 9\n"
              "      ->CPL: OVERLAND_FLOW: Warning in CNQProcess::SetCPL: no MSH nodes "
              "found\nCPL nodes = 0\n");
    EXPECT_TRUE(RhsIsZero(p));
    EXPECT_EQ(Value(p, "FLUX", 0), 5.0);
}

using CouplingNodesDeathTest = CouplingNodes;

// A process without the WDEPTH or FLUX values that its exchange needs.
TEST_F(CouplingNodesDeathTest, MissingNodeValues)
{
    CNQProcess& p = Above(RICHARDS_FLOW, LIQUID_FLOW);
    PMX_EXPECT_FATAL(p.SetCPL(),
                     "Error in CNQProcess::SetCPL: LIQUID_FLOW has no node value WDEPTH\n");
    // Coupled to itself: no exchange, but the last value goes into FLUX.
    p.cpl_type_name = "LIQUID_FLOW";
    PMX_EXPECT_FATAL(p.SetCPL(),
                     "Error in CNQProcess::SetCPL: LIQUID_FLOW has no node value FLUX\n");
}
}  // namespace
