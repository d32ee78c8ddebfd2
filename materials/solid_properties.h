// The solid skeleton of one material group: the solid file (base path +
// ".msp"), the solid objects, their density and thermal functions.
//
// One CSolidProperties is read from every "#SOLID_PROPERTIES" block; the
// elements of material group g use the solid at position g of
// solid_properties. Parameter tables are matrices owned by the object: a
// model-0 table has n rows (x, y) with increasing x; a constant model holds
// its value in a 1 x 1 matrix; parameter models a column.
//
// The elastic, plastic and creep data are read and kept here for the
// deformation element; their computations belong to the solid models of
// the deformation process.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "materials/evaluation_point.h"
#include "solvers/dense_matrix.h"

class CNQProcess;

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

    // --- Fields (defaults of a block without the keyword) ---
    double poisson_ratio = 0.2;
    // 0 table, 1 constant, 2 variable-dependent, 10-13 transversely isotropic.
    int youngs_modulus_model = -1;
    int excavation_curve = -1;  // 1 or more: the material is excavatable
    bool excavated = false;
    // Young's modulus table or parameters; the swelling parameters of
    // swelling pressure types 3 and 4 share it.
    std::unique_ptr<Math_Group::Matrix> youngs_modulus_data;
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
