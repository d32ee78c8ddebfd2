// Elastic assembly of the deformation element: the unit cube in 30^3
// slightly distorted quadratic hexahedra (27000 elements, 116281 nodes,
// 348843 displacement equations) with 3 x 3 x 3 Gauss points into storage
// model 4, and the passes that follow a converged step.
//
// Counters (per pass over all elements, one core):
//   elements_per_second   the assembly pass: each element made current, its
//                         stresses integrated, its stiffness, internal and
//                         body forces formed and added to the system
//   add_share             the part of that pass spent adding the element
//                         matrices to storage model 4: 1 - the same pass
//                         with the increment slot bound to a function that
//                         adds nothing, over the pass (add_alone: the same
//                         increments timed alone on the assembled pattern)
//   eigen_ratio           time per element of the assembly pass without the
//                         adding (forming), over an Eigen fixed-size kernel forming
//                         the same 60 x 60 stiffness from the same nodes
//                         (Jacobian, derivatives, w B^T D B at the 27
//                         points) and adding nothing (target: at most 3)
//   update_ratio          the update pass (stresses and strain increments
//                         stored, strains to the nodes) over the assembly
//                         pass (target: below 0.25)
//   node_stress_ratio     the node-stress pass (materials bound, stresses
//                         to the nodes) over the assembly pass (target:
//                         below 0.25)
//   allocations_*         operator new calls per element in each timed loop
//   peak_rss_MB           peak resident memory of the program (run this
//                         benchmark alone with --benchmark_filter to see it
//                         for this model only); peak_before_assembly_MB the
//                         same before the first assembly (mesh, tables,
//                         records, the empty system)
//
// Measured (Release, one core of a loaded 15-core machine, four runs):
// 3.4k to 4.2k elements per second (240 to 296 us per element), of which
// 57 to 69 % is spent adding the 3600 increments into storage model 4; the
// forming alone 81 to 126 us per element against 132 to 168 us of the
// Eigen kernel (ratio 0.57 to 0.93); update pass 0.05 to 0.07 and
// node-stress pass 0.011 of the assembly pass; no allocation in any loop;
// peak 12.2 GB against 0.63 GB before the first assembly: the rest is the
// sparse-line pool of storage model 4 while the first pass grows the
// pattern (33 initial entries per column, growth by 6, a grown line moved
// to the end of the pool).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/base/step_state.h"
#include "control/time_control.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "fem/gauss_quadrature.h"
#include "fem/shape_functions.h"
#include "hex_mesh_file.h"
#include "materials/medium_group.h"
#include "materials/solid_properties.h"
#include "memory_use.h"
#include "mesh/mesh.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_list.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"
#include "processes/process_file.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace
{
constexpr int kSide = 30;
constexpr double kE = 3e4, kNu = 0.25;

// The deformation process of the model, made once: the files read as the
// driver reads them, the process configured, and what its set-up makes for
// the element (value tables, equation system, one stress record per
// element, the element object).
process::CNQProcessDeformation& DeformationModel()
{
    static process::CNQProcessDeformation* process = nullptr;
    if (process) return *process;
    const std::string base = bench_mesh::WriteStructuredHexMesh(kSide, 0.2);
    auto write = [&base](const char* extension, const std::string& text)
    { std::ofstream(base + extension) << text; };
    write(".pcs", "#PROCESS\n$PCS_TYPE\nDEFORMATION\n#STOP\n");
    write(".msp",
          "#SOLID_PROPERTIES\n$DENSITY\n1 2000\n$ELASTICITY\nPOISSION 0.25\n"
          "YOUNGS_MODULUS\n1 3e4\n#STOP\n");
    write(".num",
          "#NUMERICS\n$PCS_TYPE\nDEFORMATION\n$LINEAR_SOLVER\n2 1 1e-10 1000 1.0 1 4\n"
          "$ELE_GAUSS_POINTS\n3\n#STOP\n");
    PCSRead(base);
    MSPRead(base);
    NUMRead(base);
    std::unique_ptr<CFEMesh> mesh = FEMRead(base);
    mesh->ConstructGrid();
    all_meshes.push_back(std::move(mesh));
    for (const char* extension : {".msh", ".pcs", ".msp", ".num"})
        std::filesystem::remove(base + extension);
    SetSparseCapacities(problem_dimension_index);
    time_controls.push_back(std::make_unique<CTimeDiscretization>());
    time_controls.back()->pcs_type_name = "DEFORMATION";
    process = dynamic_cast<process::CNQProcessDeformation*>(process_list.front().get());
    CNQProcess& p = *process;
    p.Config();
    p.BindNumerics();
    p.time_control = TIMFindByProcessType(p.TypeName());
    CFEMesh& m = *p.mesh;
    p.CreateValueTables();
    p.CreateEquationSystem(m.total_node_count, m.corner_node_count);
    for (const auto& element : m.element_list)
        all_element_deformation_values.push_back(
            std::make_unique<ElementStressRecord>(*element, p.numerics->gauss_points, false));
    process->fem_vec = FiniteElement::MakeFiniteElementVec(&p, m.coordinate_code, 2);
    // Increments of a smooth field, so that the update pass has stresses
    // to integrate.
    const char* names[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"};
    for (const auto& node : m.node_list)
        for (int k = 0; k < 3; ++k)
            p.StoreNodeValue(node->index, p.GetNodeValueIndex(names[k]),
                             1e-3 * std::sin(node->x + 2.0 * k) * node->y);
    return *process;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pass over the elements: each made current with its middle nodes and
// given to the operation.
template <typename Operation>
double Pass(process::CNQProcessDeformation& p, long& allocations, Operation operation)
{
    FiniteElement::CFiniteElementVec& fem = *p.fem_vec;
    const long before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (const auto& element : p.mesh->element_list)
    {
        fem.LoadElementGeometry(*element);
        operation(fem);
    }
    const double seconds = Seconds(start);
    allocations += AllocationCount() - before;
    return seconds;
}

// The Eigen reference: the stiffness int B^T D B of each element from its
// node coordinates, at the 27 points of the rule, with fixed-size
// matrices; returns the time and leaves the stiffness of the last element
// in K.
double EigenStiffnesses(const CFEMesh& mesh, Eigen::Matrix<double, 60, 60>& K, long last)
{
    // The local derivatives and weights of the rule, the same for every
    // element.
    std::array<Eigen::Matrix<double, 3, 20>, 27> dN_local;
    std::array<double, 27> weights;
    for (int g = 0; g < 27; ++g)
    {
        double local[4] = {0, 0, 0, 0};
        weights[g] = ElementGaussPoint(3, 3, 2, g, local);
        double d[60];
        HexGradQuadratic(d, local);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 20; ++i) dN_local[g](r, i) = d[r * 20 + i];
    }
    Eigen::Matrix<double, 6, 6> D = Eigen::Matrix<double, 6, 6>::Zero();
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), G = kE / (2 * (1 + kNu));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D(i, j) = i == j ? lambda + 2 * G : lambda;
    for (int i = 3; i < 6; ++i) D(i, i) = G;

    Eigen::Matrix<double, 20, 3> X;
    Eigen::Matrix<double, 6, 60> B = Eigen::Matrix<double, 6, 60>::Zero();
    const auto start = std::chrono::steady_clock::now();
    for (long e = 0; e <= last; ++e)
    {
        const Mesh_Group::CElem& element = *mesh.element_list[e];
        for (int i = 0; i < 20; ++i)
        {
            const Mesh_Group::CNode& node = *element.nodes[i];
            X(i, 0) = node.x;
            X(i, 1) = node.y;
            X(i, 2) = node.z;
        }
        K.setZero();
        for (int g = 0; g < 27; ++g)
        {
            const Eigen::Matrix3d J = dN_local[g] * X;
            const double w = weights[g] * std::fabs(J.determinant());
            const Eigen::Matrix<double, 3, 20> dN = J.inverse() * dN_local[g];
            // B in the element's entry order i + k n
            for (int i = 0; i < 20; ++i)
            {
                B(0, i) = dN(0, i);
                B(1, i + 20) = dN(1, i);
                B(2, i + 40) = dN(2, i);
                B(3, i) = dN(1, i);
                B(3, i + 20) = dN(0, i);
                B(4, i) = dN(2, i);
                B(4, i + 40) = dN(0, i);
                B(5, i + 20) = dN(2, i);
                B(5, i + 40) = dN(1, i);
            }
            K.noalias() += (w * B.transpose()) * (D * B);
        }
        benchmark::DoNotOptimize(K.data());
    }
    return Seconds(start);
}

void BM_ElasticHexAssembly(benchmark::State& state)
{
    process::CNQProcessDeformation& p = DeformationModel();
    LinearSolverRecord& eqs = *p.equation_system;
    const long elements = static_cast<long>(p.mesh->element_list.size());
    time_step_size = 1.0;
    auto assemble = [](FiniteElement::CFiniteElementVec& fem) { fem.AssembleElement(0); };
    // The first pass grows the sparse pattern.
    const double model_MB = PeakResidentMegabytes();
    long untimed = 0;
    ZeroLinearSolver(&eqs);
    Pass(p, untimed, assemble);

    long allocations = 0, add_allocations = 0, update_allocations = 0, stress_allocations = 0;
    double assembly = 0.0, forming = 0.0, adding = 0.0, update = 0.0, node_stress = 0.0,
           eigen = 0.0;
    Eigen::Matrix<double, 60, 60> K;
    std::array<long, 60> rows;
    for (auto _ : state)
    {
        ZeroLinearSolver(&eqs);
        const double seconds = Pass(p, allocations, assemble);
        state.SetIterationTime(seconds);
        assembly += seconds;
        // The pass with the increment slot bound to a function that adds
        // nothing: the forming of the element matrices alone.
        MatrixOperationTable.CurrentMatrixInc = [](long, long, double) {};
        forming += Pass(p, allocations, assemble);
        // The same increments alone: every element's 60 x 60 block at its
        // rows.
        ActivateLinearSolverRecord(&eqs);
        FiniteElement::CFiniteElementVec& fem = *p.fem_vec;
        const double* values = fem.stiffness->Data();
        const long before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        for (const auto& element : p.mesh->element_list)
        {
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < 20; ++i)
                    rows[i + 20 * k] = element->nodes[i]->equation_index + fem.equation_offsets[k];
            CurrentMatrixIncBlock(rows.data(), 60, rows.data(), 60, values, 60);
        }
        adding += Seconds(start);
        add_allocations += AllocationCount() - before;
        // The passes after a converged step.
        update += Pass(p, update_allocations,
                       [](FiniteElement::CFiniteElementVec& f) { f.AssembleElement(1); });
        node_stress += Pass(p, stress_allocations,
                            [](FiniteElement::CFiniteElementVec& f)
                            {
                                f.SelectElementMaterials();
                                f.ExtrapolateStressStrain();
                            });
        eigen += EigenStiffnesses(*p.mesh, K, elements - 1);
    }
    // The reference forms the same stiffness as the element (last element).
    ZeroLinearSolver(&eqs);
    FiniteElement::CFiniteElementVec& fem = *p.fem_vec;
    fem.LoadElementGeometry(*p.mesh->element_list[elements - 1]);
    fem.AssembleElement(0);
    double difference = 0.0, scale = 0.0;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
        {
            difference = std::fmax(difference, std::fabs(fem.stiffness->At(i, j) - K(i, j)));
            scale = std::fmax(scale, std::fabs(K(i, j)));
        }
    if (difference > 1e-10 * scale) state.SkipWithError("the Eigen stiffness differs");

    const double n = static_cast<double>(elements) * static_cast<double>(state.iterations());
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["equations"] = static_cast<double>(p.equation_dimension);
    state.counters["elements_per_second"] = n / assembly;
    state.counters["us_per_element"] = 1e6 * assembly / n;
    state.counters["add_share"] = 1.0 - forming / assembly;
    state.counters["add_alone_us_per_element"] = 1e6 * adding / n;
    state.counters["forming_us_per_element"] = 1e6 * forming / n;
    state.counters["eigen_us_per_element"] = 1e6 * eigen / n;
    state.counters["eigen_ratio"] = forming / eigen;
    state.counters["update_ratio"] = update / assembly;
    state.counters["node_stress_ratio"] = node_stress / assembly;
    state.counters["allocations_assembly"] = static_cast<double>(allocations) / n;
    state.counters["allocations_add"] = static_cast<double>(add_allocations) / n;
    state.counters["allocations_update"] = static_cast<double>(update_allocations) / n;
    state.counters["allocations_node_stress"] = static_cast<double>(stress_allocations) / n;
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    state.counters["peak_before_assembly_MB"] = model_MB;
}
BENCHMARK(BM_ElasticHexAssembly)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
