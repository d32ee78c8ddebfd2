// The element object of the deformation processes: the displacement (or,
// dynamic, acceleration) equations of one quadratic element at a time.
//
// The deformation process makes one object at its set-up and reuses it for
// every element: the object holds what does not change between elements
// (the node-value columns it reads and writes, the coupled flow and heat
// processes, the Newmark parameters) and work arrays that each element
// overwrites. AssembleElement computes the stress at every Gauss point from
// the element's displacement increments and the solid's model, and either
// stores the new stresses (update pass) or builds the element stiffness,
// internal forces, body force, pressure coupling and, dynamic, the mass
// matrix, and adds them into the process's equation system (assembly pass).
//
// Element vectors are node-major inside each component: entry i + k n is
// component k of node i (n the element's node count, middle nodes
// included); its global equation is equation_numbers[i] +
// equation_offsets[k]. The pressure equation of corner node j is
// equation_numbers[j] + equation_offsets[d], d the problem dimension.
// Stress and strain vectors hold xx, yy, zz, xy (and xz, yz in three
// dimensions), shear strains as engineering strains; in an axisymmetric
// model component 1 is the hoop and component 2 the axial direction.
//
// Every node-value column the object reads is looked up when it is
// constructed; a missing one ends the run naming the process and the
// variable. Nothing in the element loop allocates.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "fem/evaluation_element.h"
#include "processes/deformation_process.h"
#include "solvers/dense_matrix.h"

class CFluidProperties;
class CMediumProperties;
class CSolidProperties;
class ElementStressRecord;
class ElementMatrixStore;

namespace FiniteElement
{
class CFiniteElementVec : public CEvaluationElement
{
public:
    // The quadratic hexahedron's 20 nodes and 60 displacement entries.
    static constexpr int kMaxNodes = 20;
    static constexpr int kMaxEntries = 60;
    static constexpr int kMaxCorners = 8;

    // process: the deformation process, with its mesh, numerics, value
    // tables and equation offsets; coordinate_code: the mesh's code,
    // negated for an axisymmetric mesh; the interpolation order is 2.
    CFiniteElementVec(CNQProcess* process, int coordinate_code, int interpolation_order = 2);
    ~CFiniteElementVec() override;

    // --- The object (deformation_element.cpp) ---
    // solid, fluid and medium of the current element; the solid's
    // mechanical data are checked when it is first bound.
    void SelectElementMaterials();
    // The current element's stiffness, right-hand side and coupling matrix:
    // those of the process's store ($MEMORY_TYPE other than 0), else the
    // own ones at the element's size.
    void SetElementMatrixStorage();

    // --- Assembly (deformation_assembly.cpp) ---
    // The element made current by LoadElementGeometry (with its middle
    // nodes): update 0 assembles it into the process's system, 1 stores the
    // converged stresses and strain increments.
    void AssembleElement(int update);
    // The Gauss-point loop of both passes.
    void LocalAssembly(int update);
    // One Gauss point's internal force, stiffness, pressure coupling and
    // body force; w the weight times the Jacobian factor, Dt the tangent.
    void AddGaussPointStiffness(double w, const Math_Group::Matrix& Dt);
    // b_matrix = the strain-displacement matrix of node i (ns x d) at the
    // current Gauss point.
    void SetBMatrix(int node);
    // strain_increment at the current Gauss point from
    // displacement_increments.
    void ComputeStrainIncrement();
    // sqrt(2/3 (e_0^2 + e_1^2 + e_2^2 + (e_3^2 + ...) / 2)) of the strain
    // node values at the current Gauss point (Young's modulus model 2).
    double EquivalentStrain();
    // The density of the mixture at the current Gauss point.
    double BulkDensity();
    // mass_matrix(i, j) = int rho N_i N_j dOmega (dynamic only).
    void ComputeMassMatrix();
    // The release of an excavated element, then the element's right-hand
    // side and matrix into the system.
    void AssembleWithExcavation();
    // The element's right-hand side (internal and body forces, pressure
    // coupling, inertia) into the system's right-hand side.
    void AssembleGlobalRHS();
    // The stiffness (times the Newmark factor and with the mass matrix when
    // dynamic) and the coupling block into the current matrix.
    void AssembleGlobalMatrix();

    // --- Node values of stresses and strains (deformation_node_values.cpp) ---
    // Copies strain_increment into the slot of Gauss point g (r, s, t its
    // per-direction numbers).
    void StoreGaussPointValues(int g, int r, int s, int t);
    // Adds the element's extrapolated strain increments, over the number of
    // elements at each corner node, to the STRAIN node values.
    void ExtrapolateStrainIncrements();
    // Adds the element's extrapolated current stresses (and plastic strain)
    // to the STRESS node values (and STRAIN_PLS) of its corner nodes.
    void ExtrapolateStressStrain();

    // --- Strain localisation (strain_localization.cpp) ---
    // Plane models only. Whether the element localises now: it then carries
    // the localised flag and two candidate band angles in its stress record.
    virtual bool TestStrainLocalization(Mesh_Group::CElem& element);
    // The edge of the current element, other than skip, that the band of
    // angle band_angles[0] through the point (x, y) crosses, the crossing
    // into out (x, y); -1 when the last edge examined is parallel to it.
    virtual int IntersectBandWithEdges(int skip, const double* point, double* out);
    // The Gauss-point work of a localised element: an embedded jump across
    // its band with linear softening, condensed out of the stiffness.
    void LocalAssemblyDiscontinuity(int update);
    // The principal stresses of (xx, yy, zz, xy) into principal_stresses;
    // answers the principal direction (0 when xx equals yy).
    double PrincipalStresses2D(const double* stress);
    // The band angle of the principal stresses for alpha, beta and nu, or -1.
    double LocalizationBandAngle(double alpha, double beta, double nu);
    // node_side of the element's nodes against the band.
    void MarkNodeSides();
    // enhanced_strain_matrix at the current Gauss point.
    void ComputeEnhancedStrainMatrix();
    // traction_projection of band_normal.
    void ComputeTractionProjection();

    std::array<double, 3> principal_stresses{};
    std::array<double, 2> band_normal{};
    std::array<double, 3> band_centre{};
    std::array<bool, kMaxNodes> node_side{};
    std::array<std::array<double, 4>, 2> traction_projection{};
    std::array<std::array<double, 4>, 2> projected_elasticity{};
    std::array<std::array<double, 2>, 4> enhanced_strain_matrix{};
    // K_u,jump (2n x 2) and K_jump,u (2 x 2n) of the condensation.
    std::array<std::array<double, 2>, 2 * kMaxNodes> displacement_jump_coupling{};
    std::array<std::array<double, 2 * kMaxNodes>, 2> jump_displacement_coupling{};

    // --- Configuration ---
    // process (CEvaluationElement): the deformation process.
    CNQProcess* flow_process = nullptr;  // the coupled flow process, or null
    CNQProcess* heat_process = nullptr;  // the first HEAT_TRANSPORT process, or null
    bool element_excavated = false;
    int stress_component_count = 4;  // ns: 4, or 6 in three dimensions
    // -1 none; 0 single-phase pressure; 10 groundwater head; 1 Richards
    // flow; 2 two-phase flow; 3 PS_GLOBAL.
    int coupling_kind = -1;
    int pressure_old_index = -1;  // dynamic: the PRESSURE1 column
    int pressure_index = -1;      // the pressure column of the coupling
    int gas_pressure_index = -1;  // kinds 2 and 3
    int temperature_old_index = -1, temperature_index = -1;
    int saturation_old_index = -1, saturation_index = -1;
    int gas_saturation_index = -1;  // kind 3
    int plastic_strain_index = -1;  // STRAIN_PLS
    std::array<int, 6> stress_indices{-1, -1, -1, -1, -1, -1};
    std::array<int, 6> strain_indices{-1, -1, -1, -1, -1, -1};
    bool dynamic = false;                             // the process type holds "DYNAMIC"
    std::array<int, 3> velocity_indices{-1, -1, -1};  // VELOCITY_DM_X.. (dynamic)
    // b = 2 beta and gamma of the Newmark scheme; 1.0 when not dynamic.
    double newmark_beta = 1.0;
    double newmark_gamma = 1.0;

    // --- Materials of the current element (not owned) ---
    CSolidProperties* solid = nullptr;
    CFluidProperties* fluid = nullptr;
    CMediumProperties* medium = nullptr;
    ElementStressRecord* stress_record = nullptr;

    // --- Work members of the current element ---
    Math_Group::Matrix b_matrix;  // ns x d
    // The entries of the strain-displacement matrices of every node at the
    // current Gauss point: rows dN/dx, dN/dy, dN/dz, N/r (axisymmetric,
    // else 0) and a row of zeros, one column per node.
    std::array<std::array<double, kMaxNodes>, 5> node_b_matrices{};
    Math_Group::Matrix elasticity;  // ns x ns
    Math_Group::Matrix tangent;     // ns x ns
    // The element matrices: the own ones or those of the process's store.
    Math_Group::Matrix* stiffness = nullptr;                  // nd x nd
    Math_Group::Matrix* coupling_matrix = nullptr;            // nd x corners (flow present)
    Math_Group::Matrix* rhs = nullptr;                        // nd x 1
    std::unique_ptr<Math_Group::SymMatrix> mass_matrix;       // dynamic
    std::unique_ptr<Math_Group::Matrix> nodal_accelerations;  // dynamic, nd x 1
    double* global_rhs = nullptr;
    std::array<double, 6> stress_vector{};
    std::array<double, 6> strain_increment{};
    std::array<double, 6> extra_strain{};  // thermal, swelling and creep strain
    std::array<double, 6> work_stress{};   // the stress copy of the creep models
    std::array<double, 6> last_stress{};
    // Nodal displacement increments, component after component (entry
    // k n + i).
    std::array<double, kMaxEntries> displacement_increments{};
    std::array<double, kMaxNodes> temperature_increments{};
    std::array<double, kMaxNodes> temperatures{};
    double gp_saturation = 1.0;
    // Gauss-point values by slot (one array per component) and the plastic
    // strain, for the extrapolation to the nodes.
    std::array<std::array<double, kMaxNodes>, 6> gauss_values{};
    std::array<double, kMaxNodes> gauss_plastic_strain{};
    std::array<double, kMaxCorners> nodal_pressures{};
    std::array<double, kMaxCorners> nodal_saturations_old{};
    std::array<double, kMaxCorners> nodal_saturations{};
    // Old pressures for swelling, then the pressure coupling vector.
    std::array<double, kMaxEntries> pressure_work{};
    std::array<double, kMaxCorners> nodal_gas_pressures{};
    std::array<int, kMaxNodes> node_element_counts{};

private:
    // The process's start-of-step values (the dynamic solution array).
    const std::vector<double>& DynamicStartValues(const char* caller) const;
    // The stored matrices of the current element; none ends the run.
    ElementMatrixStore& StoreOfElement() const;
    // The entries of b_matrix's rows, per displacement component m: up to
    // three (stress row, row of node_b_matrices) pairs.
    struct BEntry
    {
        int stress_row;
        int source;
    };
    const std::array<std::array<BEntry, 3>, 3>& BLayout() const;
    // node_b_matrices at the current Gauss point (global derivatives and
    // shape functions of the quadratic order evaluated).
    void FillNodeBMatrices();
    // Gauss-to-node extrapolation of the current element: the slot of
    // Gauss point g (-1 for a point that stands for no node), and the
    // values at the corner nodes of the slot arrays of the components.
    int GaussPointSlot(int g);
    void ExtrapolateToCorners(int components, bool with_plastic_strain,
                              std::array<std::array<double, kMaxCorners>, 7>& nodes);
    // The swelling-rate element column of the flow process for porosity
    // model 4, looked up once.
    int SwellingRateColumn();
    // The element-matrix dump of a process that writes one.
    void DumpElementMatrices() const;

    const std::array<std::array<BEntry, 3>, 3>* b_layout_ = nullptr;
    bool keeps_store_ = false;
    int swelling_rate_column_ = -2;  // -2 not looked up yet
    // The Gauss-point values of D B_k times the weight, [stress row]
    // [component][node], and the scaled copies of the global assembly.
    std::array<std::array<std::array<double, kMaxNodes>, 3>, 6> weighted_db_{};
    std::array<long, kMaxEntries> entry_rows_{};
    std::array<long, kMaxCorners> pressure_rows_{};
    std::vector<double> matrix_buffer_;  // nd x nd, made once
    std::array<double, kMaxEntries * kMaxCorners> coupling_buffer_{};
    // The own matrices (memory type 0).
    std::unique_ptr<Math_Group::Matrix> own_stiffness_, own_coupling_, own_rhs_;
};

// A new element object of the deformation process, destroyed by its owner
// through process::CNQProcessDeformation::fem_vec.
FiniteElementVecPtr MakeFiniteElementVec(CNQProcess* process, int coordinate_code,
                                         int interpolation_order = 2);
}  // namespace FiniteElement
