// The coupling of the deformation and the flow equations: the pressure
// coupling of the deformation element against the strain coupling of the
// flow element, the volumetric-strain rate in the flow equation by mode,
// the poroelastic storage, the unsaturated coupling, the monolithic dynamic
// pair against the derivative of its right-hand side, and the pressures the
// Cam-clay swelling receives from each coupling.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deformation_test_support.h"
#include "fem/scalar_element.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"

namespace
{
using deformation_test::DeformationTest;
using deformation_test::ElasticSolid;
using deformation_test::LinearField;
using deformation_test::Point;
using FiniteElement::CFiniteElementStd;
using FiniteElement::CFiniteElementVec;

constexpr double kE = 3e4, kNu = 0.25;

// A parallelogram (area 2.5, every corner's shape function integrates to
// 2.5 / 4) and a general quadrilateral.
const std::vector<Point> kParallelogram = {{0, 0, 0}, {2, 0.5, 0}, {3, 2, 0}, {1, 1.5, 0}};
const std::vector<Point> kQuad = {{0.5, 0, 0}, {2.5, 0.2, 0}, {2.3, 1.5, 0}, {0.4, 1.2, 0}};

class DeformationCoupling : public DeformationTest
{
protected:
    // DEFORMATION and LIQUID_FLOW (or the given flow) on one element.
    process::CNQProcessDeformation& Partitioned(const std::vector<Point>& nodes,
                                                const std::string& element, int dimension,
                                                const std::string& sections = "",
                                                const std::string& medium_extra = "",
                                                ProcessTypeId flow = LIQUID_FLOW)
    {
        AddMeshWith(nodes, {element}, sections);
        ReadSolids(ElasticSolid(kE, kNu));
        ReadMaterials(assembly_test::kWater,
                      assembly_test::Medium(dimension, 1e-12, "$POROSITY\n1 0.2\n" + medium_extra));
        return CreateModel({{DEFORMATION, ""}, {flow, ""}});
    }
    static CNQProcess& Flow() { return *process_list[1]; }
};

// With equal Gauss settings the deformation element's pressure coupling
// matrix is the transpose of the flow element's strain coupling matrix:
// plane, axisymmetric and three-dimensional.
TEST_F(DeformationCoupling, PressureCouplingIsTheTransposedStrainCoupling)
{
    struct Case
    {
        const char* name;
        std::vector<Point> nodes;
        std::string element;
        int d;
        std::string sections;
    };
    std::vector<Point> hex = mesh_test::UnitCube();
    for (Point& x : hex) x = {x[0] + 0.1 * x[1], x[1] + 0.2 * x[2] * x[0], x[2] + 0.1 * x[0]};
    const std::vector<Case> cases = {
        {"plane", kQuad, "0 quad 0 1 2 3", 2, ""},
        {"triangle", {{0, 0, 0}, {2, 0.3, 0}, {0.4, 1.6, 0}}, "0 tri 0 1 2", 2, ""},
        {"axisymmetric", kQuad, "0 quad 0 1 2 3", 2, "$AXISYMMETRY\n"},
        {"hexahedron", hex, "0 hex 0 1 2 3 4 5 6 7", 3, ""},
        {"tetrahedron",
         {{0, 0, 0}, {1.2, 0.1, 0}, {0.2, 1.1, 0.1}, {0.1, 0.2, 0.9}},
         "0 tet 0 1 2 3",
         3,
         ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        process::CNQProcessDeformation& d = Partitioned(c.nodes, c.element, c.d, c.sections);
        const std::string dump = dir_ / "dump.txt";
        d.write_element_matrices = true;
        d.element_matrix_file = std::make_unique<std::ofstream>(dump);
        CFiniteElementVec& vec = LoadVec(d);
        ActivateLinearSolverRecord(d.equation_system);
        vec.AssembleElement(0);
        d.element_matrix_file->flush();
        std::ifstream written(dump);
        std::stringstream text;
        text << written.rdbuf();
        EXPECT_NE(text.str().find("\nPressue coupling matrix: \n| "), std::string::npos);
        ASSERT_EQ(vec.coupling_kind, 0);
        ASSERT_TRUE(vec.coupling_matrix);
        CFiniteElementStd& flow = LoadStd(Flow());
        ASSERT_EQ(flow.deformation_process, &d);
        flow.CalcStrainCouplingMatrix();
        const Math_Group::Matrix& C = *vec.coupling_matrix;
        const Math_Group::Matrix& S = *flow.strain_coupling;
        ASSERT_EQ(C.Rows(), S.Cols());
        ASSERT_EQ(C.Cols(), S.Rows());
        double scale = 0.0;
        for (int i = 0; i < C.Rows(); ++i)
            for (int j = 0; j < C.Cols(); ++j) scale = std::fmax(scale, std::fabs(C.At(i, j)));
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < C.Rows(); ++i)
            for (int j = 0; j < C.Cols(); ++j)
                EXPECT_NEAR(C.At(i, j), S.At(j, i), 1e-12 * scale) << i << " " << j;
        // The flow element is back to its corners.
        EXPECT_EQ(flow.interpolation_order, 1);
        EXPECT_EQ(flow.node_count, flow.corner_node_count);
    }
}

// Partitioned coupling (mode 0): a uniform volumetric strain increment e_v
// adds -(e_v / dt) int N_j to corner node j, times the first value of a
// $STORAGE model 7; no displacement change adds nothing.
TEST_F(DeformationCoupling, StrainRateOfAPartitionedDeformation)
{
    for (bool storage7 : {false, true})
    {
        SCOPED_TRACE(storage7 ? "storage model 7" : "storage model 1");
        Reset();
        process::CNQProcessDeformation& d =
            Partitioned(kParallelogram, "0 quad 0 1 2 3", 2, "",
                        storage7 ? "$STORAGE\n7 0.5 0.2 1e9\n" : "$STORAGE\n1 1e-4\n");
        time_step_size = 0.5;
        CNQProcess& f = Flow();
        CFiniteElementStd& flow = LoadStd(f);
        flow.AssembleStrainCoupling();
        for (int j = 0; j < 4; ++j) EXPECT_EQ(flow.rhs->At(j), 0.0);
        // new - old = eps x with trace 1e-3 - 4e-4
        LinearField field;
        field.G = {1e-3, 3e-4, 0, -2e-4, -4e-4, 0, 0, 0, 0};
        const char* names[2] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"};
        for (const auto& node : d.mesh->node_list)
        {
            const auto u = field.At(node->Coordinates());
            for (int k = 0; k < 2; ++k)
            {
                const int column = d.GetNodeValueIndex(names[k]);
                d.StoreNodeValue(node->index, column, 0.25);
                d.StoreNodeValue(node->index, column + 1, 0.25 + u[k]);
            }
        }
        ZeroLinearSolver(f.equation_system);
        CFiniteElementStd& loaded = LoadStd(f);
        loaded.AssembleStrainCoupling();
        const double e_v = 1e-3 - 4e-4;
        const double c = (storage7 ? 0.5 : 1.0) / 0.5;
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_NEAR(loaded.rhs->At(j), -c * e_v * 2.5 / 4.0, 1e-15) << j;
            EXPECT_NEAR(f.equation_system->b[loaded.equation_numbers[j]], -c * e_v * 2.5 / 4.0,
                        1e-15);
        }
    }
}

// A monolithic DEFORMATION_FLOW: with coupling mode 11 the strain coupling
// enters the matrix only (c C at the flow rows and displacement columns;
// the pressure block of a plane model is not touched), and the
// deformation's pressure coupling -b C is in its matrix, not its
// right-hand side. Newton numerics (mode 110) put -c C du_own on the
// right-hand side.
TEST_F(DeformationCoupling, MonolithicCoupling)
{
    for (bool newton : {false, true})
    {
        SCOPED_TRACE(newton ? "NEWTON" : "PICARD");
        Reset();
        AddMeshWith(kQuad, {"0 quad 0 1 2 3"}, "");
        ReadSolids(ElasticSolid(kE, kNu, "$BIOT_CONSTANT\n0.8\n"));
        ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.2\n"),
                      newton ? assembly_test::Numerics("DEFORMATION",
                                                       "$NON_LINEAR_SOLVER\nNEWTON 1e-6 1e-6 10 0\n")
                             : "");
        process::CNQProcessDeformation& p = CreateModel({{DEFORMATION_FLOW, ""}});
        ASSERT_EQ(deformation_coupling_mode, newton ? 110 : 11);
        time_step_size = 0.5;
        const long N = p.mesh->total_node_count;
        // Pressures and own displacement increments.
        const int P1 = p.GetNodeValueIndex("PRESSURE1");
        for (long i = 0; i < p.mesh->corner_node_count; ++i)
            p.StoreNodeValue(i, P1 + 1, 1e3 * (i + 1));
        const int ux = p.GetNodeValueIndex("DISPLACEMENT_X1");
        for (long i = 0; i < N; ++i) p.StoreNodeValue(i, ux, 1e-4 * p.mesh->node_list[i]->x);

        ZeroLinearSolver(p.equation_system);
        ActivateLinearSolverRecord(p.equation_system);
        CFiniteElementStd& flow = LoadStd(p);
        ASSERT_EQ(flow.deformation_process, &p);
        ASSERT_EQ(flow.deformation_code, 41);
        flow.AssembleStrainCoupling();
        const Math_Group::Matrix& C = *flow.strain_coupling;
        const int m = flow.all_node_count;
        for (int j = 0; j < 4; ++j)
        {
            const long row = 2 * N + flow.equation_numbers[j];
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < m; ++k)
                    EXPECT_NEAR(Entry(p, row, i * N + flow.equation_numbers[k]),
                                C.At(j, k + i * m) / 0.5, 1e-15);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(Entry(p, row, 2 * N + flow.equation_numbers[k]), 0.0);
            // Newton: -c C du, du = 1e-4 x in x
            double expected = 0.0;
            if (newton)
                for (int k = 0; k < m; ++k)
                    expected -=
                        C.At(j, k) / 0.5 * 1e-4 * p.mesh->node_list[flow.node_indices[k]]->x;
            EXPECT_NEAR(flow.rhs->At(j), expected, 1e-15);
        }

        // The deformation element: -b C into the matrix; the pressure enters
        // its right-hand side (+|b| C p) only in the Newton form.
        ZeroLinearSolver(p.equation_system);
        p.node_values.Zero();
        for (long i = 0; i < p.mesh->corner_node_count; ++i)
            p.StoreNodeValue(i, P1 + 1, 1e3 * (i + 1));
        CFiniteElementVec& vec = LoadVec(p);
        vec.AssembleElement(0);
        const Math_Group::Matrix& Cu = *vec.coupling_matrix;
        for (int r = 0; r < 2 * m; ++r)
        {
            const long row = vec.equation_numbers[r % m] + (r / m) * N;
            double expected = 0.0;
            for (int j = 0; j < 4; ++j)
            {
                EXPECT_NEAR(Entry(p, row, 2 * N + vec.equation_numbers[j]), -0.8 * Cu.At(r, j),
                            1e-15);
                if (newton) expected += 0.8 * Cu.At(r, j) * 1e3 * (vec.node_indices[j] + 1);
            }
            EXPECT_NEAR(p.equation_system->b[row], expected, 1e-10 * 1e3);
        }
    }
}

// The kind-0 storage with a deformation partner: S + B, B = (b - phi)(1 - b)
// / K + phi beta_p with the solid's bulk modulus; b ≠ 1 needs a positive K.
TEST_F(DeformationCoupling, PoroelasticStorage)
{
    const double K = kE / (3.0 * (1.0 - 2.0 * kNu));
    struct Case
    {
        double biot;
        double beta_p;
        double B;
    };
    const Case cases[] = {
        {1.0, 0.0, 0.0}, {0.8, 0.0, 0.12 / K}, {1.0, 1e-9, 0.2e-9}, {0.8, 2e-9, 0.12 / K + 0.4e-9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.biot);
        SCOPED_TRACE(c.beta_p);
        Reset();
        AddMeshWith(kParallelogram, {"0 quad 0 1 2 3"}, "");
        ReadSolids(ElasticSolid(kE, kNu, "$BIOT_CONSTANT\n" + assembly_test::Text(c.biot) + "\n"));
        ReadMaterials("#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n2 1000 0 " +
                          assembly_test::Text(c.beta_p) + "\n$VISCOSITY\n1 1e-3\n#STOP\n",
                      assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.2\n$STORAGE\n1 1e-4\n"));
        CreateModel({{DEFORMATION, ""}, {LIQUID_FLOW, ""}});
        CFiniteElementStd& flow = LoadStd(Flow());
        ASSERT_EQ(flow.deformation_code, 4);
        EXPECT_NEAR(flow.CalCoefMass(), 1e-4 + c.B, 1e-12 * (1e-4 + c.B));
    }
    Reset();
    AddMeshWith(kParallelogram, {"0 quad 0 1 2 3"}, "");
    ReadSolids("#SOLID_PROPERTIES\n$BIOT_CONSTANT\n0.8\nYOUNGS_MODULUS\n2 3e4 1 1\n");
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.2\n"));
    CreateModel({{DEFORMATION, ""}, {LIQUID_FLOW, ""}});
    CFiniteElementStd& flow = LoadStd(Flow());
    PMX_EXPECT_FATAL(flow.CalCoefMass(),
                     "Error in CFiniteElementStd::CalCoefMass: the poroelastic storage of "
                     "LIQUID_FLOW needs the bulk modulus of the solid, but the #SOLID_PROPERTIES "
                     "block at line 1 of ");
}

// Unsaturated coupling (Richards flow, kind 1): the coupling pressure is
// S P1 (S of the last Gauss point); a negative Biot constant cuts negative
// pressures and |b| scales the rest; swelling pressure type 2 takes
// (S - S0) P from the normal stresses, nothing when S = S0.
TEST_F(DeformationCoupling, UnsaturatedFlow)
{
    AddMeshWith(kParallelogram, {"0 quad 0 1 2 3"}, "");
    ReadSolids(ElasticSolid(kE, kNu, "$BIOT_CONSTANT\n-0.5\n$SWELLING_PRESSURE_TYPE\n2 1e4\n"));
    ReadMaterials(assembly_test::kWater,
                  assembly_test::Medium(2, 1e-12,
                                        "$POROSITY\n1 0.2\n$PERMEABILITY_SATURATION\n4 0 1 0.5\n"
                                        "$CAPILLARY_PRESSURE\n4 2\n"));
    process::CNQProcessDeformation& d = CreateModel({{DEFORMATION, ""}, {RICHARDS_FLOW, ""}});
    CFiniteElementVec& vec = *d.fem_vec;
    ASSERT_EQ(vec.coupling_kind, 1);
    CNQProcess& f = Flow();
    EXPECT_EQ(vec.saturation_index, f.GetNodeValueIndex("SATURATION1") + 1);
    const int P1 = f.GetNodeValueIndex("PRESSURE1"), S1 = f.GetNodeValueIndex("SATURATION1");
    auto state = [&](double pressure, double s_old, double s_new)
    {
        for (long i = 0; i < 4; ++i)
        {
            f.StoreNodeValue(i, P1 + 1, pressure);
            f.StoreNodeValue(i, S1, s_old);
            f.StoreNodeValue(i, S1 + 1, s_new);
        }
    };
    // Negative pressure, negative b: no coupling pressure.
    state(-2e3, 0.6, 0.6);
    AssembleAll(d, 0);
    for (long i = 0; i < d.equation_dimension; ++i) EXPECT_EQ(d.equation_system->b[i], 0.0);
    // Positive pressure: rhs = |b| C (S P1).
    state(2e3, 0.6, 0.6);
    AssembleAll(d, 0);
    CFiniteElementVec& loaded = *d.fem_vec;
    const Math_Group::Matrix& C = *loaded.coupling_matrix;
    for (int r = 0; r < C.Rows(); ++r)
    {
        double expected = 0.0;
        for (int j = 0; j < 4; ++j) expected += 0.5 * C.At(r, j) * 0.6 * 2e3;
        const long eq = loaded.equation_numbers[r % loaded.node_count] +
                        loaded.equation_offsets[r / loaded.node_count];
        EXPECT_NEAR(d.equation_system->b[eq], expected, 1e-12 * 2e3);
    }
    // Swelling pressure: S = S0 changes no stress; S - S0 = 0.2 takes 2e3
    // from the normal stresses.
    AssembleAll(d, 1);
    const ElementStressRecord& r = *all_element_deformation_values[0];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.current_stress->At(k, 0), 0.0);
    state(2e3, 0.5, 0.7);
    AssembleAll(d, 1);
    for (int g = 0; g < r.GaussPoints(); ++g)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(r.current_stress->At(k, g), k < 3 ? -0.2 * 1e4 : 0.0, 1e-9) << k;
}

// The monolithic dynamic pair (DEFORMATION_DYNAMIC LIQUID_FLOW) in a
// system of its own: the assembled matrix is minus the derivative of the
// right-hand side with respect to the acceleration and pressure-rate
// increments.
TEST_F(DeformationCoupling, DynamicPairMatrixIsTheDerivativeOfItsResidual)
{
    AddMeshWith(kQuad, {"0 quad 0 1 2 3"}, "");
    ReadSolids(ElasticSolid(1e4, kNu, "$DENSITY\n1 2000\n$BIOT_CONSTANT\n0.8\n"));
    ReadMaterials(assembly_test::kWater,
                  assembly_test::Medium(2, 1e-5, "$POROSITY\n1 0.2\n$STORAGE\n1 1e-4\n"),
                  assembly_test::Numerics("DEFORMATION", "$DYNAMIC_DAMPING\n0.6 0.55 0.65\n"));
    process::CNQProcessDeformation& p = CreateModel({{DEFORMATION_DYNAMIC, "LIQUID_FLOW\n"}});
    ASSERT_EQ(p.type_code, TYPE_CODE_DEFORMATION_FLOW);
    ASSERT_TRUE(p.fem_vec->dynamic);
    ASSERT_EQ(p.fem_vec->coupling_kind, 0);
    ASSERT_TRUE(p.fem->dynamic);
    time_step_size = 0.1;
    const long N = p.mesh->total_node_count, n = p.mesh->corner_node_count;
    // A state with every value different from zero.
    int seed = 1;
    auto next = [&seed]() { return (seed = (seed * 7919 + 13) % 1009) / 1009.0 - 0.5; };
    for (double& s : p.stored_solution) s = next();
    const int ax = p.GetNodeValueIndex("ACCELERATION_X1"),
              ay = p.GetNodeValueIndex("ACCELERATION_Y1");
    const int q = p.GetNodeValueIndex("PRESSURE_RATE1");
    const int vx = p.GetNodeValueIndex("VELOCITY_DM_X"), vy = p.GetNodeValueIndex("VELOCITY_DM_Y");
    const int P1 = p.GetNodeValueIndex("PRESSURE1");
    for (long i = 0; i < N; ++i)
    {
        p.StoreNodeValue(i, ax, next());
        p.StoreNodeValue(i, ay, next());
        p.StoreNodeValue(i, vx, next());
        p.StoreNodeValue(i, vy, next());
        if (i < n)
        {
            p.StoreNodeValue(i, q, next());
            p.StoreNodeValue(i, P1, next());
        }
    }
    LinearSolverRecord& eqs = *p.equation_system;
    auto residual = [&]()
    {
        ZeroLinearSolver(&eqs);
        ActivateLinearSolverRecord(&eqs);
        LoadVec(p).AssembleElement(0);
        LoadStd(p).AssembleElement();
        return eqs.b;
    };
    // The unknowns: the old-level columns of the step's increments.
    std::vector<std::pair<long, int>> unknowns;  // (node, column), in equation order
    for (long i = 0; i < N; ++i) unknowns.push_back({i, ax});
    for (long i = 0; i < N; ++i) unknowns.push_back({i, ay});
    for (long i = 0; i < n; ++i) unknowns.push_back({i, q});
    ASSERT_EQ(static_cast<long>(unknowns.size()), p.equation_dimension);
    residual();
    const long size = p.equation_dimension;
    std::vector<double> J(size * size);
    for (long i = 0; i < size; ++i)
        for (long j = 0; j < size; ++j) J[i * size + j] = Entry(p, i, j);
    std::vector<double> row_scale(size, 0.0);
    for (long i = 0; i < size; ++i)
        for (long j = 0; j < size; ++j)
            row_scale[i] = std::fmax(row_scale[i], std::fabs(J[i * size + j]));
    for (long j = 0; j < size; ++j)
    {
        const auto [node, column] = unknowns[j];
        const double x = p.FetchNodeValue(node, column);
        const double h = 1e-3;
        p.StoreNodeValue(node, column, x + h);
        const std::vector<double> plus = residual();
        p.StoreNodeValue(node, column, x - h);
        const std::vector<double> minus = residual();
        p.StoreNodeValue(node, column, x);
        for (long i = 0; i < size; ++i)
        {
            const double derivative = -(plus[i] - minus[i]) / (2.0 * h);
            ASSERT_NEAR(J[i * size + j], derivative, 1e-6 * row_scale[i])
                << "row " << i << " column " << j;
        }
    }
    // The blocks all take part.
    EXPECT_GT(std::fabs(J[0 * size + 2 * N]), 0.0);    // displacement by pressure rate
    EXPECT_GT(std::fabs(J[(2 * N) * size + 0]), 0.0);  // flow by acceleration
    EXPECT_GT(std::fabs(J[(2 * N) * size + 2 * N]), 0.0);
}

// MULTI_PHASE_FLOW next to DEFORMATION: a uniform volumetric strain rate
// e_v / dt takes S e_v / dt from the liquid equation and
// (1 - S) rho_ga / rho_w e_v / dt from the gas equation, each corner's
// share the integral of its shape function (2.5 / 4 on the parallelogram).
TEST_F(DeformationCoupling, MultiphaseStrainCoupling)
{
    AddMeshWith(kParallelogram, {"0 quad 0 1 2 3"}, "");
    ReadSolids(ElasticSolid(kE, kNu));
    ReadMaterials(
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n1 1.8e-5\n#STOP\n",
        assembly_test::Medium(2, 1e-12,
                              "$POROSITY\n1 0.3\n$CAPILLARY_PRESSURE\n6 5000\n"
                              "$PERMEABILITY_SATURATION\n6 0.1 1 2\n66 0.05 1 2\n"));
    process::CNQProcessDeformation& d = CreateModel({{DEFORMATION, ""}, {MULTI_PHASE_FLOW, ""}});
    CNQProcess& f = Flow();
    const double pc = 1e4, pg = 2e5, dt = 0.5, strain = 2e-4;
    for (long i = 0; i < f.mesh->corner_node_count; ++i)
        for (int l = 0; l < 2; ++l)
        {
            f.StoreNodeValue(i, f.GetNodeValueIndex("PRESSURE1") + l, pc);
            f.StoreNodeValue(i, f.GetNodeValueIndex("PRESSURE2") + l, pg);
        }
    // u_x new = strain x, old 0: e_v = strain at every point.
    const int ux = d.GetNodeValueIndex("DISPLACEMENT_X1");
    for (const auto& node : d.mesh->node_list) d.StoreNodeValue(node->index, ux + 1, strain * node->x);
    time_step_size = dt;
    ZeroLinearSolver(f.equation_system);
    ActivateLinearSolverRecord(f.equation_system);
    CFiniteElementStd& flow = LoadStd(f);
    ASSERT_EQ(flow.deformation_process, &d);
    flow.AssembleMultiPhaseStrainCoupling();
    // Brooks-Corey: S = 0.1 + 0.85 (pc / 5000)^-2.
    const double S = 0.1 + 0.85 * std::pow(pc / 5000.0, -2.0);
    const double coefficient[2] = {S, (1.0 - S) * 1.2 / 1000.0};
    const long n = f.mesh->corner_node_count;
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 4; ++k)
        {
            const double expected = -coefficient[p] * strain / dt * 2.5 / 4.0;
            EXPECT_NEAR(Rhs(f, p * n + flow.equation_numbers[k]), expected, 1e-12 * std::fabs(expected))
                << "phase " << p << " node " << k;
            EXPECT_NEAR(flow.rhs->At(p * 4 + k), expected, 1e-12 * std::fabs(expected));
        }
    EXPECT_EQ(flow.CalCoefStrainCouplingMultiPhase(2), 0.0);
}

// Cam-clay with swelling pressure type 3 takes its swelling index
// kappa0 (1 + a x) from the old pressure x (row 7) and its swelling strain
// from the change y (row 8): the unsaturated coupling passes x = -p_old and
// y = -(p_new - p_old); a coupling without an old pressure (LIQUID_FLOW,
// PS_GLOBAL) passes 0 and 0, never the values left by the element assembled
// before. Two squares under a uniform compression whose mean stress stays
// below p_min (no swelling strain, A = 0): sigma = D(K) eps with
// K = v p_min / kappa(x) in every element, whatever was assembled first.
TEST_F(DeformationCoupling, SwellingOldPressures)
{
    struct Case
    {
        ProcessTypeId flow;
        int kind;
        double x, y;  // the rows 7 and 8 the solid receives
    };
    constexpr double p_old = 2e3, p_new = 3e3;
    const std::vector<Case> cases = {
        {LIQUID_FLOW, 0, 0.0, 0.0},
        {PS_GLOBAL, 3, 0.0, 0.0},
        {RICHARDS_FLOW, 1, -p_old, -(p_new - p_old)},
    };
    const double kappa0 = 0.05, a = 1e-4, p_min = 1e6, v = 2.0, nu = 0.3, strain = -1e-3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ProcessTypeName(c.flow));
        Reset();
        AddMeshWith({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}},
                    {"0 quad 0 1 4 5", "0 quad 1 2 3 4"}, "");
        ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.2\n"));
        // The solid reader asks for a Richards flow somewhere; the element
        // couples to the first flow.
        std::vector<ProcessTypeId> types = {DEFORMATION, c.flow};
        if (c.flow != RICHARDS_FLOW) types.push_back(RICHARDS_FLOW);
        for (ProcessTypeId type : types)
        {
            AddProcess(type);
            AddTimeControl(ProcessTypeName(type));
        }
        // kappa0, a, A, c, b, p_r; M, lambda, kappa, no overconsolidation
        // (elastic), e0, p_c0, three initial stresses, p_min.
        ReadSolids(
            "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION 0.3\n$SWELLING_PRESSURE_TYPE\n3 0.05 1e-4 0 "
            "0.5 0 1\n$PLASTICITY\nCAM-CLAY\n1.2\n0.2\n0.05\n0\n1\n1e5\n0\n0\n0\n1e6\n");
        process::CNQProcessDeformation& d = CreateModel({});
        ASSERT_EQ(d.fem_vec->coupling_kind, c.kind);
        deformation_coupling_mode = 101;  // a NEWTON step, quiet about Cam-clay
        CSolidProperties& solid = *solid_properties[0];
        for (const auto& record : all_element_deformation_values)
            record->camclay_history_2->Fill(v - 1.0);

        CNQProcess& f = Flow();
        auto store = [&f](const char* name, double old_value, double new_value)
        {
            const auto& names = f.node_value_names;
            const auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end()) return;
            const int column = static_cast<int>(found - names.begin());
            for (long i = 0; i < f.mesh->corner_node_count; ++i)
            {
                f.StoreNodeValue(i, column, old_value);
                f.StoreNodeValue(i, column + 1, new_value);
            }
        };
        store("PRESSURE1", p_old, p_new);
        store("PRESSURE2", p_new, p_new);
        store("SATURATION1", 0.6, 0.6);
        store("SATURATION2", 0.4, 0.4);
        SetIncrements(d, LinearField{{}, {strain, 0, 0, 0, strain, 0, 0, 0, 0}}, 2);

        // The second element alone, then after the first.
        auto second_element_forces = [&d, &solid, &c](bool first_before)
        {
            ZeroLinearSolver(d.equation_system);
            ActivateLinearSolverRecord(d.equation_system);
            if (first_before) LoadVec(d, 0).AssembleElement(0);
            CFiniteElementVec& vec = LoadVec(d, 1);
            vec.AssembleElement(0);
            EXPECT_NEAR(solid.youngs_modulus_data->At(7, 0), c.x, 1e-12 * p_new);
            EXPECT_NEAR(solid.youngs_modulus_data->At(8, 0), c.y, 1e-12 * p_new);
            std::vector<double> forces(static_cast<std::size_t>(vec.rhs->Rows()));
            for (int i = 0; i < vec.rhs->Rows(); ++i)
                forces[static_cast<std::size_t>(i)] = vec.rhs->At(i);
            return forces;
        };
        const std::vector<double> alone = second_element_forces(false);
        const std::vector<double> after_first = second_element_forces(true);
        for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(after_first[i], alone[i]) << i;

        // The update pass after an assembly pass: the elastic stress of the
        // moduli of p_min in both elements.
        AssembleAll(d, 0);
        AssembleAll(d, 1);
        const double K = v * p_min / (kappa0 * (1.0 + a * c.x));
        const double G = 1.5 * K * (1.0 - 2.0 * nu) / (1.0 + nu), lame = K - 2.0 * G / 3.0;
        const double expected[4] = {(2.0 * lame + 2.0 * G) * strain,
                                    (2.0 * lame + 2.0 * G) * strain, 2.0 * lame * strain, 0.0};
        for (int e = 0; e < 2; ++e)
        {
            const Math_Group::Matrix& sigma = *all_element_deformation_values[e]->current_stress;
            for (int g = 0; g < sigma.Cols(); ++g)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(sigma.At(k, g), expected[k], 1e-9 * K * std::fabs(strain))
                        << "element " << e << ", point " << g << ", component " << k;
        }
    }
}
}  // namespace
