// Overland flow in Newton form on single elements: the residual against the
// friction law, the Jacobian against central differences of the residual
// (upwind nodes and slope frozen, as the element freezes them), either node
// order of an element, the storage and conductance edge cases, and the
// elements the form refuses.
#include <cmath>
#include <vector>

#include "assembly_test_support.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::Point;
using FiniteElement::CFiniteElementStd;

// Manning-like friction: a = 5, b = 0.5, p = 2/3.
const char* kNewton = "$NON_LINEAR_SOLVER\nNEWTON 1e-8 1e-10 20 0.0\n";

std::string SurfaceMedium(const std::string& extra = "")
{
    return "#MEDIUM_PROPERTIES\n$SURFACE_FRICTION\n5 0.5 0.6666666666666666\n$WIDTH\n2\n" + extra +
           "#STOP\n";
}

class OverlandNewton : public AssemblyTest
{
protected:
    // An OVERLAND_FLOW process under NEWTON on the mesh, time step dt.
    CNQProcess& Overland(const std::string& medium = SurfaceMedium(), double dt = 10.0)
    {
        ReadMaterials("", medium, assembly_test::Numerics("OVERLAND_FLOW", kNewton));
        time_step_size = dt;
        return Create(OVERLAND_FLOW);
    }
    // Element e current in global axes, with new heads H and old heads H_old
    // at its nodes.
    static CFiniteElementStd& Load(CNQProcess& p, const std::vector<double>& H,
                                   const std::vector<double>& H_old, int e = 0)
    {
        const Mesh_Group::CElem& element = *p.mesh->element_list[e];
        for (std::size_t i = 0; i < H.size(); ++i)
        {
            p.StoreNodeValue(element.node_indices[i], 0, H_old[i]);
            p.StoreNodeValue(element.node_indices[i], 1, H[i]);
        }
        ZeroLinearSolver(p.equation_system);
        p.fem->LoadElementGeometry(*p.mesh->element_list[e], true);
        p.fem->PrepareElement();
        return *p.fem;
    }
    // The element's residual and Jacobian as it assembles them: -r on the
    // right-hand side, J in the matrix, by local node.
    static void Assembled(CNQProcess& p, std::vector<double>& r, std::vector<double>& J)
    {
        CFiniteElementStd& fem = *p.fem;
        fem.AssembleOverlandNewton();
        const int n = fem.corner_node_count;
        r.assign(n, 0.0);
        J.assign(n * n, 0.0);
        for (int i = 0; i < n; ++i)
        {
            const long ei = fem.equation_numbers[i];
            r[i] = -p.equation_system->b[ei];
            for (int j = 0; j < n; ++j) J[i * n + j] = MatrixEntry(p, ei, fem.equation_numbers[j]);
        }
    }
    // The central-difference Jacobian of the residual with the element's
    // coefficients and upwind nodes at H kept.
    static std::vector<double> CentralJacobian(CFiniteElementStd& fem, std::vector<double> H,
                                               const std::vector<double>& H_old)
    {
        const int n = fem.corner_node_count;
        const CFiniteElementStd::OverlandCoefficients c = fem.CalcOverlandCoefficients(H.data());
        int upwind[16];
        fem.OverlandUpwindNodes(H.data(), upwind);
        std::vector<double> J(n * n), plus(n), minus(n);
        const double h = 1e-6;
        for (int i = 0; i < n; ++i)
        {
            const double Hi = H[i];
            H[i] = Hi + h;
            fem.OverlandResidual(c, upwind, H.data(), H_old.data(), plus.data());
            H[i] = Hi - h;
            fem.OverlandResidual(c, upwind, H.data(), H_old.data(), minus.data());
            H[i] = Hi;
            for (int k = 0; k < n; ++k) J[k * n + i] = (plus[k] - minus[k]) / (2.0 * h);
        }
        return J;
    }
    // Assembled Jacobian against the central one, relative to the largest
    // entry (1e-5: forward against central differences of step 1e-7 and
    // 1e-6 on smooth depths of 0.05 m and more).
    static void ExpectJacobianMatches(CNQProcess& p, const std::vector<double>& H,
                                      const std::vector<double>& H_old, const std::string& what)
    {
        CFiniteElementStd& fem = *p.fem;
        const std::vector<double> central = CentralJacobian(fem, H, H_old);
        std::vector<double> r, J;
        Assembled(p, r, J);
        double scale = 0.0;
        for (double x : central) scale = std::max(scale, std::fabs(x));
        ASSERT_GT(scale, 0.0) << what;
        for (std::size_t k = 0; k < J.size(); ++k)
            EXPECT_NEAR(J[k], central[k], 1e-5 * scale) << what << " entry " << k;
    }
};

// A channel segment of plan length 10 falling 0.1 m: the element's residual
// at node 0 is the discharge of the friction law W a S^b d^(p+1) through the
// segment (no storage change), with the upwind depth d above the higher bed;
// node 1 receives it.
TEST_F(OverlandNewton, LineResidualIsTheFrictionLawDischarge)
{
    AddMesh({{0, 0, 1.0}, {6, 8, 0.9}}, {"0 line 0 1"});
    CNQProcess& p = Overland();
    const std::vector<double> H = {1.1, 0.98};
    Load(p, H, H);
    std::vector<double> r, J;
    Assembled(p, r, J);
    const double S = 0.12 / 10.0, d = 0.1;
    const double Q = 2.0 * 5.0 * std::sqrt(S) * std::pow(d, 5.0 / 3.0);
    EXPECT_NEAR(r[0], Q, 1e-12 * Q);
    EXPECT_NEAR(r[1], -Q, 1e-12 * Q);
    // A storage change adds s (phi - phi°) with s = W L / (n dt), phi = d.
    Load(p, H, {1.05, 0.98});
    Assembled(p, r, J);
    EXPECT_NEAR(r[0], Q + 2.0 * 10.0 / (2.0 * 10.0) * 0.05, 1e-12);
}

// The Jacobian equals central differences of the residual on a line, a
// quadrilateral and a triangle, each numbered both ways round, with heads
// that make every pair flow and depths of 0.05 m and more.
TEST_F(OverlandNewton, JacobianEqualsCentralDifferences)
{
    struct Case
    {
        const char* name;
        std::vector<Point> nodes;
        const char* element;
        std::vector<double> H, H_old;
    };
    const Case cases[] = {
        {"line", {{0, 0, 1.0}, {6, 8, 0.9}}, "0 line 0 1", {1.1, 0.98}, {1.2, 1.0}},
        {"line reversed", {{0, 0, 1.0}, {6, 8, 0.9}}, "0 line 1 0", {0.98, 1.1}, {1.0, 1.2}},
        {"quadrilateral",
         {{0, 0, 1.0}, {4, 0, 0.95}, {4, 3, 0.9}, {0, 3, 0.97}},
         "0 quad 0 1 2 3",
         {1.12, 1.03, 0.98, 1.06},
         {1.1, 1.05, 1.0, 1.04}},
        {"quadrilateral clockwise",
         {{0, 0, 1.0}, {4, 0, 0.95}, {4, 3, 0.9}, {0, 3, 0.97}},
         "0 quad 1 0 3 2",
         {1.03, 1.12, 1.06, 0.98},
         {1.05, 1.1, 1.04, 1.0}},
        {"triangle", {{0, 0, 1.0}, {5, 1, 0.9}, {1, 4, 0.95}}, "0 tri 0 1 2", {1.1, 0.97, 1.03},
         {1.08, 1.0, 1.0}},
        {"triangle clockwise", {{0, 0, 1.0}, {5, 1, 0.9}, {1, 4, 0.95}}, "0 tri 0 2 1",
         {1.1, 1.03, 0.97}, {1.08, 1.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        AddMesh(c.nodes, {c.element});
        CNQProcess& p = Overland(SurfaceMedium("$RILL\n0.01 0.02\n"));
        Load(p, c.H, c.H_old);
        ExpectJacobianMatches(p, c.H, c.H_old, c.name);
    }
}

// A triangle numbered clockwise assembles the residual and Jacobian of the
// counter-clockwise one (rows and columns in its node order): positive
// conductances and storage either way.
TEST_F(OverlandNewton, ClockwiseTriangleAssemblesLikeCounterClockwise)
{
    const std::vector<Point> nodes = {{0, 0, 1.0}, {5, 1, 0.9}, {1, 4, 0.95}};
    const std::vector<double> H = {1.1, 0.97, 1.03}, H_old = {1.08, 1.0, 1.0};
    std::vector<double> r[2], J[2];
    const char* elements[2] = {"0 tri 0 1 2", "0 tri 0 2 1"};
    for (int k = 0; k < 2; ++k)
    {
        Reset();
        AddMesh(nodes, {elements[k]});
        CNQProcess& p = Overland();
        std::vector<double> h = H, h_old = H_old;
        if (k == 1)
        {
            std::swap(h[1], h[2]);
            std::swap(h_old[1], h_old[2]);
        }
        CFiniteElementStd& fem = Load(p, h, h_old);
        const CFiniteElementStd::OverlandCoefficients c = fem.CalcOverlandCoefficients(h.data());
        EXPECT_GT(c.ax, 0.0);
        EXPECT_GT(c.s, 0.0);
        Assembled(p, r[k], J[k]);
    }
    // local node 1 of the clockwise element is node 2, and so on
    const int map[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(r[1][map[i]], r[0][i], 1e-12 * std::fabs(r[0][i]) + 1e-18) << i;
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(J[1][map[i] * 3 + map[j]], J[0][i * 3 + j], 1e-9 * std::fabs(J[0][i * 3 + j]) + 1e-15)
                << i << "," << j;
    }
}

// Equal heads: the upwind node of the pair (i, j) is j, so raising H_i leaves
// the conductance as it is and column i of the Jacobian is the conductance
// matrix's; column j carries the conductance's derivative.
TEST_F(OverlandNewton, EqualHeadsTakeTheSecondNodeUpwind)
{
    AddMesh({{0, 0, 1.0}, {6, 8, 0.9}}, {"0 line 0 1"});
    CNQProcess& p = Overland();
    const std::vector<double> H = {1.1, 1.1};
    CFiniteElementStd& fem = Load(p, H, H);
    int upwind[16];
    fem.OverlandUpwindNodes(H.data(), upwind);
    EXPECT_EQ(upwind[1], 1);
    const CFiniteElementStd::OverlandCoefficients c = fem.CalcOverlandCoefficients(H.data());
    // a level surface: the slope 1e-10 keeps K_f finite
    EXPECT_DOUBLE_EQ(c.ax, 2.0 * 5.0 * std::pow(1e-10, -0.5) / 10.0);
    std::vector<double> r, J;
    Assembled(p, r, J);
    // depth at the upwind node 1 above the higher bed (1.0): 0.1; the
    // differences of step 1e-7 are exact up to rounding (1e-8)
    const double A = c.ax * std::pow(0.1, 5.0 / 3.0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_NEAR(J[2], -A, 1e-8 * A);  // dr_1/dH_0: the conductance as it was
    // dr_0/dH_1: the conductance of the raised upwind depth
    const double raised = c.ax * std::pow(0.1 + 1e-7, 5.0 / 3.0);
    EXPECT_NEAR(J[1], -raised, 1e-8 * A);
    EXPECT_GT(raised - A, 1e-6 * A);
}

// Storage and conductance edge cases: a flow depth below the rill storage R1
// conducts nothing; with R2 = 0 the storage depth is the depth, negative on
// a dry node; with R2 > 0 the surface and the channel forms.
TEST_F(OverlandNewton, StorageAndConductanceEdgeCases)
{
    AddMesh({{0, 0, 1.0}, {6, 8, 0.9}}, {"0 line 0 1"});
    CNQProcess& p = Overland(SurfaceMedium("$RILL\n0.2 0\n"));
    const std::vector<double> H = {1.1, 0.98}, H_old = {1.0, 0.95};
    CFiniteElementStd& fem = Load(p, H, H_old);
    std::vector<double> r, J;
    Assembled(p, r, J);
    // d = 0.1 < R1: only the storage change s (H - H°), s = 2 10 / (2 10)
    EXPECT_NEAR(r[0], 0.1, 1e-12);
    EXPECT_NEAR(r[1], 0.03, 1e-12);
    EXPECT_EQ(J[1], 0.0);
    EXPECT_EQ(J[2], 0.0);
    EXPECT_EQ(fem.OverlandStorageDepth(-0.3), -0.3);

    struct Row
    {
        const char* rill;
        bool channel;
        double depth, phi;
    };
    const Row rows[] = {
        // (R2 + d)^2 / (d + R2 + R1) - R2^2 / (R2 + R1)
        {"0.1 0.2", false, 0.3, 0.25 / 0.6 - 0.04 / 0.3},
        {"0.1 0.2", false, -0.3, 0.0},
        // x^(2 (1 - x)) d, x = d / R2
        {"0.1 0.2", true, 0.1, std::pow(0.5, 1.0) * 0.1},
        {"0.1 0.2", true, 0.3, 0.3},
        {"0.1 0.2", true, -0.1, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.rill) + (row.channel ? " channel" : " surface"));
        Reset();
        AddMesh({{0, 0, 1.0}, {6, 8, 0.9}}, {"0 line 0 1"});
        CNQProcess& q = Overland(SurfaceMedium(std::string("$RILL\n") + row.rill + "\n" +
                                               (row.channel ? "$CHANNEL\n" : "")));
        CFiniteElementStd& e = Load(q, H, H);
        EXPECT_NEAR(e.OverlandStorageDepth(row.depth), row.phi, 1e-15);
    }
}

// A channel conducts (W d / (W + 2 d))^p d: the hydraulic radius of its
// cross-section in place of the depth.
TEST_F(OverlandNewton, ChannelConductsByTheHydraulicRadius)
{
    AddMesh({{0, 0, 1.0}, {6, 8, 0.9}}, {"0 line 0 1"});
    CNQProcess& p = Overland(SurfaceMedium("$CHANNEL\n"));
    const std::vector<double> H = {1.1, 0.98};
    Load(p, H, H);
    std::vector<double> r, J;
    Assembled(p, r, J);
    const double S = 0.012, d = 0.1, R = 2.0 * d / (2.0 + 2.0 * d);
    const double Q = 2.0 * 5.0 * std::sqrt(S) * std::pow(R, 2.0 / 3.0) * d;
    EXPECT_NEAR(r[0], Q, 1e-12 * Q);
}

// Elements whose coefficients are not defined end the run naming the
// element: a line of zero plan length, a quadrilateral without extent along
// x, a triangle of zero area; and a mesh of another element type is refused
// when the process is created.
TEST_F(OverlandNewton, DegenerateAndForeignElementsStop)
{
    struct Row
    {
        std::vector<Point> nodes;
        const char* element;
        const char* message;
    };
    const Row rows[] = {
        {{{1, 2, 1.0}, {1, 2, 0.5}},
         "0 line 0 1",
         "Error in CFiniteElementStd::CalcOverlandCoefficients: element 0 of OVERLAND_FLOW has a "
         "plan length of 0, so its overland flow coefficients are not defined"},
        {{{0, 0, 1.0}, {0, 0, 1.0}, {0, 3, 0.9}, {0, 3, 0.9}},
         "0 quad 0 1 2 3",
         "Error in CFiniteElementStd::CalcOverlandCoefficients: element 0 of OVERLAND_FLOW has an "
         "edge length L_x or L_y of 0"},
        {{{0, 0, 1.0}, {1, 1, 0.9}, {2, 2, 0.95}},
         "0 tri 0 1 2",
         "Error in CFiniteElementStd::CalcOverlandCoefficients: element 0 of OVERLAND_FLOW has a "
         "plan area of 0"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.element);
        Reset();
        AddMesh(row.nodes, {row.element});
        CNQProcess& p = Overland();
        std::vector<double> H(row.nodes.size(), 1.2);
        Load(p, H, H);
        PMX_EXPECT_FATAL(p.fem->AssembleOverlandNewton(), row.message);
    }
    // A hexahedron under NEWTON: refused when the process makes its element
    // object (which it does at creation); under PICARD it assembles.
    Reset();
    AddHexMesh();
    ReadMaterials("", SurfaceMedium(), assembly_test::Numerics("OVERLAND_FLOW"));
    CNQProcess& hex = Create(OVERLAND_FLOW);
    hex.numerics->nonlinear_method_name = "NEWTON";
    hex.numerics->nonlinear_method = static_cast<int>(NonLinearMethod::NEWTON);
    PMX_EXPECT_FATAL(FiniteElement::MakeFiniteElementStd(&hex, 32, 1),
                     "Error in CFiniteElementStd::CalcOverlandCoefficients !!!\n"
                     "OVERLAND_FLOW under the nonlinear method NEWTON assembles lines, "
                     "quadrilaterals and triangles; element 0 is a hex");
    // A friction coefficient that is not positive.
    Reset();
    AddMesh({{0, 0, 1.0}, {6, 8, 0.9}}, {"0 line 0 1"});
    CNQProcess& p = Overland("#MEDIUM_PROPERTIES\n$WIDTH\n2\n#STOP\n");
    Load(p, {1.1, 0.98}, {1.1, 0.98});
    PMX_EXPECT_FATAL(p.fem->AssembleOverlandNewton(),
                     "Error in CFiniteElementStd::CalcOverlandCoefficients: medium DEFAULT gives the "
                     "friction coefficient -1 (the first $SURFACE_FRICTION value) for "
                     "OVERLAND_FLOW; it must be positive");
}
}  // namespace
