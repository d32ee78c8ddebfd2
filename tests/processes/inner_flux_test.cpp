// The inner flux of a node: the parabolic terms of the elements next to it
// on one side of the flow, assembled into the right-hand side.
#include <gtest/gtest.h>

#include "fem/assembly_test_support.h"

namespace
{
using namespace assembly_test;

class InnerFlux : public AssemblyTest
{
protected:
    // Steady groundwater flow (no storage), head h = 1 - x/2: the Darcy flux
    // q = K/2 along x.
    CNQProcess& Flow(const std::vector<Point>& nodes, const std::vector<std::string>& elements)
    {
        AddMesh(nodes, elements);
        ReadMaterials("", Medium(2, kK, "$STORAGE\n1 0.0\n"), Numerics("GROUNDWATER_FLOW"));
        CNQProcess& p = Create(GROUNDWATER_FLOW);
        SetValues(p, [](const Point& x) { return 1.0 - x[0] / 2.0; });
        return p;
    }
    // Two unit squares of two triangles each, x from 0 to 2.
    CNQProcess& TriangleFlow()
    {
        return Flow({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                    {"0 tri 0 1 4", "0 tri 0 4 3", "0 tri 1 2 5", "0 tri 1 5 4"});
    }
    // The node's entry after the assembly, with the flagged nodes as the
    // polyline; what it printed into *printed.
    double Flux(CNQProcess& p, long node, const std::vector<long>& polyline,
                std::string* printed = nullptr)
    {
        std::vector<char> on(p.mesh->node_list.size(), 0);
        for (long n : polyline) on[n] = 1;
        std::vector<double>& b = p.equation_system->b;
        std::fill(b.begin(), b.end(), 0.0);
        testing::internal::CaptureStdout();
        p.AssembleParabolicEquationRHSVector(node, &on);
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return b[node];
    }
    static void ElementVelocity(CNQProcess& p, double vx, double vy)
    {
        const int x = p.FindElementValueIndex("VELOCITY1_X");
        const int y = p.FindElementValueIndex("VELOCITY1_Y");
        for (long e = 0; e < static_cast<long>(p.mesh->element_list.size()); ++e)
        {
            p.StoreElementValue(e, x, vx);
            p.StoreElementValue(e, y, vy);
        }
    }
    static constexpr double kK = 3e-4;
};

TEST_F(InnerFlux, DarcyFluxTimesTheNodesShareOfThePolyline)
{
    CNQProcess& p = TriangleFlow();
    const double q = kK / 2.0;
    struct Case
    {
        long node;
        std::vector<long> polyline;
        double expected;
    };
    // Out through the right end (x = 2), in through the left end; on the
    // line x = 1 inside the mesh the elements of one side count. Each
    // corner node has half a unit edge.
    const Case cases[] = {{2, {2, 5}, -0.5 * q}, {5, {2, 5}, -0.5 * q}, {0, {0, 3}, 0.5 * q},
                          {3, {0, 3}, 0.5 * q},  {1, {1, 4}, 0.5 * q},  {4, {1, 4}, 0.5 * q}};
    for (const Case& c : cases)
        ExpectNear(Flux(p, c.node, c.polyline), c.expected, 1e-12, "node " + std::to_string(c.node));
    // The flux pass leaves the elements' active marks alone.
    for (const auto& e : p.mesh->element_list) EXPECT_TRUE(e->mark);
}

TEST_F(InnerFlux, LineElements)
{
    CNQProcess& p = Flow({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"});
    const double q = kK / 2.0;
    // The end node has one element, which always counts: K (h0 - h1) / L.
    std::string printed;
    ExpectNear(Flux(p, 0, {}, &printed), q, 1e-12, "end node");
    EXPECT_EQ(printed, "0\n");  // the element taken
    // Inside, the element counts whose centroid lies against the velocity
    // with its components x and y exchanged: a velocity along x never
    // picks an element of a line along x.
    ElementVelocity(p, 1.0, 0.0);
    EXPECT_EQ(Flux(p, 1, {}, &printed), 0.0);
    EXPECT_EQ(printed, "");
    ElementVelocity(p, 0.0, 1.0);
    ExpectNear(Flux(p, 1, {}, &printed), -q, 1e-12, "middle node, left element");
    EXPECT_EQ(printed, "0\n");
}

TEST_F(InnerFlux, QuadrilateralsAndMissingVelocities)
{
    CNQProcess& p = Flow({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {"0 quad 0 1 2 3"});
    std::string printed;
    EXPECT_EQ(Flux(p, 1, {1, 2}, &printed), 0.0);
    const std::string warning =
        "Warning in CNQProcess::AssembleParabolicEquationRHSVector - not implemented for this "
        "element type\n";
    EXPECT_EQ(printed, warning + warning);  // both passes
    // A flow process without element velocities adds nothing.
    p.element_value_names.clear();
    EXPECT_EQ(Flux(p, 1, {1, 2}, &printed), 0.0);
    EXPECT_EQ(printed,
              "-10 Warning in CNQProcess::AssembleParabolicEquationRHSVector - no PCS-VEL data\n");
}
}  // namespace
