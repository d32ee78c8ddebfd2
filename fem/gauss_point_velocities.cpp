// Darcy velocities of the current element at its Gauss points and at its
// centre: v = -(mat / u_t)(grad p + rho g e_z) for a single-phase flow, mat
// being the tensor of the Laplace term (k/mu, or the conductivity of
// groundwater flow, whose head carries no gravity term).
#include <algorithm>
#include <cfloat>
#include <iostream>
#include <optional>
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
ElementGPVelocity CFiniteElementStd::VelocityRecord(long e, const char* caller) const
{
    const std::optional<ElementGPVelocity> record = process->FindVelocityRecord(e);
    if (!record)
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": element " +
                      std::to_string(e) + " of " + process->TypeName() +
                      " has no Gauss-point velocity record");
    return *record;
}

bool CFiniteElementStd::PreparedForCurrentElement() const
{
    return prepared_.generation == geometry_generation && prepared_.process == process &&
           prepared_.continuum == process->continuum_index;
}

ElementGPVelocity CFiniteElementStd::GatherVelocityNodeValues()
{
    // The matrices and materials, unless PrepareElement has set them for
    // this element.
    if (!PreparedForCurrentElement())
    {
        ConfigureElementMatrices();
        SetMaterialProperties();
    }
    ElementGPVelocity V = VelocityRecord(element_index, "CalcGPVelocities");
    return (this->*Kind("CalcGPVelocities").velocities.values)(V);
}

ElementGPVelocity& CFiniteElementStd::SinglePhaseVelocityValues(ElementGPVelocity& V)
{
    double* p = rhs_buffer.data();
    GatherColumn(*process, primary_index_new, p);
    for (int i = 0; i < corner_node_count; ++i) node_values_new[i] = p[i];
    return V;
}

ElementGPVelocity& CFiniteElementStd::TwoPhaseVelocityValues(ElementGPVelocity& V)
{
    CNQProcess& P = *process;
    const int n = corner_node_count;
    double* p = rhs_buffer.data();
    const char* who = "CFiniteElementStd::CalcGPVelocities";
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
        // The pressure process keeps the capillary pressure.
        const CNQProcess& pressure = *coupled_process;
        pressure2_index_new = pressure.NodeValueColumn("PRESSURE_CAP", who);
        primary_index_new = pressure.NodeValueColumn("PRESSURE1", who) + 1;
        // The second process's records follow the first's.
        V = VelocityRecord(element_index + static_cast<long>(P.mesh->element_list.size()),
                           "CalcGPVelocities");
        // the nonwetting pressure p_1 + p_c of the pressure process
        for (int i = 0; i < n; ++i)
            p[i] = pressure.FetchNodeValue(node_indices[i], primary_index_new) +
                   pressure.FetchNodeValue(node_indices[i], pressure2_index_new);
        return V;
    }
    return V;
}

ElementGPVelocity& CFiniteElementStd::MultiPhaseVelocityValues(ElementGPVelocity& V)
{
    SinglePhaseVelocityValues(V);
    V.second_phase_velocity.Fill(0.0);
    // P = p_2 - p_1
    double* p = rhs_buffer.data();
    GatherColumn(*process, pressure2_index_new, second_phase_buffer.data());
    for (int i = 0; i < corner_node_count; ++i) p[i] = second_phase_buffer[i] - p[i];
    return V;
}

ElementGPVelocity& CFiniteElementStd::PSGlobalVelocityValues(ElementGPVelocity& V)
{
    // The liquid moves by PRESSURE1, the gas by PRESSURE2.
    SinglePhaseVelocityValues(V);
    V.second_phase_velocity.Fill(0.0);
    GatherColumn(*process, pressure2_index_old, second_phase_buffer.data());
    return V;
}

double CFiniteElementStd::GaussPointDensity()
{
    CFluidProperties& f = Fluid("CalcGPVelocities");
    if (f.density_model != DENSITY_MIXTURE &&
        f.density_model != DENSITY_PENG_ROBINSON_SUPERCOMPRESSIBLE)
        return f.Density();
    const double T = Kind("CalcGPVelocities").Has(AssemblyKindRow::OWN_TEMPERATURE)
                         ? InterpolateNodalValues(temperature_values_old.data())
                         : InterpolateNodalValues(coupled_values_old.data()) + 273.15;
    double values[3] = {InterpolateNodalValues(node_values_new.data()), T,
                        static_cast<double>(element_index)};
    return f.Density(values);
}

void CFiniteElementStd::SinglePhaseVelocityGravity(double, double t, double* G1, double*)
{
    // along the last axis: z in space (also for a surface in space)
    G1[coordinate_dimension - 1] += t;
}

void CFiniteElementStd::TwoPhaseVelocityGravity(double rho, double t, double* G1, double* G2)
{
    // The saturation process moves the second fluid.
    if (process->list_position == 1)
    {
        if (fluid_properties.size() < 2)
            ExitWithError("Error in CFiniteElementStd::CalcGPVelocities: TWO_PHASE_FLOW needs two "
                          "fluids");
        t = fluid_properties[1]->Density() * gravity_constant;
    }
    SinglePhaseVelocityGravity(rho, t, G1, G2);
}

void CFiniteElementStd::MultiPhaseVelocityGravity(double, double t, double* G1, double* G2)
{
    // the liquid's rho_w g and the gas's rho_ga g along the vertical, also
    // for a surface in space
    const int d = coordinate_dimension;
    G1[d - 1] += t;
    G2[d - 1] += gravity_constant * gp_gas_density;
}

void CFiniteElementStd::PSGlobalVelocityGravity(double, double t, double* G1, double* G2)
{
    const double rho_gas = GasFluid("CalcGPVelocities").Density();
    const int d = coordinate_dimension;
    G1[d - 1] += t;
    G2[d - 1] += rho_gas * gravity_constant;
}

void CFiniteElementStd::CalcGPVelocities()
{
    const AssemblyKindRow& kind = Kind("CalcGPVelocities");
    const AssemblyKindRow::Velocities& pieces = kind.velocities;
    const bool second_phase = kind.phases == 2;
    ElementGPVelocity V = GatherVelocityNodeValues();
    const double* P = rhs_buffer.data();
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const double u = time_unit_factor;
    // Division by 1 is exact: seconds need none.
    const bool per_second = u == 1.0;
    // One column per Gauss point of the element's rule.
    V.SetGaussPointCount(gauss_point_count);
    V.Fill(0.0);
    PhaseGPVelocity& V2 = V.second_phase_velocity;
    const int columns = V.Cols();
    if (second_phase && !V2.Data())
        ExitWithError("Error in CFiniteElementStd::CalcGPVelocities: the velocity record of "
                      "element " +
                      std::to_string(element_index) + " of " + process->TypeName() +
                      " keeps no second phase");
    const bool gravity =
        coordinate_code % 10 == 2 && !head_form && Fluid("CalcGPVelocities").gravity_on;
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        // The point, the tensor of the first phase and the gradients.
        GaussPoint(gauss_point);
        LaplaceCoefficientTensor(1, 0);
        double G1[3] = {0.0, 0.0, 0.0}, G2[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < n; ++j)
            {
                G1[i] += grad_linear[i * n + j] * P[j];
                if (second_phase) G2[i] += grad_linear[i * n + j] * second_phase_buffer[j];
            }
        // Gravity along the vertical.
        if (gravity)
        {
            const double rho = GaussPointDensity();
            (this->*pieces.gravity)(rho, rho * gravity_constant, G1, G2);
        }
        // v = sign mat G / u (the values found again after the calls above:
        // the set may have moved them)
        const int k = gauss_point;
        double* v1 = V.Data();
        for (int i = 0; i < d; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < d; ++j) sum += mat[i * d + j] * G1[j];
            const double v = pieces.sign > 0 ? sum : -sum;
            v1[i * columns + k] += per_second ? v : v / u;
        }
        if (second_phase)
        {
            // v_2 = -mat_2 G_2 / u
            LaplaceCoefficientTensor(1, pieces.second_phase_block);
            double* v2 = V2.Data();
            for (int i = 0; i < d; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < d; ++j) sum += mat[i * d + j] * G2[j];
                v2[i * columns + k] -= per_second ? sum : sum / u;
            }
        }
    }
    // The velocities into the element-matrix file of a process that writes
    // one.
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
    ElementGPVelocity V = GatherVelocityNodeValues();
    const double* P = rhs_buffer.data();
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    double* center = V.CenterVelocity();
    std::fill_n(center, 3, 0.0);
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
    // Gravity along the vertical, with the density of the process's phase.
    if (coordinate_code % 10 == 2 && !head_form)
    {
        const double rho = Fluid("CalcCenterVelocity").Density();
        double G2[3] = {0.0, 0.0, 0.0};
        (this->*Kind("CalcCenterVelocity").velocities.gravity)(rho, rho * gravity_constant, G1,
                                                                G2);
    }
    for (int i = 0; i < d; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < d; ++j) sum += mat[i * d + j] * G1[j];
        center[i] -= sum / time_unit_factor;
    }
    if (std::ostream* os = ElementMatrixStream())
    {
        *os << "### Element: " << element_index << '\n';
        *os << "---Velocity of water " << '\n';
        for (int i = 0; i < 3; ++i) *os << center[i] << (i < 2 ? " " : "\n");
    }
}
}  // namespace FiniteElement
