// Processes whose assembly is a small known system, for the tests of the
// step functions, the step-error control and the coupling loop: A = I and
// b = the target values, so that one iteration solves the target exactly
// and the iteration error is the largest change of the new level. The
// follow-ups of a step whose element terms come with later issues (the
// velocities, saturations and the phase transition) are recorded instead.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/base/step_state.h"
#include "control/simulation_driver.h"
#include "control/time_control.h"
#include "mesh/mesh.h"
#include "mesh/mesh_list.h"
#include "processes/deformation_process.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/linear_solvers.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace pmx_test
{
// Names of the recorded calls, in order, over all processes of a test.
inline std::vector<std::string>& RecordedCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The tables, numerics, time control and equation system of a process with
// one primary variable "X" on the mesh, made as creation would.
inline void MakeKnownSystemTables(CNQProcess& p, CFEMesh& mesh, CTimeDiscretization& control)
{
    const long n = static_cast<long>(mesh.node_list.size());
    p.mesh = &mesh;
    p.primary_names = {"X"};
    p.node_value_names = {"X", "X"};
    p.node_value_count = 2;
    p.node_values.Reset(static_cast<std::size_t>(n), 2);
    p.own_numerics = std::make_unique<CNumericalSettings>(p.TypeName());
    p.numerics = p.own_numerics.get();
    p.numerics->linear_method = static_cast<int>(LinearSolverMethod::GAUSS);
    p.max_nonlinear_iterations = 1;
    p.nonlinear_tolerance = 1e8;
    p.time_control = &control;
    equation_systems.push_back(NewLinearSolverRecord(STORAGE_ROWS, n));
    p.equation_system = equation_systems.back().get();
    SetupProcessLinearSolver(p.equation_system, p.numerics);
    p.equation_dimension = n;
}

// A process of any type solving A = I, b = target (one value per node).
template <typename Base>
class KnownSystem : public Base
{
public:
    std::vector<double> target;
    // Called at the start of every assembly (may change the target).
    std::function<void(KnownSystem&)> before_assembly;
    std::string label;

    void GlobalAssembly() override
    {
        Record("assemble");
        if (before_assembly)
            before_assembly(*this);
        for (long i = 0; i < static_cast<long>(target.size()); ++i)
        {
            matrix_add_entry(i, i, 1.0);
            this->equation_system->b[static_cast<std::size_t>(i)] += target[static_cast<std::size_t>(i)];
        }
    }
    void ComputeGaussPointVelocities() override { Record("gauss velocities"); }
    void CalcELEVelocities() override { Record("element velocities"); }
    void UpdateSaturationSecondaryVariables(bool) override { Record("saturations"); }
    void ComputeTotalSaturation(int, bool) override { Record("total saturation"); }
    void UpdatePSGlobalSecondaryVariables() override { Record("ps values"); }
    void UpdateNodeDensityViscosity() override { Record("density viscosity"); }
    void CO2PhaseTransition(bool flag) override
    {
        Record(flag ? "phase transition true" : "phase transition false");
    }

    void Record(const std::string& what) const
    {
        RecordedCalls().push_back(label.empty() ? what : label + ": " + what);
    }
};

using KnownSystemProcess = KnownSystem<CNQProcess>;

// A deformation process whose load steps answer a fixed error.
class DeformationDouble : public KnownSystem<process::CNQProcessDeformation>
{
public:
    double error = 0.0;
    std::vector<int> iterations;
    double RunLoadSteps(int coupling_iteration) override
    {
        iterations.push_back(coupling_iteration);
        return error;
    }
    void ComputeGaussPointVelocities() override
    {
        Record(gauss_velocities_ready ? "gauss velocities (ready)" : "gauss velocities");
    }
};

// The process list, meshes, time controls and equation systems of a test
// with known-system processes, emptied before and after.
class KnownSystemTest : public testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The driver (whose end empties the model lists) and the model lists.
    void Reset()
    {
        testing::internal::CaptureStdout();
        driver_.reset();
        testing::internal::GetCapturedStdout();
        DeleteAllProcesses();
        RecordedCalls().clear();
        current_time = 0.0;
        time_step_number = 1;
        time_step_size = 1.0;
    }

    // A mesh of n nodes on a line (n - 1 line elements), in all_meshes.
    static CFEMesh& AddLineMesh(long n)
    {
        auto mesh = std::make_unique<CFEMesh>();
        for (long i = 0; i < n; ++i)
            mesh->node_list.push_back(std::make_unique<Mesh_Group::CNode>(i, double(i), 0.0, 0.0));
        for (long i = 0; i + 1 < n; ++i)
        {
            auto element = std::make_unique<Mesh_Group::CElem>(i);
            element->setElementProperties(MshElemType::LINE, false);
            element->node_indices = {static_cast<int32_t>(i), static_cast<int32_t>(i + 1)};
            mesh->element_list.push_back(std::move(element));
        }
        mesh->ConstructGrid();
        all_meshes.push_back(std::move(mesh));
        return *all_meshes.back();
    }

    static CTimeDiscretization& AddControl(const std::string& type)
    {
        time_controls.push_back(std::make_unique<CTimeDiscretization>());
        time_controls.back()->pcs_type_name = type;
        return *time_controls.back();
    }

    // A known-system process of the type at the end of the process list, on
    // the first mesh (made with n nodes when there is none), with its own
    // time control unless one is given.
    template <typename Process = KnownSystemProcess>
    Process& Add(ProcessTypeId type, std::vector<double> target = {0.25, 0.5},
                 CTimeDiscretization* control = nullptr)
    {
        CFEMesh& mesh =
            all_meshes.empty() ? AddLineMesh(static_cast<long>(target.size())) : *all_meshes.front();
        auto owned = std::make_unique<Process>();
        Process& p = *owned;
        p.SetPcsType(type);
        p.list_position = static_cast<int>(process_list.size());
        p.process_number = p.list_position;
        process_list.push_back(std::move(owned));
        MakeKnownSystemTables(p, mesh, control ? *control : AddControl(ProcessTypeName(type)));
        p.target = std::move(target);
        return p;
    }

    // A driver without a model whose step table the processes fill; made
    // once, its step table rebuilt by every call.
    CSimulationDriver& Driver()
    {
        if (driver_)
        {
            driver_->BuildStepTable();
            for (const auto& p : process_list)
                p->SetDriver(driver_.get());
            return *driver_;
        }
        // Made without processes: its set-up stops before creating any.
        std::vector<std::unique_ptr<CNQProcess>> processes;
        processes.swap(process_list);
        std::vector<std::unique_ptr<CFEMesh>> meshes;
        meshes.swap(all_meshes);
        testing::internal::CaptureStdout();
        driver_ = std::make_unique<CSimulationDriver>(nullptr);
        processes.swap(process_list);
        meshes.swap(all_meshes);
        driver_->BuildStepTable();
        for (const auto& p : process_list)
            p->SetDriver(driver_.get());
        testing::internal::GetCapturedStdout();
        return *driver_;
    }

    // Runs the call with standard output captured; answers the output.
    template <typename Call>
    static std::string Quiet(Call call)
    {
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<CSimulationDriver> driver_;
};
}  // namespace pmx_test
