// Darcy velocities of the current element at its Gauss points and at its
// centre: v = -(mat / u_t)(grad p + rho g e_z) for a single-phase flow, mat
// being the tensor of the Laplace term (k/mu, or the conductivity of
// groundwater flow, whose head carries no gravity term).
#include <cfloat>
#include <iostream>
#include <string>

#include "control/base/messages.h"
#include "fem/element_gp_velocity.h"
#include "fem/scalar_element.h"
#include "materials/fluid_properties.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace FiniteElement
{
ElementGPVelocity& CFiniteElementStd::VelocityRecord(long e, const char* caller) const
{
    ElementGPVelocity* record = process->FindVelocityRecord(e);
    if (!record)
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": element " +
                      std::to_string(e) + " of " + process->TypeName() +
                      " has no Gauss-point velocity record");
    return *record;
}

ElementGPVelocity& CFiniteElementStd::GatherVelocityNodeValues()
{
    ConfigureElementMatrices();
    SetMaterialProperties();
    CNQProcess& P = *process;
    const int n = corner_node_count;
    const long e = element_index;
    ElementGPVelocity* V = &VelocityRecord(e, "CalcGPVelocities");
    double* p = rhs_buffer.data();
    const char* who = "CFiniteElementStd::CalcGPVelocities";
    if (AssemblyKind == 3)
    {
        const int phase = P.list_position;
        if (phase == 0)
        {
            primary_index_new = P.NodeValueColumn("PRESSURE1", who) + 1;
            GatherColumn(P, primary_index_new, p);
        }
        else if (phase == 1)
        {
            if (!coupled_process)
                ExitWithError(std::string("Error in ") + who +
                              ": the saturation process of TWO_PHASE_FLOW has no pressure process");
            pressure2_index_new = P.NodeValueColumn("PRESSURE_CAP", who);
            primary_index_new = coupled_process->NodeValueColumn("PRESSURE1", who) + 1;
            // The second process's records follow the first's.
            V = &VelocityRecord(e + static_cast<long>(P.mesh->element_list.size()),
                                "CalcGPVelocities");
            for (int i = 0; i < n; ++i)
                p[i] = coupled_process->FetchNodeValue(node_indices[i], primary_index_new) -
                       P.FetchNodeValue(node_indices[i], pressure2_index_new);
        }
        return *V;
    }
    GatherColumn(P, primary_index_new, p);
    for (int i = 0; i < n; ++i) node_values_new[i] = p[i];
    if (AssemblyKind == 11)
    {
        V->second_phase_velocity.Fill(0.0);
        // P = p_2 - p_1
        GatherColumn(P, pressure2_index_new, second_phase_buffer.data());
        for (int i = 0; i < n; ++i) p[i] = second_phase_buffer[i] - p[i];
    }
    if (AssemblyKind == 12)
    {
        V->second_phase_velocity.Fill(0.0);
        GatherColumn(P, P.NodeValueColumn("PRESSURE2", who), node_values_new.data());
    }
    return *V;
}

double CFiniteElementStd::GaussPointDensity()
{
    CFluidProperties& f = Fluid("CalcGPVelocities");
    if (f.density_model != 14 && f.density_model != 15) return f.Density();
    const double T = AssemblyKind == 13 ? InterpolateNodalValues(temperature_values_old.data())
                                        : InterpolateNodalValues(coupled_values_old.data()) + 273.15;
    double values[3] = {InterpolateNodalValues(node_values_new.data()), T,
                        static_cast<double>(element_index)};
    return f.Density(values);
}

void CFiniteElementStd::CalcGPVelocities()
{
    const int m = AssemblyKind >= 11 && AssemblyKind <= 13 ? 2 : 1;
    ElementGPVelocity& V = GatherVelocityNodeValues();
    const double* P = rhs_buffer.data();
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const double u = time_unit_factor;
    // 3. One column per Gauss point of the element's rule.
    V.SetGaussPointCount(gauss_point_count);
    V.Fill(0.0);
    Math_Group::Matrix& V2 = V.second_phase_velocity;
    const bool gravity = coordinate_code % 10 == 2 && !head_form &&
                         Fluid("CalcGPVelocities").gravity_on;
    const bool two_d_in_3d = d == 3 && element_dimension == 2;
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        // 4.
        GaussPoint(gauss_point);
        if (m == 1)
            LaplaceCoefficientTensor(1, 0);
        else if (AssemblyKind == 13)
            CalCoefLaplacePTC(0);
        else if (AssemblyKind == 11)
            CalCoefLaplaceMultiPhase(1, 0);
        else
            CalCoefLaplacePSGlobal(1, 0);
        double G1[3] = {0.0, 0.0, 0.0}, G2[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < n; ++j)
            {
                G1[i] += grad_linear[i * n + j] * P[j];
                if (AssemblyKind == 11 || AssemblyKind == 12)
                    G2[i] += grad_linear[i * n + j] * second_phase_buffer[j];
            }
        // 5. Gravity along the vertical, the last axis.
        if (gravity)
        {
            const double rho = GaussPointDensity();
            const double t = rho * gravity_constant;
            double rho_gas = 0.0;
            if (AssemblyKind == 12)
            {
                if (!gas_fluid)
                    ExitWithError("Error in CFiniteElementStd::CalcGPVelocities: PS_GLOBAL needs "
                                  "a GAS fluid");
                rho_gas = gas_fluid->Density();
            }
            if (two_d_in_3d)
            {
                G1[2] += t;
                if (AssemblyKind == 11 || AssemblyKind == 12)
                {
                    const Mesh_Group::ElementTransform& T = *mesh_element->transform;
                    const double factor = AssemblyKind == 11 ? gp_gas_phase_density * gravity_constant
                                                             : rho_gas * t / rho;
                    // once per element dimension
                    for (int i = 0; i < d; ++i) G2[i] += 2.0 * factor * T(i, 2) * T(2, 2);
                }
            }
            else if (AssemblyKind == 11)
            {
                G1[d - 1] += t;
                G2[d - 1] += gravity_constant * gp_gas_density;
            }
            else if (AssemblyKind == 12)
            {
                G1[d - 1] -= t;
                G2[d - 1] += rho_gas * gravity_constant;
            }
            else
                G1[d - 1] += t;
        }
        // 6. v = -mat G / u (the first phase of kind 11 with the opposite
        // sign)
        const int k = gauss_point;
        for (int i = 0; i < d; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < d; ++j) sum += mat[i * d + j] * G1[j];
            V.At(i, k) += (AssemblyKind == 11 ? sum : -sum) / u;
        }
        if (AssemblyKind == 11 || AssemblyKind == 12)
        {
            if (AssemblyKind == 11)
                CalCoefLaplaceMultiPhase(1, 3);
            else
                CalCoefLaplacePSGlobal(1, 4);
            for (int i = 0; i < d; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < d; ++j) sum += mat[i * d + j] * G2[j];
                V2.At(i, k) -= sum / u;
            }
        }
    }
    // 7.
    if (std::ostream* os = ElementMatrixStream())
    {
        *os << "### Element: " << element_index << '\n';
        *os << "---Velocity of water " << '\n';
        V.Print(*os);
        if (V2.Size() > 0)
        {
            *os << "---Velocity of gas " << '\n';
            V2.Print(*os);
        }
    }
}

void CFiniteElementStd::CalcCenterVelocity()
{
    ElementGPVelocity& V = GatherVelocityNodeValues();
    const double* P = rhs_buffer.data();
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    V.center_velocity.fill(0.0);
    // The gradient of the first Gauss point, the material at the centre.
    gauss_point = 0;
    GetGaussData(0);
    SetCenterPoint();
    EvaluateShapeGradients(1);
    EvaluateShapeFunctions(1);
    LaplaceCoefficientTensor(1, 0);
    double G1[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < n; ++j) G1[i] += grad_linear[i * n + j] * P[j];
    if (coordinate_code % 10 == 2 && !head_form)
    {
        const double t = Fluid("CalcCenterVelocity").Density() * gravity_constant;
        if (d == 3 && element_dimension == 2)
        {
            const Mesh_Group::ElementTransform& T = *mesh_element->transform;
            // once per element dimension
            for (int i = 0; i < d; ++i) G1[i] += 2.0 * T(i, 2) * t * T(2, 2);
        }
        else
            G1[d - 1] += t;
    }
    for (int i = 0; i < d; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < d; ++j) sum += mat[i * d + j] * G1[j];
        V.center_velocity[i] -= sum / time_unit_factor;
    }
    if (std::ostream* os = ElementMatrixStream())
    {
        *os << "### Element: " << element_index << '\n';
        *os << "---Velocity of water " << '\n';
        for (int i = 0; i < 3; ++i) *os << V.center_velocity[i] << (i < 2 ? " " : "\n");
    }
}
}  // namespace FiniteElement
