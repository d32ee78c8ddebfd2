// The Gauss-point velocity records: extrapolation to the nodes, the centre
// velocity, the phase access and the transfer of outside node velocities.
#include "assembly_test_support.h"
#include "coupling/outside_simulators.h"
#include "fem/gauss_quadrature.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::Point;
using FiniteElement::CFiniteElementStd;

class GaussPointVelocity : public AssemblyTest
{
protected:
    // Extrapolates both components of every element into the cleared node
    // velocities.
    static void ExtrapolateAll(CNQProcess& p)
    {
        for (const auto& node : p.mesh->node_list)
            for (const char* name : {"VELOCITY_X1", "VELOCITY_Y1"})
                p.StoreNodeValue(node->index, p.GetNodeValueIndex(name), 0.0);
        for (const auto& element : p.mesh->element_list)
        {
            p.fem->LoadElementGeometry(*element);
            for (int c = 0; c < 2; ++c) p.fem->ExtrapolateGPVelocitiesToNodes(p, c);
        }
    }
    static double NodeVelocity(const CNQProcess& p, long node, const char* name)
    {
        return p.FetchNodeValue(node, p.GetNodeValueIndex(name));
    }
};

// Each of four quadrilaterals at a node adds a quarter of its value there;
// an edge node takes the mean of its two elements, a corner its one.
TEST_F(GaussPointVelocity, NodesTakeTheMeanOfTheirElements)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0},
             {1, 2, 0}, {2, 2, 0}},
            {"0 quad 0 1 4 3", "0 quad 1 2 5 4", "0 quad 3 4 7 6", "0 quad 4 5 8 7"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(LIQUID_FLOW);
    for (int e = 0; e < 4; ++e)
        for (int g = 0; g < gp_velocity_store[e].Cols(); ++g)
        {
            gp_velocity_store[e].At(0, g) = e + 1.0;
            gp_velocity_store[e].At(1, g) = 10.0 * (e + 1.0);
        }
    ExtrapolateAll(p);
    EXPECT_DOUBLE_EQ(NodeVelocity(p, 4, "VELOCITY_X1"), 2.5);  // (1 + 2 + 3 + 4) / 4
    EXPECT_DOUBLE_EQ(NodeVelocity(p, 4, "VELOCITY_Y1"), 25.0);
    EXPECT_DOUBLE_EQ(NodeVelocity(p, 1, "VELOCITY_X1"), 1.5);
    EXPECT_DOUBLE_EQ(NodeVelocity(p, 0, "VELOCITY_X1"), 1.0);
    EXPECT_DOUBLE_EQ(NodeVelocity(p, 8, "VELOCITY_X1"), 4.0);
}

// Gauss values of a field linear in the local coordinates come back exactly
// at the nodes of a quadrilateral (from the four corner-adjacent points of
// its 3 x 3 rule only), a line and a hexahedron; a tetrahedron carries a
// constant over without its first point.
TEST_F(GaussPointVelocity, ExtrapolationUsesTheCornerPoints)
{
    auto field = [](double r, double s, double t) { return 1.0 + 2.0 * r - 3.0 * s + 0.5 * t; };
    struct Row
    {
        MshElemType type;
        std::vector<Point> nodes;
        std::vector<Point> local;  // the local coordinates of the nodes
        std::string record;
    };
    const Row rows[] = {
        {MshElemType::QUAD,
         {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
         {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}},
         "0 quad 0 1 2 3"},
        {MshElemType::LINE, {{0, 0, 0}, {2, 0, 0}}, {{-1, 0, 0}, {1, 0, 0}}, "0 line 0 1"},
        {MshElemType::HEX,
         {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
         {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
          {1, -1, -1}},
         "0 hex 0 1 2 3 4 5 6 7"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(MshElemTypeName(row.type));
        Reset();
        std::string record = row.record;
        AddMesh(row.nodes, {record});
        const int dimension = row.type == MshElemType::LINE ? 1 : (row.type == MshElemType::QUAD ? 2 : 3);
        ReadMaterials(assembly_test::kWater, assembly_test::Medium(dimension, 1e-12));
        CNQProcess& p = Create(LIQUID_FLOW);
        CFiniteElementStd& fem = *p.fem;
        fem.LoadElementGeometry(*p.mesh->element_list[0]);
        ElementGPVelocity V = gp_velocity_store[0];
        ASSERT_EQ(V.Cols(), fem.gauss_point_count);
        for (int g = 0; g < fem.gauss_point_count; ++g)
        {
            int r, s, t;
            fem.SetGaussPoint(g, r, s, t);
            const auto& u = fem.local_point;
            const int n = fem.gauss_points_per_direction;
            // Points that stand for no corner get a value that would show.
            const bool corner = row.type == MshElemType::LINE ||
                                ((r == 0 || r == n - 1) && (s == 0 || s == n - 1) &&
                                 (row.type == MshElemType::QUAD || t == 0 || t == n - 1));
            V.At(0, g) = corner ? field(u[0], u[1], u[2]) : 1e6;
        }
        ExtrapolateAll(p);
        for (std::size_t i = 0; i < row.local.size(); ++i)
            EXPECT_NEAR(NodeVelocity(p, static_cast<long>(i), "VELOCITY_X1"),
                        field(row.local[i][0], row.local[i][1], row.local[i][2]), 1e-9)
                << "node " << i;
    }

    Reset();
    AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {"0 tet 0 1 2 3"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(3, 1e-12));
    CNQProcess& p = Create(LIQUID_FLOW);
    ElementGPVelocity V = gp_velocity_store[0];
    ASSERT_EQ(V.Cols(), 5);
    V.At(0, 0) = 1e6;
    for (int g = 1; g < 5; ++g) V.At(0, g) = 3.0;
    ExtrapolateAll(p);
    for (long i = 0; i < 4; ++i) EXPECT_NEAR(NodeVelocity(p, i, "VELOCITY_X1"), 3.0, 1e-12);
}

// The components extrapolated in one call give every node the values of the
// calls one component at a time, to the bit: on two hexahedra with the
// points of a 3 x 3 x 3 rule (the inner ones stand for no corner), a
// tetrahedron next to them, and for the second phase of PS_GLOBAL.
TEST_F(GaussPointVelocity, ComponentsInOneCallAsOneByOne)
{
    const char* const first[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
    const char* const second[3] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
    for (const ProcessTypeId type : {LIQUID_FLOW, PS_GLOBAL})
    {
        SCOPED_TRACE(type);
        Reset();
        AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                 {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1.5}, {3, 0, 0}},
                {"0 hex 0 1 2 3 4 5 6 7", "0 hex 1 8 9 2 5 10 11 6", "0 tet 8 12 9 10"});
        ReadMaterials(assembly_test::kWater, assembly_test::Medium(3, 1e-12));
        CNQProcess& p = Create(type);
        const bool two_phase = type == PS_GLOBAL;
        for (std::size_t e = 0; e < 3; ++e)
        {
            ElementGPVelocity V = gp_velocity_store[e];
            for (int c = 0; c < 3; ++c)
                for (int g = 0; g < V.Cols(); ++g)
                {
                    V.At(c, g) = 1.0 + 100.0 * c + 0.37 * g + 7.0 * e;
                    if (two_phase) V.second_phase_velocity.At(c, g) = -0.3 * V.At(c, g) + g;
                }
        }
        auto run = [&p, two_phase, &first, &second](bool one_call)
        {
            std::vector<double> values;
            for (const auto& node : p.mesh->node_list)
                for (int c = 0; c < 3; ++c)
                {
                    p.StoreNodeValue(node->index, p.GetNodeValueIndex(first[c]), 0.0);
                    if (two_phase) p.StoreNodeValue(node->index, p.GetNodeValueIndex(second[c]), 0.0);
                }
            for (const auto& element : p.mesh->element_list)
            {
                p.fem->LoadElementGeometry(*element);
                if (one_call)
                    p.fem->ExtrapolateGPVelocitiesToNodes(p, 0, 3);
                else
                    for (int c = 0; c < 3; ++c) p.fem->ExtrapolateGPVelocitiesToNodes(p, c);
                // An empty range adds nothing.
                p.fem->ExtrapolateGPVelocitiesToNodes(p, 2, 2);
            }
            for (const auto& node : p.mesh->node_list)
                for (int c = 0; c < 3; ++c)
                {
                    values.push_back(NodeVelocity(p, node->index, first[c]));
                    if (two_phase) values.push_back(NodeVelocity(p, node->index, second[c]));
                }
            return values;
        };
        const std::vector<double> one_by_one = run(false);
        EXPECT_NE(one_by_one[0], 0.0);
        EXPECT_EQ(run(true), one_by_one);
    }
}

// A PS_GLOBAL process extrapolates its second phase into VELOCITY_X2..;
// the phase access copies phase 0 and 10 and nothing for another code.
TEST_F(GaussPointVelocity, SecondPhase)
{
    AddSquare();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(PS_GLOBAL);
    ElementGPVelocity V = gp_velocity_store[0];
    ASSERT_EQ(V.second_phase_velocity.Cols(), V.Cols());
    V.Fill(1.0);
    V.second_phase_velocity.Fill(7.0);
    p.fem->LoadElementGeometry(*p.mesh->element_list[0]);
    p.fem->ExtrapolateGPVelocitiesToNodes(p, 0);
    for (long i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(NodeVelocity(p, i, "VELOCITY_X1"), 1.0);
        EXPECT_DOUBLE_EQ(NodeVelocity(p, i, "VELOCITY_X2"), 7.0);
        EXPECT_EQ(NodeVelocity(p, i, "VELOCITY_Y2"), 0.0);
    }
    double v[3] = {-1, -1, -1};
    V.GetPhaseGPVelocity(2, 1, v);
    EXPECT_EQ(v[0], -1.0);
    V.GetPhaseGPVelocity(2, 10, v);
    EXPECT_EQ(v[0], 7.0);
    V.GetPhaseGPVelocity(2, 0, v);
    EXPECT_EQ(v[0], 1.0);
    PMX_EXPECT_FATAL(V.GetGPVelocity(V.Cols(), v),
                     "Error in ElementGPVelocity::GetGPVelocity: Gauss point 9 outside the 9 "
                     "points of the record");
}

// The centre velocity goes into its own buffer: -(k/mu) grad p of the
// element, with the Gauss-point columns left as they were.
TEST_F(GaussPointVelocity, CentreVelocityKeepsTheGaussPoints)
{
    AddSquare();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(LIQUID_FLOW);
    SetValues(p, [](const Point& x) { return 1e5 - 2e4 * x[0] + 1e4 * x[1]; });
    ElementGPVelocity V = gp_velocity_store[0];
    V.Fill(42.0);
    p.fem->LoadElementGeometry(*p.mesh->element_list[0]);
    p.fem->CalcCenterVelocity();
    EXPECT_NEAR(V.CenterVelocity()[0], 2e-5, 1e-18);
    EXPECT_NEAR(V.CenterVelocity()[1], -1e-5, 1e-18);
    for (int g = 0; g < V.Cols(); ++g) EXPECT_EQ(V.At(0, g), 42.0);
}

// Outside node velocities replace the Gauss-point velocities of the phase;
// the line gets the old and the new means of the plane components, and the
// vertical component stays.
TEST_F(GaussPointVelocity, VelocitiesFromOutsideSimulators)
{
    AddMesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {"0 quad 0 1 2 3"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(PS_GLOBAL);
    ElementGPVelocity V = gp_velocity_store[0];
    V.Fill(1.0);
    V.second_phase_velocity.Fill(5.0);
    CFiniteElementStd& fem = *p.fem;
    fem.LoadElementGeometry(*p.mesh->element_list[0]);
    // v = (1 + x, 2 y, 9) at the nodes: the element means are 2 and 2.
    const double vx[4] = {1, 3, 3, 1}, vy[4] = {0, 0, 4, 4}, vz[4] = {9, 9, 9, 9};
    EXPECT_EQ(fem.InterpolateGPVelocitiesFromNodes("E", 1, "GAS", vx, vy, vz), "E; 5; 5; 2; 2");
    const PhaseGPVelocity& gas = V.second_phase_velocity;
    double sum = 0.0;
    for (int g = 0; g < gas.Cols(); ++g)
    {
        sum += gas.At(0, g);
        EXPECT_EQ(gas.At(2, g), 5.0);  // the vertical component is not transferred
        EXPECT_EQ(V.At(0, g), 1.0);    // nor the water
    }
    EXPECT_NEAR(sum / gas.Cols(), 2.0, 1e-12);
    PMX_EXPECT_FATAL(fem.InterpolateGPVelocitiesFromNodes("E", 0, "AIR", vx, vy, vz),
                     "The program is canceled because there is a phase used which is not "
                     "considered yet!");
    PMX_EXPECT_FATAL(fem.InterpolateGPVelocitiesEclipse("E", 0, "WATER"),
                     "Error in CFiniteElementStd::InterpolateGPVelocitiesEclipse: PS_GLOBAL has no "
                     "ECLIPSE coupling\n");

    // DuMux: from the flow process's velocity columns, only for its
    // simulator.
    const int columns[3] = {p.GetNodeValueIndex("VELOCITY_X1"), p.GetNodeValueIndex("VELOCITY_Y1"),
                            p.GetNodeValueIndex("VELOCITY_Z1")};
    for (long i = 0; i < 4; ++i)
    {
        p.StoreNodeValue(i, columns[0], vx[i]);
        p.StoreNodeValue(i, columns[1], vy[i]);
    }
    EXPECT_EQ(fem.InterpolateGPVelocitiesDumux(columns, &p, 0), "");
    p.simulator = "DUMUX";
    EXPECT_EQ(fem.InterpolateGPVelocitiesDumux(columns, &p, 0), "; 1; 1; 2; 2");
    // Gauss point 0 at r = s = 0.7746 lies at y = 1 - s.
    EXPECT_NEAR(V.At(1, 0), 2.0 * (1.0 - 0.7745966692414834), 1e-9);
    PMX_EXPECT_FATAL(fem.InterpolateGPVelocitiesDumux(columns, &p, 2),
                     "The program is canceled because there is a phase used which is not "
                     "considered yet!");
}
// The face-flow velocities of an ECLIPSE stand-in: the same at every node
// of an element, (phase + 1, 10 + phase, 9).
class EclipseVelocities : public EclipseCoupling
{
public:
    std::vector<long> elements;
    void CalcNodeVelocitiesFromFaces(long element, double* vx, double* vy, double* vz,
                                     int phase) override
    {
        elements.push_back(element);
        for (int i = 0; i < 4; ++i)
        {
            vx[i] = phase + 1.0;
            vy[i] = 10.0 + phase;
            vz[i] = 9.0;
        }
    }
};

// After an ECLIPSE run each active element's Gauss points take the face-flow
// velocities of the phase: "WATER" in the first matrix, "GAS" and "OIL" in
// the second; an inactive element keeps its own. The banner and the time
// make one line.
TEST_F(GaussPointVelocity, VelocitiesFromEclipseFaceFlows)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
            {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(PS_GLOBAL);
    auto coupling = std::make_unique<EclipseVelocities>();
    EclipseVelocities& eclipse = *coupling;
    p.eclipse_coupling = std::move(coupling);
    for (ElementGPVelocity record : gp_velocity_store)
    {
        record.Fill(7.0);
        record.second_phase_velocity.Fill(7.0);
    }
    p.mesh->element_list[1]->mark = false;
    const auto transfer = [&](int phase, const char* name)
    {
        testing::internal::CaptureStdout();
        p.CalGPVelocitiesfromECLIPSE(phase, name);
        return testing::internal::GetCapturedStdout();
    };
    const std::string out = transfer(0, "WATER");
    EXPECT_EQ(out.find("        CalGPVelocitiesfromECLIPSE()          Time: "), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 10), " seconds.\n");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    transfer(1, "GAS");
    EXPECT_EQ(eclipse.elements, (std::vector<long>{0, 0}));
    const ElementGPVelocity active = gp_velocity_store[0];
    const ElementGPVelocity inactive = gp_velocity_store[1];
    for (int g = 0; g < active.Cols(); ++g)
    {
        EXPECT_DOUBLE_EQ(active.At(0, g), 1.0);
        EXPECT_DOUBLE_EQ(active.At(1, g), 10.0);
        EXPECT_DOUBLE_EQ(active.second_phase_velocity.At(0, g), 2.0);
        EXPECT_DOUBLE_EQ(active.second_phase_velocity.At(1, g), 11.0);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(inactive.At(c, g), 7.0);
            EXPECT_EQ(inactive.second_phase_velocity.At(c, g), 7.0);
        }
    }
    transfer(2, "OIL");
    EXPECT_DOUBLE_EQ(active.second_phase_velocity.At(0, 0), 3.0);
    EXPECT_DOUBLE_EQ(active.At(0, 0), 1.0);

    // Without active elements: only the banner and the time.
    p.mesh->element_list[0]->mark = false;
    const std::string idle = transfer(0, "WATER");
    EXPECT_EQ(idle.find("        CalGPVelocitiesfromECLIPSE()          Time: "), 0u) << idle;
    EXPECT_EQ(std::count(idle.begin(), idle.end(), '\n'), 1);
    EXPECT_EQ(eclipse.elements.size(), 3u);
}

using GaussPointVelocityDeathTest = GaussPointVelocity;

TEST_F(GaussPointVelocityDeathTest, EclipsePhases)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {"0 quad 0 1 2 3"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(LIQUID_FLOW);
    p.eclipse_coupling = std::make_unique<EclipseVelocities>();
    PMX_EXPECT_FATAL(p.CalGPVelocitiesfromECLIPSE(0, "AIR"),
                     "The program is canceled because there is a phase used which is not "
                     "considered yet!\n");
    PMX_EXPECT_FATAL(p.CalGPVelocitiesfromECLIPSE(1, "GAS"),
                     "Error in CFiniteElementStd::InterpolateGPVelocitiesEclipse: LIQUID_FLOW keeps "
                     "no Gauss-point velocities of a second phase (GAS)\n");
    // A coupling whose grid was never mapped has no face flows.
    p.eclipse_coupling = std::make_unique<EclipseCoupling>();
    PMX_EXPECT_FATAL(p.CalGPVelocitiesfromECLIPSE(0, "WATER"),
                     "Error in EclipseCoupling::CalcNodeVelocitiesFromFaces: element 0 has no "
                     "ECLIPSE block faces\n");
}
}  // namespace

// The records of one set keep their values apart, on a mesh of one rule and
// on a mixed one: each reads back what was written to it, also after another
// record grows beyond its storage or shrinks (which zeroes only that one), and
// a view taken before sees the record's new size.
TEST_F(GaussPointVelocity, RecordsOfASetKeepTheirOwnValues)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> elements;
        std::vector<int> points;  // without a process: 3 per direction
    };
    const Row rows[] = {
        {"hexahedra", {"0 hex 0 1 2 3 4 5 6 7", "0 hex 1 8 9 2 5 10 11 6"}, {27, 27}},
        {"mixed", {"0 hex 0 1 2 3 4 5 6 7", "0 tet 8 12 9 10", "0 hex 1 8 9 2 5 10 11 6"},
         {27, 5, 27}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Reset();
        CFEMesh& mesh =
            AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                     {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1.5}, {3, 0, 0}},
                    row.elements);
        GPVelocityStore store;
        store.AddSet(nullptr, mesh.element_list);
        const std::size_t records = row.points.size();
        ASSERT_EQ(store.size(), records);
        const auto value = [](std::size_t e, int c, int g) { return 1000.0 * e + 100.0 * c + g + 1; };
        const auto fill = [&](std::size_t e)
        {
            ElementGPVelocity record = store[e];
            for (int c = 0; c < 3; ++c)
                for (int g = 0; g < record.Cols(); ++g) record.At(c, g) = value(e, c, g);
        };
        const auto holds = [&](std::size_t e, bool written)
        {
            const ElementGPVelocity record = store[e];
            for (int c = 0; c < 3; ++c)
                for (int g = 0; g < record.Cols(); ++g)
                    if (record.At(c, g) != (written ? value(e, c, g) : 0.0)) return false;
            return true;
        };
        for (std::size_t e = 0; e < records; ++e)
        {
            EXPECT_EQ(store[e].Cols(), row.points[e]);
            EXPECT_TRUE(holds(e, false));
            fill(e);
        }
        for (std::size_t e = 0; e < records; ++e) EXPECT_TRUE(holds(e, true)) << e;

        // The first record grows beyond its storage, then the last shrinks.
        ElementGPVelocity grown = store[0];
        grown.SetGaussPointCount(64);
        EXPECT_EQ(store[0].Cols(), 64);
        EXPECT_TRUE(holds(0, false));
        for (std::size_t e = 1; e < records; ++e) EXPECT_TRUE(holds(e, true)) << e;
        fill(0);
        store[records - 1].SetGaussPointCount(8);
        EXPECT_EQ(store[records - 1].Cols(), 8);
        EXPECT_TRUE(holds(records - 1, false));
        for (std::size_t e = 0; e + 1 < records; ++e) EXPECT_TRUE(holds(e, true)) << e;
        // A count below 1 or the same count changes nothing.
        store[0].SetGaussPointCount(0);
        store[0].SetGaussPointCount(64);
        EXPECT_TRUE(holds(0, true));
        EXPECT_EQ(grown.Cols(), 64);
        double mean[3];
        grown.AverageVelocity(mean);
        EXPECT_DOUBLE_EQ(mean[2], 200.0 + 32.5);  // (1 + ... + 64) / 64
    }
}

// The store sees the sets of the processes as one list: record r of the
// second set is element r minus the first set's size; the centre velocity
// reads 0 until written and is each record's own; a second phase added
// later reads 0; a record outside the list ends the run.
TEST_F(GaussPointVelocity, StoreOfSeveralSets)
{
    CFEMesh& squares = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                               {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    GPVelocityStore store;
    store.AddSet(nullptr, squares.element_list);
    store.AddSet(nullptr, squares.element_list);
    ASSERT_EQ(store.size(), 4u);
    store[3].Fill(2.0);
    EXPECT_EQ(store[1].At(0, 0), 0.0);
    EXPECT_EQ(store[3].At(2, 8), 2.0);
    EXPECT_EQ(store[1].CenterVelocity()[0], 0.0);
    store[1].CenterVelocity()[0] = 5.0;
    EXPECT_EQ(store[0].CenterVelocity()[0], 0.0);
    EXPECT_EQ(store[1].CenterVelocity()[0], 5.0);
    EXPECT_EQ(store[3].CenterVelocity()[0], 0.0);

    EXPECT_EQ(store[2].second_phase_velocity.Cols(), 0);
    store.AddSecondPhase();
    EXPECT_EQ(store[2].second_phase_velocity.Cols(), 9);
    EXPECT_EQ(store[3].second_phase_velocity.At(1, 4), 0.0);
    EXPECT_EQ(store[3].At(2, 8), 2.0);

    store.pop_back();
    EXPECT_EQ(store.size(), 3u);
    PMX_EXPECT_FATAL(store[3].Cols(),
                     "Error in GPVelocityStore: record 3 outside the 3 Gauss-point velocity "
                     "records\n");
    store.clear();
    EXPECT_TRUE(store.empty());
}
