// The solid skeleton of one material group: the solid file (base path +
// ".msp"), the solid objects, their density and thermal functions.
//
// One CSolidProperties is read from every "#SOLID_PROPERTIES" block; the
// elements of material group g use the solid at position g of
// solid_properties. Parameter tables are matrices owned by the object: a
// model-0 table has n rows (x, y) with increasing x; a constant model holds
// its value in a 1 x 1 matrix; parameter models a column.
//
// The deformation element takes the elastic constants and matrices from
// here (solid_elasticity.cpp) and checks a solid's mechanical data when it
// first binds it, and integrates the stresses of its plasticity and creep
// models at each Gauss point through the entries below.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "materials/evaluation_point.h"
#include "solvers/dense_matrix.h"

class CNQProcess;
class ElementStressRecord;

// What filled youngs_modulus_data: the "YOUNGS_MODULUS" keyword or the
// swelling parameters of "$SWELLING_PRESSURE_TYPE" 3 and 4, which share the
// member (the later keyword of a block wins).
enum class YoungsModulusData
{
    none,
    youngs_modulus,
    swelling,
};

class CSolidProperties
{
public:
    CSolidProperties() = default;

    // --- Reading (solid_file.cpp) ---
    // Reads one block after its "#SOLID_PROPERTIES" line; returns the
    // position of the line that ends the block.
    KeywordFile::Position Read(KeywordFile& file);

    // --- Density and thermal properties (solid_thermal.cpp) ---
    // Density (kg/m^3): model 0 the table at x, 1 its value, other models 0.
    double Density(double x);
    // Specific heat capacity (J/(kg K)): model 0 the table at x, 3
    // 1.38 x + 732.5, 1 its value; any other model has no value (ends the
    // run naming the solid).
    double HeatCapacity(double x);
    // Heat conductivity (W/(m K)): models 0 and 4 the table at x, 1 its
    // value, 2 the ramp between two values, 3 the saturation law; others 0.
    double HeatConductivity(double x);
    // Volumetric heat capacity of capacity model 2 with latent heat, at the
    // signed temperature value T, porosity n and liquid saturation S.
    double HeatCapacityPhaseChange(double T, double n, double S);
    // The d x d conductivity tensor, row by row, into tensor (9 values).
    void HeatConductivityTensor(int dimension, double* tensor);
    // Both time levels of the named variables at the current Gauss point of
    // current_element, and their blend with the process's theta.
    void EvaluateDependenceVariables(const std::vector<std::string>& names);

    // --- Elasticity (solid_elasticity.cpp) ---
    // E by youngs_modulus_model (0: the table at x = 0, 1: its value, any
    // other model: 0), then lambda = E nu / ((1 + nu)(1 - 2 nu)),
    // G = E / (2 (1 + nu)) and K = lambda + 2 G / 3 into the last-evaluated
    // constants.
    void ComputeLameConstants();
    // Young's modulus model 2 at the scalar x: E = E0 / (1 + a x^b), then the
    // constants as above.
    void ComputeLameConstantsFromVariable(double x);
    // The isotropic elasticity matrix of the stored lambda and G into D
    // (6 x 6 for dimension 3, the 4 x 4 plane form for any other value).
    void IsotropicElasticityMatrix(int dimension, Math_Group::Matrix& D) const;
    // Models 10 to 13: anisotropic_elasticity in the mesh axes for the
    // problem dimension 2 or 3 (model 10 rotates the matrix of its material
    // axes by rotation_transform); nothing for the other models.
    void TransverseIsotropicElasticityMatrix(int dimension);
    // The matrix in material axes; model 10 then turns it into the mesh
    // axes with rotation_transform (already built).
    void TransverseIsotropicLocalMatrix(int dimension);
    // The check of the mechanical data when the deformation element first
    // binds the solid (problem dimension 2 or 3); a failure names the
    // solid's block and ends the run. Runs once.
    void CheckForDeformation(int dimension);
    // "#SOLID_PROPERTIES block at line L of <file> (material group g)".
    std::string BlockName() const;

    // --- Plasticity and creep ---
    // The entries of the deformation element into the plasticity models
    // (1 Drucker-Prager, 10 without return mapping: drucker_prager.cpp; 2
    // single yield surface: solid_inelastic.cpp; 3 Cam-clay: cam_clay.cpp)
    // and the creep models (1 NORTON, 2 PEXA, 1000 LUBBY2: creep_models.cpp).
    // update is 0 in assembly passes (tangent only, record unchanged) and
    // 1 in the pass that stores converged stresses. A local iteration that
    // ends at its limit warns (local_iteration.h); a non-finite result ends
    // the run naming current_element_index and the Gauss point.
    void SetupDruckerPragerParameters();
    // stress: in the elastic increment, out the new stress; true when the
    // point yielded.
    bool DruckerPragerStressIntegration(int g, ElementStressRecord& record, double* stress,
                                        double& multiplier, int update);
    void DruckerPragerConsistentTangent(Math_Group::Matrix& tangent, double multiplier,
                                        int dimension);
    bool DruckerPragerStressNoReturnMapping(int g, ElementStressRecord& record, double* stress,
                                            int update);
    // tangent: in the elasticity matrix, out the elasto-plastic tangent.
    void DruckerPragerTangent(Math_Group::Matrix& tangent);
    // 1 when the trial state lies outside the yield surface (the caller then
    // uses the tangent), else 0.
    int MatCalcStressKX(int g, ElementStressRecord& record, const Math_Group::Matrix& D,
                        Math_Group::Matrix& tangent, double* stress, int update);
    void ResizeYieldSurfaceWorkMatrices(int dimension);
    // strain: in the strain increment, out the new stress; tangent: out the
    // elasticity matrix or the consistent tangent (assembly passes).
    void CamClayStressIntegration(int g, ElementStressRecord& record, double* strain,
                                  Math_Group::Matrix& tangent, int update);
    void CamClayStressIntegrationSwelling(int g, ElementStressRecord& record, double* strain,
                                          Math_Group::Matrix& tangent, int update);
    // Swelling row 6 = row 0 (1 + row 1 x), the factor 0.001 when negative.
    void UpdateSwellingIndex(double x);
    // The swelling strain coefficient of swelling type 3 at the mean stress p.
    double SwellingStrainCoefficient(double p);
    // Subtract the creep strain increment from creep_strain; stress is left
    // holding its deviator.
    void CreepStrainIncrement(int components, double* stress, double* creep_strain, double T);
    void Lubby2CreepStrainIncrement(ElementStressRecord& record, double* stress,
                                    double* creep_strain, double T);
    void ResetCreepState();
    void AccumulateCreepState(ElementStressRecord& record, int gauss_points);

    // --- Drucker-Prager state (set-up and the last integration) ---
    double initial_yield_value = 0.0;    // Y0
    double hardening_modulus = 0.0;      // H
    double friction_coefficient = 0.0;   // alpha
    double dilatancy_coefficient = 0.0;  // beta
    double cohesion_factor = 1.0;        // c, times sqrt(2/3)
    double softening_modulus = 0.0;
    // The second plastic multiplier of the last apex return (0 after a cone
    // return), its volumetric multiplier v = beta (dl1 + dl2), and whether
    // the last return went to the apex (the tangent's apex form).
    double apex_multiplier = 0.0;
    double apex_volumetric_multiplier = 0.0;
    bool apex_return = false;
    // The trial deviator of the last integration (model 10: f s / ||s||),
    // and model 10's gradients a and g of the continuum tangent.
    std::array<double, 6> deviator_buffer{};
    std::array<double, 6> yield_gradient_buffer{};
    std::array<double, 6> flow_gradient_buffer{};
    // The mesh element whose Gauss points the models integrate (named by
    // their warnings and errors); set by the deformation element.
    long current_element_index = -1;
    // The warning that the plasticity is inactive under a linear
    // deformation step has been given.
    bool inactive_plasticity_warned = false;

    // --- Fields (defaults of a block without the keyword) ---
    double poisson_ratio = 0.2;
    // 0 table, 1 constant, 2 variable-dependent, 10-13 transversely isotropic.
    int youngs_modulus_model = -1;
    int excavation_curve = -1;  // 1 or more: the material is excavatable
    bool excavated = false;
    // Young's modulus table or parameters; the swelling parameters of
    // swelling pressure types 3 and 4 share it.
    std::unique_ptr<Math_Group::Matrix> youngs_modulus_data;
    YoungsModulusData youngs_modulus_data_source = YoungsModulusData::none;
    double thermal_expansion = 0.0;
    double stress_tolerance_1 = 1e-9;
    double stress_tolerance_2 = 1e-9;
    double biot_constant = 1.0;
    // Gravity in the stress unit of the model: 9.81, 9.81e-6 for
    // "MegaPascal", 0.00981 for "KiloPascal".
    double stress_unit_gravity = 9.81;
    std::unique_ptr<Math_Group::Matrix> density_data;
    // Table, value, or the five phase-change parameters of model 2.
    std::unique_ptr<Math_Group::Matrix> capacity_data;
    // Table, value, or the four ramp parameters of model 2.
    std::unique_ptr<Math_Group::Matrix> conductivity_data;
    std::unique_ptr<Math_Group::Matrix> plasticity_data;  // one column
    std::unique_ptr<Math_Group::Matrix> creep_data;
    int density_model = -1;
    int capacity_model = -1;
    int conductivity_model = -1;
    // -1 none, 1 Drucker-Prager, 10 Drucker-Prager without return mapping,
    // 2 single yield surface, 3 Cam-clay.
    int plasticity_model = -1;
    // Per dependence variable (the names of conductivity_variable_names):
    // time-weighted, old and new value at the current Gauss point.
    std::array<double, 10> variable_values_theta{};
    std::array<double, 10> variable_values_old{};
    std::array<double, 10> variable_values_new{};
    int creep_model = -1;  // -1 none, 1 NORTON, 2 PEXA, 1000 LUBBY2
    bool axisymmetric = false;
    int evaluation_mode = 0;  // only 0: at the current Gauss point
    int swelling_pressure_type = -1;
    double swelling_pressure = 0.0;  // types 1 and 2
    // Elastic constants last evaluated.
    double youngs_modulus = 0.0;
    double lame_lambda = 0.0;
    double shear_modulus = 0.0;
    double bulk_modulus = 0.0;
    // Models 10 to 13: the strain transformation into the material axes
    // (model 10) and the elasticity matrix in the mesh axes, both 2d x 2d
    // for problem dimension d; built once by the deformation set-up.
    std::unique_ptr<Math_Group::Matrix> rotation_transform;
    std::unique_ptr<Math_Group::Matrix> anisotropic_elasticity;
    // CheckForDeformation has passed.
    bool checked_for_deformation = false;
    // 0 isotropic, 1 orthotropic, 2 anisotropic.
    int conductivity_tensor_type = 0;
    int conductivity_tensor_dimension = 1;
    std::array<double, 9> conductivity_tensor{1.0};
    std::string conductivity_tensor_type_name;
    // The scalar element evaluating the heat properties (not owned).
    MaterialEvaluationPoint* current_element = nullptr;
    CNQProcess* process = nullptr;  // its process (not owned)
    std::string name;
    std::string file_base_name;  // model base path, set by MSPRead
    long block_line = 0;         // line of the block's "#SOLID_PROPERTIES"
    // Primary variables the heat conductivity depends on.
    std::vector<std::string> conductivity_variable_names;

private:
    // The single value of a constant model; a model whose data were never
    // read ends the run naming the solid and the property.
    double ConstantOf(const std::unique_ptr<Math_Group::Matrix>& data, const char* property) const;
    // Node-value columns of conductivity_variable_names, resolved once.
    VariableBindingCache dependence_bindings_;
};

// The solids of the run in file order; the position is the material group.
extern std::vector<std::unique_ptr<CSolidProperties>> solid_properties;

// Reads the solid file; false when it cannot be opened (no message).
bool MSPRead(const std::string& base_path);
// Deletes every solid; may be called more than once.
void MSPClear();
// The solid of a material group; null when there is none.
CSolidProperties* SolidOfGroup(long group);

// The value of a two-column table (x increasing) at x: the first value below
// the table, the last at and above its end, linear in between; 0 without a
// table.
double InterpolateTwoColumnTable(const Math_Group::Matrix* table, double x);

// Drucker-Prager: 6 cos(phi) / (3 + sin(phi)) of the friction angle in
// degrees; 1.0 below 2.220446e-16 (negative values included).
double DruckerPragerCohesionFactor(double angle);
// The sub-steps of the integration without return mapping for the yield
// function F and the yield value Y: 1 - trunc(-8 F / Y), at most 100, 0
// when below 1.
int DruckerPragerSubSteps(double F, double Y);

// 1.0 when i equals j, else 0.0.
inline double KroneckerDelta(int i, int j)
{
    return i == j ? 1.0 : 0.0;
}
