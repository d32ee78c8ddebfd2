// The element operation of the deformation element: the Gauss-point stress
// of the current displacement increments with the solid's model, the
// element stiffness, internal force, body force, pressure coupling and mass
// matrix, the excavation release and the local-to-global step.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>

#include "control/base/curves.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "solvers/linear_solver_record.h"
#include "solvers/storage_models.h"

namespace FiniteElement
{
namespace
{
constexpr const char* kWho = "FiniteElement::CFiniteElementVec";

// The rows of node_b_matrices.
enum BSource : int
{
    // The first three values equal the component number, and AddGaussPointStiffness relies on this
    // when it indexes node_b_matrices directly with k.
    kDx = 0,
    kDy = 1,
    kDz = 2,
    // FillNodeBMatrices writes this row for axisymmetric models only. The pressure coupling adds
    // it for the first component without testing the model, so it has to hold zeros in plane and
    // 3-D elements.
    kHoop = 3,  // N / r of an axisymmetric model
    // No method here writes this row. The stiffness loops multiply by it without a test, so it
    // must stay zero; any other content would add false terms to K.
    kNone = 4,  // zeros
};
}  // namespace

// The nonzero entries of column m of a node's strain-displacement matrix
// (equally: of row m of its transpose), as (stress row, source) pairs:
//   3-D           (dN/dx, 0, 0), (0, dN/dy, 0), (0, 0, dN/dz),
//                 (dN/dy, dN/dx, 0), (dN/dz, 0, dN/dx), (0, dN/dz, dN/dy)
//   plane         (dN/dx, 0), (0, dN/dy), (0, 0), (dN/dy, dN/dx)
//   axisymmetric  (dN/dx, 0), (N/r, 0), (0, dN/dy), (dN/dy, dN/dx)
const std::array<std::array<CFiniteElementVec::BEntry, 3>, 3>& CFiniteElementVec::BLayout() const
{
    // The stress rows run xx, yy, zz, xy, xz, yz. Each component lists exactly three entries,
    // which lets the stiffness loops read three fixed sources instead of branching per entry.
    static const std::array<std::array<BEntry, 3>, 3> kSolid = {{{{{0, kDx}, {3, kDy}, {4, kDz}}},
                                                                 {{{1, kDy}, {3, kDx}, {5, kDz}}},
                                                                 {{{2, kDz}, {4, kDx}, {5, kDy}}}}};
    // Row 2, the out-of-plane normal, gets no entry because its strain is zero here. A kNone entry
    // still needs a valid stress row, hence the 0: it is read as an index and then multiplied by
    // zeros.
    static const std::array<std::array<BEntry, 3>, 3> kPlane = {
        {{{{0, kDx}, {3, kDy}, {0, kNone}}},
         {{{1, kDy}, {3, kDx}, {0, kNone}}},
         {{{0, kNone}, {0, kNone}, {0, kNone}}}}};
    // Here row 1 is the hoop component and row 2 the axial one, so dN/dy feeds row 2 and not row 1
    // as in the plane layout. The elasticity matrix and the stress record must use the same order.
    static const std::array<std::array<BEntry, 3>, 3> kAxisymmetric = {
        {{{{0, kDx}, {1, kHoop}, {3, kDy}}},
         {{{2, kDy}, {3, kDx}, {0, kNone}}},
         {{{0, kNone}, {0, kNone}, {0, kNone}}}}};
    if (coordinate_dimension == 3) return kSolid;
    return axisymmetric ? kAxisymmetric : kPlane;
}

// Spreads the gradients of the current Gauss point, stored as all x derivatives, then all y, then
// all z, over one row per source. It needs the quadratic gradients, and for axisymmetric models
// also the quadratic shape functions and the radius, of the same point. ComputeStrainIncrement
// calls it, and AddGaussPointStiffness then reuses the rows.
void CFiniteElementVec::FillNodeBMatrices()
{
    const int n = node_count;
    const double* dN = grad_quadratic.data();
    for (int i = 0; i < n; ++i)
    {
        node_b_matrices[kDx][i] = dN[i];
        node_b_matrices[kDy][i] = dN[n + i];
    }
    if (coordinate_dimension == 3)
        for (int i = 0; i < n; ++i) node_b_matrices[kDz][i] = dN[2 * n + i];
    // The division requires a nonzero radius, so the evaluation point must not lie on the axis of
    // symmetry.
    if (axisymmetric)
        for (int i = 0; i < n; ++i) node_b_matrices[kHoop][i] = shape_quadratic[i] / radius;
}

// Builds the dense matrix of one node from the rows FillNodeBMatrices left, so it is valid for the
// Gauss point that was filled last. In 3-D, component 0 sets the entries (0,0), (3,0) and (4,0);
// the rest stay zero from the Fill.
void CFiniteElementVec::SetBMatrix(int node)
{
    b_matrix.Fill(0.0);
    const auto& layout = BLayout();
    for (int m = 0; m < coordinate_dimension; ++m)
        for (const BEntry& e : layout[m])
            if (e.source != kNone) b_matrix.At(e.stress_row, m) = node_b_matrices[e.source][node];
}

void CFiniteElementVec::ComputeStrainIncrement()
{
    // eps = sum_k B_k u_k (the hoop strain as sum N u_r / r)
    FillNodeBMatrices();
    const int n = node_count;
    strain_increment.fill(0.0);
    const auto& layout = BLayout();
    for (int m = 0; m < coordinate_dimension; ++m)
    {
        // The increments are stored by component: all nodes of the first, then all of the second.
        // With 8 nodes, the second component of node 3 is entry 11.
        const double* u = displacement_increments.data() + m * n;
        for (const BEntry& e : layout[m])
        {
            if (e.source == kNone) continue;
            const double* b = node_b_matrices[e.source].data();
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += b[k] * u[k];
            // Entries accumulate because a shear row gets a part from two components: row 3 sums
            // dN/dy times the first and dN/dx times the second displacement. The result is the
            // engineering shear strain, twice the tensor component.
            strain_increment[e.stress_row] += sum;
        }
    }
}

// Works on the nodal strains held by the process, not on the increment of the current point, so it
// can run before ComputeStrainIncrement. It leaves the linear shape functions evaluated at the
// current Gauss point.
double CFiniteElementVec::EquivalentStrain()
{
    // The strain node values live on the corner nodes: linear interpolation.
    EvaluateShapeFunctions(1);
    double e[6] = {};
    for (int k = 0; k < stress_component_count; ++k)
        for (int i = 0; i < corner_node_count; ++i)
            e[k] += shape_linear[i] * process->FetchNodeValue(node_indices[i], strain_indices[k]);
    // sqrt(2/3 (e0^2 + e1^2 + e2^2 + (e3^2 + e4^2 + e5^2) / 2))
    double sum = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    // The factor one half belongs to engineering shear: e^2 / 2 equals the two symmetric tensor
    // entries (e/2)^2 together. A single normal strain of 0.003 gives sqrt(2/3 * 9e-6), about
    // 0.00245.
    for (int k = 3; k < stress_component_count; ++k) sum += 0.5 * e[k] * e[k];
    return std::sqrt(2.0 / 3.0 * sum);
}

// Returns the density of the solid-fluid mixture at the current Gauss point, or of the solid alone
// without flow or transport. Zero means no weight: AddGaussPointStiffness then skips the body
// force and ComputeMassMatrix adds nothing.
double CFiniteElementVec::BulkDensity()
{
    if (!flow_or_transport_present)
    {
        const double rho = solid->Density(0.0);
        return rho > 0.0 ? rho : 0.0;
    }
    const double rho_f = fluid ? fluid->Density() : 0.0;
    if (!medium)
        ExitWithError(std::string("Error in ") + kWho + "::BulkDensity: element " +
                      std::to_string(element_index) + " has material group " +
                      std::to_string(mesh_element->material_group) +
                      ", for which the medium file (.mmp) gives no medium");
    const double n = medium->PorosityAtGaussPoint(this);
    const double rho_s = solid->Density(0.0);
    // The negated comparison also catches a NaN. A solid density that is not positive switches off
    // the whole mixture density, including the fluid part.
    if (!(rho_s > 0.0)) return 0.0;
    // S the liquid saturation of the unsaturated and two-phase kinds, else 1
    const bool saturated = coupling_kind < 1 || coupling_kind > 3;
    const double S = saturated ? 1.0 : InterpolateNodalValues(nodal_saturations.data());
    // rho = |rho_s| (1 - n) + n S rho_f (+ (1 - S) n rho_g)
    double rho = std::fabs(rho_s) * (1.0 - n) + n * S * rho_f;
    if (coupling_kind == 2 || coupling_kind == 3)
    {
        CFluidProperties* gas = MFPGetByFluidType("GAS");
        if (gas) rho += (1.0 - S) * n * gas->Density();
    }
    return rho;
}

// Adds one Gauss point's share to the element's right-hand side, stiffness and coupling matrix. It
// takes no stresses or shape functions as arguments: stress_vector, last_stress, node_b_matrices
// and both sets of shape functions must already belong to this point, as LocalAssembly arranges.
// All entries are added to, so the matrices have to be zeroed once per element beforehand.
void CFiniteElementVec::AddGaussPointStiffness(double w, const Math_Group::Matrix& Dt)
{
    const int n = node_count;
    const int d = coordinate_dimension;
    const int ns = stress_component_count;
    const int nd = n * d;
    const double rho = BulkDensity();
    const auto& layout = BLayout();
    double* R = rhs->Data();

    // Internal force increment: rhs(i + j n) += w B_i^T (sigma - sigma_last)
    for (int j = 0; j < d; ++j)
        for (const BEntry& e : layout[j])
        {
            if (e.source == kNone) continue;
            // Only the stress change since the last step enters. A point whose stress equals the
            // last one adds no internal force.
            const double c = w * (stress_vector[e.stress_row] - last_stress[e.stress_row]);
            const double* b = node_b_matrices[e.source].data();
            double* r = R + j * n;
            for (int i = 0; i < n; ++i) r[i] += c * b[i];
        }

    // Stiffness: K(i + l n, k + m n) += w (B_i^T Dt B_k)(l, m), with
    // w Dt B_k formed once per node and component
    if (deformation_stage_code != 11)
    {
        const double* D = Dt.Data();
        const int stride = Dt.Cols();
        for (int m = 0; m < d; ++m)
        {
            // The three sources are read without testing for kNone. Their zero row makes the
            // unused terms vanish.
            const BEntry* e = layout[m].data();
            const double* v0 = node_b_matrices[e[0].source].data();
            const double* v1 = node_b_matrices[e[1].source].data();
            const double* v2 = node_b_matrices[e[2].source].data();
            for (int s = 0; s < ns; ++s)
            {
                // The weight is folded in here, so the second loop must not multiply by it again.
                const double c0 = w * D[s * stride + e[0].stress_row];
                const double c1 = w * D[s * stride + e[1].stress_row];
                const double c2 = w * D[s * stride + e[2].stress_row];
                // weighted_db_[s][m][k] holds row s, column m of w Dt B_k. Forming it once per
                // node k spares the product with Dt for every node pair (i, k).
                double* out = weighted_db_[s][m].data();
                for (int k = 0; k < n; ++k) out[k] = c0 * v0[k] + c1 * v1[k] + c2 * v2[k];
            }
        }
        double* K = stiffness->Data();
        for (int l = 0; l < d; ++l)
        {
            const BEntry* e = layout[l].data();
            for (int i = 0; i < n; ++i)
            {
                const double a0 = node_b_matrices[e[0].source][i];
                const double a1 = node_b_matrices[e[1].source][i];
                const double a2 = node_b_matrices[e[2].source][i];
                // Row i + l n of a dense row-major matrix with nd columns. For 8 nodes in 2-D,
                // node 3 and component 1 give row 11, which starts at entry 176. The full matrix
                // is filled, not one triangle, so Dt need not be symmetric.
                double* row = K + static_cast<long>(i + l * n) * nd;
                for (int m = 0; m < d; ++m)
                {
                    const double* w0 = weighted_db_[e[0].stress_row][m].data();
                    const double* w1 = weighted_db_[e[1].stress_row][m].data();
                    const double* w2 = weighted_db_[e[2].stress_row][m].data();
                    double* out = row + m * n;
                    for (int k = 0; k < n; ++k) out[k] += a0 * w0[k] + a1 * w1[k] + a2 * w2[k];
                }
            }
        }
    }

    // Pressure coupling: C(i + k n, j) += lambda w (dN_i/dx_k [+ N_i / r for
    // the radial component]) M_j
    if (flow_or_transport_present && deformation_stage_code == 0 && coupling_matrix)
    {
        const int corners = corner_node_count;
        const double e = load_factor * w;
        double* C = coupling_matrix->Data();
        for (int k = 0; k < d; ++k)
            for (int i = 0; i < n; ++i)
            {
                const double g =
                    e * (node_b_matrices[k][i] + (k == 0 ? node_b_matrices[kHoop][i] : 0.0));
                // Rows follow the displacement unknowns and columns the corner pressures, so the
                // matrix has nd rows of corner_node_count entries. AssembleGlobalRHS and
                // AssembleGlobalMatrix read it in that layout.
                double* row = C + static_cast<long>(i + k * n) * corners;
                for (int j = 0; j < corners; ++j) row[j] += g * shape_linear[j];
            }
    }

    // Body force on the last displacement component: rho lambda g_s w N_i
    if (rho > 0.0 && body_force_active)
    {
        const double f = rho * load_factor * solid->stress_unit_gravity * w;
        // The last component is y in 2-D and z in 3-D. AssembleGlobalRHS subtracts this vector, so
        // a positive entry here acts as a load in the negative axis direction.
        double* r = R + (element_dimension - 1) * n;
        for (int i = 0; i < n; ++i) r[i] += f * shape_quadratic[i];
    }
}

void CFiniteElementVec::ComputeMassMatrix()
{
    // M_ij = int rho N_i N_j dOmega, the upper triangle of the symmetric
    // matrix
    Math_Group::SymMatrix& M = *mass_matrix;
    M.Fill(0.0);
    const int n = node_count;
    // The loop counter is the member gauss_point, because BulkDensity passes the element itself to
    // the medium to get the porosity at the current point. A local counter would leave that index
    // standing still.
    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const double w = GetGaussData(gauss_point);
        EvaluateShapeFunctions(2);
        // BulkDensity interpolates saturations kept at the corner nodes, so the linear shape
        // functions must be evaluated at this point before it is called.
        if (flow_or_transport_present) EvaluateShapeFunctions(1);
        const double c = BulkDensity() * w;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) M.At(i, j) += c * shape_quadratic[i] * shape_quadratic[j];
    }
}

// Integrates the stresses at all Gauss points in one of two modes. With update zero, each point's
// stress goes into the element matrices and the record's current stress is not written here. With
// update nonzero, the stress is written to the record, no matrices are built, and strains and
// creep state are advanced after the loop.
void CFiniteElementVec::LocalAssembly(int update)
{
    CSolidProperties& S = *solid;
    ElementStressRecord& record = *stress_record;
    const int ns = stress_component_count;
    const int m = S.plasticity_model;
    const double alpha_T = S.thermal_expansion > 0.0 ? S.thermal_expansion : 0.0;
    const int corners = corner_node_count;

    // The swelling strain of a swelling medium (porosity model 4): the
    // flow process's swelling rate shared by the element's dimensions.
    const bool swelling = medium && medium->porosity_model == 4;
    double swelling_strain = 0.0;
    if (swelling)
    {
        const int column = SwellingRateColumn();
        // A value of 0.006 in a 3-D element becomes 0.002, which is later taken from each of the
        // three normal entries of extra_strain.
        swelling_strain =
            flow_process->FetchElementValue(element_index, column) / element_dimension;
    }
    // Temperatures and their change over the step.
    if (heat_transport_present)
        for (int i = 0; i < corners; ++i)
        {
            const double T = heat_process->FetchNodeValue(node_indices[i], temperature_index);
            temperatures[i] = T;
            temperature_increments[i] =
                T - heat_process->FetchNodeValue(node_indices[i], temperature_old_index);
        }
    S.current_element_index = element_index;
    if (m == 1 || m == 10) S.SetupDruckerPragerParameters();

    // The elasticity matrix: per Gauss point for Young's modulus model 2,
    // the solid's transversely isotropic matrix for models 10 to 13, else
    // the isotropic one of the solid's constants.
    const int young = S.youngs_modulus_model;
    const bool per_point_modulus = young == 2 && m != 3;
    if (m != 3 && young >= 10 && young <= 13)
    {
        // The matrix is kept on the solid and rebuilt when it is absent or its size does not fit,
        // for instance 4 rows from a plane use where 6 are needed now.
        if (!S.anisotropic_elasticity || S.anisotropic_elasticity->Rows() != ns)
            S.TransverseIsotropicElasticityMatrix(coordinate_dimension);
        elasticity.Assign(*S.anisotropic_elasticity);
    }
    else if (m != 3 && young != 2)
    {
        S.ComputeLameConstants();
        S.IsotropicElasticityMatrix(element_dimension, elasticity);
    }
    const bool extra_strains = swelling || heat_transport_present || S.creep_model > 0;
    if (S.creep_model == 1000) S.ResetCreepState();
    const bool linear_shapes = flow_or_transport_present || heat_transport_present;
    const bool with_saturation = coupling_kind >= 1 && coupling_kind <= 3;
    Math_Group::Matrix& current = *record.current_stress;
    const Math_Group::Matrix& last = *record.last_stress;
    // D stays in use while elasticity is refilled inside the loop, so a refill must write into the
    // same storage and keep ns columns per row.
    const double* D = elasticity.Data();

    for (gauss_point = 0; gauss_point < gauss_point_count; ++gauss_point)
    {
        const int g = gauss_point;
        int r, s, t;
        // The order of the next steps matters: the point is set first, then the shape functions
        // are evaluated there, then the modulus and the strains that depend on them.
        const double w = GetGaussData(g, r, s, t);
        EvaluateShapeGradients(2);
        EvaluateShapeFunctions(2);
        if (linear_shapes) EvaluateShapeFunctions(1);
        // The modulus depends on the strain at the point, so the matrix has to be refilled before
        // the elastic stress increment below reads it through D.
        if (per_point_modulus)
        {
            S.ComputeLameConstantsFromVariable(EquivalentStrain());
            S.IsotropicElasticityMatrix(element_dimension, elasticity);
        }
        ComputeStrainIncrement();
        if (update) StoreGaussPointValues(g, r, s, t);
        // The elastic stress increment D eps.
        if (m != 3)
            for (int i = 0; i < ns; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < ns; ++j) sum += D[i * ns + j] * strain_increment[j];
                stress_vector[i] = sum;
            }
        // The constitutive model; a positive q takes the elasto-plastic
        // tangent.
        double q = 0.0;
        switch (m)
        {
            case -1:
                // total stress: the current one plus the increment
                for (int i = 0; i < ns; ++i) stress_vector[i] += current.At(i, g);
                break;
            case 1:
            {
                double multiplier = 0.0;
                if (S.DruckerPragerStressIntegration(g, record, stress_vector.data(), multiplier,
                                                     update))
                {
                    S.DruckerPragerConsistentTangent(tangent, multiplier, element_dimension);
                    q = multiplier;
                }
                break;
            }
            case 10:
                if (S.DruckerPragerStressNoReturnMapping(g, record, stress_vector.data(), update))
                {
                    // DruckerPragerTangent works on the matrix it is given, so tangent has to
                    // start as a copy of the elasticity matrix; without the copy it would start
                    // from the values of an earlier point.
                    tangent.Assign(elasticity);
                    S.DruckerPragerTangent(tangent);
                    q = 1.0;
                }
                break;
            case 2:
                if (S.MatCalcStressKX(g, record, elasticity, tangent, stress_vector.data(),
                                      update) > 0)
                    q = 1.0;
                break;
            case 3:
                // Model 3 is handed the strain increment, not an elastic trial stress, in the
                // array that also carries the stress out.
                stress_vector = strain_increment;
                if (S.swelling_pressure_type == 3)
                {
                    // the old pressure and its change at the point
                    S.youngs_modulus_data->At(7, 0) = InterpolateNodalValues(pressure_work.data());
                    S.youngs_modulus_data->At(8, 0) =
                        InterpolateNodalValues(nodal_pressures.data());
                    S.CamClayStressIntegrationSwelling(g, record, stress_vector.data(), tangent,
                                                       update);
                }
                else
                    S.CamClayStressIntegration(g, record, stress_vector.data(), tangent, update);
                q = 1.0;
                break;
            default:
                break;
        }
        // Thermal, swelling and creep strains: sigma += D e_extra.
        if (extra_strains)
        {
            // D points into elasticity, which model 3 has not filled so far. It is built here,
            // after the Cam clay integration, from the constants the solid then holds.
            if (m == 3) S.IsotropicElasticityMatrix(element_dimension, elasticity);
            extra_strain.fill(0.0);
            if (swelling)
                for (int i = 0; i < 3; ++i) extra_strain[i] -= swelling_strain;
            double T = 0.0;
            if (heat_transport_present)
            {
                const double dT = InterpolateNodalValues(temperature_increments.data());
                T = InterpolateNodalValues(temperatures.data());
                // Free expansion is subtracted because the stress below adds D times this strain.
                // With alpha_T = 1e-5 and dT = 20 each normal entry drops by 2e-4, giving
                // compression when the element is held.
                for (int i = 0; i < 3; ++i) extra_strain[i] -= alpha_T * dT;
            }
            if (S.creep_model == 1 || S.creep_model == 2 || S.creep_model == 1000)
            {
                // Creep is driven by the stress stored in the record, not by the trial stress of
                // this iteration. A copy is passed, so the record itself stays untouched.
                for (int i = 0; i < ns; ++i) work_stress[i] = current.At(i, g);
                if (S.creep_model == 1000)
                    S.Lubby2CreepStrainIncrement(record, work_stress.data(), extra_strain.data(),
                                                 T);
                else
                    S.CreepStrainIncrement(ns, work_stress.data(), extra_strain.data(), T);
            }
            for (int i = 0; i < ns; ++i)
            {
                double sum = 0.0;
                for (int j = 0; j < ns; ++j) sum += D[i * ns + j] * extra_strain[j];
                stress_vector[i] += sum;
            }
        }
        // Swelling pressure from the change of the saturation over the step
        // (no change without a saturation).
        gp_saturation = with_saturation ? InterpolateNodalValues(nodal_saturations.data()) : 1.0;
        const double S0 =
            with_saturation ? InterpolateNodalValues(nodal_saturations_old.data()) : gp_saturation;
        const double P = S.swelling_pressure;
        double swelling_stress = 0.0;
        // Type 1 follows the change of S^2, type 2 the change of S. From S0 = 0.5 to S = 0.6 with
        // P = 1e6, type 1 gives 120000 and type 2 gives 100000. Wetting thus lowers the normal
        // stresses, towards compression; drying raises them.
        if (S.swelling_pressure_type == 1)
            swelling_stress = 2.0 * gp_saturation * (gp_saturation - S0) * P;
        else if (S.swelling_pressure_type == 2)
            swelling_stress = (gp_saturation - S0) * P;
        for (int i = 0; i < 3; ++i) stress_vector[i] -= swelling_stress;

        if (update)
            for (int i = 0; i < ns; ++i) current.At(i, g) = stress_vector[i];
        else
        {
            for (int i = 0; i < ns; ++i) last_stress[i] = last.At(i, g);
            AddGaussPointStiffness(w, q > 0.0 ? tangent : elasticity);
        }
    }
    if (!update) return;
    // Runs after the loop because the extrapolation to the nodes needs the stored values of all
    // Gauss points.
    ExtrapolateStrainIncrements();
    // The Kelvin strain of LUBBY2 advances once per converged step.
    if (S.creep_model == 1000) S.AccumulateCreepState(record, gauss_point_count);
}

// Entry point for one element. It checks the element, gathers nodal values, runs the Gauss points
// and adds the result to the equation system. With a nonzero update it stops after the Gauss
// points, so only the stored element state changes and the system stays as it is.
void CFiniteElementVec::AssembleElement(int update)
{
    CNQProcess& P = *process;
    if (!mesh_element)
        ExitWithError(std::string("Error in ") + kWho + "::AssembleElement: no element is current");
    const int d = coordinate_dimension;
    if (element_dimension != d)
        ExitWithError(std::string("Error in ") + kWho + "::AssembleElement: element " +
                      std::to_string(element_index) + " of " + P.TypeName() + " has dimension " +
                      std::to_string(element_dimension) +
                      "; the displacements are computed on elements of the problem dimension " +
                      std::to_string(d));
    if (node_count != all_node_count || interpolation_order != 2)
        ExitWithError(std::string("Error in ") + kWho + "::AssembleElement: element " +
                      std::to_string(element_index) + " of " + P.TypeName() +
                      " was made current without its middle nodes");
    if (subdomain)
        ExitNotBuilt(std::string(kWho) + "::AssembleElement",
                     "assemble " + P.TypeName() + " on the domains of a domain decomposition");

    // 1. Matrices, materials and the element's stress record.
    SetElementMatrixStorage();
    SelectElementMaterials();
    ElementStressRecord* record =
        element_index >= 0 &&
                element_index < static_cast<long>(all_element_deformation_values.size())
            ? all_element_deformation_values[static_cast<std::size_t>(element_index)].get()
            : nullptr;
    // The null test comes first and guards the two calls after it. A record of another size would
    // be indexed out of step with the Gauss loop.
    if (!record || record->GaussPoints() != gauss_point_count ||
        record->StressComponents() != stress_component_count)
        ExitWithError(
            std::string("Error in ") + kWho + "::AssembleElement: element " +
            std::to_string(element_index) + " of " + P.TypeName() +
            (record ? " has a stress record of another Gauss rule" : " has no stress record"));
    stress_record = record;

    // 2. The system's right-hand side; the element matrices zeroed.
    if (!P.equation_system || P.equation_system->b.empty())
        ExitWithError(std::string("Error in ") + kWho + "::AssembleElement: " + P.TypeName() +
                      " has no equation system");
    // A raw pointer into the system's vector, taken anew for each element. The vector must not be
    // resized before AssembleGlobalRHS has written through it.
    global_rhs = P.equation_system->b.data();
    const int n = node_count;
    const int nd = n * d;
    for (int i = 0; i < nd; ++i) rhs->At(i) = 0.0;
    stiffness->Fill(0.0);
    if (coupling_matrix) coupling_matrix->Fill(0.0);

    // 3. Equation numbers; the elements at each corner node.
    for (int i = 0; i < n; ++i)
    {
        const long e = mesh_element->nodes[i]->equation_index;
        if (e < 0)
            ExitWithError(std::string("Error in ") + kWho + "::AssembleElement: node " +
                          std::to_string(node_indices[i]) + " of element " +
                          std::to_string(element_index) + " has no equation number");
        equation_numbers[i] = e;
    }
    for (int i = 0; i < corner_node_count; ++i)
        node_element_counts[i] =
            static_cast<int>(mesh_element->nodes[i]->connected_elements.size());

    // 4. Displacement increments: the old-level column of the step, or for
    // a dynamic process dt v + dt^2 / 2 (b da + a_n).
    const std::vector<double>* start = dynamic ? &DynamicStartValues("AssembleElement") : nullptr;
    const double dt = time_step_size;
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
        {
            const long node = node_indices[i];
            const double du = P.FetchNodeValue(node, displacement_index_old[k]);
            if (!dynamic)
            {
                displacement_increments[k * n + i] = du;
                continue;
            }
            nodal_accelerations->At(i + k * n) = du;
            const double v = P.FetchNodeValue(node, velocity_indices[k]);
            // The start values are indexed by component offset plus node number, not by the
            // equation number used for the global system.
            const double a_n = (*start)[equation_offsets[k] + node];
            // For a dynamic process the column read above holds the acceleration increment da,
            // which is kept in nodal_accelerations for the inertia term. With dt = 0.1, v = 2, b =
            // 0.5, da = 1 and a_n = 3 the displacement increment is 0.2 + 0.005 * 3.5 = 0.2175.
            displacement_increments[k * n + i] = dt * v + 0.5 * dt * dt * (newmark_beta * du + a_n);
        }

    // 5. Saturations (and gas pressures) of the unsaturated and two-phase
    // kinds; the pressure and its change for swelling pressure types 3, 4.
    if (coupling_kind >= 1 && coupling_kind <= 3)
    {
        const CNQProcess& F = *flow_process;
        for (int i = 0; i < corner_node_count; ++i)
        {
            const long node = node_indices[i];
            nodal_saturations[i] = F.FetchNodeValue(node, saturation_index);
            nodal_saturations_old[i] = F.FetchNodeValue(node, saturation_old_index);
            if (coupling_kind >= 2)
                nodal_gas_pressures[i] = F.FetchNodeValue(node, gas_pressure_index);
        }
    }
    const int swelling_type = solid->swelling_pressure_type;
    if (swelling_type == 3 || swelling_type == 4)
    {
        if (coupling_kind == 1 || coupling_kind == 2)
        {
            const CNQProcess& F = *flow_process;
            const double sign = coupling_kind == 2 ? 1.0 : -1.0;
            for (int i = 0; i < corner_node_count; ++i)
            {
                // The old time level sits in the column directly before the new one. For kind 1
                // the sign is reversed: -100 before and -80 now give an old pressure of 100 and a
                // change of -20.
                const double p_old = F.FetchNodeValue(node_indices[i], pressure_index - 1);
                const double p_new = F.FetchNodeValue(node_indices[i], pressure_index);
                pressure_work[i] = sign * p_old;
                nodal_pressures[i] = sign * (p_new - p_old);
            }
        }
        else
        {
            // The other couplings give no old pressure: no pressure and no
            // change, not the coupling vector and pressure changes left by
            // the element assembled before.
            std::fill_n(pressure_work.begin(), corner_node_count, 0.0);
            std::fill_n(nodal_pressures.begin(), corner_node_count, 0.0);
        }
    }

    // 6. Excavation: an active element whose solid's excavation curve has
    // dropped below 1 loses its stresses.
    element_excavated = false;
    if (solid->excavation_curve >= 1 && mesh_element->mark)
    {
        int valid = 0;
        if (CurveValue(solid->excavation_curve, 0, current_time, valid) < 1.0)
        {
            element_excavated = solid->excavated = true;
            // Only the current stress is cleared, before the Gauss points run. The last stress
            // must survive until the right-hand side is built: sigma minus sigma_last then
            // contains its full negative, which is the release load on the neighbours.
            stress_record->current_stress->Fill(0.0);
        }
        else
            solid->excavated = false;
    }

    // 7. The Gauss points.
    if (strong_discontinuity && stress_record->localized)
        LocalAssemblyDiscontinuity(update);
    else
        LocalAssembly(update);
    if (update) return;

    // 8. Mass matrix, excavation, the system.
    if (dynamic) ComputeMassMatrix();
    AssembleWithExcavation();
    // 9. The element-matrix dump.
    DumpElementMatrices();
}

void CFiniteElementVec::DumpElementMatrices() const
{
    if (!process->write_element_matrices || !process->element_matrix_file) return;
    std::ostream& os = *process->element_matrix_file;
    os << "### Element: " << element_index << '\n';
    os << "---Stiffness matrix: " << '\n';
    stiffness->Print(os);
    os << "---RHS: " << '\n';
    rhs->Print(os);
    if (coupling_matrix)
    {
        os << "Pressue coupling matrix: " << '\n';
        coupling_matrix->Print(os);
    }
}

// Clears release forces that no remaining element could carry, sends the element to the global
// system, and takes an excavated element out of the mesh.
void CFiniteElementVec::AssembleWithExcavation()
{
    const int n = node_count;
    const int d = coordinate_dimension;
    // An excavated element releases nothing at the corner nodes whose active
    // elements are all being excavated.
    if (element_excavated)
    {
        const CFEMesh& mesh = *process->mesh;
        for (int j = 0; j < corner_node_count; ++j)
        {
            bool all_excavated = true;
            for (long e : mesh_element->nodes[j]->connected_elements)
            {
                const Mesh_Group::CElem& neighbour =
                    *mesh.element_list[static_cast<std::size_t>(e)];
                // Elements that are already inactive have no say. The element itself is among the
                // connected ones and passes the test below through its own curve.
                if (!neighbour.mark) continue;
                const CSolidProperties* s = SolidOfGroup(neighbour.material_group);
                int valid = 0;
                // A neighbour without a solid or a curve, or with a curve value of 1, remains in
                // place and carries the load. The tolerance DBL_MIN makes this practically an
                // exact comparison; a value of 0.4 counts as being excavated.
                if (!s || s->excavation_curve < 1 ||
                    std::fabs(CurveValue(s->excavation_curve, 0, current_time, valid) - 1.0) <
                        DBL_MIN)
                {
                    all_excavated = false;
                    break;
                }
            }
            if (all_excavated)
                for (int k = 0; k < d; ++k) rhs->At(j + k * n) = 0.0;
        }
    }
    AssembleGlobalRHS();
    if (deformation_stage_code == 11) return;
    if (!element_excavated)
    {
        AssembleGlobalMatrix();
        return;
    }
    // The excavated element leaves the mesh with its stresses.
    mesh_element->MarkWithNodesAndEdges(false);
    stress_record->current_stress->Fill(0.0);
    stress_record->last_stress->Fill(0.0);
    if (stress_record->stress_level_2) stress_record->stress_level_2->Fill(0.0);
}

// Completes the element vector with pressure coupling and inertia, then subtracts it from the
// global right-hand side. Terms added to R are therefore resisting forces, and terms taken from R
// act as loads.
void CFiniteElementVec::AssembleGlobalRHS()
{
    CNQProcess& P = *process;
    const int n = node_count;
    const int d = coordinate_dimension;
    const int nd = n * d;
    const int corners = corner_node_count;
    double* R = rhs->Data();
    const std::vector<double>* start = dynamic ? &DynamicStartValues("AssembleGlobalRHS") : nullptr;
    const double dt = time_step_size;

    // The pressure coupling: on the right-hand side unless a monolithic
    // process keeps it in the matrix (a dynamic one has it on both).
    const bool monolithic =
        P.type_code == TYPE_CODE_DEFORMATION_FLOW || P.type_code == TYPE_CODE_DEFORMATION_H2;
    // A static monolithic process with a coupling mode up to 100 skips this part, since its
    // pressures are unknowns of the system. A dynamic process takes it whatever its type.
    const bool coupled = coupling_kind >= 0 && coupling_matrix &&
                         (dynamic || !(monolithic && deformation_coupling_mode <= 100));
    if (coupled)
    {
        const CNQProcess& F = *flow_process;
        const double lambda = load_factor;
        // The sign acts as a switch: a negative constant drops negative pressures in kinds 1 to 3,
        // and its magnitude is what scales the coupling. With b = -1 a pressure of -5e4 counts as
        // 0; with b = 1 it is kept.
        const double b = solid->biot_constant;
        double p[kMaxCorners];
        for (int j = 0; j < corners; ++j)
        {
            const long node = node_indices[j];
            double value = 0.0;
            switch (coupling_kind)
            {
                case 0:
                case 10:
                    value = lambda * F.FetchNodeValue(node, pressure_index);
                    break;
                case 1:
                {
                    const double p1 = F.FetchNodeValue(node, pressure_index);
                    value = b < 0.0 && p1 < 0.0 ? 0.0 : gp_saturation * lambda * p1;
                    break;
                }
                case 2:
                {
                    // the gas pressure less the saturation-weighted liquid pressure
                    const double difference =
                        nodal_gas_pressures[j] -
                        nodal_saturations[j] * F.FetchNodeValue(node, pressure_index);
                    value = b < 0.0 && difference < 0.0 ? 0.0 : lambda * difference;
                    break;
                }
                case 3:
                {
                    const double S2 = F.FetchNodeValue(node, gas_saturation_index);
                    // A mean weighted by the gas saturation: S2 = 0.25 with 2e5 for the gas and
                    // 1e5 for the other pressure gives 125000.
                    const double mean = S2 * F.FetchNodeValue(node, gas_pressure_index) +
                                        (1.0 - S2) * F.FetchNodeValue(node, pressure_index);
                    value = b < 0.0 && mean < 0.0 ? 0.0 : lambda * mean;
                    break;
                }
                default:
                    break;
            }
            // dynamic: the predictor p_n + dt (q_n + gamma dq)
            if (dynamic)
                value = newmark_gamma * dt * value + P.FetchNodeValue(node, pressure_old_index) +
                        dt * (*start)[equation_offsets[d] + node];
            p[j] = value;
        }
        // rhs -= |b| C p
        const double* C = coupling_matrix->Data();
        const double factor = std::fabs(b);
        for (int i = 0; i < nd; ++i)
        {
            double sum = 0.0;
            for (int j = 0; j < corners; ++j) sum += C[i * corners + j] * p[j];
            // Overwrites the old pressures that the Gauss points read, which is why
            // AssembleElement fills this array again for each element that needs it.
            pressure_work[i] = sum;
            R[i] -= factor * sum;
        }
    }
    // Inertia: rhs(j + i n) += sum_k M(j, k) (da_k + a_n,k), the new
    // accelerations.
    if (dynamic)
    {
        const Math_Group::SymMatrix& M = *mass_matrix;
        for (int i = 0; i < d; ++i)
        {
            double a[kMaxNodes];
            for (int k = 0; k < n; ++k)
                a[k] = nodal_accelerations->At(k + i * n) +
                       (*start)[equation_offsets[i] + node_indices[k]];
            for (int j = 0; j < n; ++j)
            {
                double sum = 0.0;
                // Runs over the full range of k although ComputeMassMatrix fills j >= i only, so
                // it depends on SymMatrix returning the same entry for both index orders.
                for (int k = 0; k < n; ++k) sum += M.At(j, k) * a[k];
                R[j + i * n] += sum;
            }
        }
    }
    // Into the system's right-hand side.
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
            global_rhs[equation_numbers[i] + equation_offsets[k]] -= R[i + k * n];
}

// Adds the element's blocks to the global matrix. The row list follows the local numbering i + k n
// of K, so the same list serves for rows and columns.
void CFiniteElementVec::AssembleGlobalMatrix()
{
    const int n = node_count;
    const int d = coordinate_dimension;
    const int nd = n * d;
    const double dt = time_step_size;
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < n; ++i)
            entry_rows_[i + k * n] = equation_numbers[i] + equation_offsets[k];

    // Static: K. Dynamic: (b dt^2 / 2) K + M on every component, the
    // derivative of the residual by the acceleration increments.
    const double* K = stiffness->Data();
    if (!dynamic)
        CurrentMatrixIncBlock(entry_rows_.data(), nd, entry_rows_.data(), nd, K, nd);
    else
    {
        // This is the factor of da in the displacement increment formed by AssembleElement, so the
        // two must change together. With dt = 0.1 and b = 0.5 it is 0.0025.
        const double beta = newmark_beta * dt * dt / 2.0;
        double* A = matrix_buffer_.data();
        for (int i = 0; i < nd * nd; ++i) A[i] = beta * K[i];
        const Math_Group::SymMatrix& M = *mass_matrix;
        for (int k = 0; k < d; ++k)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) A[(i + k * n) * nd + j + k * n] += M.At(i, j);
        CurrentMatrixIncBlock(entry_rows_.data(), nd, entry_rows_.data(), nd, A, nd);
    }

    // The pressure coupling of a monolithic process: b gamma' C with
    // gamma' = -1, or -gamma dt (the derivative of the predictor).
    if (coupling_kind >= 0 && deformation_code == 41 && coupling_matrix)
    {
        const int corners = corner_node_count;
        const double gamma = dynamic ? -newmark_gamma * dt : -1.0;
        const double f = solid->biot_constant * gamma;
        const double* C = coupling_matrix->Data();
        for (int i = 0; i < nd * corners; ++i) coupling_buffer_[i] = f * C[i];
        // The pressure unknowns follow the d displacement blocks and exist at corner nodes only,
        // so offset d is used. They are the columns of this block, whose rows are the displacement
        // equations.
        for (int j = 0; j < corners; ++j)
            pressure_rows_[j] = equation_numbers[j] + equation_offsets[d];
        CurrentMatrixIncBlock(entry_rows_.data(), nd, pressure_rows_.data(), corners,
                              coupling_buffer_.data(), corners);
    }
}
}  // namespace FiniteElement
