// The set-up of the deformation process: the refused kinds, the element
// objects, the tolerances, the solids' elasticity, the equation index
// tables, the stress records and the initial stresses; and its end.
#include <iostream>

#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "fem/scalar_element.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "processes/deformation_process.h"
#include "solvers/numerics.h"

std::vector<std::unique_ptr<ElementStressRecord>> all_element_deformation_values;
int deformation_stage_code = 0;
double load_factor = 1.0;
int load_step_count = 1;
bool body_force_active = true;
double deformation_nonlinear_tolerance = 1e-4;
double deformation_newton_tolerance = 1e-10;
bool localization_seeded = false;
std::vector<LocalizationBandTip> localization_band_tips;
std::vector<long> localization_band_elements;

namespace process
{
namespace
{
constexpr const char* kSetup = "process::CNQProcessDeformation::Setup";

// What this build refuses of a deformation process, before anything is made.
void RefuseUnsupported(const CNQProcessDeformation& p)
{
    const std::string name = p.TypeName() + " (process " + std::to_string(p.process_number) + ")";
    // The one system of displacements and two-phase pressures would carry no
    // coupling between them.
    if (p.type_code == TYPE_CODE_DEFORMATION_H2)
        ExitWithError(std::string("Error in ") + kSetup + ": " + name +
                      " is not supported: its one system would not couple the displacements "
                      "with the two-phase pressures; run DEFORMATION beside MULTI_PHASE_FLOW");
    // The records and band lists are global: one deformation process only.
    int count = 0;
    for (const auto& other : process_list)
        if (IsDeformationCode(other->type_code)) ++count;
    if (count > 1)
        ExitWithError(std::string("Error in ") + kSetup + ": the model has " +
                      std::to_string(count) +
                      " deformation processes; a model runs one deformation process");
    // Without a matrix no linear solver of this build can work.
    if (p.numerics && p.numerics->nonlinear_method == static_cast<int>(NonLinearMethod::JFNK))
        ExitWithError(std::string("Error in ") + kSetup + ": " + name +
                      " does not run with the JFNK method of $NON_LINEAR_SOLVER (a JFNK step "
                      "assembles no matrix); use NEWTON");
    // The discontinuity element is plane: its band is a line in the x-y plane.
    bool solid_elements = false;
    if (strong_discontinuity && p.mesh)
        for (const auto& element : p.mesh->element_list)
            solid_elements = solid_elements || element->dimension == 3;
    if (solid_elements)
        ExitWithError(std::string("Error in ") + kSetup + ": " + name +
                      ": the STRONG_DISCONTINUITY model runs on meshes of dimension 2 only");
}
}  // namespace

// The element object goes before the tables it refers to; the band lists
// are the process's.
CNQProcessDeformation::~CNQProcessDeformation()
{
    fem_vec.reset();
    if (strong_discontinuity)
    {
        localization_band_tips.clear();
        localization_band_elements.clear();
        localization_seeded = false;
    }
}

void CNQProcessDeformation::Setup()
{
    RefuseUnsupported(*this);
    for (std::size_t i = 0; i < primary_names.size() && i < new_level_columns.size(); ++i)
        new_level_columns[i] = NodeValueColumn(primary_names[i], kSetup) + 1;
    // The element objects: quadratic for the displacements, linear for the
    // flow part of the monolithic kind.
    const int code = mesh->axisymmetric ? -mesh->coordinate_code : mesh->coordinate_code;
    fem_vec = FiniteElement::MakeFiniteElementVec(this, code, 2);
    if (type_code == TYPE_CODE_DEFORMATION_FLOW)
    {
        fem = FiniteElement::MakeFiniteElementStd(this, code, 1);
        fem->SetGaussPointsPerDirection(numerics->gauss_points);
    }
    // The tolerances the Newton iteration and the plasticity models read.
    deformation_nonlinear_tolerance = numerics->nonlinear_tolerance;
    deformation_newton_tolerance = numerics->newton_tolerance;
    // The elasticity of every solid for the problem dimension.
    for (const auto& solid : solid_properties)
        solid->TransverseIsotropicElasticityMatrix(deformation_dimension);
    BuildEquationIndexTables();
    if (solid_properties.empty()) ExitWithError("No .msp file.   ");
    CreateGaussPointStorage();
    InitializeStresses();
    if (IsDynamic()) CalcBC_or_SecondaryVariable_Dynamics(false);
}

void SetupDeformationProcesses()
{
    for (const auto& p : process_list)
        if (auto* deformation = dynamic_cast<CNQProcessDeformation*>(p.get()))
            if (!deformation->fem_vec) deformation->Setup();
}

void CNQProcessDeformation::CreateGaussPointStorage()
{
    // The start-of-step values: every variable on all nodes, the pressure of
    // the monolithic kind on the corner nodes.
    const long N = mesh->total_node_count;
    const long n = mesh->corner_node_count;
    const long P = static_cast<long>(primary_names.size());
    const long length = type_code == TYPE_CODE_DEFORMATION_FLOW ? (P - 1) * N + n : P * N;
    stored_solution.assign(static_cast<std::size_t>(length), 0.0);
    // A partitioned coupling iterates on a working copy of the stresses.
    const bool working_copy = type_code == TYPE_CODE_DEFORMATION && flow_or_transport_present;
    all_element_deformation_values.clear();
    for (const auto& element : mesh->element_list)
        all_element_deformation_values.push_back(
            std::make_unique<ElementStressRecord>(*element, numerics->gauss_points, working_copy));
}

void CNQProcessDeformation::FinishRun()
{
    // A process that was never set up has no stresses to keep.
    if (!fem_vec || all_element_deformation_values.empty()) return;
    if (reload_mode == 1 || reload_mode == 3 || write_stress_file_at_end) WriteStressFile();
}

void CNQProcessDeformation::LoadVecElement(Mesh_Group::CElem& element)
{
    element.quadratic = true;
    fem_vec->LoadElementGeometry(element);
}
}  // namespace process
