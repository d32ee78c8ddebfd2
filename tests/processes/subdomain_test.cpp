// Domain decomposition in the processes: the domains built for the
// processes of a model, their systems added into a process's system, the
// condition records by domain, and whole runs with and without a domain
// file.
#include <cmath>
#include <functional>
#include <map>

#include "fem/assembly_test_support.h"
#include "flow_model_support.h"
#include "process_test_support.h"
#include "conditions/nodal_source_value.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "processes/subdomain_setup.h"
#include "solvers/numerics.h"
#include "solvers/linear_solver_record.h"
#include "solvers/storage_models.h"
#include "solvers/subdomain.h"

namespace
{
using process_test::ProcessTest;

class Domains : public ProcessTest
{
protected:
    void TearDown() override
    {
        DeleteSubdomains();
        ProcessTest::TearDown();
    }
    // Reads the domain file text.
    void ReadDomains(const std::string& text)
    {
        pmx_test::TempDir dir;
        dir.Write("m.ddc", text);
        testing::internal::CaptureStdout();
        DOMRead(dir / "m");
        testing::internal::GetCapturedStdout();
    }
    static void Build()
    {
        testing::internal::CaptureStdout();
        BuildDomains();
        testing::internal::GetCapturedStdout();
    }
    // An allocated system of the dimension as the process's own.
    LinearSolverRecord& OwnSystem(CNQProcess& p, int blocks, long dimension)
    {
        system_ = NewLinearSolverRecordBlocks(STORAGE_ROWS, blocks, dimension);
        AllocateLinearSolverRecord(system_.get());
        p.equation_system = system_.get();
        return *system_;
    }
    static double Entry(LinearSolverRecord& system, long i, long j)
    {
        ActivateLinearSolverRecord(&system);
        return CurrentMatrixGet(i, j);
    }
    static void SetEntry(LinearSolverRecord& system, long i, long j, double value)
    {
        ActivateLinearSolverRecord(&system);
        CurrentMatrixSet(i, j, value);
    }

    std::unique_ptr<LinearSolverRecord> system_;
};

// A DEFORMATION_FLOW process in two dimensions has two displacements and the
// pressure: a domain of 10 corner and 15 local nodes needs 3 x 15 + 10 = 55
// equations, in blocks from 0, 15 and 30.
TEST_F(Domains, DeformationFlowDomainSystem)
{
    // Four quadrilaterals in a row: the domain has the first element and
    // lists all ten corner nodes.
    CFEMesh& mesh = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 1, 0},
                             {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}},
                            {"0 quad 0 1 6 5", "0 quad 1 2 7 6", "0 quad 2 3 8 7", "0 quad 3 4 9 8"});
    mesh.CreateQuadraticNodes();
    CNQProcess& p = AddProcess(LIQUID_FLOW);
    p.mesh = &mesh;
    p.primary_names = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "PRESSURE1"};
    p.type_code = TYPE_CODE_DEFORMATION_FLOW;
    p.SetPcsType(DEFORMATION_FLOW);
    ReadDomains("#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n#STOP\n");
    Build();
    const CSubDomain& d = *subdomain_list[0];
    EXPECT_EQ(d.corner_node_count, 10);
    EXPECT_EQ(d.total_node_count, 15);
    ASSERT_TRUE(d.linear_solver);
    EXPECT_EQ(d.linear_solver->dimension, 55);
    EXPECT_EQ(d.linear_solver->unknowns_per_node, 3);
    EXPECT_EQ(d.dof_offsets, (std::array<int, 4>{0, 15, 30, 0}));
}

// Without a deformation process the build is linear and the domain system
// holds the largest need of the processes: two unknowns per node.
TEST_F(Domains, LinearBuildHoldsTheLargestNeed)
{
    CFEMesh& mesh = AddQuadMesh();
    CNQProcess& flow = AddProcess(LIQUID_FLOW);
    CNQProcess& two = AddProcess(LIQUID_FLOW);
    flow.mesh = two.mesh = &mesh;
    flow.primary_names = {"PRESSURE1"};
    two.primary_names = {"PRESSURE1", "SATURATION2"};
    ReadDomains("#DOMAIN\n$ELEMENTS\n0\n1\n$NODES_INNER\n0\n1\n2\n3\n4\n5\n");
    Build();
    const CSubDomain& d = *subdomain_list[0];
    EXPECT_EQ(d.linear_solver->dimension, 12);
    EXPECT_EQ(d.linear_solver->unknowns_per_node, 2);
    EXPECT_EQ(d.dof_offsets, (std::array<int, 4>{}));
}

using DomainsDeathTest = Domains;

// What the domain path cannot assemble is refused when the domains are
// built, naming the process.
TEST_F(DomainsDeathTest, RefusedOnDomains)
{
    CFEMesh& mesh = AddQuadMesh();
    const std::string domains = "#DOMAIN\n$ELEMENTS\n0\n1\n$NODES_INNER\n0\n1\n2\n3\n4\n5\n";
    struct Case
    {
        std::function<void(CNQProcess&)> change;
        const char* what;
    } cases[] = {
        {[](CNQProcess& p) { p.type_code = TYPE_CODE_DEFORMATION_H2; },
         "the displacements and pressures of LIQUID_FLOW"},
        {[](CNQProcess& p) { p.numerics->storage_model = STORAGE_JAGGED_DIAGONAL; },
         "the jagged-diagonal storage (storage model 5) of LIQUID_FLOW"},
        {[](CNQProcess& p) { p.numerics->fct_method = 1; },
         "the flux-corrected transport of LIQUID_FLOW"},
        {[](CNQProcess& p) { p.cpl_type_name = "OVERLAND_FLOW"; },
         "the coupling values with OVERLAND_FLOW of LIQUID_FLOW"},
        {[](CNQProcess& p) { p.mesh = nullptr; },
         "the elements of another mesh than the domains' of LIQUID_FLOW"},
    };
    for (const Case& c : cases)
    {
        DeleteSubdomains();
        ReadDomains(domains);
        CNQProcess& first = AddProcess(LIQUID_FLOW);
        first.mesh = &mesh;
        CNQProcess& p = AddProcess(LIQUID_FLOW);
        p.mesh = &mesh;
        p.own_numerics = std::make_unique<CNumericalSettings>("LIQUID_FLOW");
        p.numerics = p.own_numerics.get();
        c.change(p);
        PMX_EXPECT_FATAL(BuildDomains(), std::string("Error in BuildDomains: this build of pmx "
                                                     "cannot assemble ") +
                                             c.what + " on the domains of a domain decomposition yet");
        process_list.clear();
    }
}

// The domain systems of a process with two unknowns per node go into its
// system unknown by unknown: entry (j + l n, r + m n) of a domain to
// (g[j] + s_l, g[r] + s_m); where two domains share a node their entries
// add up.
TEST_F(Domains, TwoUnknownsPerNodeIntoTheProcessSystem)
{
    CFEMesh& mesh = AddQuadMesh();
    CNQProcess& p = AddProcess(LIQUID_FLOW);
    p.mesh = &mesh;
    p.primary_names = {"PRESSURE1", "SATURATION2"};
    p.equation_offsets = {0, 6};
    ReadDomains("#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n3\n4\n"
                "#DOMAIN\n$ELEMENTS\n1\n$NODES_INNER\n1\n2\n4\n5\n");
    Build();
    LinearSolverRecord& own = OwnSystem(p, 2, 12);
    // Every domain entry between two unknowns of connected local nodes: a
    // value that names its position.
    for (const auto& d : subdomain_list)
    {
        const int n = d->corner_node_count;
        for (int j = 0; j < n; ++j)
            for (int r : d->node_neighbours[static_cast<std::size_t>(j)])
                for (int l = 0; l < 2; ++l)
                    for (int m = 0; m < 2; ++m)
                        SetEntry(*d->linear_solver, j + l * n, r + m * n,
                                 100.0 * (j + l * n) + (r + m * n) + 1.0);
        for (int i = 0; i < 2 * n; ++i)
            d->linear_solver->b[static_cast<std::size_t>(i)] = i + 1.0;
    }
    p.AssembleSubdomainSystems();
    // The expected sums, domain by domain.
    std::map<std::pair<long, long>, double> expected;
    std::vector<double> rhs(12, 0.0);
    for (const auto& d : subdomain_list)
    {
        const int n = d->corner_node_count;
        const std::vector<int>& g = d->local_nodes;
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < 2; ++l)
            {
                rhs[static_cast<std::size_t>(g[static_cast<std::size_t>(j)] + 6 * l)] += j + l * n + 1.0;
                for (int r : d->node_neighbours[static_cast<std::size_t>(j)])
                    for (int m = 0; m < 2; ++m)
                        expected[{g[static_cast<std::size_t>(j)] + 6 * l, g[static_cast<std::size_t>(r)] + 6 * m}] +=
                            100.0 * (j + l * n) + (r + m * n) + 1.0;
            }
    }
    for (long i = 0; i < 12; ++i)
        for (long k = 0; k < 12; ++k)
        {
            const auto it = expected.find({i, k});
            EXPECT_DOUBLE_EQ(Entry(own, i, k), it == expected.end() ? 0.0 : it->second)
                << i << " " << k;
        }
    EXPECT_EQ(own.b, rhs);
}

// DEFORMATION_FLOW: the displacement blocks over all local nodes, the
// pressure rows and columns after them on the corner nodes only; the
// pressure of a middle node does not exist.
TEST_F(Domains, DeformationFlowPressureBlockOnCornerNodes)
{
    CFEMesh& mesh = AddQuadMesh();
    mesh.CreateQuadraticNodes();
    const long T = mesh.total_node_count;  // 15
    const long C = mesh.corner_node_count;  // 6
    CNQProcess& p = AddProcess(LIQUID_FLOW);
    p.mesh = &mesh;
    p.SetPcsType(DEFORMATION_FLOW);
    p.type_code = TYPE_CODE_DEFORMATION_FLOW;
    p.primary_names = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "PRESSURE1"};
    p.equation_offsets = {0, static_cast<int>(T), static_cast<int>(2 * T)};
    ReadDomains("#DOMAIN\n$ELEMENTS\n0\n1\n$NODES_INNER\n0\n1\n2\n3\n4\n5\n");
    Build();
    const CSubDomain& d = *subdomain_list[0];
    ASSERT_EQ(d.total_node_count, T);
    LinearSolverRecord& own = OwnSystem(p, 3, 2 * T + C);
    LinearSolverRecord& local = *d.linear_solver;
    const std::vector<int>& g = d.local_nodes;
    auto at = [&](std::size_t j) { return static_cast<long>(g[j]); };
    // Displacement x of local node 7 (a middle node) with displacement y of
    // local node 2; displacement y of node 7 with the pressure of corner 1;
    // the pressure of corner 1 with displacement x of node 7 and with the
    // pressure of corner 3; the right-hand side of the pressure of corner 1.
    const long o = 2 * T;
    SetEntry(local, 7, T + 2, 1.5);
    SetEntry(local, T + 7, o + 1, 2.5);
    SetEntry(local, o + 1, 7, 3.5);
    SetEntry(local, o + 1, o + 3, 4.5);
    local.b[static_cast<std::size_t>(o + 1)] = 5.5;
    local.b[7] = 6.5;
    p.AssembleSubdomainSystems();
    EXPECT_DOUBLE_EQ(Entry(own, at(7), T + at(2)), 1.5);
    EXPECT_DOUBLE_EQ(Entry(own, T + at(7), 2 * T + at(1)), 2.5);
    EXPECT_DOUBLE_EQ(Entry(own, 2 * T + at(1), at(7)), 3.5);
    EXPECT_DOUBLE_EQ(Entry(own, 2 * T + at(1), 2 * T + at(3)), 4.5);
    EXPECT_DOUBLE_EQ(own.b[static_cast<std::size_t>(2 * T + at(1))], 5.5);
    EXPECT_DOUBLE_EQ(own.b[static_cast<std::size_t>(at(7))], 6.5);
}

// The condition records by domain: every domain that has the node takes the
// record at its local number; a source term takes its share of the domains
// with active elements at its node, and reassigning does not divide twice.
TEST_F(Domains, ConditionRecordsByDomain)
{
    CFEMesh& mesh = AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                             {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}},
                            {"0 quad 0 1 4 3", "0 quad 1 2 5 4", "0 quad 3 4 7 6", "0 quad 4 5 8 7"});
    CNQProcess& p = AddProcess(LIQUID_FLOW);
    p.mesh = &mesh;
    p.primary_names = {"PRESSURE1"};
    ReadDomains("#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n3\n4\n"
                "#DOMAIN\n$ELEMENTS\n1\n$NODES_INNER\n2\n5\n1\n4\n"
                "#DOMAIN\n$ELEMENTS\n2\n3\n$NODES_INNER\n6\n7\n8\n3\n4\n5\n");
    Build();
    process_test::AddDirichlet(p, 4, 1.0);
    process_test::AddDirichlet(p, 0, 2.0);
    for (long node : {4L, 8L})
    {
        p.st_nodes.push_back(std::make_shared<CNodalSourceValue>());
        p.st_nodes.back()->geo_node_number = p.st_nodes.back()->msh_node_number = node;
        p.st_nodes.back()->node_value = 0.9;
    }
    for (int pass = 0; pass < 2; ++pass)
    {
        CountDomainsPerNode(p);
        p.AssignSourceTermNodesToSubdomains();
    }
    EXPECT_EQ(p.bc_domain_conditions.ends, (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_EQ(p.bc_domain_conditions.records, (std::vector<std::size_t>{0, 1, 0, 0}));
    EXPECT_EQ(p.st_domain_conditions.ends, (std::vector<std::size_t>{1, 2, 4}));
    EXPECT_EQ(p.st_domain_counts, (std::vector<int>{3, 1}));
    EXPECT_EQ(p.st_nodes[0]->node_value, 0.9);
    // The local numbers are those of the domains' numbering.
    for (std::size_t k = 0; k < 3; ++k)
    {
        const CNQProcess::DomainConditions& st = p.st_domain_conditions;
        const std::size_t begin = k == 0 ? 0 : st.ends[k - 1];
        for (std::size_t q = begin; q < st.ends[k]; ++q)
            EXPECT_EQ(subdomain_list[k]->local_nodes[static_cast<std::size_t>(st.local_nodes[q])],
                      p.st_nodes[st.records[q]]->geo_node_number);
    }

    // Into the domain systems: a third of the shared record in each domain.
    OwnSystem(p, 1, 9);
    for (int k = 0; k < 3; ++k)
    {
        ZeroLinearSolver(subdomain_list[static_cast<std::size_t>(k)]->linear_solver.get());
        p.IncorporateSourceTerms(k);
    }
    double shared = 0.0;
    for (const auto& d : subdomain_list)
        for (std::size_t j = 0; j < d->local_nodes.size(); ++j)
            if (d->local_nodes[j] == 4)
            {
                EXPECT_NEAR(d->linear_solver->b[j], 0.3, 1e-15);
                shared += d->linear_solver->b[j];
            }
    EXPECT_NEAR(shared, 0.9, 1e-15);
}

// --- Whole runs -----------------------------------------------------------

// Transient LIQUID_FLOW on 4 x 4 unit quadrilaterals (node (i, j) is
// 5 j + i) in three domains that meet at the centre node 12: the lower left
// and lower right quarters and the upper half. The pressure is held at 1 at
// node 2 (a border node of two domains) and at 0 along x = 4; sources of
// 0.3 at the centre and of 0.2 at node 7 (two domains).
std::map<std::string, std::string> QuadModel(bool with_domains, const std::string& storage)
{
    std::string msh = "#FEM_MSH\n$NODES\n25\n";
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            msh += std::to_string(5 * j + i) + " " + std::to_string(i) + " " + std::to_string(j) + " 0\n";
    msh += "$ELEMENTS\n16\n";
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            const int a = 5 * j + i;
            msh += std::to_string(4 * j + i) + " 0 quad " + std::to_string(a) + " " +
                   std::to_string(a + 1) + " " + std::to_string(a + 6) + " " + std::to_string(a + 5) + "\n";
        }
    msh += "#STOP\n";
    std::map<std::string, std::string> files = {
        {"m.msh", msh},
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n#STOP\n"},
        {"m.gli", "#POINTS\n0 2 0 0 $NAME FIXED\n1 2 2 0 $NAME CENTRE\n2 2 1 0 $NAME BORDER\n"
                  "3 4 0 0\n4 4 4 0\n#POLYLINE\n$NAME\nRIGHT\n$POINTS\n3\n4\n#STOP\n"},
        {"m.bc", "#BOUNDARY_CONDITION\n$PCS_TYPE\nLIQUID_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                 "$GEO_TYPE\nPOINT FIXED\n$DIS_TYPE\nCONSTANT 1.0\n"
                 "#BOUNDARY_CONDITION\n$PCS_TYPE\nLIQUID_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                 "$GEO_TYPE\nPOLYLINE RIGHT\n$DIS_TYPE\nCONSTANT 0.0\n#STOP\n"},
        {"m.st", "#SOURCE_TERM\n$PCS_TYPE\nLIQUID_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                 "$GEO_TYPE\nPOINT CENTRE\n$DIS_TYPE\nCONSTANT 0.3\n"
                 "#SOURCE_TERM\n$PCS_TYPE\nLIQUID_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                 "$GEO_TYPE\nPOINT BORDER\n$DIS_TYPE\nCONSTANT 0.2\n#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$DENSITY\n1 1000.0\n$VISCOSITY\n1 1e-3\n#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n2\n$POROSITY\n1 0.2\n$STORAGE\n"
                  "1 0.5\n$PERMEABILITY_TENSOR\nISOTROPIC 1e-3\n#STOP\n"},
        {"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nLIQUID_FLOW\n$TIME_START\n0\n$TIME_END\n1.5\n"
                  "$TIME_STEPS\n3 0.5\n#STOP\n"},
        {"m.num", "#NUMERICS\n$PCS_TYPE\nLIQUID_FLOW\n$LINEAR_SOLVER\n2 1 1e-12 1000 1.0 1 " +
                      storage + "\n#STOP\n"},
    };
    if (with_domains)
        files["m.ddc"] =
            "#DOMAIN\n$ELEMENTS\n0\n1\n4\n5\n$NODES_INNER\n0\n1\n5\n6\n$NODES_BORDER\n2\n7\n10\n11\n12\n"
            "#DOMAIN\n$ELEMENTS\n2\n3\n6\n7\n$NODES_INNER\n3\n4\n8\n9\n$NODES_BORDER\n2\n7\n12\n13\n14\n"
            "#DOMAIN\n$ELEMENTS\n8\n9\n10\n11\n12\n13\n14\n15\n$NODES_INNER\n15\n16\n17\n18\n19\n20\n"
            "21\n22\n23\n24\n$NODES_BORDER\n10\n11\n12\n13\n14\n#STOP\n";
    return files;
}

// What a run leaves to compare: the pressures after the last step, and the
// system assembled afterwards from the same pressures in both runs.
struct RunResult
{
    std::vector<double> pressures;
    std::vector<double> matrix;  // row-major, dense
    std::vector<double> rhs;
    std::size_t domains = 0;
};

// Runs the model; then assembles once more from the field given (the same
// in both runs, on both levels of every primary variable: variable v at
// node k takes field(v, k)).
RunResult RunModel(const std::map<std::string, std::string>& files,
                   const std::function<double(int, long)>& field, double dt)
{
    RunResult result;
    pmx_test::FlowModel("", files).RunDriver([&](CSimulationDriver&) {
        CNQProcess& p = *process_list.front();
        result.domains = subdomain_list.size();
        const long nodes = static_cast<long>(p.mesh->node_list.size());
        for (const std::string& name : p.primary_names)
        {
            const std::vector<double> values = pmx_test::NodeColumn(p, name, 1);
            result.pressures.insert(result.pressures.end(), values.begin(), values.end());
        }
        for (std::size_t v = 0; v < p.primary_names.size(); ++v)
        {
            const int column = p.GetNodeValueIndex(p.primary_names[v]);
            for (long k = 0; k < nodes; ++k)
                for (int level : {0, 1})
                    p.StoreNodeValue(k, column + level, field(static_cast<int>(v), k));
        }
        time_step_size = dt;
        ZeroLinearSolver(p.equation_system);
        testing::internal::CaptureStdout();
        p.GlobalAssembly();
        testing::internal::GetCapturedStdout();
        ActivateLinearSolverRecord(p.equation_system);
        const long n = p.equation_system->dimension;
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j)
                result.matrix.push_back(CurrentMatrixGet(i, j));
        result.rhs = p.equation_system->b;
    });
    return result;
}

RunResult RunQuadModel(bool with_domains, const std::string& storage = "2")
{
    // A pressure field p = 0.1 k + 0.01 k^2 at node k.
    return RunModel(QuadModel(with_domains, storage),
                    [](int, long k) { return 0.1 * k + 0.01 * k * k; }, 0.5);
}

double Largest(const std::vector<double>& v)
{
    double m = 0.0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// The domain run assembles the undivided system entry by entry (Dirichlet
// rows included) and gives the undivided run's pressures, with every
// storage model that a domain system may use.
TEST(DomainRuns, LiquidFlowAsWithoutDomains)
{
    for (const char* storage : {"2", "1", "4"})
    {
        const RunResult whole = RunQuadModel(false, storage);
        const RunResult split = RunQuadModel(true, storage);
        ASSERT_EQ(split.domains, 3u);
        ASSERT_EQ(whole.matrix.size(), split.matrix.size());
        // Sums of the element entries in another order: rounding only.
        const double a = Largest(whole.matrix);
        for (std::size_t k = 0; k < whole.matrix.size(); ++k)
            EXPECT_NEAR(split.matrix[k], whole.matrix[k], 1e-12 * a)
                << "storage " << storage << " entry " << k;
        const double b = Largest(whole.rhs);
        for (std::size_t k = 0; k < whole.rhs.size(); ++k)
            EXPECT_NEAR(split.rhs[k], whole.rhs[k], 1e-12 * b) << "storage " << storage << " row " << k;
        // The solver's tolerance 1e-12 bounds the difference of the runs.
        const double p = Largest(whole.pressures);
        ASSERT_GT(p, 0.5);
        for (std::size_t k = 0; k < whole.pressures.size(); ++k)
            EXPECT_NEAR(split.pressures[k], whole.pressures[k], 1e-10 * p)
                << "storage " << storage << " node " << k;
    }
}

// MULTI_PHASE_FLOW (capillary and gas pressure, two unknowns per node) in a
// vertical column of four line elements, in two domains meeting at the
// middle node; the capillary pressure held at the top and the bottom, the
// gas pressure at the top.
std::map<std::string, std::string> MultiPhaseColumn(bool with_domains)
{
    auto bc = [](const char* variable, const char* point, double value)
    {
        return std::string("#BOUNDARY_CONDITION\n$PCS_TYPE\nMULTI_PHASE_FLOW\n$PRIMARY_VARIABLE\n") +
               variable + "\n$GEO_TYPE\nPOINT " + point + "\n$DIS_TYPE\nCONSTANT " +
               DoubleText(value) + "\n";
    };
    auto ic = [](const char* variable, double value)
    {
        return std::string("#INITIAL_CONDITION\n$PCS_TYPE\nMULTI_PHASE_FLOW\n$PRIMARY_VARIABLE\n") +
               variable + "\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT " + DoubleText(value) + "\n";
    };
    std::map<std::string, std::string> files = {
        {"m.msh", pmx_test::LineMesh(4, 4.0, true)},
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nMULTI_PHASE_FLOW\n#STOP\n"},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME BOTTOM\n1 0 0 4 $NAME TOP\n#STOP\n"},
        {"m.bc", bc("PRESSURE1", "TOP", 1e4) + bc("PRESSURE2", "TOP", 2e5) +
                     bc("PRESSURE1", "BOTTOM", 8e3) + "#STOP\n"},
        {"m.ic", ic("PRESSURE1", 1e4) + ic("PRESSURE2", 2e5) + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n1 1.8e-5\n"
                  "#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n$CAPILLARY_PRESSURE\n6 5000\n"
                  "$PERMEABILITY_SATURATION\n6 0.1 1 2\n66 0.05 1 2\n#STOP\n"},
        {"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nMULTI_PHASE_FLOW\n$TIME_START\n0\n$TIME_END\n300\n"
                  "$TIME_STEPS\n3 100\n#STOP\n"},
        {"m.num", "#NUMERICS\n$PCS_TYPE\nMULTI_PHASE_FLOW\n$NON_LINEAR_SOLVER\nPICARD 1e-10 40 0.0\n"
                  "$LINEAR_SOLVER\n2 1 1e-12 1000 1.0 1 2\n#STOP\n"},
    };
    if (with_domains)
        files["m.ddc"] = "#DOMAIN\n$ELEMENTS\n0\n1\n$NODES_INNER\n0\n1\n$NODES_BORDER\n2\n"
                         "#DOMAIN\n$ELEMENTS\n2\n3\n$NODES_INNER\n3\n4\n$NODES_BORDER\n2\n#STOP\n";
    return files;
}

// Two unknowns per node: the domain run assembles the undivided system and
// gives its capillary and gas pressures.
TEST(DomainRuns, MultiPhaseColumnAsWithoutDomains)
{
    auto field = [](int v, long k) { return v == 0 ? 9e3 + 300.0 * k : 2e5 + 50.0 * k * k; };
    const RunResult whole = RunModel(MultiPhaseColumn(false), field, 100.0);
    const RunResult split = RunModel(MultiPhaseColumn(true), field, 100.0);
    ASSERT_EQ(split.domains, 2u);
    ASSERT_EQ(whole.matrix.size(), 100u);
    const double a = Largest(whole.matrix);
    for (std::size_t k = 0; k < whole.matrix.size(); ++k)
        EXPECT_NEAR(split.matrix[k], whole.matrix[k], 1e-12 * a) << "entry " << k / 10 << " " << k % 10;
    const double b = Largest(whole.rhs);
    for (std::size_t k = 0; k < whole.rhs.size(); ++k)
        EXPECT_NEAR(split.rhs[k], whole.rhs[k], 1e-12 * b) << "row " << k;
    const double p = Largest(whole.pressures);
    for (std::size_t k = 0; k < whole.pressures.size(); ++k)
        EXPECT_NEAR(split.pressures[k], whole.pressures[k], 1e-10 * p) << "value " << k;
}
}  // namespace

namespace
{
using DomainElement = assembly_test::AssemblyTest;

// An element of a process with two unknowns per node, prepared in a domain:
// the domain's local numbers, its right-hand side and one block of the
// domain's corner nodes per unknown; prepared outside the domain again, the
// process's own numbers and blocks come back.
TEST_F(DomainElement, TwoUnknownsPerNode)
{
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
            {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    ReadMaterials("#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1\n$VISCOSITY\n1 1e-5\n#STOP\n",
                  assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create(MULTI_PHASE_FLOW);
    ASSERT_EQ(p.dof_per_node, 2);
    pmx_test::TempDir dir;
    dir.Write("m.ddc", "#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n3\n4\n"
                       "#DOMAIN\n$ELEMENTS\n1\n$NODES_INNER\n1\n2\n4\n5\n");
    testing::internal::CaptureStdout();
    DOMRead(dir / "m");
    BuildDomains();
    testing::internal::GetCapturedStdout();
    CSubDomain& d = *subdomain_list[1];
    FiniteElement::CFiniteElementStd& fem = *p.fem;
    const auto own = fem.equation_offsets;
    EXPECT_EQ(own[1], 6);
    fem.domain_node_numbers = d.element_nodes[0].data();
    fem.LoadElementGeometry(*p.mesh->element_list[1]);
    fem.subdomain = &d;
    fem.PrepareElement();
    EXPECT_EQ(fem.equation_offsets[0], 0);
    EXPECT_EQ(fem.equation_offsets[1], 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fem.equation_numbers[i], d.element_nodes[0][static_cast<std::size_t>(i)]);
    fem.subdomain = nullptr;
    fem.domain_node_numbers = nullptr;
    fem.LoadElementGeometry(*p.mesh->element_list[1]);
    fem.PrepareElement();
    EXPECT_EQ(fem.equation_offsets, own);
    EXPECT_EQ(fem.equation_numbers[0], 1);
    EXPECT_EQ(fem.equation_numbers[2], 5);
    DeleteSubdomains();
}
}  // namespace
