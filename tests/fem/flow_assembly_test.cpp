// Liquid and groundwater flow assembled element by element, solved with the
// solver of the numerics and checked against exact solutions.
#include <fstream>

#include "assembly_test_support.h"
#include "fem/lane_quad.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::ExpectNear;
using assembly_test::Point;

class FlowAssembly : public AssemblyTest
{
protected:
    // The one element of the nodes made current for a process of the type,
    // with an anisotropic tensor of the dimension and the points per
    // direction given.
    FiniteElement::CFiniteElementStd& PrepareAnisotropic(const std::vector<Point>& nodes,
                                                         const std::string& element,
                                                         int dimension, ProcessTypeId type,
                                                         int points, CNQProcess*& p)
    {
        Reset();
        AddMesh(nodes, {element});
        const std::string tensor =
            dimension == 3 ? "ANISOTROPIC 3e-5 2e-6 3e-7 2e-6 4e-5 1e-6 3e-7 1e-6 7e-6"
                           : "ANISOTROPIC 3e-5 2e-6 2e-6 4e-5";
        ReadMaterials(assembly_test::kWater,
                      "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n" + std::to_string(dimension) +
                          "\n$PERMEABILITY_TENSOR\n" + tensor + "\n#STOP\n",
                      assembly_test::Numerics(ProcessTypeName(type)));
        p = &Create(type);
        p->fem->SetGaussPointsPerDirection(points);
        return Prepare(*p);
    }
};

// Four line elements of length 1: k = 1e-12 m^2, mu = 1e-3 Pa s, no
// storage, 2e5 and 1e5 Pa at the ends. p = 2e5 - 2.5e4 x, and Darcy's
// v = -(k/mu) dp/dx = 2.5e-5 m/s at every Gauss point.
TEST_F(FlowAssembly, OneDimensionalLiquidFlowIsLinear)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
            {"0 line 0 1", "0 line 1 2", "0 line 2 3", "0 line 3 4"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(1, 1e-12),
                  assembly_test::Numerics("LIQUID_FLOW", "$LINEAR_SOLVER\n2 1 1e-13 1000 1.0 1 2\n"));
    CNQProcess& p = Create(LIQUID_FLOW);
    Assemble(p);
    Solve(p, [](const Point& x) { return x[0] == 0.0 || x[0] == 4.0; },
          [](const Point& x) { return x[0] == 0.0 ? 2e5 : 1e5; });
    for (const auto& node : p.mesh->node_list)
        ExpectNear(p.FetchNodeValue(node->index, 1), 2e5 - 2.5e4 * node->x, 1e-9,
                   "node " + std::to_string(node->index));
    ComputeVelocities(p);
    ASSERT_EQ(gp_velocity_store.size(), 4u);
    for (const ElementGPVelocity record : gp_velocity_store)
    {
        ASSERT_EQ(record.Cols(), 2);  // the line's two-point rule
        for (int g = 0; g < 2; ++g)
        {
            ExpectNear(record.At(0, g), 2.5e-5, 1e-9, "v_x");
            EXPECT_EQ(record.At(1, g), 0.0);
            EXPECT_EQ(record.At(2, g), 0.0);
        }
    }
}

// A vertical column (coordinate code 12) at hydrostatic pressure
// p = p0 - rho g z: the gravity right-hand side balances the pressure
// gradient, so solving with the end pressures reproduces the profile and the
// velocity vanishes.
TEST_F(FlowAssembly, HydrostaticColumnHasNoFlow)
{
    AddMesh({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}},
            {"0 line 0 1", "0 line 1 2", "0 line 2 3", "0 line 3 4"});
    ASSERT_EQ(all_meshes.back()->coordinate_code, 12);
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(1, 1e-12),
                  assembly_test::Numerics("LIQUID_FLOW", "$LINEAR_SOLVER\n1 1 1e-16 1000 1.0 1 2\n"));
    CNQProcess& p = Create(LIQUID_FLOW);
    auto hydrostatic = [](const Point& x) { return 2e5 - 1000.0 * 9.81 * x[2]; };
    Assemble(p);
    Solve(p, [](const Point& x) { return x[2] == 0.0 || x[2] == 4.0; }, hydrostatic);
    for (const auto& node : p.mesh->node_list)
        ExpectNear(p.FetchNodeValue(node->index, 1), hydrostatic(node->Coordinates()), 1e-12,
                   "node " + std::to_string(node->index));
    // The profile itself, given exactly: no velocity at all.
    SetValues(p, hydrostatic);
    ComputeVelocities(p);
    for (const ElementGPVelocity record : gp_velocity_store)
        for (int g = 0; g < record.Cols(); ++g)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(record.At(k, g), 0.0, 1e-20);
}

// A vertical x-z section (coordinate code 22) of distorted quadrilaterals
// with uneven heads on its boundary: groundwater flow in heads with the
// conductivity k rho g / mu gives the same heads as liquid flow in
// pressures, h = p / (rho g) + z (the elevation is linear, so both
// discretisations are the same equations).
TEST_F(FlowAssembly, HeadFormEqualsPressureForm)
{
    const std::vector<Point> nodes = {{0, 0, 0},     {1, 0, 0},     {2, 0, 0},     {0, 0, 1},
                                      {1.2, 0, 0.9}, {2, 0, 1},     {0, 0, 2},     {0.9, 0, 2},
                                      {2, 0, 2}};
    const std::vector<std::string> quads = {"0 quad 0 1 4 3", "0 quad 1 2 5 4", "0 quad 3 4 7 6",
                                            "0 quad 4 5 8 7"};
    auto boundary = [](const Point& x)
    { return x[0] == 0.0 || x[0] == 2.0 || x[2] == 0.0 || x[2] == 2.0; };
    auto head = [](const Point& x) { return 10.0 + x[0] * x[0] - 0.5 * x[2] + 0.3 * x[0] * x[2]; };
    const double rho_g = 1000.0 * 9.81;

    AddMesh(nodes, quads);
    ASSERT_EQ(all_meshes.back()->coordinate_code, 22);
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12),
                  assembly_test::Numerics("LIQUID_FLOW", "$LINEAR_SOLVER\n1 1 1e-16 1000 1.0 1 2\n"));
    CNQProcess& liquid = Create(LIQUID_FLOW);
    Assemble(liquid);
    Solve(liquid, boundary, [&](const Point& x) { return rho_g * (head(x) - x[2]); });
    const double centre = liquid.FetchNodeValue(4, 1) / rho_g + nodes[4][2];

    Reset();
    AddMesh(nodes, quads);
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12 * rho_g / 1e-3),
                  assembly_test::Numerics("GROUNDWATER_FLOW",
                                          "$LINEAR_SOLVER\n1 1 1e-16 1000 1.0 1 2\n"));
    CNQProcess& groundwater = Create(GROUNDWATER_FLOW);
    ASSERT_TRUE(groundwater.fem->head_form);
    Assemble(groundwater);
    Solve(groundwater, boundary, head);
    ExpectNear(groundwater.FetchNodeValue(4, 1), centre, 1e-10, "centre head");
    EXPECT_GT(std::fabs(centre - head(nodes[4])), 1e-3);  // the solve moved it
}

// One line element of length L = 2 with storage S, conductance k/mu and a
// step dt: the element equation is (M/dt + theta K) u = (M/dt - (1 - theta)
// K) u_old, with K = k/(mu L) [1 -1; -1 1] and M = S L/6 [2 1; 1 2]
// (consistent) or S L/2 I (lumped). theta is the last $NON_LINEAR_SOLVER
// value (0 means fully implicit). Node 0 is held at its old value; node 1
// follows.
TEST_F(FlowAssembly, TransientElementFollowsTheThetaScheme)
{
    const double S = 1e-9, k_mu = 1e-9, L = 2.0, dt = 0.5;
    const double u_old[2] = {1e5, 3e5};
    struct Case
    {
        double relaxation, theta;
        bool lumped;
    };
    for (const Case& c : {Case{0.0, 1.0, false}, Case{0.0, 1.0, true}, Case{0.5, 0.5, false},
                          Case{0.5, 0.5, true}})
    {
        SCOPED_TRACE(std::to_string(c.theta) + (c.lumped ? " lumped" : " consistent"));
        Reset();
        AddMesh({{0, 0, 0}, {L, 0, 0}}, {"0 line 0 1"});
        std::string numerics = "$LINEAR_SOLVER\n1 1 1e-16 1000 1.0 1 2\n$NON_LINEAR_SOLVER\nPICARD 1e-8 "
                               "20 " +
                               assembly_test::Text(c.relaxation) + "\n";
        if (c.lumped) numerics += "$ELE_MASS_LUMPING\n1\n";
        ReadMaterials(assembly_test::kWater,
                      assembly_test::Medium(1, 1e-12, "$STORAGE\n1 " + assembly_test::Text(S) + "\n"),
                      assembly_test::Numerics("LIQUID_FLOW", numerics));
        CNQProcess& p = Create(LIQUID_FLOW);
        time_step_size = dt;
        p.StoreNodeValue(0, 0, u_old[0]);
        p.StoreNodeValue(1, 0, u_old[1]);
        Assemble(p);

        const double K[2][2] = {{k_mu / L, -k_mu / L}, {-k_mu / L, k_mu / L}};
        double M[2][2] = {{S * L / 3, S * L / 6}, {S * L / 6, S * L / 3}};
        if (c.lumped) M[0][0] = M[1][1] = S * L / 2, M[0][1] = M[1][0] = 0.0;
        double A[2][2], b[2] = {0.0, 0.0};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                A[i][j] = M[i][j] / dt + c.theta * K[i][j];
                b[i] += (M[i][j] / dt - (1.0 - c.theta) * K[i][j]) * u_old[j];
                ExpectNear(MatrixEntry(p, i, j), A[i][j], 1e-12, "A entry");
            }
        ExpectNear(p.equation_system->b[0], b[0], 1e-12, "b0");
        ExpectNear(p.equation_system->b[1], b[1], 1e-12, "b1");
        Solve(p, [](const Point& x) { return x[0] == 0.0; }, [&](const Point&) { return u_old[0]; });
        ExpectNear(p.FetchNodeValue(1, 1), (b[1] - A[1][0] * u_old[0]) / A[1][1], 1e-12, "u1");
    }
}

// With $ELEMENT_MATRIX_OUTPUT the element writes its matrices and its
// velocities under their labels.
TEST_F(FlowAssembly, ElementMatrixFileHasTheLabels)
{
    model_base_name = dir_ / "m";
    AddMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(1, 1e-12));
    CNQProcess& p = Create(LIQUID_FLOW, "$ELEMENT_MATRIX_OUTPUT\n1\n");
    Assemble(p);
    ComputeVelocities(p);
    p.element_matrix_file->flush();
    const std::string text = pmx_test::ReadFile(dir_ / "m_LIQUID_FLOW_element_matrix.txt");
    std::vector<std::string> labels;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '|') labels.push_back(line);
    EXPECT_EQ(labels, (std::vector<std::string>{"### Element: 0", "---Mass matrix: ",
                                                "---Laplacian matrix: ", "---RHS: ", "Stiffness: ",
                                                "### Element: 0", "---Velocity of water "}));
    // k / (mu L) = 1e-9 in the Laplacian.
    EXPECT_NE(text.find("---Laplacian matrix: \n| 1.000000000000e-09 -1.000000000000e-09 | \n"),
              std::string::npos)
        << text;
}

// With stored element matrices the transport form (here air flow, whose
// stores keep the advective matrices when a heat transport exists) computes
// its matrices in the first time step only; later steps take them from the
// store and say so once per assembly.
TEST_F(FlowAssembly, StoredMatricesAreReusedAfterTheFirstStep)
{
    AddSquare();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.3\n"));
    Create({{AIR_FLOW, "$MEMORY_TYPE\n1\n"}, {HEAT_TRANSPORT, ""}});
    CNQProcess& air = *process_list[0];
    SetValues(air, [](const Point&) { return 1e5; });
    auto assemble = [&air](int step)
    {
        time_step_number = step;
        testing::internal::CaptureStdout();
        Assemble(air);
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(assemble(1), "");
    const double first = MatrixEntry(air, 0, 0);
    EXPECT_GT(first, 0.0);
    // A changed porosity shows only where the matrices are recomputed.
    medium_properties[0]->porosity = 0.6;
    EXPECT_EQ(assemble(2), "        Skipping calculation of element matrices \n");
    EXPECT_DOUBLE_EQ(MatrixEntry(air, 0, 0), first);
    EXPECT_EQ(assemble(1), "");
    EXPECT_GT(MatrixEntry(air, 0, 0), first);
}

// A time step of 0 ends the run before anything is assembled.
TEST_F(FlowAssembly, ZeroTimeStepIsFatal)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}}, {"0 line 0 1"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(1, 1e-12));
    CNQProcess& p = Create(LIQUID_FLOW);
    time_step_size = 0.0;
    PMX_EXPECT_FATAL(Assemble(p), "\n Zeitschritt ist Null ! Abbruch !\nError in CFiniteElementStd: "
                                  "the time step of LIQUID_FLOW is 0");
    PMX_EXPECT_FATAL(FiniteElement::CFiniteElementStd::RequireTimeStep(p),
                     "Zeitschritt ist Null ! Abbruch !");
}
}  // namespace

// The conductance matrix of one element, as the point loop adds it: at each
// Gauss point G_kj = w sum_l mat_kl dN_j/dx_l and L_ij += sum_k dN_i/dx_k
// G_kj, every sum from 0 in the order of its terms; the element's point and
// tensor as GetGaussData, EvaluateShapeGradients and the kind's tensor
// give them.
std::vector<double> PointLoopConductance(FiniteElement::CFiniteElementStd& fem)
{
    const int n = fem.corner_node_count;
    const int d = fem.coordinate_dimension;
    std::vector<double> L(n * n, 0.0);
    for (int g = 0; g < fem.gauss_point_count; ++g)
    {
        fem.gauss_point = g;
        const double w = fem.GetGaussData(g);
        fem.EvaluateShapeGradients(1);
        fem.LaplaceCoefficientTensor(0, 0);
        const double* dN = fem.grad_linear.data();
        std::vector<double> G(d * n);
        for (int k = 0; k < d; ++k)
            for (int j = 0; j < n; ++j)
            {
                double sum = 0.0;
                for (int l = 0; l < d; ++l) sum += fem.mat[k * d + l] * dN[l * n + j];
                G[k * n + j] = w * sum;
            }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                double sum = 0.0;
                for (int k = 0; k < d; ++k) sum += dN[k * n + i] * G[k * n + j];
                L[i * n + j] += sum;
            }
    }
    for (double& entry : L) entry = 0.0 + entry;
    return L;
}

// Small elements of each kind the batched kernels take: distorted solid
// elements and a plane element.
struct KernelCase
{
    const char* name;
    std::vector<Point> nodes;
    std::string element;
    int dimension;
};

const std::vector<KernelCase>& KernelCases()
{
    static const std::vector<KernelCase> cases = {
        {"hexahedron",
         {{0.1, 0, 0}, {1.2, 0.1, 0.05}, {1, 1.1, 0}, {0, 0.9, -0.1},
          {0, 0.05, 1}, {1.1, 0, 1.2}, {0.9, 1, 1.1}, {0.05, 1.2, 0.95}},
         "0 hex 0 1 2 3 4 5 6 7", 3},
        {"tetrahedron", {{0, 0, 0}, {1.3, 0.1, 0}, {0.2, 0.9, 0.1}, {0.1, 0.2, 1.1}},
         "0 tet 0 1 2 3", 3},
        {"prism",
         {{0, 0, 0}, {1.1, 0.1, 0}, {0.1, 1, 0.05}, {0.05, 0, 1}, {1.2, 0.05, 1.1},
          {0, 1.1, 0.9}},
         "0 pris 0 1 2 3 4 5", 3},
        {"quadrilateral", {{0, 0, 0}, {1.2, 0.1, 0}, {1.1, 0.9, 0}, {-0.1, 1, 0}},
         "0 quad 0 1 2 3", 2},
    };
    return cases;
}

// The conductance matrix that BuildLaplaceMatrix gives the current element.
std::vector<double> KernelConductance(FiniteElement::CFiniteElementStd& fem)
{
    fem.laplace->Fill(0.0);
    fem.BuildLaplaceMatrix();
    const int n = fem.corner_node_count;
    std::vector<double> kernel(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) kernel[i * n + j] = fem.laplace->At(i, j);
    return kernel;
}

// The element kernels (points two at a time, the points' conductances
// added in batches, the tensor of an element-constant permeability asked
// for once) give the conductance matrix of the point loop bit for bit: on
// distorted solid elements and plane elements, with an anisotropic tensor,
// for groundwater flow (whose tensor reads no point) and liquid flow
// (whose tensor does), with rules up to 27 points.
TEST_F(FlowAssembly, ConductanceKernelsEqualThePointLoopBitForBit)
{
    for (const KernelCase& c : KernelCases())
        for (ProcessTypeId type : {GROUNDWATER_FLOW, LIQUID_FLOW})
            for (int points : {2, 3})
            {
                SCOPED_TRACE(std::string(c.name) + " " + ProcessTypeName(type) + " " +
                             std::to_string(points));
                CNQProcess* p = nullptr;
                FiniteElement::CFiniteElementStd& fem =
                    PrepareAnisotropic(c.nodes, c.element, c.dimension, type, points, p);
                const std::vector<double> kernel = KernelConductance(fem);
                // The point loop on the element made current again.
                Prepare(*p);
                EXPECT_EQ(kernel, PointLoopConductance(fem));
                EXPECT_NE(kernel[0], 0.0);
            }
}

// The kernels four columns at a time (AVX, where the processor has it) and
// two at a time give the same bits, and the two-lane ones those of the
// point loop: the two-lane path is the one of processors without AVX.
TEST_F(FlowAssembly, ConductanceKernelsOfBothWidthsGiveTheSameBits)
{
    const bool wide = FiniteElement::element_kernels_use_avx;
    for (const KernelCase& c : KernelCases())
        for (ProcessTypeId type : {GROUNDWATER_FLOW, LIQUID_FLOW})
            for (int points : {1, 2, 3})
            {
                SCOPED_TRACE(std::string(c.name) + " " + ProcessTypeName(type) + " " +
                             std::to_string(points));
                CNQProcess* p = nullptr;
                FiniteElement::CFiniteElementStd& fem =
                    PrepareAnisotropic(c.nodes, c.element, c.dimension, type, points, p);
                FiniteElement::element_kernels_use_avx = false;
                const std::vector<double> pairs = KernelConductance(fem);
                FiniteElement::element_kernels_use_avx = wide;
                Prepare(*p);
                EXPECT_EQ(pairs, PointLoopConductance(fem));
                Prepare(*p);
                EXPECT_EQ(KernelConductance(fem), pairs);
            }
}

// The theta scheme of one element (stiffness M/dt + theta K, right-side
// matrix M/dt - (1 - theta) K, right-hand side that matrix times the old
// values, each sum from 0 in the order of its terms) with a storage and
// theta 0.6 gives these scalar formulas bit for bit with four lanes (AVX,
// where the processor has it) and with two: on a hexahedron, a
// quadrilateral and a triangle, whose 9 entries and 3 rows leave a lane
// over.
TEST_F(FlowAssembly, ThetaSchemeOfBothWidthsEqualsTheScalarFormulas)
{
    const bool wide = FiniteElement::element_kernels_use_avx;
    struct Case
    {
        const char* name;
        std::vector<Point> nodes;
        std::string element;
        int dimension;
    };
    const std::vector<Case> cases = {
        {"hexahedron", KernelCases()[0].nodes, KernelCases()[0].element, 3},
        {"quadrilateral", KernelCases()[3].nodes, KernelCases()[3].element, 2},
        {"triangle", {{0, 0, 0}, {1.2, 0.1, 0}, {0.3, 0.9, 0}}, "0 tri 0 1 2", 2},
    };
    const double dt = 0.5, theta = 0.6;
    for (const Case& c : cases)
        for (bool avx : {false, wide})
        {
            SCOPED_TRACE(std::string(c.name) + (avx ? " four lanes" : " two lanes"));
            Reset();
            AddMesh(c.nodes, {c.element});
            const std::string tensor =
                c.dimension == 3 ? "ANISOTROPIC 3e-5 2e-6 3e-7 2e-6 4e-5 1e-6 3e-7 1e-6 7e-6"
                                 : "ANISOTROPIC 3e-5 2e-6 2e-6 4e-5";
            ReadMaterials(assembly_test::kWater,
                          "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n" +
                              std::to_string(c.dimension) + "\n$PERMEABILITY_TENSOR\n" + tensor +
                              "\n$STORAGE\n1 1.3e-4\n#STOP\n",
                          assembly_test::Numerics("GROUNDWATER_FLOW",
                                                  "$NON_LINEAR_SOLVER\nPICARD 1e-8 20 0.6\n"));
            CNQProcess& p = Create(GROUNDWATER_FLOW);
            p.fem->SetGaussPointsPerDirection(2);
            time_step_size = dt;
            const int n = static_cast<int>(c.nodes.size());
            for (int i = 0; i < n; ++i) p.StoreNodeValue(i, 0, 0.3 + 0.17 * i - 0.02 * i * i);
            FiniteElement::element_kernels_use_avx = avx;
            FiniteElement::CFiniteElementStd& fem = Prepare(p);
            fem.AssembleElement();
            FiniteElement::element_kernels_use_avx = wide;
            std::vector<double> S, A1, expected_S, expected_A1, rhs, expected_rhs;
            for (int i = 0; i < n; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < n; ++j)
                {
                    const double m = fem.mass->At(i, j), k = fem.laplace->At(i, j);
                    S.push_back(fem.stiffness->At(i, j));
                    A1.push_back(fem.aux_matrix1->At(i, j));
                    expected_S.push_back(m * (1.0 / dt) + k * theta);
                    expected_A1.push_back(m * (1.0 / dt) - k * (1.0 - theta));
                    sum += expected_A1.back() * p.FetchNodeValue(j, 0);
                }
                rhs.push_back(fem.rhs_buffer[i]);
                expected_rhs.push_back(sum);
            }
            EXPECT_NE(fem.mass->At(0, 0), 0.0);
            EXPECT_EQ(S, expected_S);
            EXPECT_EQ(A1, expected_A1);
            EXPECT_EQ(rhs, expected_rhs);
        }
}
