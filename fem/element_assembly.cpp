// Assembly of the current element into its process's equation system: the
// steps of its assembly kind, the theta schemes of the parabolic and the
// transport equations, the gravity and two-phase right-hand sides, the
// parabolic right-hand side and the fluid momentum equations.
//
// Matrix entries go into the current matrix as blocks of increments
// (CurrentMatrixIncBlock); the caller has made the process's matrix current.
// Right-hand-side entries go into global_rhs and, row by row, into the
// element's rhs.
#include <cfloat>
#include <cstring>
#include <iostream>
#include <string>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/element_matrix_store.h"
#include "fem/lane_pair.h"
#include "fem/lane_quad.h"
#include "fem/scalar_element.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace FiniteElement
{
namespace
{
// The theta-scheme matrices entry by entry, with the lanes of V:
// S = M a + K f and A1 = M g - K h over count entries.
template <class V>
[[gnu::always_inline]] inline void CombineTheta(const double* M, const double* K, double a,
                                                double f, double g, double h, double* S,
                                                double* A1, int count)
{
    constexpr int kLanes = sizeof(V) / sizeof(double);
    int k = 0;
    for (; k + kLanes <= count; k += kLanes)
    {
        V m, c;
        LoadLanes(m, M + k);
        LoadLanes(c, K + k);
        StoreLanes(S + k, V(m * a + c * f));
        StoreLanes(A1 + k, V(m * g - c * h));
    }
    for (; k < count; ++k)
    {
        S[k] = M[k] * a + K[k] * f;
        A1[k] = M[k] * g - K[k] * h;
    }
}

void CombineThetaPairs(const double* M, const double* K, double a, double f, double g, double h,
                       double* S, double* A1, int count)
{
    CombineTheta<Pair>(M, K, a, f, g, h, S, A1, count);
}

[[gnu::target("avx")]] void CombineThetaQuads(const double* M, const double* K, double a,
                                               double f, double g, double h, double* S,
                                               double* A1, int count)
{
    CombineTheta<Quad>(M, K, a, f, g, h, S, A1, count);
}

// y_i = sum_j A_ij x_j for the rows of the b x b matrix A, each sum from 0
// in the order of j.
void RowTimes(const double* A, const double* x, int b, double* y)
{
    for (int i = 0; i < b; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < b; ++j) sum += A[i * b + j] * x[j];
        y[i] = sum;
    }
}

// The same for the 8 rows of a linear hexahedron, every row's sum advanced
// by one term per column (eight sums side by side in registers).
void RowTimes8(const double* A, const double* x, double* y)
{
    double sum[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) sum[i] += A[i * 8 + j] * x[j];
    for (int i = 0; i < 8; ++i) y[i] = sum[i];
}
}  // namespace

void CFiniteElementStd::AssembleElement()
{
    PrepareElement();
    for (AssemblyKindRow::Step step : Kind("AssembleElement").assembly)
    {
        if (!step) break;
        (this->*step)();
    }
    if (std::ostream* os = ElementMatrixStream()) WriteElementMatrices(*os, false);
}

void CFiniteElementStd::AssembleUnknownKind()
{
    ExitWithError("Fatal error: No valid PCS type");
}

void CFiniteElementStd::CopySaturationValues()
{
    // The letter C sets no saturation column to copy from.
    ExitWithError("Error in CFiniteElementStd::AssembleElement: assembly kind 4 of " +
                  process->TypeName() + " has no saturation column");
}

void CFiniteElementStd::AssembleTwoPhaseFlow()
{
    // The pressure equation (phase 0) with the capillary terms, the
    // saturation equation (phase 1) with the pressure terms, both with their
    // gravity.
    const int phase = process->list_position;
    if (phase != 0 && phase != 1) return;
    AssembleThetaScheme();
    if (phase == 0)
        AssembleCapillaryRHS();
    else
        AssembleTwoPhaseRHS();
    AssembleTwoPhaseGravityRHS();
}

void CFiniteElementStd::AssembleOverlandFlow()
{
    // The Newton form for a Newton-type nonlinear method, else the theta
    // scheme.
    if (process->numerics->nonlinear_method != 0)
        AssembleOverlandNewton();
    else
        AssembleThetaScheme();
}

void CFiniteElementStd::AssemblePSGlobalThetaScheme()
{
    AssembleThetaScheme();
    DumpElementMatrices("Laplace");
}

void CFiniteElementStd::AssembleCapillaryPressureTerms()
{
    // Only for a $NUM_TYPE holding "DirectPc".
    if (!direct_capillary_pressure) return;
    AssembleCapillaryPressureRHS();
    DumpElementMatrices("RHS_Pc");
}

int CFiniteElementStd::StiffnessRows(int blocks, long* rows) const
{
    const int n = corner_node_count;
    const int s = blocks == 1 ? 0 : BlockSlot();
    for (int a = 0; a < blocks; ++a)
    {
        const long o = blocks == 1 ? SingleRowOffset() : equation_offsets[s + a];
        for (int i = 0; i < n; ++i) rows[a * n + i] = o + equation_numbers[i];
    }
    return blocks * n;
}

void CFiniteElementStd::AddStiffnessToMatrix(int blocks, const long* rows)
{
    const int n = corner_node_count;
    const int b = blocks * n;
    const double* S = stiffness->Data();
    // Block (a, c) couples unknown a of the rows with unknown c of the
    // columns; each goes in as one block increment, a before c.
    for (int a = 0; a < blocks; ++a)
        for (int c = 0; c < blocks; ++c)
            CurrentMatrixIncBlock(rows + a * n, n, rows + c * n, n, S + a * n * b + c * n, b);
}

void CFiniteElementStd::AddRightHandSide(int blocks)
{
    const int n = corner_node_count;
    double* r = rhs->Data();
    if (blocks == 1)
    {
        const long o = SingleRowOffset();
        for (int i = 0; i < n; ++i)
        {
            global_rhs[o + equation_numbers[i]] += rhs_buffer[i];
            r[i + rhs_row_offset] += rhs_buffer[i];
        }
        return;
    }
    const int s = BlockSlot();
    for (int a = 0; a < blocks; ++a)
        for (int j = 0; j < n; ++j)
        {
            global_rhs[equation_offsets[s + a] + equation_numbers[j]] += rhs_buffer[a * n + j];
            r[a * n + rhs_row_offset + j] += rhs_buffer[a * n + j];
        }
}

void CFiniteElementStd::AssembleThetaScheme()
{
    CNQProcess& P = *process;
    RequireTimeStep(P);
    const CNumericalSettings& N = *P.numerics;
    const double dt = time_step_size;
    // theta from the nonlinear relaxation; below the smallest normal double
    // (the default 0 included) fully implicit
    double theta = N.nonlinear_relaxation;
    if (theta < DBL_MIN) theta = 1.0;
    const AssemblyKindRow& kind = Kind("AssembleThetaScheme");
    const bool two_unknowns = kind.unknowns == 2;
    const int blocks = kind.unknowns;
    const int n = corner_node_count;
    const int b = blocks * n;
    // The matrix rows are asked for now and arrive while the element
    // matrices are computed.
    long rows[kDoubleBuffer];
    CurrentMatrixPrefetchRows(rows, StiffnessRows(blocks, rows));
    // A dynamic process: first type word beginning with "DYNAMIC".
    const std::string* first_type = P.type_names.empty() ? nullptr : &P.type_names.front();
    dynamic = first_type && first_type->size() >= 7 &&
              std::memcmp(first_type->data(), "DYNAMIC", 7) == 0;
    // The pressure of a dynamic process is advanced with the Newmark gamma:
    // p = p_n + dt (q_n + gamma dq).
    const double beta = dynamic ? N.NewmarkGamma() : 0.0;

    // Mass and Laplace matrices (and the kind's advection block).
    // (The mass builders of one unknown write every entry; those of two
    // add theirs.)
    Math_Group::Matrix& M = two_unknowns ? *mass2 : *mass;
    if (two_unknowns) M.Fill(0.0);
    laplace->Fill(0.0);
    const AssemblyKindRow::Step theta_advection = kind.matrices.theta_advection;
    if (theta_advection) advection->Fill(0.0);
    BuildKindMassMatrix();
    BuildLaplaceMatrix();
    if (theta_advection) (this->*theta_advection)();
    if (two_continua) AssembleContinuumExchange();
    // The Neumann step value over the first conductance entry.
    if (neumann_control_) P.stability_coefficient /= mat[0];

    // Left side stiffness = M a + K f, right-side matrix aux_matrix1 =
    // M g - K h: a = 1/dt, f = theta, g = 1/dt, h = 1 - theta, or for a
    // dynamic process a = 1, f = h = dt beta, g = -1
    const double a = dynamic ? 1.0 : 1.0 / dt;
    const double f = dynamic ? dt * beta : theta;
    const double g = dynamic ? -1.0 : 1.0 / dt;
    const double h = dynamic ? dt * beta : 1.0 - theta;
    const double* Md = DenseData(M);
    const double* Kd = laplace->Data();
    const double* Ad = theta_advection ? advection->Data() : nullptr;
    double* S = stiffness->Data();
    double* A1 = aux_matrix1->Data();
    if (Md && !Ad)
    {
        // Dense matrices without an advection block: several entries at a
        // time.
        if (element_kernels_use_avx)
            CombineThetaQuads(Md, Kd, a, f, g, h, S, A1, b * b);
        else
            CombineThetaPairs(Md, Kd, a, f, g, h, S, A1, b * b);
    }
    else
        for (int i = 0; i < b; ++i)
            for (int j = 0; j < b; ++j)
            {
                const int k = i * b + j;
                const double mij = Md ? Md[k] : M.At(i, j);
                const double kij = Ad ? Kd[k] + Ad[k] : Kd[k];
                S[k] = mij * a + kij * f;
                A1[k] = mij * g - kij * h;
            }
    // The stiffness into the global matrix.
    AddStiffnessToMatrix(blocks, rows);

    // The right-hand side: the right-side matrix times the old values (of
    // both unknowns; PrepareElement has gathered those of the first).
    if (int CFiniteElementStd::*column = kind.matrices.second_unknown_column)
        GatherColumn(P, this->*column, node_values_old.data() + n);
    if (b == 8)
        RowTimes8(A1, node_values_old.data(), rhs_buffer.data());
    else
        RowTimes(A1, node_values_old.data(), b, rhs_buffer.data());
    // A dynamic process solves for the pressure-rate increment dq (its old
    // column): the right-hand side becomes -M (q_n + dq) - K (p_n + dt q_n
    // + dt gamma dq), q_n the pressure rate at the start of the step.
    if (dynamic)
    {
        const std::vector<double>& start = DynamicStartValues("AssembleThetaScheme");
        const long o = equation_offsets[BlockSlot()];
        for (int i = 0; i < n; ++i) node_values_old[i] = start[o + node_indices[i]];
        mass->MultiplyVector(node_values_old.data(), rhs_buffer.data(), -1.0);
        for (int i = 0; i < n; ++i)
            node_values_old[i] =
                node_values_old[i] * dt + P.FetchNodeValue(node_indices[i], pressure1_index);
        laplace->MultiplyVector(node_values_old.data(), rhs_buffer.data(), -1.0);
    }
    // The right-hand side into the global and the element right-hand side.
    AddRightHandSide(blocks);
}

void CFiniteElementStd::AssembleAdvectiveThetaScheme()
{
    CNQProcess& P = *process;
    RequireTimeStep(P);
    const CNumericalSettings& N = *P.numerics;
    const double dt = time_step_size;
    const double theta = N.time_theta;
    const int n = corner_node_count;
    // The matrix rows, asked for now (they arrive while the element matrices
    // are computed).
    const long o = equation_offsets[deformation_dimension];
    long rows[kNodeBuffer];
    for (int i = 0; i < n; ++i) rows[i] = o + equation_numbers[i];
    CurrentMatrixPrefetchRows(rows, n);
    local_point = {0.0, 0.0, 0.0, 0.0};
    // Stored matrices are computed in the first time step only.
    ElementMatrixStore* store = keeps_store_ ? StoreOfElement() : nullptr;
    const bool reuse = store && time_step_number != 1 && store->mass_kept && store->advection &&
                       store->storage && store->content && advection == store->advection.get();
    if (reuse)
    {
        if (element_index == 0)
            std::cout << "        Skipping calculation of element matrices " << std::endl;
        mass = store->mass_kept;
    }
    else
    {
        // The element matrices, the mass matrix only for a transient
        // process (the content matrix stays 0).
        mass->Fill(0.0);
        laplace->Fill(0.0);
        advection->Fill(0.0);
        storage->Fill(0.0);
        content->Fill(0.0);
        if (P.tim_type_name != "STEADY") BuildKindMassMatrix();
        BuildLaplaceMatrix();
        BuildAdvectionMatrix();
        BuildStorageMatrix();
        if (store) store->mass_kept = mass;
    }
    // Flux-corrected transport assembles its own terms.
    if (P.fct_pass)
    {
        AssembleFCTTerms();
        return;
    }
    // stiffness = M/dt + theta (L + A + S); aux_matrix1 = M/dt - (1 - theta)
    // (L + A + S). The advection is in advective form (N_i q . grad c), which
    // carries the change of the water content through the divergence of the
    // flow, so no content term enters.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double m = mass->At(i, j) / dt;
            const double k = laplace->At(i, j) + advection->At(i, j) + storage->At(i, j);
            stiffness->At(i, j) = m + theta * k;
            aux_matrix1->At(i, j) = m - (1.0 - theta) * k;
        }
    CurrentMatrixIncBlock(rows, n, rows, n, stiffness->Data(), stiffness->Cols());
    GatherColumn(P, primary_index_old, node_values_new.data());
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += aux_matrix1->At(i, j) * node_values_new[j];
        rhs_buffer[i] = sum;
        global_rhs[o + equation_numbers[i]] += sum;
        rhs->At(i + rhs_row_offset) += sum;
    }
}

void CFiniteElementStd::IntegrateGravity(double rho_g_of_point, int blocks, int tensor)
{
    // rhs_buffer[h n + i] -= w rho g sum_j dN_i/dx_j mat_j,d-1: the vertical
    // column of the tensor
    const int n = corner_node_count;
    const int d = coordinate_dimension;
    const double w = rho_g_of_point;
    const int offset = Kind("AssembleGravityRHS").matrices.gravity_block_offset;
    for (int h = 0; h < blocks; ++h)
    {
        if (tensor >= 0)
            CalCoefLaplaceTwoPhase(tensor);
        else
            LaplaceCoefficientTensor(1, 2 * h + offset);
        for (int i = 0; i < n; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < d; ++j) sum += grad_linear[j * n + i] * mat[(j + 1) * d - 1];
            rhs_buffer[h * n + i] -= w * sum;
        }
    }
}

double CFiniteElementStd::GravityFactor(double rho) const
{
    // rho g, or 1 without gravity and in head form
    if (gravity_constant < DBL_EPSILON || head_form) return 1.0;
    return rho * gravity_constant;
}

void CFiniteElementStd::AssembleGravityRHS()
{
    if (coordinate_code % 10 != 2) return;
    CFluidProperties& f = Fluid("AssembleGravityRHS");
    if (!f.gravity_on) return;
    const int n = corner_node_count;
    const AssemblyKindRow& kind = Kind("AssembleGravityRHS");
    const int blocks = kind.phases;
    for (int i = 0; i < blocks * n; ++i) rhs_buffer[i] = 0.0;
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        double rho;
        if (kind.Has(AssemblyKindRow::OWN_TEMPERATURE))
        {
            double values[3] = {InterpolateNodalValues(node_values_old.data()),
                                InterpolateNodalValues(temperature_values_old.data()),
                                static_cast<double>(element_index)};
            rho = f.Density(values);
        }
        else
            rho = f.Density();
        IntegrateGravity(w * GravityFactor(rho), blocks, -1);
    }
    // Richards flow with two continua adds its continuum's offset.
    const int s = BlockSlot();
    const int c = process->type_code == TYPE_CODE_RICHARDS_TWO_CONTINUA
                      ? equation_offsets[process->continuum_index]
                      : 0;
    double* r = rhs->Data();
    for (int h = 0; h < blocks; ++h)
    {
        const long o = equation_offsets[s + h] + c;
        for (int i = 0; i < n; ++i)
        {
            global_rhs[o + equation_numbers[i]] += rhs_buffer[h * n + i];
            r[h * n + i + rhs_row_offset] += rhs_buffer[h * n + i];
        }
    }
}

void CFiniteElementStd::AssembleTwoPhaseGravityRHS()
{
    if (!(coordinate_code % 10 == 2 || axisymmetric)) return;
    if (!Fluid("AssembleTwoPhaseGravityRHS").gravity_on) return;
    const int phase = process->list_position;
    if (fluid_properties.size() < 2)
        ExitWithError("Error in CFiniteElementStd::AssembleTwoPhaseGravityRHS: TWO_PHASE_FLOW "
                      "needs two fluids");
    const int n = corner_node_count;
    for (int i = 0; i < n; ++i) rhs_buffer[i] = 0.0;
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        if (phase == 1)
        {
            // The saturation equation: the density of the second fluid.
            const double w = GaussPoint(gauss_point);
            const double rho = fluid_properties[1]->Density();
            const double wg = w * GravityFactor(rho);
            const int d = coordinate_dimension;
            LaplaceCoefficientTensor(0, 0);
            for (int i = 0; i < n; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < d; ++j) sum += grad_linear[j * n + i] * mat[(j + 1) * d - 1];
                rhs_buffer[i] -= wg * sum;
            }
            continue;
        }
        // The pressure equation: both fluids, each with its own mobility.
        for (int k = 0; k < 2; ++k)
        {
            const double w = GaussPoint(gauss_point);
            IntegrateGravity(w * GravityFactor(fluid_properties[k]->Density()), 1, k);
        }
    }
    const double area = Medium("AssembleTwoPhaseGravityRHS").geo_area;
    const int c = process->dof_per_node < 2 ? 0 : equation_offsets[process->continuum_index];
    const long o = c + equation_offsets[deformation_dimension] + equation_offsets[0];
    double* r = rhs->Data();
    for (int i = 0; i < n; ++i)
    {
        global_rhs[o + equation_numbers[i]] += rhs_buffer[i] * area;
        r[i + rhs_row_offset] += rhs_buffer[i];
    }
}

void CFiniteElementStd::AddLaplaceTimes(const double* v)
{
    // rhs_buffer += laplace v, into the block deformation_dimension
    const int n = corner_node_count;
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += laplace->At(i, j) * v[j];
        rhs_buffer[i] += sum;
    }
    const long o = equation_offsets[deformation_dimension];
    double* r = rhs->Data();
    for (int i = 0; i < n; ++i)
    {
        global_rhs[o + equation_numbers[i]] += rhs_buffer[i];
        r[i + rhs_row_offset] += rhs_buffer[i];
    }
}

void CFiniteElementStd::AssembleCapillaryRHS()
{
    const int n = corner_node_count;
    for (int i = 0; i < n; ++i) rhs_buffer[i] = 0.0;
    laplace->Fill(0.0);
    // v = -p_c of the first process (one column)
    const CNQProcess& first = *process_list.front();
    const int pc = first.NodeValueColumn("PRESSURE_CAP", "CFiniteElementStd::AssembleCapillaryRHS");
    double v[kNodeBuffer];
    for (int i = 0; i < n; ++i) v[i] = -first.FetchNodeValue(node_indices[i], pc);
    process->capillary_switch = 1;
    BuildLaplaceMatrix();
    process->capillary_switch = 0;
    AddLaplaceTimes(v);
}

void CFiniteElementStd::AssembleTwoPhaseRHS()
{
    const int n = corner_node_count;
    for (int i = 0; i < n; ++i) rhs_buffer[i] = 0.0;
    laplace->Fill(0.0);
    if (process_list.size() < 2)
        ExitWithError("Error in CFiniteElementStd::AssembleTwoPhaseRHS: TWO_PHASE_FLOW needs "
                      "two processes");
    const CNQProcess& p = *process_list[0];
    const CNQProcess& q = *process_list[1];
    const char* who = "CFiniteElementStd::AssembleTwoPhaseRHS";
    const int pc = p.NodeValueColumn("PRESSURE_CAP", who);
    const int p1 = p.NodeValueColumn("PRESSURE1", who);
    const int s2 = q.NodeValueColumn("SATURATION2", who);
    // v = -(p_c + p_1), the new nonwetting pressure
    double v[kNodeBuffer];
    for (int i = 0; i < n; ++i)
    {
        gp_saturation = 1.0 - q.FetchNodeValue(node_indices[i], s2 + 1);
        v[i] = -(p.FetchNodeValue(node_indices[i], pc) +
                 p.FetchNodeValue(node_indices[i], p1 + 1));
    }
    BuildLaplaceMatrix();
    AddLaplaceTimes(v);
}

void CFiniteElementStd::AddParabolicTermsToRHS()
{
    CNQProcess& P = *process;
    if (Kind("AddParabolicTermsToRHS").unknowns == 2)
        ExitNotBuilt("CFiniteElementStd::AddParabolicTermsToRHS",
                     "add the parabolic terms of the two-unknown process " + P.TypeName());
    RequireTimeStep(P);
    ConfigureElementMatrices();
    SetMaterialProperties();
    const int n = corner_node_count;
    const double dt = time_step_size;
    GatherColumn(P, primary_index_new, node_values_new.data());
    mass->Fill(0.0);
    laplace->Fill(0.0);
    BuildKindMassMatrix();
    BuildLaplaceMatrix();
    // stiffness = mass/dt + laplace, times the new values
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            stiffness->At(i, j) = mass->At(i, j) / dt + laplace->At(i, j);
    if (!P.equation_system || P.equation_system->b.empty())
        ExitWithError("Error in CFiniteElementStd::AddParabolicTermsToRHS: " + P.TypeName() +
                      " has no equation system");
    global_rhs = P.equation_system->b.data();
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += stiffness->At(i, j) * node_values_new[j];
        rhs_buffer[i] = sum;
        equation_numbers[i] = mesh_element->nodes[i]->equation_index;
        global_rhs[equation_numbers[i]] += sum;
    }
}

void CFiniteElementStd::AssembleFluidMomentum(int mass_component, int component)
{
    CNQProcess* F = FindProcessByType(FLUID_MOMENTUM);
    if (!F || !F->equation_system)
        ExitWithError("Error in CFiniteElementStd::AssembleFluidMomentum: no FLUID_MOMENTUM "
                      "process with an equation system");
    // The element bound as PrepareElement binds it, but to the momentum
    // process's equation system.
    current_element_index = element_index;
    global_rhs = F->equation_system->b.data();
    for (int i = 0; i < corner_node_count; ++i)
        equation_numbers[i] = mesh_element->nodes[i]->equation_index;
    ConfigureElementMatrices();
    SetMaterialProperties();
    mass->Fill(0.0);
    laplace->Fill(0.0);
    if (keeps_store_)
        for (int i = rhs_row_offset; i < rhs->Rows(); ++i) rhs->At(i) = 0.0;
    else
        rhs->Fill(0.0);
    // The mass matrix of the velocity equation and its right-hand side.
    AssembleMassMatrix(mass_component);
    AssembleMomentumRHS(component);
    // The element matrices into the momentum process's element-matrix file.
    std::ostream* os = F->write_element_matrices ? F->element_matrix_file.get() : nullptr;
    if (!os) return;
    for (int i = 0; i < corner_node_count; ++i) rhs->At(i) = rhs_buffer[i];
    *os << "### Element: " << element_index << '\n';
    *os << "---Mass matrix: " << '\n';
    mass->Print(*os);
    *os << "---Laplacian matrix: " << '\n';
    laplace->Print(*os);
    *os << "---RHS: " << '\n';
    rhs->Print(*os);
    *os << '\n';
    *os << "Stiffness: " << '\n';
    stiffness->Print(*os);
    *os << '\n';
}

void CFiniteElementStd::AssembleMomentumRHS(int component)
{
    // The flow process whose velocities the momentum equations carry.
    CNQProcess* flow = nullptr;
    for (const auto& candidate : process_list)
    {
        const ProcessTypeId type = candidate->GetPcsType();
        if (type == LIQUID_FLOW || type == RICHARDS_FLOW || type == GROUNDWATER_FLOW)
        {
            flow = candidate.get();
            break;
        }
    }
    CNQProcess* F = FindProcessByType(FLUID_MOMENTUM);
    if (!flow || !F || !F->equation_system)
        ExitWithError("Error in CFiniteElementStd::AssembleMomentumRHS: the fluid momentum needs "
                      "a LIQUID_FLOW, RICHARDS_FLOW or GROUNDWATER_FLOW process");
    process = flow;
    const ProcessTypeId type = flow->GetPcsType();
    AssemblyKind = AssemblyKindOfLetter(ProcessLetterOf(type, true)).number;
    const int column = type == GROUNDWATER_FLOW
                           ? flow->NodeValueColumn("HEAD", "CFiniteElementStd::AssembleMomentumRHS")
                           : flow->NodeValueColumn("PRESSURE1",
                                                   "CFiniteElementStd::AssembleMomentumRHS");
    if (type == GROUNDWATER_FLOW) head_form = true;
    const int n = corner_node_count;
    const int D = coordinate_dimension;
    const int d = component;
    if (d < 0 || d >= D)
        ExitWithError("Error in CFiniteElementStd::AssembleMomentumRHS: component " +
                      std::to_string(d) + " of a " + std::to_string(D) + "-dimensional mesh");
    GatherColumn(*flow, column + 1, node_values_new.data());
    double g[kNodeBuffer] = {};
    for (int j = 0; j < n; ++j) rhs_buffer[j] = 0.0;
    CFluidProperties& f = Fluid("AssembleMomentumRHS");
    // rhs_j -= w N_j (mat grad p)_d; g_j = w N_j (mat grad (rho g z))_d
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GaussPoint(gauss_point);
        LaplaceCoefficientTensor(1, 0);
        const double rho_g = GravityFactor(f.Density());
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < D; ++l)
                {
                    const double a = w * grad_linear[l * n + k] * mat[l + d * D] * shape_linear[j];
                    rhs_buffer[j] -= a * node_values_new[k];
                    if (!head_form) g[j] += mesh_element->nodes[k]->z * rho_g * a;
                }
    }
    // Without groundwater flow the vertical component carries gravity.
    const int code = flow->mesh->coordinate_code;
    const bool vertical = code == 12 || (code == 22 && d == 1) || (code == 32 && d == 2);
    if (!FindProcessByType(GROUNDWATER_FLOW) && vertical)
        for (int j = 0; j < n; ++j) rhs_buffer[j] -= g[j];
    // The right-hand side into the momentum process's system.
    for (int j = 0; j < n; ++j) F->equation_system->b[equation_numbers[j]] += rhs_buffer[j];
}
}  // namespace FiniteElement
