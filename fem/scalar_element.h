// The element object of every scalar process (flow, heat, mass transport,
// overland and multiphase flow): which equations the process assembles, the
// node values of the current element, the material coefficients at its Gauss
// points, its element matrices and their theta-scheme assembly into the
// process's equation system, and the Darcy velocities at its Gauss points.
//
// A process makes its element object once (CNQProcess::Create) and reuses it
// for every element of its mesh: LoadElementGeometry makes an element current,
// AssembleElement prepares and assembles it, CalcGPVelocities computes its
// velocities. The object decides once, from the process type, its
// ProcessLetter and AssemblyKind; the kind's row of the assembly-kind table
// (fem/assembly_kinds.h) names the pieces below that its coefficients, its
// element matrices, its velocities and its assembly use. Kinds 11 to 13 have
// two unknowns per node: their element matrices hold 2n rows, block (a, b)
// coupling unknown a with b.
//
// The object is the material models' evaluation point: the medium and the
// fluids of the current element are bound to it, and they read the current
// element and Gauss point through MaterialEvaluationPoint.
//
// Every node-value column the object reads is looked up when it is
// constructed (or coupled); a column the process lacks ends the run with a
// message naming the process and the variable. Nothing in the element loops
// allocates: the element matrices are made once for the largest element and
// take each element's size as their logical size.
#pragma once

#include <array>
#include <cfloat>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "control/base/step_state.h"
#include "fem/assembly_kinds.h"
#include "fem/element.h"
#include "fem/evaluation_element.h"
#include "materials/evaluation_point.h"
#include "processes/process.h"
#include "solvers/dense_matrix.h"

class CFluidProperties;
class CMediumProperties;
class CSolidProperties;
class CompProperties;
class ElementGPVelocity;
class ElementMatrixStore;
class PhaseGPVelocity;

namespace FiniteElement
{
class CFiniteElementStd : public CEvaluationElement
{
public:
    // Node buffers hold the 20 nodes of the largest element; the element
    // matrices and the two first buffers twice that for the two-unknown
    // kinds.
    static constexpr int kNodeBuffer = 20;
    static constexpr int kDoubleBuffer = 40;

    // process: the owning process, with its mesh, numerics and value tables;
    // coordinate_code: the mesh's code, negated for an axisymmetric mesh.
    CFiniteElementStd(CNQProcess* process, int coordinate_code, int interpolation_order = 1);
    ~CFiniteElementStd() override;

    // --- Material evaluation point (beyond CEvaluationElement) ---
    ElementBinding Binding() const override;
    double InterpolateBuffer(ElementNodeBuffer buffer) override;
    double GaussPointTemperature() const override { return gp_temperature; }
    double GaussPointPressure() const override { return gp_pressure; }
    bool GravityAxis() const override { return coordinate_code % 10 == 2 || axisymmetric; }
    void GaussPointVelocity(int g, int phase_code, double* v) const override;

    // --- Set-up (scalar_element.cpp) ---
    // The coupled process and its columns, the deformation process and its
    // displacement columns; offsets: the process's first five equation
    // offsets; dynamic: the process's first type word holds "DYNAMIC".
    void SetCouplingProcesses(CNQProcess* p, const int* offsets, bool dynamic);
    // Binds the element made current by LoadElementGeometry: equation numbers,
    // right-hand side, element matrices, materials, node values of both time
    // levels and of the coupled process.
    void PrepareElement();
    // The equation numbers and right-hand side of the element: its nodes'
    // rows of the process's system, or with a subdomain the domain-local
    // numbers in the domain's system and the domain's block offsets.
    void BindProcessEquations(int equations);
    void BindDomainEquations(int equations);
    // The solid, medium and fluids of the current element; the material
    // group is checked against the medium list.
    void SetMaterialProperties();
    // The element matrices of the current element: the process's stored ones
    // ($MEMORY_TYPE), else the own ones at the element's size.
    void ConfigureElementMatrices();
    // Another process's column at the current point (linear shape functions).
    double InterpolateProcessValueLinear(const CNQProcess& p, int column);
    // Writes the current matrices to the process's element-matrix file, under
    // "### Mark: " and the mark.
    void DumpElementMatrices(const std::string& mark);
    // The zero-step check of the assemblies: a time step below the double
    // epsilon ends the run (the global assembly calls it before its element
    // loop; the element assemblies call it before they compute anything).
    static void RequireTimeStep(const CNQProcess& p)
    {
        if (!(time_step_size >= DBL_EPSILON)) TimeStepIsZero(p);
    }
    [[noreturn]] static void TimeStepIsZero(const CNQProcess& p);

    // The row of the element's AssemblyKind; an AssemblyKind outside the
    // table ends the run with "Fatal error in <routine>: No valid PCS type".
    const AssemblyKindRow& Kind(const char* routine) const
    {
        if (AssemblyKind != kind_number_) FindKind(routine);
        return *kind_row_;
    }

    // --- Coefficients at the current Gauss point (element_coefficients.cpp) ---
    // The coefficients of the kind's row.
    double CalCoefMass();
    double CalCoefStorage();
    double CalCoefContent();
    double CalCoefAdvection();
    // The coefficients that the rows name, by kind.
    double ZeroCoefficient() { return 0.0; }
    double UnitCoefficient() { return 1.0; }
    double LiquidFlowMass();
    double GroundwaterFlowMass();
    // The kind's mass coefficient is the same at every point of the element
    // (groundwater flow in a confined aquifer, not lumped).
    bool MassCoefficientIsElementConstant() const;
    double TwoPhaseFlowMass();
    double HeatTransportMass();
    double MassTransportMass();
    double RichardsFlowMass();
    double AirFlowMass();
    double MassTransportStorage();
    double MassTransportContent();
    double HeatTransportAdvection();
    double MassTransportAdvection() { return time_unit_factor; }
    double AirFlowAdvection();
    // The saturation of the strain coupling of RICHARDS_FLOW: the new
    // SATURATION1 at the Gauss point.
    double RichardsFlowStrainCoupling();

    // --- Laplace tensor and element matrices (laplace_tensor.cpp,
    // element_matrices.cpp) ---
    // The linear shape functions at local_point, then the kind's conductance
    // tensor into mat: phase 0 for the Laplace matrix, 1 for velocities and
    // gravity; block 2a + b of the two-unknown kinds, 0 for one unknown.
    void LaplaceCoefficientTensor(int phase, int block);
    // The conductance tensors that the rows name, by kind (phase and block
    // as for LaplaceCoefficientTensor; the dispersion tensors of heat and
    // mass transport are those of the Gauss point gauss_point).
    void LiquidFlowTensor(int phase, int block);
    void GroundwaterFlowTensor(int phase, int block);
    // The medium's permeability tensor is the same at every call for one
    // element (it neither reads nor stores process values).
    bool PermeabilityIsElementConstant() const;
    void TwoPhaseFlowTensor(int phase, int block);
    void HeatTransportTensor(int phase, int block);
    void MassTransportTensor(int phase, int block);
    void OverlandFlowTensor(int phase, int block);
    void RichardsFlowTensor(int phase, int block);
    void AirFlowTensor(int phase, int block);
    // The consistent or, when the numerics lump the mass, the lumped mass
    // matrix of the kind's row.
    void BuildKindMassMatrix();
    void BuildLumpedMassMatrix();
    void BuildMassMatrix();
    // These two add to their matrix; the caller zeroes it.
    void BuildStorageMatrix();
    void BuildContentMatrix();
    // m_ij += w c N_i N_j over the Gauss points, c from the coefficient
    // routine.
    void AddCoefficientMass(Math_Group::Matrix& m, double (CFiniteElementStd::*coefficient)());
    // laplace += the conductance integral; the caller zeroes laplace first
    // (the kernels of one unknown add each point into it in place, which
    // is the separate sum's result only from a zero matrix).
    void BuildLaplaceMatrix();
    // The Laplace integral of one unknown into L (N x N) on elements of N
    // nodes in D dimensions (BuildLaplaceMatrix's kernels).
    template <int D, int N>
    void AddSingleLaplace(double* L, bool thickness, AssemblyKindRow::Tensor point_free);
    void BuildAdvectionMatrix();
    // The mass matrix of the fluid momentum equations (row-sum lumped for 1)
    // integrated and added to the current matrix.
    void AssembleMassMatrix(int lumping);
    // The element terms of flux-corrected transport.
    void AssembleFCTTerms();

    // --- Upwinding and SUPG (upwind_supg.cpp) ---
    // The corner with the smallest new PRESSURE1 (phase 0) or PRESSURE1 plus
    // PRESSURE_CAP (phase 1); only method 1 exists.
    int UpwindElement(int method, int phase);
    // The upwind shift in local coordinates from the centre velocities of
    // both two-phase entries of the element.
    void CalcUpwindDirection(double* shift);
    // Makes Gauss point g current; weights[i] = grad_r N_i . shift.
    void CalcUpwindWeights(int g, int r, int s, int t, const double* shift, double* weights);
    // The element length of SUPG: a line's length, else by the numerics'
    // length mode the shortest (1), mean (2) or longest edge.
    double SUPGElementLength() const;
    // The SUPG parameter tau at Gauss point g for the velocity v.
    double CalcSUPGCoefficient(const double* v, int g);
    // tau and the weights grad N_i . v (global derivatives as last
    // evaluated).
    void CalcSUPGWeightingFunction(const double* velocity, int g, double& tau, double* weights);

    // --- Assembly (element_assembly.cpp) ---
    // PrepareElement, the assembly steps of the kind's row, then the
    // element-matrix dump of a process that writes one.
    void AssembleElement();
    // Assembly steps that the rows name, by kind.
    void AssembleTwoPhaseFlow();
    void AssembleOverlandFlow();
    void AssemblePSGlobalThetaScheme();
    void AssembleCapillaryPressureTerms();
    // Kinds 1 and 4: nothing can be assembled; each ends the run.
    [[noreturn]] void AssembleUnknownKind();
    [[noreturn]] void CopySaturationValues();
    // (M/dt + theta K) u_new = (M/dt - (1 - theta) K) u_old, theta from the
    // nonlinear relaxation of the numerics.
    void AssembleThetaScheme();
    // Transport form, theta from the linear solver line of the numerics.
    void AssembleAdvectiveThetaScheme();
    void AssembleGravityRHS();
    void AssembleTwoPhaseGravityRHS();
    void AssembleCapillaryRHS();
    void AssembleTwoPhaseRHS();
    // (mass/dt + laplace) times the new values into the process's
    // right-hand side.
    void AddParabolicTermsToRHS();
    void AssembleFluidMomentum(int mass_component, int component);
    void AssembleMomentumRHS(int component);

    // --- Gauss-point velocities (gauss_point_velocities.cpp) ---
    void CalcGPVelocities();
    // The velocity pieces that the rows name, by kind: the node values whose
    // gradient drives each phase (returning the element's velocity record),
    // and the gravity added to the gradients (rho of the first fluid and
    // rho g).
    ElementGPVelocity& SinglePhaseVelocityValues(ElementGPVelocity& V);
    ElementGPVelocity& TwoPhaseVelocityValues(ElementGPVelocity& V);
    ElementGPVelocity& MultiPhaseVelocityValues(ElementGPVelocity& V);
    ElementGPVelocity& PSGlobalVelocityValues(ElementGPVelocity& V);
    void SinglePhaseVelocityGravity(double rho, double rho_g, double* G1, double* G2);
    // The saturation process of TWO_PHASE_FLOW moves with the density of
    // fluid 1.
    void TwoPhaseVelocityGravity(double rho, double rho_g, double* G1, double* G2);
    void MultiPhaseVelocityGravity(double rho, double rho_g, double* G1, double* G2);
    void PSGlobalVelocityGravity(double rho, double rho_g, double* G1, double* G2);
    // The velocity at the element centre (gradient of the first Gauss
    // point) into the centre buffer of the element's velocity record; the
    // Gauss-point velocities stay.
    void CalcCenterVelocity();

    // --- Velocities to and from nodes (velocity_transfer.cpp) ---
    // Adds the current element's share of the node velocities of component c
    // into the process's VELOCITY_X1.. (and, for the two-phase codes,
    // VELOCITY_X2..) columns.
    void ExtrapolateGPVelocitiesToNodes(CNQProcess& p, int component);
    // The same for the components first .. last - 1 in turn, with the
    // Gauss points' corners and the node weights found once for all of them.
    void ExtrapolateGPVelocitiesToNodes(CNQProcess& p, int first, int last);
    // The element's share of the node saturations: the saturation of the
    // capillary pressure -PRESSURE1 at the Gauss points, extrapolated to the
    // nodes and added (over the elements at the node) into the new
    // SATURATION1 column, at most 1.
    void CalcTwoPhaseSecondaryValues();
    // The element's share of the node permeabilities (the tensor's
    // diagonal) and porosity, by the process's heterogeneous output mode.
    void CalcNodalPermeabilityPorosity();
    // The ECLIPSE transfer: the element's node velocities of the phase from
    // the process's ECLIPSE coupling, interpolated to the Gauss points
    // (InterpolateGPVelocitiesFromNodes). A phase other than "WATER" needs a
    // process that keeps a second phase (type codes 42, 1212, 1313).
    std::string InterpolateGPVelocitiesEclipse(const std::string& line, int phase_index,
                                               const std::string& phase_name);
    // Its transfer once the node velocities of the element are known (x, y,
    // z arrays by element node): the Gauss-point velocities of the phase
    // ("WATER" the first matrix, "GAS" or "OIL" the second) become their
    // interpolation; returns the line with "; " and the old, then the new
    // element means.
    std::string InterpolateGPVelocitiesFromNodes(const std::string& line, int phase_index,
                                                 const std::string& phase_name,
                                                 const double* vx, const double* vy,
                                                 const double* vz);
    // The DuMux transfer from the flow process's node velocity columns;
    // an empty line unless its simulator is "DUMUX".
    std::string InterpolateGPVelocitiesDumux(const int* velocity_columns, CNQProcess* flow,
                                             int phase_index);

    // --- Two-phase flow, TWO_PHASE_FLOW (laplace_tensor.cpp) ---
    // The conductance f_t k_r(1 - S2, k) / mu_k K of fluid k alone: for the
    // saturation process (phase 1) with its own SATURATION2 and fluid 1, for
    // the pressure process (phase 0) with the partner's SATURATION2.
    void CalCoefLaplaceTwoPhase(int phase);
    // k_r(1 - S_n, k) u / mu_k of fluid k, and the new SATURATION2 at the
    // point (of the saturation process) into saturation_values.
    double TwoPhaseMobility(double Sn, int k);
    double TwoPhaseSaturation();

    // --- Multiphase flow, MULTI_PHASE_FLOW and DEFORMATION_H2 (kind 11),
    // and PS_GLOBAL (kind 12) (multiphase_terms.cpp) ---
    // Mass coefficient of block 2i + j (equation i, unknown j) at the point.
    double CalCoefMassMultiPhase(int block);
    double CalCoefMassPSGlobal(int block);
    // Conductance tensor of the block into mat; mode 0 for the Laplace
    // matrix, 1 for velocities and gravity. Block 4 is the gas mobility
    // k_r,g / mu_g K f_t of the gas velocity.
    void CalCoefLaplaceMultiPhase(int mode, int block);
    void CalCoefLaplacePSGlobal(int mode, int block);
    // The two-block mass matrix mass2: consistent, or lumped at the element
    // centre.
    void AssembleBlockMassMultiPhase();
    void AssembleLumpedBlockMassMultiPhase();
    void AssembleBlockMassPSGlobal();
    void AssembleLumpedBlockMassPSGlobal();
    // The thermal expansion of the PS_GLOBAL gas: block 1 is
    // -n (1 - Sw) (drho_g/dT) / rho_g, the others 0; the gas rows receive
    // its integral times the temperature change over the step.
    double CalCoefPSGlobalRHS(int block);
    void AssemblePSGlobalRHS();
    // "DirectPc": the gas flux of the capillary pressure from its node
    // values, on the right-hand side of the gas rows (tensor of block 2:
    // k_r,g / mu_g K f_t; block 3: 0).
    void CalCoefCapillaryGradient(int block);
    void AssembleCapillaryPressureRHS();

    // --- Non-isothermal terms (nonisothermal_terms.cpp) ---
    // PTC_FLOW: mass, conductance and advection coefficients of block
    // 2i + j at the old pressure and temperature of the point, and the
    // two-block mass and advection matrices.
    double CalCoefMassPTC(int block);
    void CalCoefLaplacePTC(int phase, int block);
    double CalCoefAdvectionPTC(int block);
    void AssembleBlockMassPTC();
    void AssembleAdvectionPTC();
    // Terms of a flow and a heat process together; each applies only under
    // its condition and returns at once without it. RICHARDS_FLOW with a
    // vapour-diffusion medium ($DIFFUSION 273) and a heat process:
    void AssembleRichardsVapourTerms();
    // MULTI_PHASE_FLOW with vapour diffusion and a heat process:
    double CalCoefThermalMultiPhase(int index);
    void AssembleThermalMultiPhaseRHS();
    // AIR_FLOW with vapour diffusion and a heat process:
    double CalCoefThermalAirFlow(int index);
    void AssembleThermalAirFlowRHS();
    // HEAT_TRANSPORT with a fluid of the mixture density, vapour diffusion
    // and a flow process:
    double CalCoefPressureWork(int index);
    void AssemblePressureWorkRHS();
    // HEAT_TRANSPORT with the vapour-transport evaporation model
    // ($EVAPORATION 647); index 2 and 3 set the tensor into mat.
    double CalCoefEvaporation(int index);
    void AssembleEvaporationRHS();

    // --- Two continua of RICHARDS_FLOW (continuum_exchange.cpp) ---
    // The exchange coefficient e c / mu_w f_t K_xx at the point (0 for other
    // kinds), and its matrices: the diagonal block of the continuum and the
    // cross blocks into the global matrix.
    double CalCoefExchange();
    void AssembleContinuumExchange();

    // --- Overland flow in Newton form (overland_newton.cpp) ---
    // The element coefficients of the friction law: a_x, a_y and the storage
    // factor s.
    struct OverlandCoefficients
    {
        double ax = 0.0;
        double ay = 0.0;
        double s = 0.0;
    };
    // The element types of the Newton form: lines, quadrilaterals,
    // triangles.
    static bool IsOverlandNewtonType(MshElemType type);
    // a_x, a_y and s of the current element at the heads H (their slope),
    // the connection matrices E and F into overland_buffers; a degenerate
    // element ends the run.
    OverlandCoefficients CalcOverlandCoefficients(const double* H);
    // The storage depth phi(d) of the medium at the depth d (surface or
    // channel form).
    double OverlandStorageDepth(double depth) const;
    // The upwind node of each pair i < j (entry i n + j): j when H_j is not
    // below H_i, else i.
    void OverlandUpwindNodes(const double* H, int* upwind) const;
    // The residual r_i = sum_k A_ik H_k + s (phi_i - phi°_i) with the
    // coefficients and the upwind nodes given.
    void OverlandResidual(const OverlandCoefficients& c, const int* upwind, const double* H,
                          const double* H_old, double* r) const;
    // -r into the right-hand side and the Jacobian dr/dH into the matrix.
    void AssembleOverlandNewton();

    // --- Deformation coupling terms (strain_coupling.cpp) ---
    // With a deformation process: the volumetric strain rate in both phases
    // of a multiphase element.
    void AssembleMultiPhaseStrainCoupling();
    // The coefficient of the volumetric strain rate in the equation of
    // phase 0 or 1 of a multiphase element (multiphase_terms.cpp); 0 for
    // any other phase.
    double CalCoefStrainCouplingMultiPhase(int phase);
    // Switches to quadratic interpolation and loads the middle nodes.
    void LoadQuadraticNodeCoordinates();
    // C(j, k + i m) = int N_j (dN^Q_k / dx_i [+ N^Q_k / r for i = 0 when
    // axisymmetric]) c dOmega, c the kind's strain-coupling coefficient;
    // back to linear interpolation at the end.
    void CalcStrainCouplingMatrix();
    // The volumetric-strain rate of the deformation partner: right-hand side
    // (mode 0 partitioned, 1 Newton, 2 dynamic) and, for deformation code
    // 41, the coupling block of the matrix.
    void AssembleStrainCoupling();

    // --- Set-up pieces that the rows name, by kind (scalar_element.cpp) ---
    // The node-value columns and buffers read by the constructor.
    void BindLiquidFlowColumns(CNQProcess& P);
    void BindGroundwaterFlowColumns(CNQProcess& P);
    void BindHeatTransportColumns(CNQProcess& P);
    void BindMassTransportColumns(CNQProcess& P);
    void BindOverlandFlowBuffers(CNQProcess& P);
    void BindRichardsFlowColumns(CNQProcess& P);
    void BindAirFlowColumns(CNQProcess& P);
    void BindMultiPhaseFlowColumns(CNQProcess& P);
    void BindPSGlobalColumns(CNQProcess& P);
    void BindPTCFlowColumns(CNQProcess& P);
    // The coupled process and its columns (SetCouplingProcesses).
    void CoupleToHeatTransport();
    void CoupleToFlow();
    void CoupleMassTransport();
    void CoupleTwoPhasePartner();
    void CoupleToMassTransport();
    // The node values of the second unknown (PrepareElement).
    void GatherSecondPressure();
    void GatherSecondSaturation();
    void GatherTemperatures();

    // --- Members ---
    bool newton = false;  // the nonlinear method is exactly "NEWTON_RAPHSON"
    long current_element_index = 0;
    int primary_index_old = 0;
    int primary_index_new = 0;
    int saturation1_index_new = -1;
    int saturation2_index_old = 0;
    int saturation2_index_new = 0;
    int pressure2_index_old = 0;
    int pressure2_index_new = 0;
    int temperature_index_old = 0;
    int temperature_index_new = 0;
    int rhs_row_offset = 0;
    std::array<int, 3> dm_velocity_indices{-1, -1, -1};
    int pressure1_index = -1;
    // Column of PRESSURE_CAP of PS_GLOBAL (-1 until set), and its $NUM_TYPE
    // options "DirectPc" and "dPcdSwGradSnw".
    int capillary_pressure_index = -1;
    bool direct_capillary_pressure = false;
    bool capillary_saturation_gradient = false;
    std::array<int, 3> velocity_indices{-1, -1, -1};
    // Material tensor, coordinate_dimension x coordinate_dimension, row-major.
    std::array<double, 9> mat{};
    double* global_rhs = nullptr;  // right-hand side receiving this element
    char ProcessLetter = ' ';
    bool dynamic = false;
    // Material objects of the current element (not owned).
    CSolidProperties* solid = nullptr;
    CFluidProperties* fluid = nullptr;
    CFluidProperties* gas_fluid = nullptr;
    CMediumProperties* medium = nullptr;
    CMediumProperties* second_medium = nullptr;
    // The transported component of a MASS_TRANSPORT process (not owned).
    CompProperties* component = nullptr;
    CNQProcess* coupled_process = nullptr;
    CNQProcess* deformation_process = nullptr;
    // Work matrices of the assembly.
    Math_Group::Matrix* stiffness = nullptr;
    Math_Group::Matrix* aux_matrix = nullptr;
    Math_Group::Matrix* aux_matrix1 = nullptr;
    // Values at the current Gauss point written by the coefficient routines.
    double gp_temperature = 0.0;
    double gp_pressure = 0.0;
    double gp_pressure2 = 0.0;
    double gp_saturation = 0.0;
    double gp_density = 0.0;
    double gp_porosity = 0.0;
    double gp_saturation_derivative = 0.0;
    double gp_vapour_density = 0.0;
    double gp_gas_density = 0.0;
    double gp_gas_phase_density = 0.0;
    double gp_vapour_pressure = 0.0;
    // Work arrays of the overland terms (letter O only; 16 doubles each).
    std::array<std::vector<double>, 2> overland_buffers;
    // Element matrices: the own ones or those of the process's store.
    Math_Group::Matrix* mass = nullptr;
    Math_Group::Matrix* mass2 = nullptr;
    Math_Group::Matrix* laplace = nullptr;
    Math_Group::Matrix* advection = nullptr;
    Math_Group::Matrix* storage = nullptr;
    Math_Group::Matrix* content = nullptr;
    Math_Group::Matrix* strain_coupling = nullptr;
    Math_Group::Matrix* rhs = nullptr;
    Math_Group::DiagonalMatrix* fct_diagonal = nullptr;
    // The kind's number: the row of the assembly-kind table it uses.
    int AssemblyKind = 0;
    bool head_form = false;  // the equation is written in hydraulic head
    std::array<double, kDoubleBuffer> rhs_buffer{};
    std::array<double, kDoubleBuffer> node_values_old{};
    std::array<double, kNodeBuffer> node_values_new{};
    std::array<double, kNodeBuffer> second_phase_buffer{};
    std::array<double, kNodeBuffer> extra_buffer_1{};
    std::array<double, kNodeBuffer> extra_buffer_2{};
    std::array<double, kNodeBuffer> coupled_values_old{};
    std::array<double, kNodeBuffer> coupled_values_new{};
    std::array<double, kNodeBuffer> saturation_values{};
    std::array<double, kNodeBuffer> saturation2_values{};
    std::array<double, kNodeBuffer> pressure2_values{};
    std::array<double, kNodeBuffer> coupled_second_values_old{};
    std::array<double, kNodeBuffer> temperature_values_old{};
    std::array<double, kNodeBuffer> temperature_values_new{};
    std::array<double, 8> supg_weights{};  // 2, 4 or 8 used (dimension 1, 2, 3)

private:
    // Equation rows: the slot of the process's blocks (deformation_dimension
    // for the deformation type codes, else 0) and the row offset of
    // single-unknown equations (continuum offset plus that block's offset).
    int BlockSlot() const;
    int SingleRowOffset() const;
    // The fluid / the medium of the current element; none ends the run.
    CFluidProperties& Fluid(const char* caller) const;
    // The gas fluid (fluid type "GAS") of the multiphase kinds; none ends the
    // run.
    CFluidProperties& GasFluid(const char* caller) const;
    CMediumProperties& Medium(const char* caller) const;
    // The velocity record of element e; none ends the run.
    ElementGPVelocity VelocityRecord(long e, const char* caller) const;
    // The stored matrices of the current element; none ends the run.
    ElementMatrixStore* StoreOfElement() const;
    // The corner values of a column of a process, plus shift.
    void GatherColumn(const CNQProcess& p, int column, double* out, double shift = 0.0) const;

    // The medium's permeability of the current element in the mesh axes
    // (coordinate_dimension squared values). A lower-dimensional element
    // takes the tensor of its own dimension turned into the mesh axes
    // (K = T K_l T^t) when rotate is set or the medium has no tensor of the
    // mesh's dimension.
    void PermeabilityInMeshAxes(std::array<double, 9>& K, bool rotate) const;
    // The stress factors of the medium's permeability on the diagonal of K.
    void ApplyStressFactors(CMediumProperties& m, std::array<double, 9>& K) const;
    // The coupled process's temperature at the point plus shift, or the
    // fluid's reference temperature without a coupled process.
    double CoupledValueOrReference(const double* values, double shift,
                                   const CFluidProperties& f) const;
    // The coefficient of the term of the kind's row; a kind without that
    // term ends the run ("Fatal error in <routine>: No valid PCS type").
    double KindCoefficient(AssemblyKindRow::Coefficient AssemblyKindRow::Coefficients::*term,
                           const char* routine);
    // The poroelastic storage S + B of the medium, B = (b - phi)(1 - b) / K
    // + phi beta_p with a deformation partner.
    double StorageWithDeformation(CMediumProperties& m);
    // The start-of-step values of a dynamic deformation process's unknowns.
    const std::vector<double>& DynamicStartValues(const char* caller) const;
    // The medium diffuses vapour ($DIFFUSION 273).
    bool VapourDiffusion() const;
    // r_i += ∫ (C_0 / dt + C_1 v · ∇(X + shift)) N_i dΩ with the coefficients
    // C_0, C_1 of the term, v the first phase's Gauss-point velocity and X
    // node values; r subtracted from the global and the element right-hand
    // side of a single-unknown equation.
    void AddStorageAndAdvection(double (CFiniteElementStd::*coefficient)(int), const double* X,
                                double shift, double* r, const char* caller);
    void SubtractFromRightHandSide(const double* r);
    // The measure of the element for its lumped mass: the integral of the
    // radius of an axisymmetric element, else its area factor times its
    // volume.
    double LumpedVolume();

    // The state of the multiphase kinds at the current point (shape
    // functions as last evaluated), computed once per point and element:
    // kind 11 at the interpolated capillary and gas pressures, kind 12 at
    // the liquid pressure and the wetting saturation of the point.
    struct MultiPhasePoint
    {
        unsigned long generation = ~0UL;
        std::array<double, 4> point{};
        bool vapour = false;
        double T = 0.0;       // K
        double S = 0.0;       // wetting saturation
        double n = 0.0;       // porosity
        double rho_w = 0.0;   // liquid density
        double mu_w = 0.0;    // liquid viscosity (reference state)
        double mu_g = 0.0;    // gas viscosity (reference state)
        double kr_w = 0.0;    // k_r(S, 0)
        double kr_g = 0.0;    // k_r(S, 1)
        double rho_v = 0.0;   // vapour density
        double p_v = 0.0;     // vapour pressure
        double rho_ga = 0.0;  // gas density without vapour
        double rho_g = 0.0;   // gas-phase density with vapour
        double x = 0.0;       // (rho_ga / M_g + rho_v / M_w) / rho_g
        double Dv = 0.0;      // vapour diffusivity
        double pc = 0.0;      // capillary pressure of S (kind 12)
        double mu_g_pc = 0.0;  // gas viscosity at (p1 + pc, T) (kind 12)
        bool has_derivative = false;
        double D = 0.0;  // dS/dpc (kind 11), once asked for
    };
    // Keys the point's state to the current point when it is another one
    // (cleared; true), else leaves it (false).
    bool NewMultiPhasePoint();
    const MultiPhasePoint& MultiPhaseAt(const char* caller);
    const MultiPhasePoint& PSGlobalAt(const char* caller);
    // mat = c K f_t with the medium's permeability in the mesh axes.
    void SetScaledPermeability(double c);
    MultiPhasePoint multiphase_point_;
    // The temperature of the coupled heat process at the point in kelvin
    // (plus shift), or the value given without one.
    double CoupledTemperature(const double* values, double shift, double without) const;
    // The two-block mass matrix of the coefficient: consistent, or lumped at
    // the element centre.
    void AssembleBlockMass(double (CFiniteElementStd::*coefficient)(int), bool lumped);
    // The PS_GLOBAL wetting saturation of the mobilities: at the point, or
    // 1 - S2 at the liquid's upwind node with full upwinding; the gas
    // saturation of blocks 3 and 4 (at the gas's upwind node) limited to
    // [S_r,1, 1].
    double PSGlobalWettingSaturation();
    double PSGlobalGasSaturation();
    // The velocity, block-offset and two-unknown columns of the set-up.
    void BindVelocityColumns(CNQProcess& P);
    void BindBlockOffsets(CNQProcess& P);
    void BindTwoUnknownColumns(CNQProcess& P);
    // Couples other's column name; false (nothing changed) without other.
    bool CoupleTo(CNQProcess* other, const char* name);

    // The global rows of the element's equations, unknown after unknown:
    // each block of a two-unknown kind at its equation offset, one unknown
    // at SingleRowOffset. Gives their number.
    int StiffnessRows(int blocks, long* rows) const;
    // The theta-scheme stiffness into the current matrix (rows from
    // StiffnessRows), and rhs_buffer into global_rhs and rhs, for one or two
    // unknowns per node.
    void AddStiffnessToMatrix(int blocks, const long* rows);
    void AddRightHandSide(int blocks);
    // rhs_buffer -= w grad N . (vertical column of the tensor); tensor >= 0
    // takes the two-phase tensor of that phase.
    void IntegrateGravity(double w, int blocks, int tensor);
    // rho g, or 1 without gravity or in head form.
    double GravityFactor(double rho) const;
    // rhs_buffer += laplace v, into the global and element right-hand sides.
    void AddLaplaceTimes(const double* v);

    // The solid of the current element; none ends the run naming element and
    // material group.
    CSolidProperties& RequireSolid(const char* caller) const;
    // The component of a MASS_TRANSPORT process; none ends the run.
    CompProperties& Component(const char* caller) const;
    // The saturation factor of the component's phase at the level (0 old, 1
    // new): S of the flow for the liquid, 1 - S for the gas, 1 otherwise.
    double PhaseSaturation(const CompProperties& c, int level) const;
    // The new gas pressure at the point; not positive ends the run.
    double GasPressure(const char* caller);
    // The old pressure and absolute temperature of PTC_FLOW at the point;
    // either not positive ends the run.
    void PTCState(const char* caller, double& p, double& T) const;
    // d(ln rho)/dp (variable 0) or d(ln rho)/dT (1) of the PTC gas at (p, T),
    // with the Peng-Robinson compressibility of density model 15.
    double PTCDensityLogDerivative(const CFluidProperties& f, int variable, double p,
                                   double T) const;

    // Gauss-to-node extrapolation of the current element: the slot of Gauss
    // point g (its number, or on quadrilaterals and hexahedra the corner it
    // stands for; -1 for none); the elements at each corner into
    // node_work_buffer; node values from values by slot (and by point, for
    // the mean of a rule that fills too few corners).
    int ExtrapolationSlot(int g);
    // The Gauss points an extrapolation takes at most.
    static constexpr int kGaussSlots = 64;
    // ExtrapolationSlot of every Gauss point of the current element's rule
    // (at most 64), and how many points stand for a node.
    struct ExtrapolationSlots
    {
        int type = -1, points = -1, per_direction = -1, corners = -1;
        int filled = 0;
        int slot[kGaussSlots] = {};
    };
    const ExtrapolationSlots& SlotsOfGaussPoints();
    void NodeWeights();
    // Sets of values at once: set k at slots and by_point + k kGaussSlots,
    // its node values at nodes + k kNodeBuffer.
    void SlotsToNodes(const double* slots, const double* by_point, int filled, double* nodes,
                      int sets = 1);
    // local_point = the extrapolation point of corner i (of a line: its end
    // seen from the two Gauss points).
    void ExtrapolationPoint(int i, bool line);
    // Adds values[i] / elements at node i into the column of every corner
    // node, at most cap.
    void AddNodeShares(CNQProcess& p, int column, const double* values, double cap);

    // The node values of the velocity computation into rhs_buffer; the
    // element's velocity record.
    ElementGPVelocity GatherVelocityNodeValues();
    // The first fluid's density for the gravity term of the velocities.
    double GaussPointDensity();
    // The coupled-simulator transfer: target's Gauss-point velocities become
    // the interpolated node velocities; the line with the old and new means.
    std::string ReplaceGaussVelocities(const std::string& line,
                                       const PhaseGPVelocity& old_source,
                                       PhaseGPVelocity& target,
                                       const double* const* node_velocity);
    // The element matrix file when the process writes one; null otherwise.
    std::ostream* ElementMatrixStream() const;
    // The current element's matrices under their labels, from "### Element: "
    // to the stiffness (with the right-hand-side matrix of the theta scheme
    // when asked).
    void WriteElementMatrices(std::ostream& os, bool with_aux_matrix);

    // Gauss point g of the current element made current as GetGaussData(g),
    // EvaluateShapeGradients(1) and EvaluateShapeFunctions(1) make it;
    // returns the weight times the integration factor. The results are kept
    // per point while the element, its rule and its area factor stay, so
    // the element matrices that follow one another share them.
    double GaussPoint(int g);
    // Makes sure the results of point g are kept (computing a solid
    // element's point straight into the cache, without making it current);
    // false where they are not kept (more than 8 corners, g outside the
    // cache) or a point of another element kind is not computed yet.
    bool CacheGaussPoint(int g);
    struct GaussPointCache
    {
        static constexpr int kPoints = 64;
        unsigned long generation = ~0UL;
        double area = 0.0;
        std::array<bool, kPoints> ready{};
        std::array<double, kPoints> weight{};
        std::array<double, kPoints> radius{};
        std::array<std::array<double, 4>, kPoints> local{};
        std::array<std::array<double, 8>, kPoints> shape{};
        std::array<std::array<double, 24>, kPoints> gradient{};
        std::array<std::array<double, 9>, kPoints> jacobian{};
        std::array<std::array<double, 9>, kPoints> inverse{};
    };
    GaussPointCache gauss_cache_;
    // What PrepareElement last ran for: while the element's geometry, the
    // process and its continuum stay, the velocity computation finds the
    // matrices and materials set.
    struct PreparedElement
    {
        unsigned long generation = ~0UL;
        const CNQProcess* process = nullptr;
        int continuum = -1;
    };
    PreparedElement prepared_;
    bool PreparedForCurrentElement() const;
    // The row of AssemblyKind, found when the kind changes (Kind): the
    // number it was found for, -1 before.
    void FindKind(const char* routine) const;
    mutable const AssemblyKindRow* kind_row_ = nullptr;
    mutable int kind_number_ = -1;

    // The own matrices (null where the kind needs none or the store holds
    // them).
    std::unique_ptr<Math_Group::Matrix> own_mass_, own_mass2_, own_laplace_, own_advection_,
        own_storage_, own_content_, own_strain_coupling_, own_rhs_, own_stiffness_,
        own_aux_matrix_, own_aux_matrix1_;
    std::unique_ptr<Math_Group::DiagonalMatrix> own_fct_diagonal_;
    // Process-list facts fixed once the processes exist.
    bool richards_with_heat_ = false;
    bool two_fluid_kind_ = false;  // RICHARDS + HEAT or type codes 1212, 1313, 42
    bool neumann_control_ = false;  // the time control's name holds "NEUMANN"
    bool keeps_store_ = false;      // $MEMORY_TYPE other than 0
    // Where the LIQUID and the GAS fluid stood when last looked for.
    std::array<std::size_t, 2> fluid_positions_{};
    // SUPG weights the element matrices ($ELE_SUPG; heat and mass transport
    // only).
    bool supg_ = false;
    // Size of the element matrices: 20 per unknown of a node.
    int matrix_capacity_ = kNodeBuffer;
    // The process's block offsets while an element of a domain holds the
    // domain's in equation_offsets.
    std::array<int, 5> process_offsets_{};
    bool domain_offsets_ = false;
};

// The row-major entries of a matrix stored in full; null for the packed and
// diagonal variants.
inline double* DenseData(Math_Group::Matrix& m)
{
    return m.Size() == m.Rows() * m.Cols() ? m.Data() : nullptr;
}
inline const double* DenseData(const Math_Group::Matrix& m)
{
    return m.Size() == m.Rows() * m.Cols() ? m.Data() : nullptr;
}

// A new element object of the process, destroyed by its owner through
// CNQProcess::fem.
FiniteElementStdPtr MakeFiniteElementStd(CNQProcess* process, int coordinate_code,
                                         int interpolation_order);
}  // namespace FiniteElement
