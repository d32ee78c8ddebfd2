// Small deformation models for the deformation element tests: material and
// numerics files read from text, the processes configured as the driver
// does it, and the part of the deformation set-up the element needs (value
// tables, equation system, one stress record per element, the element
// objects) made here, since the deformation process's own set-up comes
// later. The tests then drive the element loop themselves.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assembly_test_support.h"
#include "control/base/curves.h"
#include "control/time_control.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"

namespace deformation_test
{
using assembly_test::Point;
using assembly_test::Text;

// The displacement increments of a deformation process, per direction.
inline const char* const kDisplacementNames[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                                 "DISPLACEMENT_Z1"};

// A linear displacement field u = a + G x (G row-major, d x d used).
struct LinearField
{
    std::array<double, 3> a{};
    std::array<double, 9> G{};
    std::array<double, 3> At(const Point& x) const
    {
        std::array<double, 3> u = a;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) u[i] += G[3 * i + j] * x[j];
        return u;
    }
    // The engineering strain vector of the field (xx, yy, zz, xy, xz, yz).
    std::array<double, 6> Strain() const
    {
        return {G[0], G[4], G[8], G[1] + G[3], G[2] + G[6], G[5] + G[7]};
    }
};

// A solid block with Poisson's ratio, constant Young's modulus and extra
// keyword lines.
inline std::string ElasticSolid(double E, double nu, const std::string& extra = "")
{
    return "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION " + Text(nu) + "\nYOUNGS_MODULUS\n1 " +
           Text(E) + "\n" + extra;
}

// The isotropic elasticity matrix (6 x 6, the plane form its 4 x 4 part).
inline std::array<std::array<double, 6>, 6> IsotropicD(double E, double nu)
{
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), G = E / (2 * (1 + nu));
    std::array<std::array<double, 6>, 6> D{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D[i][j] = i == j ? lambda + 2 * G : lambda;
    for (int i = 3; i < 6; ++i) D[i][i] = G;
    return D;
}

class DeformationTest : public assembly_test::AssemblyTest
{
protected:
    void SetUp() override
    {
        AssemblyTest::SetUp();
        curve_table.assign(1, CurveEntry{{1.0, 1.0}});
        curve_count = 1;
        current_time = 0.0;
    }
    void TearDown() override
    {
        AssemblyTest::TearDown();
        curve_table.assign(1, CurveEntry{{1.0, 1.0}});
        curve_count = 1;
    }

    // Reads the solid file text.
    void ReadSolids(const std::string& text)
    {
        dir_.Write("m.msp", text + "#STOP\n");
        testing::internal::CaptureStdout();
        MSPRead(dir_ / "m");
        testing::internal::GetCapturedStdout();
    }

    // A mesh of the own format (extra sections such as "$AXISYMMETRY\n"),
    // topology built.
    CFEMesh& AddMeshWith(const std::vector<Point>& nodes, const std::vector<std::string>& elements,
                         const std::string& sections)
    {
        all_meshes.push_back(mesh_test::BuildMesh(mesh_test::OwnFormat(nodes, elements, sections)));
        problem_dimension_index = all_meshes.back()->coordinate_code / 10 - 1;
        all_meshes.back()->PrepareElementTransforms(false);
        return *all_meshes.back();
    }

    // The processes, configured; the flow and heat processes created as
    // the driver does it, the deformation process by CreateDeformation; then
    // the media bound and the element objects coupled. Answers the
    // deformation process.
    process::CNQProcessDeformation& CreateModel(
        const std::vector<std::pair<ProcessTypeId, std::string>>& processes)
    {
        for (const auto& [type, lines] : processes)
        {
            AddProcess(type, lines);
            AddTimeControl(ProcessTypeName(type));
        }
        testing::internal::CaptureStdout();
        RunConfigAndCreate(0);
        process::CNQProcessDeformation* deformation = nullptr;
        for (const auto& p : process_list)
            if (!IsDeformationCode(p->type_code)) p->Create();
        for (const auto& p : process_list)
            if (IsDeformationCode(p->type_code))
            {
                deformation = dynamic_cast<process::CNQProcessDeformation*>(p.get());
                CreateDeformation(*deformation);
            }
        for (const auto& p : process_list) MMPAssignProcess(p.get());
        for (const auto& p : process_list) p->ConfigureFiniteElementObject();
        testing::internal::GetCapturedStdout();
        EXPECT_NE(deformation, nullptr);
        return *deformation;
    }

    // What the deformation set-up makes for the element: numerics, time
    // control, value tables, equation system, stored matrices, one stress
    // record per element and the element objects.
    static void CreateDeformation(process::CNQProcessDeformation& p, bool second_level = false)
    {
        p.BindNumerics();
        p.time_control = TIMFindByProcessType(p.TypeName());
        CFEMesh& mesh = *p.mesh;
        mesh.quadratic_mode = true;
        process_test::MakeNodeValueTable(p);
        p.CreateEquationSystem(mesh.total_node_count, mesh.corner_node_count);
        if (p.memory_type != 0) p.AllocateElementMatrices();
        for (const auto& element : mesh.element_list)
            all_element_deformation_values.push_back(std::make_unique<ElementStressRecord>(
                *element, p.numerics->gauss_points, second_level));
        const int code = mesh.axisymmetric ? -mesh.coordinate_code : mesh.coordinate_code;
        p.fem_vec = FiniteElement::MakeFiniteElementVec(&p, code, 2);
        if (p.type_code == TYPE_CODE_DEFORMATION_FLOW || p.type_code == TYPE_CODE_DEFORMATION_H2)
        {
            p.fem = FiniteElement::MakeFiniteElementStd(&p, code, 1);
            p.fem->SetGaussPointsPerDirection(p.numerics->gauss_points);
        }
        for (std::size_t i = 0; i < p.primary_names.size(); ++i)
            p.new_level_columns[i] = p.GetNodeValueIndex(p.primary_names[i]) + 1;
        // The start-of-step values of a dynamic process.
        if (p.IsDynamic()) p.stored_solution.assign(p.equation_dimension, 0.0);
    }

    // Element e made current for the deformation element (with its middle
    // nodes) or for a flow element (corners only).
    static FiniteElement::CFiniteElementVec& LoadVec(process::CNQProcessDeformation& p, int e = 0)
    {
        Mesh_Group::CElem& element = *p.mesh->element_list[e];
        element.quadratic = true;
        p.fem_vec->LoadElementGeometry(element);
        return *p.fem_vec;
    }
    static FiniteElement::CFiniteElementStd& LoadStd(CNQProcess& p, int e = 0)
    {
        Mesh_Group::CElem& element = *p.mesh->element_list[e];
        element.quadratic = false;
        p.fem->LoadElementGeometry(element);
        p.fem->PrepareElement();
        return *p.fem;
    }

    // Every active element of the deformation process in the pass (0
    // assembly into the zeroed system, 1 update).
    static void AssembleAll(process::CNQProcessDeformation& p, int update)
    {
        if (update == 0) ZeroLinearSolver(p.equation_system);
        ActivateLinearSolverRecord(p.equation_system);
        for (std::size_t e = 0; e < p.mesh->element_list.size(); ++e)
        {
            if (!p.mesh->element_list[e]->mark) continue;
            LoadVec(p, static_cast<int>(e)).AssembleElement(update);
        }
    }

    // The displacement increments (the old-level columns of a step) of the
    // field at every node.
    static void SetIncrements(CNQProcess& p, const LinearField& field, int d)
    {
        for (const auto& node : p.mesh->node_list)
        {
            const std::array<double, 3> u = field.At(node->Coordinates());
            for (int k = 0; k < d; ++k)
                p.StoreNodeValue(node->index, p.GetNodeValueIndex(kDisplacementNames[k]), u[k]);
        }
    }

    // The element's node indices (middle nodes included) and d.
    static std::vector<long> ElementNodes(process::CNQProcessDeformation& p)
    {
        FiniteElement::CFiniteElementVec& e = LoadVec(p);
        return std::vector<long>(e.node_indices.begin(), e.node_indices.begin() + e.node_count);
    }
    static void SetIncrement(process::CNQProcessDeformation& p, long node, int k, double u)
    {
        p.StoreNodeValue(node, p.GetNodeValueIndex(kDisplacementNames[k]), u);
    }
    static double Increment(process::CNQProcessDeformation& p, long node, int k)
    {
        return p.FetchNodeValue(node, p.GetNodeValueIndex(kDisplacementNames[k]));
    }
    // The element's internal-force vector of an assembly pass.
    static std::vector<double> InternalForces(process::CNQProcessDeformation& p)
    {
        AssembleAll(p, 0);
        const Math_Group::Matrix& r = *p.fem_vec->rhs;
        std::vector<double> f(static_cast<std::size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) f[static_cast<std::size_t>(i)] = r.At(i);
        return f;
    }

    // The stiffness of the assembly pass against central differences of the
    // internal forces in every nodal increment, relative to max |K|.
    static void ExpectConsistentStiffness(process::CNQProcessDeformation& p, int d, double relative,
                                          double h = 1e-8)
    {
        const std::vector<long> nodes = ElementNodes(p);
        const int n = static_cast<int>(nodes.size());
        InternalForces(p);
        const Math_Group::Matrix K = *p.fem_vec->stiffness;
        double scale = 0.0;
        for (int i = 0; i < n * d; ++i)
            for (int j = 0; j < n * d; ++j) scale = std::fmax(scale, std::fabs(K.At(i, j)));
        for (int k = 0; k < d; ++k)
            for (int j = 0; j < n; ++j)
            {
                const double u = Increment(p, nodes[j], k);
                SetIncrement(p, nodes[j], k, u + h);
                const std::vector<double> plus = InternalForces(p);
                SetIncrement(p, nodes[j], k, u - h);
                const std::vector<double> minus = InternalForces(p);
                SetIncrement(p, nodes[j], k, u);
                for (int i = 0; i < n * d; ++i)
                    ASSERT_NEAR(K.At(i, j + k * n), (plus[i] - minus[i]) / (2.0 * h),
                                relative * scale)
                        << "row " << i << ", node " << j << ", component " << k;
            }
    }

    // The system's right-hand side and an entry of its matrix.
    static double Rhs(const CNQProcess& p, long i) { return p.equation_system->b[i]; }
    static double Entry(CNQProcess& p, long i, long j) { return MatrixEntry(p, i, j); }
};

// Cholesky factorisation of the symmetric matrix a (n x n, row-major); false
// when it is not positive definite.
inline bool IsPositiveDefinite(std::vector<double> a, int n)
{
    for (int j = 0; j < n; ++j)
    {
        double d = a[j * n + j];
        for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
        if (!(d > 0.0)) return false;
        d = std::sqrt(d);
        a[j * n + j] = d;
        for (int i = j + 1; i < n; ++i)
        {
            double s = a[i * n + j];
            for (int k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = s / d;
        }
    }
    return true;
}
}  // namespace deformation_test
