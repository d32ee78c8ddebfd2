// Creation of a configured process (medium group, numerics, equation
// system, time control, condition groups, value tables, initial values,
// element objects) and the destruction of all processes at the end of a run.
#include <iostream>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "conditions/initial_condition.h"
#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "control/time_control.h"
#include "fem/element_gp_velocity.h"
#include "fem/scalar_element.h"
#include "geometry/gli_store.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_group.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh_list.h"
#include "output/output_request.h"
#include "particles/fluid_momentum.h"
#include "processes/deformation_process.h"
#include "processes/moving_mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/subdomain.h"

namespace
{
// Seconds per unit of a time control's unit text; the text only has to hold
// the unit's name.
double TimeUnitFactor(const std::string& unit, double otherwise)
{
    if (Holds(unit, "MINUTE"))
        return 60.0;
    if (Holds(unit, "HOUR"))
        return 3600.0;
    if (Holds(unit, "DAY"))
        return 86400.0;
    if (Holds(unit, "MONTH"))
        return 2592000.0;
    if (Holds(unit, "YEAR"))
        return 31536000.0;
    return otherwise;
}

// The variables of the condition groups and initial values of a dynamic
// deformation process.
std::vector<std::string> DynamicDeformationVariables()
{
    if (problem_dimension_index == 1)
        return {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "VELOCITY_DM_X", "VELOCITY_DM_Y", "PRESSURE1"};
    return {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1", "VELOCITY_DM_X",
            "VELOCITY_DM_Y",   "VELOCITY_DM_Z",   "PRESSURE1"};
}

// The boundary-condition group of one variable, made anew.
void CreateBoundaryConditionGroup(CNQProcess& process, const std::string& variable, int shift,
                                  const std::string& set_name)
{
    const std::string type = process.TypeName();
    DeleteBoundaryConditionsGroup(type, variable);
    auto group = std::make_unique<CBoundaryConditionsGroup>();
    group->pcs_type_name = type;
    group->pcs_pv_name = Holds(type, "MASS_TRANSPORT") ? "CONCENTRATION1" : variable;
    group->Set(&process, shift, set_name);
    boundary_condition_groups.push_back(std::move(group));
}

// The source-term group of one variable, unless it exists.
void CreateSourceTermGroup(CNQProcess& process, const std::string& variable, int shift,
                           const std::string& set_name)
{
    const std::string type = process.TypeName();
    if (FindSourceTermGroup(type, variable))
        return;
    auto group = std::make_unique<CSourceTermGroup>();
    group->pcs_type_name = type;
    group->pcs_pv_name = variable;
    group->Set(&process, shift, set_name);
    source_term_groups.push_back(std::move(group));
}

// Names each twice (old and new level) as the columns of a value table.
void AppendLevelColumns(std::vector<std::string>& columns, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        columns.insert(columns.end(), {name, name});
}
}  // namespace

void CNQProcess::Create()
{
    const std::string type = TypeName();
    const long N = mesh->total_node_count;
    const long n = mesh->corner_node_count;

    // The element matrix file.
    if (write_element_matrices)
    {
        std::cout << "->Write Matrix" << std::endl;
        element_matrix_file = std::make_unique<std::ofstream>(
            model_base_name + "_" + type + "_element_matrix.txt", std::ios::trunc);
        if (!*element_matrix_file)
        {
            std::cout << "Warning in GlobalAssembly: Matrix files are not found" << std::endl;
            element_matrix_file.reset();
        }
    }
    // Mobile nodes of an unconfined aquifer.
    if (GetPcsType() == GROUNDWATER_FLOW)
        MSHMarkUnconfinedMobileNodes(this);
    // The medium group of the process type.
    std::cout << "->Create MMP" << std::endl;
    if (!MMPGetGroup(type))
    {
        auto group = std::make_unique<CMediumGroup>();
        group->name = type;
        group->AssignMaterialIndex(this);
        medium_groups.push_back(std::move(group));
    }
    // Numerics.
    std::cout << "->Create NUM" << std::endl;
    BindNumerics();
    // The flux-corrected transport scheme.
    if (numerics->fct_method > 0)
    {
        fct_matrix = std::make_unique<Math_Group::SparseMatrixDOK>(n, n);
        for (auto& vector : fct_vectors)
            vector = std::make_unique<Math_Group::Matrix>(static_cast<int>(n), 1);
    }
    // The equation system.
    std::cout << "->Create EQS" << std::endl;
    CreateEquationSystem(N, n);
    // The time control: the process type's own, or a copy of the first.
    std::cout << "->Create TIM" << std::endl;
    time_control = TIMFindByProcessType(type);
    if (!time_control)
    {
        if (time_controls.empty())
            ExitWithError("Error in CNQProcess::Create: no time control for " + type +
                          " (the model has no #TIME_STEPPING block)");
        time_controls.push_back(CTimeDiscretization::CopyForProcess(*time_controls.front(), type));
        time_control = time_controls.back().get();
    }
    // Seconds per time unit.
    time_unit_factor = TimeUnitFactor(time_control->time_unit, time_unit_factor);
    // Quadratic elements for the displacements; the process created last
    // leaves its setting.
    mesh->quadratic_mode = IsDeformationCode(type_code);
    // Boundary conditions and source terms.
    if (IsDynamic())
        CreateBoundaryConditionGroups();
    else
    {
        std::cout << "->Create BC" << std::endl;
        for (std::size_t i = 0; i < primary_names.size(); ++i)
            CreateBoundaryConditionGroup(*this, primary_names[i], equation_offsets[i], "");
        if (bc_nodes.empty())
            std::cout << "Warning: no boundary conditions specified for " << type << std::endl;
    }
    CreateSourceTermGroups();
    // Source terms that depend on the flow through boundary faces need the
    // faces' normals.
    if (needs_face_normals)
        mesh->BuildFaceNormalVectors();
    // The listing of the condition nodes.
    if (write_bc_st_nodes && st_rhs_mode != 2)
        WriteBCAndSTNodes();
    // Gauss-point velocity records.
    std::cout << "->Config ELE values" << std::endl;
    CreateElementValueObjects();
    // The value tables, all 0.
    std::cout << "->Config NOD values" << std::endl;
    CreateValueTables();
    // Restart values or initial conditions.
    if (reload_mode >= 2 && !IsDeformationCode(type_code))
    {
        std::cout << "Reloading the primary variables... " << std::endl;
        ReadPrimaryValues();
    }
    if (reload_mode < 2)
    {
        std::cout << "->Assign IC" << std::endl;
        AssignInitialConditions();
    }
    else
        std::cout << "RELOAD is set to be " << reload_mode << ". So, bypassing IC's" << std::endl;
    // The initial values of a dynamic process.
    if (IsDynamic())
        AssignDynamicInitialConditions();
    // Element matrices and element objects.
    if (type_code != TYPE_CODE_PARTICLES)
    {
        if (memory_type != 0)
            AllocateElementMatrices();
        // The deformation set-up runs once every process exists
        // (SetupDeformationProcesses): its element object reads the columns
        // of the coupled flow and heat processes.
        if (IsDeformationCode(type_code))
        {
            if (!dynamic_cast<process::CNQProcessDeformation*>(this))
                ExitWithError("Error in CNQProcess::Create: the " + type +
                              " process was not made by the process file reader");
        }
        else
            CreateFiniteElementObject();
    }
    // The new-level column of each primary variable.
    if (!new_level_columns.empty())
        for (std::size_t i = 0; i < primary_names.size(); ++i)
            new_level_columns[i] = NodeValueColumn(primary_names[i], "CNQProcess::Create") + 1;
}

void CNQProcess::CreateValueTables()
{
    node_value_names.clear();
    AppendLevelColumns(node_value_names, primary_names);
    node_value_names.insert(node_value_names.end(), secondary_names.begin(), secondary_names.end());
    node_value_count = static_cast<int>(node_value_names.size());
    node_values.Reset(mesh->node_list.size(), node_value_names.size());
    element_value_names.clear();
    element_values.Reset(0, 0);
    if (!element_names.empty())
    {
        AppendLevelColumns(element_value_names, element_names);
        element_values.Reset(mesh->element_list.size(), element_value_names.size());
    }
}

// The first numerics record of the process type or of its first primary
// variable; without one, default numerics of the type that only this process
// uses.
void CNQProcess::BindNumerics()
{
    const std::string type = TypeName();
    const std::string first = primary_names.empty() ? std::string() : primary_names.front();
    numerics = nullptr;
    if (GetPcsType() != RANDOM_WALK)
        for (const auto& record : numerics_list)
            if (record->pcs_type_name == type || record->pcs_type_name == first)
            {
                numerics = record.get();
                break;
            }
    if (!numerics)
    {
        std::cout << "Warning in CNQProcess::Create() - no NUM data" << std::endl;
        own_numerics = std::make_unique<CNumericalSettings>(type);
        numerics = own_numerics.get();
        return;
    }
    max_nonlinear_iterations = numerics->nonlinear_max_iterations;
    nonlinear_tolerance = numerics->nonlinear_tolerance;
    nonlinear = max_nonlinear_iterations > 1;
}

// Deformation processes make their own block systems. Every other process
// shares the system of the first non-deformation process that has one when
// the model has a single mesh and that system holds its equations; else it
// makes its own system of one block of corner nodes per primary variable.
// The local column process always makes its own.
void CNQProcess::CreateEquationSystem(long total_nodes, long corner_nodes)
{
    const long P = static_cast<long>(primary_names.size());
    const int storage = numerics->storage_model;
    std::unique_ptr<LinearSolverRecord> own;
    if (type_code == TYPE_CODE_DEFORMATION)
        own = NewLinearSolverRecordBlocks(storage, static_cast<int>(P), total_nodes * P);
    else if (type_code == TYPE_CODE_DEFORMATION_FLOW && num_type_name.rfind("EXCAVATION", 0) == 0)
        own = NewLinearSolverRecordBlocks(storage, static_cast<int>(P - 1), total_nodes * P);
    else if (type_code == TYPE_CODE_DEFORMATION_FLOW)
        own = NewLinearSolverRecordBlocks(storage, static_cast<int>(P),
                                          (P - 1) * total_nodes + corner_nodes);
    else
    {
        const CNQProcess* candidate = nullptr;
        for (const auto& process : process_list)
            if (process->equation_system && !ProcessTypeIsDeformation(process->GetPcsType()))
            {
                candidate = process.get();
                break;
            }
        if (!candidate && !process_list.empty())
            candidate = process_list.back().get();
        const long needed = corner_nodes * P;
        if (!local_column && candidate && candidate->equation_system && all_meshes.size() == 1 &&
            candidate->equation_system->dimension >= needed)
            equation_system = candidate->equation_system;
        else
            own = NewLinearSolverRecord(storage, needed);
    }
    if (own)
    {
        // The rows' room first, so that the matrix is made with it.
        if (!IsDeformationCode(type_code)) ReserveEquationRows(*own, corner_nodes);
        SetupProcessLinearSolver(own.get(), numerics);
        equation_system = own.get();
        equation_systems.push_back(std::move(own));
    }
    equation_dimension = equation_system->dimension;
}

// Row i of block b (unknown b at node i) couples with every unknown at the
// corner nodes linked to node i: the rows get that length before the first
// assembly, so that they neither grow nor keep the initial room of a row.
// Nodes without links (no topology) keep the initial room.
void CNQProcess::ReserveEquationRows(LinearSolverRecord& system, long corner_nodes) const
{
    const long P = static_cast<long>(primary_names.size());
    if (!mesh || P < 1 || corner_nodes < 1 ||
        static_cast<long>(mesh->node_list.size()) < corner_nodes ||
        system.dimension != corner_nodes * P)
        return;
    std::vector<int32_t> linked;
    mesh->CountConnectedNodes(static_cast<std::size_t>(corner_nodes), linked);
    std::vector<int32_t> room(static_cast<std::size_t>(system.dimension), 0);
    for (long i = 0; i < corner_nodes; ++i)
        for (long b = 0; b < P; ++b)
            room[static_cast<std::size_t>(b * corner_nodes + i)] =
                static_cast<int32_t>(P * linked[static_cast<std::size_t>(i)]);
    ReserveLinearSolverRows(&system, room);
}

int CNQProcess::ElementMatrixStorageMode() const
{
    if (mass_transport_present || heat_transport_present)
        return 5;
    if (!flow_or_transport_present)
        return 2;
    if (!deformation_present)
        return 0;
    if (type_code == TYPE_CODE_DEFORMATION) return 3;
    if (type_code == TYPE_CODE_DEFORMATION_FLOW) return 4;
    return 1;
}

// One store per mesh element, in element order, so that the element code
// finds an element's matrices at its index; elements inactive at creation
// keep an empty slot.
void CNQProcess::AllocateElementMatrices()
{
    const int mode = ElementMatrixStorageMode();
    element_matrices.clear();
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
        {
            element_matrices.push_back(nullptr);
            continue;
        }
        auto store = std::make_unique<ElementMatrixStore>();
        store->Allocate(*element, mode);
        element_matrices.push_back(std::move(store));
    }
}

void CNQProcess::CreateElementValueObjects()
{
    (local_column ? own_velocity_records : gp_velocity_store).AddSet(this, mesh->element_list);
}

void CNQProcess::CreateFiniteElementObject()
{
    const int code = mesh->axisymmetric ? -mesh->coordinate_code : mesh->coordinate_code;
    fem = FiniteElement::MakeFiniteElementStd(this, code, 1);
    fem->SetGaussPointsPerDirection(numerics->gauss_points);
}

void CNQProcess::CreateBoundaryConditionGroups()
{
    std::cout << "->Create BC" << std::endl;
    const std::vector<std::string> variables = DynamicDeformationVariables();
    for (std::size_t i = 0; i < variables.size(); ++i)
        CreateBoundaryConditionGroup(*this, variables[i], equation_offsets[i], variables[i]);
}

void CNQProcess::CreateSourceTermGroups()
{
    std::cout << "->Create ST" << std::endl;
    // $ST_RHS 2: the records of an earlier run's source-term file instead of
    // placing the terms; 1: the placed records are written to that file.
    if (st_rhs_mode == 2)
    {
        ReadSourceTermRHS();
        return;
    }
    const bool dynamic = IsDynamic();
    const std::vector<std::string> variables =
        dynamic ? DynamicDeformationVariables() : primary_names;
    for (std::size_t i = 0; i < variables.size(); ++i)
        CreateSourceTermGroup(*this, variables[i], equation_offsets[i],
                              dynamic ? variables[i] : std::string());
    if (st_rhs_mode == 1)
        WriteSourceTermRHS();
}

void CNQProcess::AssignDynamicInitialConditions()
{
    if (initial_conditions.empty())
        return;
    for (const std::string& name : DynamicDeformationVariables())
    {
        const int column = NodeValueColumn(name, "CNQProcess::AssignDynamicInitialConditions");
        const PrimaryVariableId variable = convertPrimaryVariable(name);
        for (const auto& condition : initial_conditions)
            if (condition->GetPrimaryVar() == variable)
            {
                condition->mesh = mesh;
                condition->SetPcs(this);
                condition->Set(column);
            }
    }
}

void DeleteAllProcesses()
{
    // The velocity records of every process go first: they refer to their
    // processes.
    gp_velocity_store.clear();
    for (std::unique_ptr<LinearSolverRecord>& system : equation_systems)
        DeleteLinearSolverRecord(system);
    equation_systems.clear();
    // The fluid momentum object refers to the processes and the first mesh.
    DestroyFluidMomentum();
    // What a deformation process keeps for a later run, while its mesh and
    // records exist.
    for (const auto& process : process_list)
        if (auto* deformation = dynamic_cast<process::CNQProcessDeformation*>(process.get()))
            deformation->FinishRun();
    process_list.clear();
    // The stress records and the state of the deformation steps.
    all_element_deformation_values.clear();
    deformation_stage_code = 0;
    load_factor = 1.0;
    body_force_active = true;
    load_step_count = 1;
    localization_seeded = false;
    localization_band_tips.clear();
    localization_band_elements.clear();
    MSHDestroyAll();
    DeleteSubdomains();
    initial_conditions.clear();
    MSPClear();
    DeleteBoundaryConditions();
    DeleteInitialConditions();
    DeleteBoundaryConditionsGroups();
    DeleteSourceTerms();
    DeleteSourceTermGroups();
    GEOClearAll();
    TIMClear();
    OUTClear();
    DeleteAllNumerics();
    MFPClear();
    MSPClear();
    MMPClear();
    MMPDeleteGroups();
    CPClear();
}
