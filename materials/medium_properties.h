// Porous media: the medium file (base path + ".mmp"), the medium objects,
// their porosity and permeability models.
//
// One CMediumProperties is read from every "#MEDIUM_PROPERTIES" block; the
// elements of material group g use the medium at position g of
// medium_properties. Per-phase arrays are indexed by the fluid phase number
// and hold kMaxFluidPhases phases. Tensors hold row after row: in two
// dimensions the first four entries are xx, xy, yx, yy; in three all nine.
//
// The porosity and permeability models that need element-wise distributed
// values are read, but refuse to run in this build.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "materials/evaluation_point.h"
#include "materials/fluid_properties.h"

class CNQProcess;
class CFEMesh;
namespace Math_Group
{
class Matrix;
}

// The medium's diffusion and evaporation models that the element terms test
// ($DIFFUSION, $EVAPORATION), by their numbers in the medium file; the
// members keep the numbers as read.
enum MediumDiffusionModel : int
{
    DIFFUSION_VAPOUR = 273,  // vapour diffusion in the gas phase (non-isothermal)
};
enum MediumEvaporationModel : int
{
    EVAPORATION_VAPOUR_TRANSPORT = 647,  // the vapour transport term with latent heat
};

class CMediumProperties
{
public:
    CMediumProperties();

    // --- Reading (medium_file.cpp) ---
    // Reads one block after its "#MEDIUM_PROPERTIES" line; returns the
    // position of the line that ends the block.
    KeywordFile::Position Read(KeywordFile& file);

    // --- Porosity (porosity.cpp) ---
    // Porosity of the element (of the node in evaluation mode 1) with time
    // weight theta; kept in last_porosity.
    double Porosity(long index, double theta);
    // Porosity at the current element and Gauss point of the element object;
    // kept in last_porosity, the element index in porosity_element.
    double PorosityAtGaussPoint(MaterialEvaluationPoint* point);
    // Porosity of model 4 (interlayer swelling of clay) at saturation S and
    // temperature T; needs the solid density of the element's solid.
    double PorosityInterlayerSwelling(long element, double S, double T);
    // The same with the solid density given; writes the element values
    // "POROSITY_IL", "POROSITY", "n_sw" and "n_sw_rate" of the process.
    double InterlayerSwellingPorosity(double solid_density, long element, double S, double T);

    // --- Storage (storativity.cpp) ---
    // Storage coefficient of "$STORAGE" model 1 (its value) and 7 (the value
    // the reader derived); 0 for the other models. The arguments take no
    // part. Kept in last_storage.
    double Storativity(long element, const double* point, double theta);

    // --- Saturation relations (saturation.cpp) ---
    // Relative permeability of fluid phase `phase` at saturation S; 1.0 for
    // single-phase flow (a process other than RICHARDS_FLOW with a number of
    // fluids other than 2).
    double PermeabilitySaturationFunction(double S, int phase);
    // Capillary pressure (Pa) at saturation S of the phase; the first three
    // arguments take no part.
    double CapillaryPressureFunction(long element, const double* point, double theta, int phase,
                                     double S);
    // Saturation of the phase at capillary pressure pc.
    double SaturationCapillaryPressureFunction(double pc, int phase);
    // |dS/dpc| at S by central differences of the capillary pressure;
    // leaves evaluation_mode 2 where pc vanishes, else 0. The density takes
    // no part.
    double SaturationCapillaryPressureDerivative(double S, double density, double theta);
    // dpc/dS at S (closed form for Brooks-Corey, else central differences).
    double CapillaryPressureSaturationDerivative(double S, double density, double theta);

    // --- Tortuosity, heat and dispersion tensors (medium_heat.cpp,
    // mass_dispersion.cpp) ---
    // Tortuosity: model 1 its value, model 0 the last value; any other
    // model (none given) keeps the last value after one message per medium.
    // The arguments take no part.
    double Tortuosity(long element, const double* point, double theta,
                      MaterialEvaluationPoint* point_object);
    // Volumetric heat capacity (J/(m^3 K)) at the element object's current
    // Gauss point, by the capacity model of its solid.
    double HeatCapacity(long element, double theta, MaterialEvaluationPoint* point);
    // Effective heat conductivity tensor (W/(m K)) of the element at the
    // current Gauss point of element_object: (1 - n) solid + n fluid on the
    // diagonal; kept in heat_conductivity_tensor.
    const std::array<double, 9>& HeatConductivityTensor(long element);
    // The vapour heat transport of evaporation model 647 that replaces the
    // conductivity (d x d entries), at the current Gauss point of the
    // element object of a heat process coupled to a multiphase flow.
    void VapourHeatTransportTensor(int d, double* tensor);
    // Heat conduction plus thermal dispersion at Gauss point g of the
    // element object's current element.
    std::array<double, 9> HeatDispersionTensor(int g);
    // Molecular diffusion plus mechanical dispersion (m^2/s) of the element
    // object's transported component at Gauss point g, for phase code 0
    // (liquid) or 10 (gas).
    std::array<double, 9> MassDispersionTensorNew(int g, int phase_code);
    // The dimension of the tensors: that of the mesh of the medium's process.
    int ProblemDimension(const char* function) const;

    // --- Permeability (permeability.cpp) ---
    // The intrinsic permeability tensor (m^2) of the element; entries the
    // dimension does not use are 0.
    std::array<double, 9> PermeabilityTensor(long element);
    // Stress factors of "$PERMEABILITY_FUNCTION_STRESS" models 2 and 3 at
    // temperature T; the array is left alone for other models.
    void PermeabilityFunctionStress(double* factors, double T);
    // Rewrites the coefficients of stress model 3 once after reading.
    void SetupStressModel3Coefficients();

    // --- Element-wise distributed properties (distributed_properties.cpp) ---
    // Reads one distributed property file into the elements of the mesh it
    // names, which becomes element_mesh.
    void SetDistributedELEProperties(const std::string& file_name);
    // The Tecplot file of element_mesh's distributed values (name + "_" +
    // the mesh's process type + "_PROPERTIES.tec"); nothing without a mesh.
    void WriteTecplotDistributedProperties() const;
    // The element's distributed value of the property on element_mesh; a
    // property or element the mesh does not have ends the run naming the
    // medium and the caller.
    double DistributedValue(const char* property, long element, const char* caller) const;

    // --- Fields ---
    // Element object of the Gauss-point evaluations (set by the caller; not
    // owned).
    MaterialEvaluationPoint* element_object = nullptr;
    int stress_permeability_model = -1;
    // Coefficients of stress models 2 (18 values) and 3 (24 values).
    std::vector<double> stress_permeability_coefficients;
    std::string pcs_type_name;           // "$PCS_TYPE"
    CNQProcess* process = nullptr;       // bound by MMPAssignProcess
    CNQProcess* flow_process = nullptr;  // of permeability models 5 to 7
    std::vector<std::string> flow_variable_names;
    std::vector<std::string> porosity_variable_names;
    std::string geo_type_name = "DOMAIN";
    std::string geo_name;
    std::vector<std::string> geo_name_list;
    int geo_dimension = 0;  // "$GEOMETRY_DIMENSION"
    double geo_area = 1.0;
    std::string geo_area_file;
    CFEMesh* element_mesh = nullptr;  // mesh of the distributed properties
    std::string name = "DEFAULT";
    int number = -1;  // position in medium_properties
    // Element of the last Gauss-point porosity evaluation.
    long porosity_element = -1;
    int porosity_model = -1;
    int porosity_curve = 0;
    double porosity = 0.1;
    std::array<double, 14> porosity_model_values{};
    double last_porosity = 0.0;
    double reference_porosity = 0.0;
    // Reference permeability of models 3 and 4; negative until first set.
    double reference_permeability = -1.0;
    std::string porosity_file;
    int tortuosity_model = -1;
    std::array<double, 9> tortuosity_tensor{1.0};
    double last_tortuosity = 0.0;
    int flowlinearity_model = 0;
    std::array<double, 3> flowlinearity_values{};
    int storage_model = -1;
    std::array<double, 9> storage_model_values{};
    double last_storage = 0.0;
    int conductivity_model = -1;
    double conductivity = 0.0;
    int unconfined_flag = -1;  // 1 after "$UNCONFINED"
    int permeability_model = -1;
    double permeability_model_value = 0.0;
    std::array<double, 9> permeability_tensor{1e-13};
    double minimum_relative_permeability = 1e-9;
    std::string permeability_tensor_type_name;
    std::string tortuosity_tensor_type_name;
    int permeability_tensor_type = 0;  // 0 isotropic, 1 orthotropic, 2 anisotropic
    int tortuosity_tensor_type = 0;
    int permeability_pressure_model = 0;
    std::array<double, 9> permeability_pressure_values{};
    std::array<int, 4> relative_permeability_model{-1};
    double last_relative_permeability = 0.0;
    std::string permeability_file;
    int capillary_pressure_model = -1;
    double capillary_pressure = 0.0;
    int permeability_porosity_model = 0;
    std::array<double, 4> permeability_porosity_values{};
    std::array<double, kMaxFluidPhases> residual_saturation{};
    std::array<double, kMaxFluidPhases> maximum_saturation{1.0, 1.0, 1.0};
    std::array<double, kMaxFluidPhases> saturation_exponent{};
    std::array<double, kMaxFluidPhases> saturation_alpha{};
    double last_heat_capacity = 0.0;
    int mass_dispersion_model = 0;
    double mass_dispersion_longitudinal = 0.0;  // m
    double mass_dispersion_transverse = 0.0;    // m
    double grid_peclet_limit = 0.0;             // 0: no limit
    int heat_dispersion_model = -1;
    double heat_dispersion_longitudinal = 0.0;
    double heat_dispersion_transverse = 0.0;
    std::array<double, 9> heat_conductivity_tensor{};
    // Curve number of relative permeability model 0 per phase.
    std::array<double, kMaxFluidPhases> relative_permeability_curve{1.0};
    double capillary_pressure_parameter = 0.0;
    std::array<double, 2> capillary_model16_values{};
    int diffusion_model = -1;   // $DIFFUSION; DIFFUSION_VAPOUR or other numbers
    int evaporation_model = 0;  // $EVAPORATION; EVAPORATION_VAPOUR_TRANSPORT or other
    std::array<double, 2> evaporation_values{};
    // 0 Gauss point, 1 node, 2 element mean.
    int evaluation_mode = 0;
    std::array<double, 3> surface_friction{-1.0};
    double width = 0.0;
    std::array<double, 2> rill{};
    bool channel = false;
    double transfer_coefficient = 0.0;
    double specific_storage = 0.0;
    int vol_mat_model = 0;
    double vol_mat = 0.0;
    int vol_bio_model = 0;
    double vol_bio = 0.0;
    double organic_carbon = 0.0;

private:
    // A phase index outside the per-phase arrays ends the run.
    void RequirePhase(int phase, const char* function) const;
    // The message of a saturation model without a formula, naming the
    // medium; ends the run.
    [[noreturn]] void NoSaturationModel(const std::string& message, const char* what,
                                        int model) const;
    // The density of the LIQUID fluid (van Genuchten capillary pressure).
    double LiquidDensityForCapillaryPressure() const;
    // pc(S - delta) and pc(S + delta) of phase 0, delta from 0.001 divided by
    // 10 while pc(S + delta) vanishes; answers the reductions.
    int CapillaryDeltaSearch(double S, double theta, double& delta, double& pc1, double& pc2);
    // The binding of the element object, which must be set.
    ElementBinding BoundElement(const char* function) const;
    bool tortuosity_warned_ = false;
    // Where the LIQUID fluid stood when last looked for.
    mutable std::size_t liquid_position_ = 0;
    // The value of porosity variable k by the evaluation mode; index is the
    // element, or the node in mode 1.
    double PorosityVariable(std::size_t k, MaterialEvaluationPoint* point, long index, double theta,
                            bool theta_from_process);
    double PorosityOf(long index, double theta, MaterialEvaluationPoint* point,
                      bool at_gauss_point);
    // A column of the medium's process that a model reads or writes; ends the
    // run when the process or the column is missing.
    int ProcessElementColumn(const CNQProcess* owner, const char* name, const char* who) const;
    VariableBindingCache porosity_bindings_;
    // The current stresses of the element's stress record and the column g
    // of the evaluation point's Gauss point in it, for the stress-dependent
    // models (porosity model 7, stress permeability models 2 and 3). A
    // missing record, or one of another Gauss rule than the point's, ends
    // the run naming the model, the medium and the element.
    const Math_Group::Matrix& GaussPointStresses(const MaterialEvaluationPoint* point, long element,
                                                 const std::string& model, int& g) const;
    // The normal stress of direction i at the current point: the record's
    // when the deformation process keeps records, else the linear function
    // c[0] + c[1] x + c[2] y + c[3] z of the point's coordinates.
    double NormalStressAtPoint(int i, const double* c, const std::string& model) const;
    // Stress permeability models 2 and 3.
    void PermeabilityStressModel2(double* factors, double T) const;
    void PermeabilityStressModel3(double* factors) const;
};

// The media of the run in file order; the position is the material group.
extern std::vector<std::unique_ptr<CMediumProperties>> medium_properties;

// The medium of a material group; null when there is none.
CMediumProperties* MediumOfGroup(long group);
// The material group of element e of the process's mesh; -1 without a
// process, a mesh or that element.
long ElementMaterialGroup(const CNQProcess* process, long element);

// Reads the medium file; false when it cannot be opened.
bool MMPRead(const std::string& base_path);
// Deletes every medium.
void MMPClear();

// kref (n / nref)^3; kref itself when kref <= 0 or > 1, or nref or n lies
// outside (0, 1).
double PermeabilityPorosityCubicLaw(double kref, double nref, double n);
// kref (n / nref)^3 ((1 - nref) / (1 - n))^2, with the same ranges.
double PermeabilityKozenyCarman(double kref, double nref, double n);
