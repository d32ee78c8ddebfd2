// The deformation terms of the flow equations: the rate of volumetric
// strain of the solid in the storage equation of a flow element whose
// process has a deformation partner. The displacements live on all nodes of
// the quadratic element, the flow unknowns on its corners; the strain
// coupling matrix C (corners x all nodes times the dimension, column
// k + i m for node k and direction i) carries one into the other.
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/scalar_element.h"
#include "materials/medium_properties.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace FiniteElement
{
const std::vector<double>& CFiniteElementStd::DynamicStartValues(const char* caller) const
{
    return StartOfStepValues(std::string("CFiniteElementStd::") + caller, "the deformation set-up");
}

void CFiniteElementStd::LoadQuadraticNodeCoordinates()
{
    SetInterpolationOrder(2);
    LoadMiddleNodes();
}

double CFiniteElementStd::RichardsFlowStrainCoupling()
{
    GatherColumn(*process, saturation1_index_new, saturation_values.data());
    return InterpolateNodalValues(saturation_values.data());
}

// C(j, k + i m) = int N_j (dN^Q_k/dx_i [+ N^Q_k / r for i = 0]) c dOmega
void CFiniteElementStd::CalcStrainCouplingMatrix()
{
    LoadQuadraticNodeCoordinates();
    const AssemblyKindRow::Coefficient coefficient =
        Kind("CalcStrainCouplingMatrix").coefficients.strain_coupling;
    const int n = corner_node_count;
    const int m = all_node_count;
    const int d = coordinate_dimension;
    if (!strain_coupling)
        ExitWithError("Error in CFiniteElementStd::CalcStrainCouplingMatrix: " +
                      process->TypeName() +
                      " keeps stored element matrices without a strain coupling matrix "
                      "($MEMORY_TYPE with heat or mass transport)");
    Math_Group::Matrix& C = *strain_coupling;
    C.Fill(0.0);
    double* c = C.Data();
    const int cols = C.Cols();
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GetGaussData(gauss_point);
        EvaluateShapeFunctions(1);
        EvaluateShapeFunctions(2);
        EvaluateShapeGradients(2);
        const double factor = (coefficient ? (this->*coefficient)() : 0.0) * w;
        if (factor == 0.0) continue;
        for (int i = 0; i < d; ++i)
        {
            const double* dN = grad_quadratic.data() + i * m;
            const bool hoop = i == 0 && axisymmetric;
            for (int j = 0; j < n; ++j)
            {
                const double f = shape_linear[j] * factor;
                double* row = c + j * cols + i * m;
                for (int k = 0; k < m; ++k)
                    row[k] += f * (dN[k] + (hoop ? shape_quadratic[k] / radius : 0.0));
            }
        }
    }
    SetInterpolationOrder(1);
}

void CFiniteElementStd::AssembleStrainCoupling()
{
    if (!deformation_process) return;
    CNQProcess& P = *process;
    const CNQProcess& D = *deformation_process;
    RequireTimeStep(P);
    const double dt = time_step_size;
    // The mode: -1 matrix only (monolithic Picard), 1 Newton form of a
    // monolithic process, 0 partitioned, 2 dynamic.
    int mode = 0;
    if (deformation_code == 41) mode = deformation_coupling_mode <= 100 ? -1 : 1;
    if (dynamic) mode = 2;
    // c = 1 / dt, or dt gamma for the velocity predictor of a dynamic process
    double c = dynamic ? dt * P.numerics->NewmarkGamma() : 1.0 / dt;
    if (medium && medium->storage_model == 7) c *= medium->storage_model_values[0];

    CalcStrainCouplingMatrix();
    const int n = corner_node_count;
    const int m = all_node_count;
    const int d = coordinate_dimension;
    const Math_Group::Matrix& C = *strain_coupling;
    const double* Cd = C.Data();
    const int cols = C.Cols();
    const long o = SingleRowOffset();

    if (mode != -1)
    {
        // The displacement terms D_i(k) by mode: the step's displacement
        // change, the own increment, or the new velocity v_n + dt (a_n +
        // gamma da).
        const std::vector<double>* start =
            mode == 2 ? &DynamicStartValues("AssembleStrainCoupling") : nullptr;
        double terms[3 * kNodeBuffer];
        for (int i = 0; i < d; ++i)
            for (int k = 0; k < m; ++k)
            {
                const long node = node_indices[k];
                double& t = terms[k + i * m];
                if (mode == 0)
                    t = -(D.FetchNodeValue(node, displacement_index_new[i]) -
                          D.FetchNodeValue(node, displacement_index_old[i])) *
                        c;
                else if (mode == 1)
                    t = -c * P.FetchNodeValue(node, displacement_index_old[i]);
                else
                    t = -(P.FetchNodeValue(node, dm_velocity_indices[i]) +
                          c * P.FetchNodeValue(node, displacement_index_old[i]) +
                          dt * (*start)[equation_offsets[i] + node]);
            }
        // r_j = sum C(j, k + i m) D_i(k), into both right-hand sides
        for (int j = 0; j < n; ++j)
        {
            double r = 0.0;
            for (int col = 0; col < m * d; ++col) r += Cd[j * cols + col] * terms[col];
            global_rhs[o + equation_numbers[j]] += r;
            rhs->At(rhs_row_offset + j) += r;
        }
    }
    // The coupling block of a monolithic process: c C at (flow row of node
    // j, displacement of node k in direction i).
    if (deformation_code == 41)
    {
        long rows[kNodeBuffer];
        long columns[3 * kNodeBuffer];
        double values[kNodeBuffer * 3 * kNodeBuffer];
        for (int j = 0; j < n; ++j) rows[j] = o + equation_numbers[j];
        for (int i = 0; i < d; ++i)
            for (int k = 0; k < m; ++k)
                columns[k + i * m] = equation_offsets[i] + equation_numbers[k];
        for (int j = 0; j < n; ++j)
            for (int col = 0; col < m * d; ++col) values[j * m * d + col] = c * Cd[j * cols + col];
        CurrentMatrixIncBlock(rows, n, columns, m * d, values, m * d);
    }
}

void CFiniteElementStd::AssembleMultiPhaseStrainCoupling()
{
    if (!deformation_process) return;
    CNQProcess& P = *process;
    const CNQProcess& D = *deformation_process;
    RequireTimeStep(P);
    const double dt = time_step_size;
    LoadQuadraticNodeCoordinates();
    const int n = corner_node_count;
    const int m = all_node_count;
    const int d = coordinate_dimension;
    // The displacement increments of the step.
    double du[3][kNodeBuffer];
    for (int i = 0; i < d; ++i)
        for (int k = 0; k < m; ++k)
            du[i][k] = D.FetchNodeValue(node_indices[k], displacement_index_new[i]) -
                       D.FetchNodeValue(node_indices[k], displacement_index_old[i]);
    double r[2 * kNodeBuffer] = {};
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GetGaussData(gauss_point);
        EvaluateShapeFunctions(1);
        EvaluateShapeFunctions(2);
        EvaluateShapeGradients(2);
        // e_v = sum_k grad N^Q_k . du_k (+ N^Q_k du_r,k / r when axisymmetric)
        double e_v = 0.0;
        for (int i = 0; i < d; ++i)
            for (int k = 0; k < m; ++k) e_v += grad_quadratic[i * m + k] * du[i][k];
        if (axisymmetric)
            for (int k = 0; k < m; ++k) e_v += shape_quadratic[k] / radius * du[0][k];
        for (int p = 0; p < 2; ++p)
        {
            const double f = CalCoefStrainCouplingMultiPhase(p) * e_v * w / dt;
            for (int k = 0; k < n; ++k) r[k + p * n] += f * shape_linear[k];
        }
    }
    // Subtracted from both right-hand sides, unknown p in block slot + p.
    const int s = BlockSlot();
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < n; ++k)
        {
            global_rhs[equation_offsets[s + p] + equation_numbers[k]] -= r[k + p * n];
            rhs->At(p * n + rhs_row_offset + k) -= r[k + p * n];
        }
    SetInterpolationOrder(1);
}
}  // namespace FiniteElement
