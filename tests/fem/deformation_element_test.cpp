// The deformation element: construction, the stress update of uniform
// strains on every quadratic element type, the properties of the assembled
// element, the patch tests, the node values of stresses and strains, the
// excavation release and the models this build refuses.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deformation_test_support.h"
#include "solvers/numerics.h"

namespace
{
using deformation_test::DeformationTest;
using deformation_test::ElasticSolid;
using deformation_test::IsotropicD;
using deformation_test::IsPositiveDefinite;
using deformation_test::LinearField;
using deformation_test::Point;
using FiniteElement::CFiniteElementVec;

constexpr double kE = 3e4, kNu = 0.25;

// Elements of every quadratic type: a general quadrilateral and triangle in
// the x-y plane, and affine images of the reference hexahedron,
// tetrahedron and prism (volumes det A times 1, 1/6 and 1/2).
struct ElementCase
{
    std::string name;
    std::vector<Point> nodes;
    std::string element;
    double measure;  // area or volume
};

constexpr double kA[3][3] = {{1.2, 0.1, 0.2}, {0.05, 0.9, -0.1}, {0.1, 0.15, 1.1}};

Point Affine(const Point& xi)
{
    Point x{0.3, -0.2, 0.5};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) x[i] += kA[i][j] * xi[j];
    return x;
}

double DetA()
{
    return kA[0][0] * (kA[1][1] * kA[2][2] - kA[1][2] * kA[2][1]) -
           kA[0][1] * (kA[1][0] * kA[2][2] - kA[1][2] * kA[2][0]) +
           kA[0][2] * (kA[1][0] * kA[2][1] - kA[1][1] * kA[2][0]);
}

// Polygon area and first moment about the axis x = 0 (shoelace).
double PolygonArea(const std::vector<Point>& p)
{
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const Point& u = p[i];
        const Point& v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - v[0] * u[1];
    }
    return std::fabs(a) / 2.0;
}
double PolygonMomentX(const std::vector<Point>& p)
{
    double m = 0.0, a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const Point& u = p[i];
        const Point& v = p[(i + 1) % p.size()];
        const double c = u[0] * v[1] - v[0] * u[1];
        m += (u[0] + v[0]) * c;
        a += c;
    }
    return std::fabs(m / 6.0) * (a < 0 ? 1.0 : 1.0);
}

std::vector<Point> Images(const std::vector<Point>& reference)
{
    std::vector<Point> nodes;
    for (const Point& xi : reference) nodes.push_back(Affine(xi));
    return nodes;
}

const std::vector<Point> kQuad = {{0, 0, 0}, {2, 0.2, 0}, {1.8, 1.5, 0}, {-0.1, 1.2, 0}};
const std::vector<Point> kTriangle = {{0, 0, 0}, {2, 0.3, 0}, {0.4, 1.6, 0}};

std::vector<ElementCase> PlaneCases()
{
    return {{"quadrilateral", kQuad, "0 quad 0 1 2 3", PolygonArea(kQuad)},
            {"triangle", kTriangle, "0 tri 0 1 2", PolygonArea(kTriangle)}};
}
std::vector<ElementCase> SolidCases()
{
    return {{"hexahedron", Images(mesh_test::UnitCube()), "0 hex 0 1 2 3 4 5 6 7", DetA()},
            {"tetrahedron", Images({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), "0 tet 0 1 2 3",
             DetA() / 6.0},
            {"prism", Images({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}),
             "0 pris 0 1 2 3 4 5", DetA() / 2.0}};
}

class DeformationElement : public DeformationTest
{
protected:
    // A DEFORMATION process on one element of the case with the solid.
    process::CNQProcessDeformation& Model(const ElementCase& c, const std::string& solid,
                                          bool axisymmetric = false)
    {
        AddMeshWith(c.nodes, {c.element}, axisymmetric ? "$AXISYMMETRY\n" : "");
        ReadSolids(solid);
        return CreateModel({{DEFORMATION, ""}});
    }

    // sigma = D eps at every Gauss point of element e, relative to |D eps|.
    static void ExpectStressAtEveryPoint(const ElementStressRecord& r,
                                         const std::array<double, 6>& sigma, double relative)
    {
        double scale = 0.0;
        for (int k = 0; k < r.StressComponents(); ++k)
            scale = std::fmax(scale, std::fabs(sigma[k]));
        for (int g = 0; g < r.GaussPoints(); ++g)
            for (int k = 0; k < r.StressComponents(); ++k)
                EXPECT_NEAR(r.current_stress->At(k, g), sigma[k], relative * scale)
                    << "point " << g << " component " << k;
    }
};

std::array<double, 6> Times(const std::array<std::array<double, 6>, 6>& D,
                            const std::array<double, 6>& e, int ns)
{
    std::array<double, 6> s{};
    for (int i = 0; i < ns; ++i)
        for (int j = 0; j < ns; ++j) s[i] += D[i][j] * e[j];
    return s;
}

// The element object's columns and coupled processes by the model.
TEST_F(DeformationElement, ConstructionByModel)
{
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    ReadSolids(ElasticSolid(kE, kNu));
    AddQuadMesh();
    process::CNQProcessDeformation& d = CreateModel({{DEFORMATION, ""}, {LIQUID_FLOW, ""}});
    CNQProcess& flow = *process_list[1];
    CFiniteElementVec& fem = *d.fem_vec;
    EXPECT_EQ(fem.coupling_kind, 0);
    EXPECT_EQ(fem.flow_process, &flow);
    EXPECT_EQ(fem.pressure_index, flow.GetNodeValueIndex("PRESSURE1") + 1);
    EXPECT_EQ(fem.displacement_index_new[1], d.GetNodeValueIndex("DISPLACEMENT_Y1") + 1);
    EXPECT_EQ(fem.stress_indices[3], d.GetNodeValueIndex("STRESS_XY"));
    EXPECT_EQ(fem.stress_component_count, 4);
    EXPECT_FALSE(fem.dynamic);
    EXPECT_EQ(fem.newmark_beta, 1.0);

    Reset();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    ReadSolids(ElasticSolid(kE, kNu));
    AddQuadMesh();
    process::CNQProcessDeformation& g = CreateModel({{DEFORMATION, ""}, {GROUNDWATER_FLOW, ""}});
    EXPECT_EQ(g.fem_vec->coupling_kind, 10);
    EXPECT_EQ(g.fem_vec->pressure_index, process_list[1]->GetNodeValueIndex("HEAD") + 1);

    // No flow: no coupling, no pressure, no coupling matrix.
    Reset();
    ReadSolids(ElasticSolid(kE, kNu));
    AddHexMesh();
    process::CNQProcessDeformation& alone = CreateModel({{DEFORMATION, "$MEMORY_TYPE\n1\n"}});
    EXPECT_EQ(alone.fem_vec->coupling_kind, -1);
    EXPECT_EQ(alone.fem_vec->pressure_index, -1);
    EXPECT_EQ(alone.fem_vec->stress_component_count, 6);
    // Memory type 1: no own matrices; the element's live in its store.
    EXPECT_EQ(alone.fem_vec->stiffness, nullptr);
    LoadVec(alone).SetElementMatrixStorage();
    EXPECT_EQ(alone.fem_vec->stiffness, alone.element_matrices[0]->stiffness.get());
    EXPECT_EQ(alone.fem_vec->coupling_matrix, nullptr);

    // A dynamic three-dimensional process reads accelerations; the Newmark
    // parameters are the second and third damping values, defaults 0.51.
    Reset();
    ReadSolids(ElasticSolid(kE, kNu));
    AddHexMesh();
    process::CNQProcessDeformation& dyn = CreateModel({{DEFORMATION_DYNAMIC, ""}});
    EXPECT_TRUE(dyn.fem_vec->dynamic);
    EXPECT_EQ(dyn.fem_vec->displacement_index_new[2], dyn.GetNodeValueIndex("ACCELERATION_Z1") + 1);
    EXPECT_EQ(dyn.fem_vec->velocity_indices[2], dyn.GetNodeValueIndex("VELOCITY_DM_Z"));
    EXPECT_EQ(dyn.fem_vec->newmark_beta, 0.51);
    EXPECT_EQ(dyn.fem_vec->newmark_gamma, 0.51);
    EXPECT_EQ(dyn.fem_vec->coupling_kind, -1);

    Reset();
    ReadSolids(ElasticSolid(kE, kNu));
    ReadMaterials("", "",
                  assembly_test::Numerics("DEFORMATION", "$DYNAMIC_DAMPING\n0.6 0.5 0.7\n"));
    AddQuadMesh();
    process::CNQProcessDeformation& damped = CreateModel({{DEFORMATION_DYNAMIC, ""}});
    EXPECT_EQ(damped.fem_vec->newmark_beta, 0.5);
    EXPECT_EQ(damped.fem_vec->newmark_gamma, 0.7);
}

// A dynamic deformation next to a separate flow process, and a column the
// process lacks, are refused when the object is made.
TEST_F(DeformationElement, RefusedConstruction)
{
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    ReadSolids(ElasticSolid(kE, kNu));
    AddQuadMesh();
    AddProcess(DEFORMATION_DYNAMIC);
    AddProcess(LIQUID_FLOW);
    AddTimeControl("DEFORMATION_DYNAMIC");
    AddTimeControl("LIQUID_FLOW");
    ConfigureAndCreate(0);
    testing::internal::CaptureStdout();
    process_list[1]->Create();
    testing::internal::GetCapturedStdout();
    auto& d = dynamic_cast<process::CNQProcessDeformation&>(*process_list[0]);
    PMX_EXPECT_FATAL(
        CreateDeformation(d),
        "Error in FiniteElement::CFiniteElementVec: the dynamic DEFORMATION_DYNAMIC is "
        "coupled to the separate LIQUID_FLOW process; a dynamic coupling runs as one "
        "process ($PCS_TYPE DEFORMATION_DYNAMIC LIQUID_FLOW)");

    Reset();
    ReadSolids(ElasticSolid(kE, kNu));
    AddQuadMesh();
    AddProcess(DEFORMATION);
    AddTimeControl("DEFORMATION");
    ConfigureAndCreate(0);
    auto& s = dynamic_cast<process::CNQProcessDeformation&>(*process_list[0]);
    s.secondary_names.erase(
        std::find(s.secondary_names.begin(), s.secondary_names.end(), "STRAIN_PLS"));
    PMX_EXPECT_FATAL(CreateDeformation(s),
                     "Error in FiniteElement::CFiniteElementVec: DEFORMATION has no node value "
                     "STRAIN_PLS");
}

// Uniform strain on one element of each quadratic type: the update pass
// gives sigma = D eps at every Gauss point and the strain node values eps.
TEST_F(DeformationElement, UniformStrainOnEveryType)
{
    const auto D = IsotropicD(kE, kNu);
    struct Load
    {
        const char* name;
        std::array<double, 9> G;
    };
    const Load plane_loads[] = {{"uniaxial", {1e-3, 0, 0, 0, 0, 0, 0, 0, 0}},
                                {"oedometric", {0, 0, 0, 0, -1e-3, 0, 0, 0, 0}},
                                {"shear", {0, 2e-3, 0, 0, 0, 0, 0, 0, 0}}};
    const Load solid_loads[] = {
        {"uniaxial", {1e-3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"oedometric", {0, 0, 0, 0, 0, 0, 0, 0, -1e-3}},
        {"shear", {0, 0, 0, 0, 0, 2e-3, 0, 0, 0}},
        {"general", {1e-3, -2e-4, 3e-4, 5e-4, 7e-4, -1e-4, 2e-4, 6e-4, -9e-4}}};
    auto run = [&](const ElementCase& c, const Load& load, int d)
    {
        SCOPED_TRACE(c.name + " " + load.name);
        Reset();
        process::CNQProcessDeformation& p = Model(c, ElasticSolid(kE, kNu));
        LinearField field;
        field.a = {1e-4, -2e-4, 3e-4};  // a translation changes no strain
        field.G = load.G;
        SetIncrements(p, field, d);
        AssembleAll(p, 1);
        const std::array<double, 6> eps = field.Strain();
        std::array<double, 6> e = eps;
        if (d == 2) e = {eps[0], eps[1], 0.0, eps[3], 0, 0};
        const int ns = d == 3 ? 6 : 4;
        ExpectStressAtEveryPoint(*all_element_deformation_values[0], Times(D, e, ns), 1e-12);
        const char* names[6] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ",
                                "STRAIN_XY", "STRAIN_XZ", "STRAIN_YZ"};
        for (long node = 0; node < p.mesh->corner_node_count; ++node)
            for (int k = 0; k < ns; ++k)
                EXPECT_NEAR(p.FetchNodeValue(node, p.GetNodeValueIndex(names[k])), e[k], 1e-15)
                    << names[k] << " at node " << node;
    };
    for (const ElementCase& c : PlaneCases())
        for (const Load& load : plane_loads) run(c, load, 2);
    for (const ElementCase& c : SolidCases())
        for (const Load& load : solid_loads) run(c, load, 3);

    // Axisymmetry: u_r = a r, u_z = c z put the hoop strain a into
    // component 1 and the axial strain c into component 2.
    for (const ElementCase& c : PlaneCases())
    {
        SCOPED_TRACE(c.name + " axisymmetric");
        Reset();
        std::vector<Point> nodes = c.nodes;
        for (Point& x : nodes) x[0] += 0.5;  // off the axis
        process::CNQProcessDeformation& p =
            Model({c.name, nodes, c.element, 0.0}, ElasticSolid(kE, kNu), true);
        ASSERT_TRUE(p.fem_vec->axisymmetric);
        LinearField field;
        field.a = {0.0, 4e-4, 0.0};
        field.G = {1e-3, 0, 0, 0, -5e-4, 0, 0, 0, 0};
        SetIncrements(p, field, 2);
        AssembleAll(p, 1);
        const std::array<double, 6> e = {1e-3, 1e-3, -5e-4, 0, 0, 0};
        ExpectStressAtEveryPoint(*all_element_deformation_values[0], Times(D, e, 4), 1e-12);
        EXPECT_NEAR(p.FetchNodeValue(0, p.GetNodeValueIndex("STRAIN_YY")), 1e-3, 1e-15);
    }
}

// The stress of other solids: transverse isotropy, Young's modulus of the
// equivalent strain (model 2) and the thermal strain of a coupled heat
// transport.
TEST_F(DeformationElement, StressOfOtherElasticSolids)
{
    const ElementCase quad = PlaneCases()[0];
    LinearField field;
    field.G = {1e-3, 4e-4, 0, 0, -5e-4, 0, 0, 0, 0};
    const std::array<double, 6> e = {1e-3, -5e-4, 0, 4e-4, 0, 0};

    // Model 12 in the plane.
    process::CNQProcessDeformation& t =
        Model(quad,
              "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION 0.3\nYOUNGS_MODULUS\n12 2e4 1e4 0.25 "
              "3e3\n");
    SetIncrements(t, field, 2);
    AssembleAll(t, 1);
    const Math_Group::Matrix& Dt = *solid_properties[0]->anisotropic_elasticity;
    std::array<double, 6> sigma{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) sigma[i] += Dt.At(i, j) * e[j];
    ExpectStressAtEveryPoint(*all_element_deformation_values[0], sigma, 1e-12);

    // Model 2: E = E0 / (1 + a e_eq^b) with e_eq of the strain node values.
    Reset();
    process::CNQProcessDeformation& v =
        Model(quad, "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION 0.25\nYOUNGS_MODULUS\n2 3e4 100 1\n");
    const double e0[4] = {2e-3, -1e-3, 0.0, 3e-3};
    const char* names[4] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ", "STRAIN_XY"};
    for (long node = 0; node < v.mesh->corner_node_count; ++node)
        for (int k = 0; k < 4; ++k) v.StoreNodeValue(node, v.GetNodeValueIndex(names[k]), e0[k]);
    SetIncrements(v, field, 2);
    AssembleAll(v, 1);
    const double e_eq = std::sqrt(
        2.0 / 3.0 * (e0[0] * e0[0] + e0[1] * e0[1] + e0[2] * e0[2] + 0.5 * e0[3] * e0[3]));
    ExpectStressAtEveryPoint(*all_element_deformation_values[0],
                             Times(IsotropicD(3e4 / (1.0 + 100.0 * e_eq), 0.25), e, 4), 1e-12);

    // Heating by dT with alpha: sigma = D (eps - alpha dT on the normals).
    Reset();
    AddMeshWith(quad.nodes, {quad.element}, "");
    ReadSolids(ElasticSolid(kE, kNu, "$THERMAL\nEXPANSION 1e-5\n"));
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    process::CNQProcessDeformation& h = CreateModel({{DEFORMATION, ""}, {HEAT_TRANSPORT, ""}});
    CNQProcess& heat = *process_list[1];
    ASSERT_EQ(h.fem_vec->heat_process, &heat);
    const int T = heat.GetNodeValueIndex("TEMPERATURE1");
    for (long node = 0; node < heat.mesh->corner_node_count; ++node)
    {
        heat.StoreNodeValue(node, T, 10.0);
        heat.StoreNodeValue(node, T + 1, 30.0);
    }
    SetIncrements(h, field, 2);
    AssembleAll(h, 1);
    std::array<double, 6> thermal = e;
    for (int i = 0; i < 3; ++i) thermal[i] -= 1e-5 * 20.0;
    ExpectStressAtEveryPoint(*all_element_deformation_values[0],
                             Times(IsotropicD(kE, kNu), thermal, 4), 1e-12);
}

// The assembly pass with zero increments and equal current and last
// stresses: no internal force, a symmetric stiffness whose null space is
// the rigid-body motions (3 in plane strain, 6 in three dimensions), and
// body forces on the last component only that sum to rho g_s V (the
// integral of r dA in axisymmetry).
TEST_F(DeformationElement, AssembledElement)
{
    const double rho = 2000.0;
    const std::string solid = ElasticSolid(kE, kNu, "$DENSITY\n1 2000\n");
    auto check = [&](const ElementCase& c, int d, bool axisymmetric)
    {
        SCOPED_TRACE(c.name + (axisymmetric ? " axisymmetric" : ""));
        Reset();
        std::vector<Point> nodes = c.nodes;
        if (axisymmetric)
            for (Point& x : nodes) x[0] += 0.5;
        process::CNQProcessDeformation& p =
            Model({c.name, nodes, c.element, 0.0}, solid, axisymmetric);
        ElementStressRecord& r = *all_element_deformation_values[0];
        for (int g = 0; g < r.GaussPoints(); ++g)
            for (int k = 0; k < r.StressComponents(); ++k)
                r.current_stress->At(k, g) = r.last_stress->At(k, g) = 1e3 * (k + 1) * (g % 3 + 1);
        AssembleAll(p, 0);
        CFiniteElementVec& fem = *p.fem_vec;
        const int n = fem.node_count;
        const int nd = n * d;
        const Math_Group::Matrix& K = *fem.stiffness;
        ASSERT_EQ(K.Rows(), nd);
        double scale = 0.0;
        for (int i = 0; i < nd; ++i)
            for (int j = 0; j < nd; ++j) scale = std::fmax(scale, std::fabs(K.At(i, j)));
        for (int i = 0; i < nd; ++i)
            for (int j = 0; j < i; ++j) ASSERT_NEAR(K.At(i, j), K.At(j, i), 1e-12 * scale);
        // Body force: the right-hand side of the last component only.
        double sum = 0.0;
        for (int k = 0; k < d; ++k)
            for (int i = 0; i < n; ++i)
            {
                const double b = Rhs(p, fem.equation_numbers[i] + fem.equation_offsets[k]);
                if (k < d - 1)
                    EXPECT_NEAR(b, 0.0, 1e-9) << "component " << k << " node " << i;
                else
                    sum += b;
            }
        const double V = axisymmetric ? PolygonMomentX(nodes) : c.measure;
        EXPECT_NEAR(sum, -rho * 9.81 * V, 1e-12 * rho * 9.81 * V);
        if (axisymmetric) return;
        // Rigid-body modes: translations and rotations about the origin.
        std::vector<std::vector<double>> modes;
        for (int k = 0; k < d; ++k)
        {
            std::vector<double> t(nd, 0.0);
            for (int i = 0; i < n; ++i) t[i + k * n] = 1.0;
            modes.push_back(t);
        }
        const int axes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (int a = 0; a < (d == 3 ? 3 : 1); ++a)
        {
            std::vector<double> rot(nd, 0.0);
            const int u = axes[a][0], v = axes[a][1];
            for (int i = 0; i < n; ++i)
            {
                const double xu = u == 0 ? fem.X[i] : (u == 1 ? fem.Y[i] : fem.Z[i]);
                const double xv = v == 0 ? fem.X[i] : (v == 1 ? fem.Y[i] : fem.Z[i]);
                rot[i + u * n] = -xv;
                rot[i + v * n] = xu;
            }
            modes.push_back(rot);
        }
        for (const std::vector<double>& m : modes)
            for (int i = 0; i < nd; ++i)
            {
                double Km = 0.0;
                for (int j = 0; j < nd; ++j) Km += K.At(i, j) * m[j];
                EXPECT_NEAR(Km, 0.0, 1e-10 * scale);
            }
        // No other zero modes: without the supports that stop the rigid
        // motions (node 0 fixed, node 1 in y (and z), node 2 in z) the rest
        // is positive definite. (The six points of the quadratic prism see
        // fewer strain states than it has deformation modes.)
        if (c.name == "prism") return;
        std::vector<int> fixed = {0, n};
        if (d == 3)
            fixed = {0, n, 2 * n, 1 + n, 1 + 2 * n, 2 + 2 * n};
        else
            fixed.push_back(1 + n);
        std::vector<int> free;
        for (int i = 0; i < nd; ++i)
            if (std::find(fixed.begin(), fixed.end(), i) == fixed.end()) free.push_back(i);
        std::vector<double> reduced;
        for (int i : free)
            for (int j : free) reduced.push_back(K.At(i, j));
        EXPECT_TRUE(IsPositiveDefinite(reduced, static_cast<int>(free.size())));
    };
    for (const ElementCase& c : PlaneCases())
    {
        check(c, 2, false);
        check(c, 2, true);
    }
    for (const ElementCase& c : SolidCases()) check(c, 3, false);
}

// Stage code 11 (the release of an excavation) adds the internal forces to
// the right-hand side and nothing to the matrix; the element-matrix file
// gets the element's matrices under their labels.
TEST_F(DeformationElement, ReleaseStageAndMatrixDump)
{
    const ElementCase quad = PlaneCases()[0];
    process::CNQProcessDeformation& p = Model(quad, ElasticSolid(kE, kNu));
    const std::string dump = dir_ / "dump.txt";
    p.write_element_matrices = true;
    p.element_matrix_file = std::make_unique<std::ofstream>(dump);
    ElementStressRecord& r = *all_element_deformation_values[0];
    for (int g = 0; g < r.GaussPoints(); ++g) r.current_stress->At(1, g) = -1e4;
    AssembleAll(p, 0);
    const std::vector<double> released = p.equation_system->b;
    double norm = 0.0;
    for (double b : released) norm += std::fabs(b);
    EXPECT_GT(norm, 1e3);
    EXPECT_GT(std::fabs(Entry(p, 0, 0)), 1e3);

    deformation_stage_code = 11;
    AssembleAll(p, 0);
    for (std::size_t i = 0; i < released.size(); ++i)
        EXPECT_DOUBLE_EQ(p.equation_system->b[i], released[i]);
    for (long i = 0; i < p.equation_dimension; ++i)
        for (long j = 0; j < p.equation_dimension; ++j) ASSERT_EQ(Entry(p, i, j), 0.0);
    deformation_stage_code = 0;

    p.element_matrix_file->flush();
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("### Element: 0\n---Stiffness matrix: \n| ", 0), 0u);
    EXPECT_NE(text.str().find("---RHS: \n"), std::string::npos);
    EXPECT_EQ(text.str().find("Pressue coupling matrix: "), std::string::npos);
}

// Patch tests: the boundary nodes of distorted 2 x 2 quadrilaterals (plane
// strain and axisymmetric) and 2 x 2 x 2 hexahedra take the displacements
// of a linear field; the assembled system, solved after eliminating them,
// gives the field at every inner node, and the update pass gives D eps at
// every Gauss point.
TEST_F(DeformationElement, PatchTests)
{
    const std::string numerics =
        assembly_test::Numerics("DEFORMATION", "$LINEAR_SOLVER\n1 2 1e-14 1000 1.0 1 1\n");
    auto run = [&](int d, bool axisymmetric)
    {
        SCOPED_TRACE(std::to_string(d) + "-D" + (axisymmetric ? " axisymmetric" : ""));
        Reset();
        std::vector<Point> nodes;
        std::vector<std::string> elements;
        const double r0 = axisymmetric ? 0.5 : 0.0;
        if (d == 2)
        {
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) nodes.push_back({r0 + i, static_cast<double>(j), 0});
            nodes[4] = {r0 + 1.15, 0.8, 0};  // the inner corner node
            auto id = [](int i, int j) { return std::to_string(i + 3 * j); };
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    elements.push_back("0 quad " + id(i, j) + " " + id(i + 1, j) + " " +
                                       id(i + 1, j + 1) + " " + id(i, j + 1));
        }
        else
        {
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) nodes.push_back({double(i), double(j), double(k)});
            nodes[13] = {1.1, 0.9, 1.15};  // the inner node
            nodes[4] = {1.1, 0.95, 0};     // face centres, in their faces
            nodes[22] = {0.9, 1.1, 2};
            nodes[10] = {1.05, 0, 0.9};
            auto id = [](int i, int j, int k) { return std::to_string(i + 3 * j + 9 * k); };
            for (int k = 0; k < 2; ++k)
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        elements.push_back("0 hex " + id(i, j, k) + " " + id(i + 1, j, k) + " " +
                                           id(i + 1, j + 1, k) + " " + id(i, j + 1, k) + " " +
                                           id(i, j, k + 1) + " " + id(i + 1, j, k + 1) + " " +
                                           id(i + 1, j + 1, k + 1) + " " + id(i, j + 1, k + 1));
        }
        AddMeshWith(nodes, elements, axisymmetric ? "$AXISYMMETRY\n" : "");
        ReadSolids(ElasticSolid(kE, kNu));
        ReadMaterials("", "", numerics);
        process::CNQProcessDeformation& p = CreateModel({{DEFORMATION, ""}});
        // The field: any linear one in plane strain and in 3-D; u_r = b r,
        // u_z = c z + f (the linear fields in equilibrium) in axisymmetry.
        LinearField field;
        if (axisymmetric)
        {
            field.a = {0, 2e-4, 0};
            field.G = {1e-3, 0, 0, 0, -6e-4, 0, 0, 0, 0};
        }
        else
        {
            field.a = {1e-4, -3e-4, 2e-4};
            field.G = {1e-3, 4e-4, -2e-4, -3e-4, -6e-4, 5e-4, 2e-4, -1e-4, 8e-4};
        }
        AssembleAll(p, 0);
        const double high = d == 2 ? 2.0 : 2.0;
        auto boundary = [&](const Point& x)
        {
            for (int k = 0; k < d; ++k)
            {
                const double v = k == 0 ? x[0] - r0 : x[k];
                if (std::fabs(v) < 1e-12 || std::fabs(v - high) < 1e-12) return true;
            }
            return false;
        };
        LinearSolverRecord& eqs = *p.equation_system;
        ActivateLinearSolverRecord(&eqs);
        const long N = p.mesh->total_node_count;
        for (const auto& node : p.mesh->node_list)
            if (boundary(node->Coordinates()))
            {
                const std::array<double, 3> u = field.At(node->Coordinates());
                for (int k = 0; k < d; ++k)
                    MXRandbed(node->equation_index + k * N, u[k], eqs.b.data());
            }
        std::fill(eqs.x.begin(), eqs.x.end(), 0.0);
        testing::internal::CaptureStdout();
        const int result = eqs.solver(eqs.b.data(), eqs.x.data(), eqs.dimension);
        testing::internal::GetCapturedStdout();
        ASSERT_GE(result, 0);
        int inner = 0;
        for (const auto& node : p.mesh->node_list)
        {
            const std::array<double, 3> u = field.At(node->Coordinates());
            if (!boundary(node->Coordinates())) ++inner;
            for (int k = 0; k < d; ++k)
                EXPECT_NEAR(eqs.x[node->equation_index + k * N], u[k], 1e-10 * 1e-3)
                    << "node " << node->index << " component " << k;
        }
        EXPECT_EQ(inner, d == 2 ? 9 : 7);
        // The solution as the step's increments, then the update pass.
        const char* names[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"};
        for (const auto& node : p.mesh->node_list)
            for (int k = 0; k < d; ++k)
                p.StoreNodeValue(node->index, p.GetNodeValueIndex(names[k]),
                                 eqs.x[node->equation_index + k * N]);
        AssembleAll(p, 1);
        std::array<double, 6> e = field.Strain();
        if (d == 2)
            e = axisymmetric ? std::array<double, 6>{1e-3, 1e-3, -6e-4, 0, 0, 0}
                             : std::array<double, 6>{e[0], e[1], 0, e[3], 0, 0};
        const std::array<double, 6> sigma = Times(IsotropicD(kE, kNu), e, d == 3 ? 6 : 4);
        for (const auto& record : all_element_deformation_values)
            ExpectStressAtEveryPoint(*record, sigma, 1e-9);
    };
    run(2, false);
    run(2, true);
    run(3, false);
}

// Stresses and strains at the nodes: a node shared by two quadrilaterals
// of constant stress gets that stress; a triangle's Gauss points fill its
// slots 0 to 2 and go to its nodes through the linear shape functions at
// the extrapolation points; a negative plastic strain is kept as its
// magnitude.
TEST_F(DeformationElement, NodeValuesOfStressesAndStrains)
{
    ReadSolids(ElasticSolid(kE, kNu));
    AddQuadMesh();
    process::CNQProcessDeformation& p = CreateModel({{DEFORMATION, ""}});
    const double sigma[4] = {-2e4, 3e3, -7e3, 1.5e3};
    for (const auto& r : all_element_deformation_values)
        for (int g = 0; g < r->GaussPoints(); ++g)
            for (int k = 0; k < 4; ++k) r->current_stress->At(k, g) = sigma[k];
    for (int e = 0; e < 2; ++e)
    {
        LoadVec(p, e).ExtrapolateStressStrain();
    }
    const char* names[4] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ", "STRESS_XY"};
    for (long node : {1L, 4L, 0L, 5L})
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(p.FetchNodeValue(node, p.GetNodeValueIndex(names[k])), sigma[k],
                        1e-10 * 2e4)
                << names[k] << " at node " << node;

    // A triangle with a value per Gauss point: node j gets
    // sum_k N_k(p_j) v_k at the base element's extrapolation points
    // p_0 = (a, a), p_1 = (b, a) with a = -1/6, b = 5/3.
    Reset();
    ReadSolids(ElasticSolid(kE, kNu, "$PLASTICITY\nDRUCKER-PRAGER\n1\n2\n30\n10\n0\n"));
    AddMesh(kTriangle, {"0 tri 0 1 2"});
    process::CNQProcessDeformation& t = CreateModel({{DEFORMATION, ""}});
    ElementStressRecord& r = *all_element_deformation_values[0];
    const double v[3] = {1.0, 2.0, 4.0};
    for (int g = 0; g < 3; ++g)
    {
        r.current_stress->At(0, g) = v[g];
        r.plastic_strain->At(g) = -0.01;
    }
    t.StoreNodeValue(0, t.GetNodeValueIndex("STRAIN_PLS"), 0.002);
    LoadVec(t).ExtrapolateStressStrain();
    const double a = -0.1666666666667, b = 1.6666666666667;
    const double node0 = (1.0 - 2.0 * a) * v[0] + a * (v[1] + v[2]);
    EXPECT_NEAR(t.FetchNodeValue(0, t.GetNodeValueIndex("STRESS_XX")), node0, 1e-12);
    const double node1 = (1.0 - b - a) * v[0] + b * v[1] + a * v[2];
    EXPECT_NEAR(t.FetchNodeValue(1, t.GetNodeValueIndex("STRESS_XX")), node1, 1e-12);
    // |0.002 - 0.01| and |0 - 0.01|
    EXPECT_NEAR(t.FetchNodeValue(0, t.GetNodeValueIndex("STRAIN_PLS")), 0.008, 1e-15);
    EXPECT_NEAR(t.FetchNodeValue(2, t.GetNodeValueIndex("STRAIN_PLS")), 0.01, 1e-15);
}

// An excavated element (its solid's curve below 1 at the current time)
// loses its stresses, releases no force at the nodes whose elements are all
// excavated, adds no matrix and leaves the mesh.
TEST_F(DeformationElement, Excavation)
{
    dir_.Write("m.nqd", "#CURVE\n0 1\n10 0\n#STOP\n");
    testing::internal::CaptureStdout();
    CURRead(dir_ / "m");
    testing::internal::GetCapturedStdout();
    ReadSolids(ElasticSolid(kE, kNu, "$EXCAVATION\n1\n") + ElasticSolid(kE, kNu));
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
            {"0 quad 0 1 4 3", "1 quad 1 2 5 4"});
    process::CNQProcessDeformation& p = CreateModel({{DEFORMATION, ""}});
    for (const auto& r : all_element_deformation_values)
        for (int g = 0; g < r->GaussPoints(); ++g)
        {
            r->current_stress->At(0, g) = -1e4;
            r->last_stress->At(0, g) = -1e4;
        }
    current_time = 5.0;  // the curve at 0.5
    ZeroLinearSolver(p.equation_system);
    ActivateLinearSolverRecord(p.equation_system);
    CFiniteElementVec& fem = LoadVec(p, 0);
    fem.AssembleElement(0);
    EXPECT_TRUE(fem.element_excavated);
    EXPECT_TRUE(solid_properties[0]->excavated);
    EXPECT_FALSE(p.mesh->element_list[0]->mark);
    const ElementStressRecord& r = *all_element_deformation_values[0];
    for (int g = 0; g < r.GaussPoints(); ++g)
    {
        EXPECT_EQ(r.current_stress->At(0, g), 0.0);
        EXPECT_EQ(r.last_stress->At(0, g), 0.0);
    }
    // The released stress -1e4 acted on the nodes 1 and 4, which element 1
    // keeps; nodes 0 and 3 belong to the excavated element alone.
    const long N = p.mesh->total_node_count;
    EXPECT_EQ(Rhs(p, 0), 0.0);
    EXPECT_EQ(Rhs(p, 3), 0.0);
    EXPECT_GT(std::fabs(Rhs(p, 1)), 1.0);
    EXPECT_GT(std::fabs(Rhs(p, 4)), 1.0);
    EXPECT_EQ(Rhs(p, 0 + N), 0.0);
    for (long i = 0; i < p.equation_dimension; ++i) ASSERT_EQ(Entry(p, i, i), 0.0);
}

// A localized element without its band stops, and so does a swelling
// medium without a flow process.
TEST_F(DeformationElement, IncompleteElementStatesRefuse)
{
    Reset();
    process::CNQProcessDeformation& p = Model(PlaneCases()[0], ElasticSolid(kE, kNu));
    strong_discontinuity = true;
    all_element_deformation_values[0]->localized = true;
    PMX_EXPECT_FATAL(AssembleAll(p, 0),
                     "Error in FiniteElement::CFiniteElementVec::LocalAssemblyDiscontinuity: "
                     "element 0 is localised but has no band");
    strong_discontinuity = false;
    // A swelling medium (porosity model 4) needs the swelling rate of a flow
    // process.
    Reset();
    AddMesh(kQuad, {"0 quad 0 1 2 3"});
    ReadSolids(ElasticSolid(kE, kNu));
    ReadMaterials("", assembly_test::Medium(2, 1e-12, "$POROSITY\n4 0.3 1 1 1 0.1 0.5 1 0.05\n"));
    process::CNQProcessDeformation& swelling = CreateModel({{DEFORMATION, ""}});
    PMX_EXPECT_FATAL(AssembleAll(swelling, 0),
                     "Error in FiniteElement::CFiniteElementVec::LocalAssembly: medium DEFAULT of "
                     "element 0 swells (porosity model 4), but no flow process gives its swelling "
                     "rate");
    // A material group without a solid.
    Reset();
    ReadSolids(ElasticSolid(kE, kNu));
    AddMesh(kQuad, {"1 quad 0 1 2 3"});
    AddProcess(DEFORMATION);
    AddTimeControl("DEFORMATION");
    ConfigureAndCreate(0);
    auto& q = dynamic_cast<process::CNQProcessDeformation&>(*process_list[0]);
    PMX_EXPECT_FATAL(CreateDeformation(q),
                     "element 0 has material group 1, for which the solid file");
}
}  // namespace
