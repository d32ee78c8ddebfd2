// Global assembly of a process's equation system over its active elements,
// and the element loops that serve its callers: the Gauss-point velocities
// of the flow processes, the deactivation of material groups and the face
// integration of node values.
#include <algorithm>
#include <iostream>
#include <limits>

#include "control/base/messages.h"
#include "control/base/run_phases.h"
#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/dense_matrix.h"
#include "solvers/numerics.h"
#include "solvers/subdomain.h"

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The element loops load overland flow elements in their global axes.
bool KeepGlobalAxes(const CNQProcess& process)
{
    return process.type_code == TYPE_CODE_OVERLAND_FLOW;
}
}  // namespace

void CNQProcess::ApplyDeactivatedSubdomains()
{
    if (!mesh)
        return;
    // An element is active unless its material group is switched off; its
    // nodes and edges follow it.
    for (const auto& element : mesh->element_list)
    {
        const bool active = std::find(deactivated_subdomains.begin(), deactivated_subdomains.end(),
                                      element->material_group) == deactivated_subdomains.end();
        element->MarkWithNodesAndEdges(active);
    }
    // Every node lists the active elements that use it.
    mesh->LinkNodesToElements(mesh->quadratic_mode);
}

void CNQProcess::GlobalAssembly()
{
    RunPhaseScope phase(RunPhase::Assembly);
    // The time control, looked up once.
    if (!time_control)
        time_control = TIMFindByProcessType(TypeName());
    if (!time_control)
        ExitWithError("Error in CNQProcess::GlobalAssembly() - no TIM data");
    // The element object, made on first use.
    if (!fem && mesh)
        CreateFiniteElementObject();
    if (!fem)
        ExitWithError("Error in CNQProcess::GlobalAssembly: " + TypeName() + " has no mesh");
    // JFNK imposes the conditions before the elements as well.
    const bool jfnk = numerics && numerics->nonlinear_method == static_cast<int>(NonLinearMethod::JFNK);
    if (jfnk)
        IncorporateBoundaryConditions(-1);
    // The flux-corrected pass starts from empty terms.
    if (fct_pass)
    {
        if (fct_matrix)
            fct_matrix->SetAllStored(0.0);
        for (auto& vector : fct_vectors)
            if (vector)
                vector->Fill(0.0);
    }
    // With a domain decomposition: the domain systems, added into this
    // process's system (no coupling values and no flux correction there).
    if (!subdomain_list.empty())
    {
        std::cout << "      Domain Decomposition" << std::endl;
        AssembleSubdomains();
        AssembleSubdomainSystems();
        return;
    }
    // Every continuum over every active element.
    const bool neumann = time_control->control_name == "NEUMANN";
    const std::size_t continua = std::max<std::size_t>(medium_continua.size(), 1);
    for (std::size_t c = 0; c < continua; ++c)
    {
        continuum_index = static_cast<int>(c);
        for (const auto& element : mesh->element_list)
        {
            if (!element->mark)
                continue;
            element->quadratic = false;
            fem->LoadElementGeometry(*element, KeepGlobalAxes(*this));
            fem->AssembleElement();
            if (neumann)
            {
                // L = 0.5 V^2 min(L, stability coefficient), 1e-5 when below eps
                double& L = time_control->neumann_limit;
                L = 0.5 * element->volume * element->volume * std::min(L, stability_coefficient);
                if (L < kEpsilon)
                    L = 1e-5;
            }
        }
    }
    // The flux correction of the assembled transport terms.
    if (fct_pass)
        ApplyFluxCorrection();
    // Source terms, the coupling values and the boundary conditions.
    IncorporateSourceTerms(-1);
    SetCPL();
    IncorporateBoundaryConditions(-1);
}

void CNQProcess::AssembleActiveElements(int flag)
{
    if (!fem)
        ExitWithError("Error in CNQProcess::AssembleActiveElements: " + TypeName() +
                      " has no element object");
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        element->quadratic = false;
        fem->LoadElementGeometry(*element, flag != 0);
        fem->AssembleElement();
    }
}

void CNQProcess::ComputeGaussPointVelocities()
{
    RunPhaseScope phase(RunPhase::Secondary);
    gauss_velocities_ready = false;
    continuum_index = 0;
    switch (GetPcsType())
    {
    case LIQUID_FLOW:
    case RICHARDS_FLOW:
    case MULTI_PHASE_FLOW:
    case GROUNDWATER_FLOW:
    case TWO_PHASE_FLOW:
    case AIR_FLOW:
    case PS_GLOBAL:
    case PTC_FLOW:
        break;
    default:
        return;
    }
    if (!fem || !mesh)
        ExitWithError("Error in CNQProcess::ComputeGaussPointVelocities: " + TypeName() +
                      " has no element object");
    gauss_velocities_ready = true;
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        fem->LoadElementGeometry(*element, false);
        fem->PrepareElement();
        fem->CalcGPVelocities();
    }
    // The two-phase pair takes its velocities from the element code as they
    // are needed.
    if (GetPcsType() == TWO_PHASE_FLOW)
        gauss_velocities_ready = false;
}

void CNQProcess::IntegrateNodalValuesOverFaces(std::vector<double>& values)
{
    if (!fem || !mesh)
        ExitWithError("Error in CNQProcess::IntegrateNodalValuesOverFaces: " + TypeName() +
                      " has no element object");
    std::vector<double> result(values.size(), 0.0);
    double corner_values[FiniteElement::CElement::kMaxNodes];
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark)
            continue;
        const int corners = element->corner_node_count;
        for (int i = 0; i < corners; ++i)
        {
            const long k = element->node_indices[static_cast<std::size_t>(i)];
            if (k < 0 || k >= static_cast<long>(values.size()))
                ExitWithError("Error in CNQProcess::IntegrateNodalValuesOverFaces: " +
                              std::to_string(values.size()) + " values for a mesh with node " +
                              std::to_string(k));
            corner_values[i] = values[static_cast<std::size_t>(k)];
        }
        element->quadratic = false;
        fem->LoadElementGeometry(*element, KeepGlobalAxes(*this));
        fem->FaceIntegration(corner_values);
        for (int i = 0; i < corners; ++i)
            result[static_cast<std::size_t>(element->node_indices[static_cast<std::size_t>(i)])] +=
                corner_values[i];
    }
    values.swap(result);
}
