// Small flow models for the scalar element tests: material and numerics
// files read from text, processes configured and created as the driver does
// it, and the element loop, Dirichlet values and linear solve that the
// process's nonlinear loop will run (done here directly on the solver
// records).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "control/program_entry.h"
#include "control/base/step_state.h"
#include "fem/element_gp_velocity.h"
#include "fem/scalar_element.h"
#include "materials/fluid_properties.h"
#include "materials/medium_group.h"
#include "materials/medium_properties.h"
#include "processes/process_test_support.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/solver_settings.h"
#include "solvers/storage_models.h"

namespace assembly_test
{
using Point = std::array<double, 3>;

// A number as the model files write it, to the last digit.
inline std::string Text(double value)
{
    std::ostringstream os;
    os.precision(17);
    os << value;
    return os.str();
}

// Water with constant density 1000 and viscosity 1e-3.
inline const char* kWater = "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n"
                            "$VISCOSITY\n1 1e-3\n#STOP\n";

// One medium of the dimension with an isotropic permeability and optional
// extra keyword lines.
inline std::string Medium(int dimension, double permeability, const std::string& extra = "")
{
    return "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n" + std::to_string(dimension) +
           "\n$PERMEABILITY_TENSOR\nISOTROPIC " + Text(permeability) + "\n" + extra + "#STOP\n";
}

// Numerics of a process type: a direct solve unless other lines are given.
inline std::string Numerics(const std::string& type, const std::string& lines = "")
{
    return "#NUMERICS\n$PCS_TYPE\n" + type + "\n" + lines + "#STOP\n";
}

class AssemblyTest : public process_test::ProcessTest
{
protected:
    void SetUp() override
    {
        Reset();
        time_step_size = 1.0;
        time_step_number = 1;
    }
    void TearDown() override
    {
        Reset();
        model_base_name.clear();
    }
    static void Reset()
    {
        process_test::ResetRunState();
        gp_velocity_store.clear();
        gravity_constant = 9.81;
    }

    // A mesh with its topology and the transforms of lower-dimensional
    // elements.
    CFEMesh& AddMesh(const std::vector<Point>& nodes, const std::vector<std::string>& elements)
    {
        CFEMesh& mesh = ProcessTest::AddMesh(nodes, elements);
        mesh.PrepareElementTransforms(false);
        return mesh;
    }

    // Reads the fluid, medium and numerics texts (those given) as the files of
    // a temporary model.
    void ReadMaterials(const std::string& fluid, const std::string& medium,
                       const std::string& numerics = "")
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        auto read = [this](const std::string& text, const char* name, bool (*reader)(const std::string&))
        {
            if (text.empty()) return;
            dir_.Write(std::string("m") + name, text);
            reader(dir_ / "m");
        };
        read(fluid, ".mfp", MFPRead);
        read(medium, ".mmp", MMPRead);
        read(numerics, ".num", NUMRead);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    // Processes of the types on the mesh, configured, created and coupled as
    // the driver's set-up does it; answers the first.
    CNQProcess& Create(const std::vector<std::pair<ProcessTypeId, std::string>>& processes)
    {
        for (const auto& [type, lines] : processes)
        {
            AddProcess(type, lines);
            AddTimeControl(ProcessTypeName(type));
        }
        testing::internal::CaptureStdout();
        RunConfigAndCreate();
        for (const auto& p : process_list) MMPAssignProcess(p.get());
        for (const auto& p : process_list) p->ConfigureFiniteElementObject();
        testing::internal::GetCapturedStdout();
        return *process_list.front();
    }
    CNQProcess& Create(ProcessTypeId type, const std::string& lines = "")
    {
        return Create({{type, lines}});
    }

    // The value tables that creation makes, for a process that is only
    // configured (the deformation types, whose creation this build refuses),
    // with default numerics.
    static void MakeTables(CNQProcess& p)
    {
        process_test::MakeNodeValueTable(p);
        p.own_numerics = std::make_unique<CNumericalSettings>(p.TypeName());
        p.numerics = p.own_numerics.get();
    }

    // Makes element e of the process current and prepares it, with the
    // process's system zeroed and current.
    static FiniteElement::CFiniteElementStd& Prepare(CNQProcess& p, int e = 0)
    {
        ZeroLinearSolver(p.equation_system);
        p.fem->LoadElementGeometry(*p.mesh->element_list[e]);
        p.fem->PrepareElement();
        return *p.fem;
    }
    CFEMesh& AddSquare()
    {
        return AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {"0 quad 0 1 2 3"});
    }

    // The element loop of the global assembly into a zeroed system.
    static void Assemble(CNQProcess& p)
    {
        ZeroLinearSolver(p.equation_system);
        for (const auto& element : p.mesh->element_list)
        {
            if (!element->mark) continue;
            p.fem->LoadElementGeometry(*element);
            p.fem->AssembleElement();
        }
    }

    // Node values of the primary variable, both levels.
    static void SetValues(CNQProcess& p, const std::function<double(const Point&)>& field)
    {
        for (const auto& node : p.mesh->node_list)
        {
            const double v = field(node->Coordinates());
            p.StoreNodeValue(node->index, 0, v);
            p.StoreNodeValue(node->index, 1, v);
        }
    }

    // Dirichlet values at the nodes the predicate picks, then the solve with
    // the process's numerics; the solution goes into the new level.
    static void Solve(CNQProcess& p, const std::function<bool(const Point&)>& fixed,
                      const std::function<double(const Point&)>& value)
    {
        LinearSolverRecord& eqs = *p.equation_system;
        ActivateLinearSolverRecord(&eqs);
        for (const auto& node : p.mesh->node_list)
            if (fixed(node->Coordinates()))
                MXRandbed(node->equation_index, value(node->Coordinates()), eqs.b.data());
        solver_max_iterations = p.numerics->linear_max_iterations;
        solver_tolerance = p.numerics->linear_tolerance;
        solver_precond_code = p.numerics->linear_precond_code;
        solver_stop_criterion = p.numerics->linear_stop_criterion;
        std::fill(eqs.x.begin(), eqs.x.end(), 0.0);
        testing::internal::CaptureStdout();
        const int iterations = eqs.solver(eqs.b.data(), eqs.x.data(), eqs.dimension);
        testing::internal::GetCapturedStdout();
        ASSERT_GE(iterations, 0);
        for (const auto& node : p.mesh->node_list)
            p.StoreNodeValue(node->index, 1, eqs.x[node->equation_index]);
    }

    // Gauss-point velocities of every element.
    static void ComputeVelocities(CNQProcess& p)
    {
        for (const auto& element : p.mesh->element_list)
        {
            p.fem->LoadElementGeometry(*element);
            p.fem->CalcGPVelocities();
        }
    }

    // Entry (i, j) of the process's assembled matrix.
    static double MatrixEntry(CNQProcess& p, long i, long j)
    {
        ActivateLinearSolverRecord(p.equation_system);
        return MatrixOperationTable.CurrentMatrixGet(i, j);
    }

    pmx_test::TempDir dir_;
};

inline void ExpectNear(double actual, double expected, double relative, const std::string& what)
{
    EXPECT_NEAR(actual, expected, relative * std::max(std::fabs(expected), 1e-300)) << what;
}
}  // namespace assembly_test
