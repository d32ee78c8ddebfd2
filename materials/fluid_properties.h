// Fluid phases: the fluid file (base path + ".mfp"), the fluid objects and
// their property models.
//
// One CFluidProperties is read from every "#FLUID_PROPERTIES" block; the
// position in fluid_properties is the phase number (phase 0 first, in file
// order), by which the element code, the media, the phase transition and the
// output address the liquid and the gas. At most three phases exist.
//
// Every property function takes either three given values (pressure in Pa,
// temperature in K, concentration) or none. Without values it first loads
// primary_variable from the node values of the variables its model names
// (density_variables, ...), at the current Gauss point of the bound element
// object, and evaluates with those in list order. Temperatures are in K and
// pressures in Pa throughout.
//
// The real-gas equations of state, the cubic equations and the root search
// behind density models 11 to 15 and the models 9, 3 and 10 of viscosity,
// heat conductivity and heat capacity are in real_gas_eos.h.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "materials/evaluation_point.h"

class CompProperties;

// The density models of a fluid ($DENSITY), by their numbers in the fluid
// file; density_model keeps the number as read. Model 9 reads data but has
// no law.
enum FluidDensityModel : int
{
    DENSITY_CURVE = 0,                 // curve 0 of the pressure
    DENSITY_CONSTANT = 1,              // rho0
    DENSITY_LINEAR_PRESSURE = 2,       // rho0 (1 + beta_p (p - p0))
    DENSITY_LINEAR_CONCENTRATION = 3,  // rho0 (1 + beta_C (C - C0))
    DENSITY_LINEAR_TEMPERATURE = 4,    // rho0 (1 + beta_T (T - T0))
    DENSITY_LINEAR_CONCENTRATION_TEMPERATURE = 5,
    DENSITY_LINEAR_PRESSURE_TEMPERATURE = 6,
    DENSITY_IDEAL_GAS = 7,        // M p / (R T)
    DENSITY_WATER_IF97 = 8,       // IAPWS-IF97 region 1
    DENSITY_FUNCTION_TABLE = 10,  // the function named by $FLUID_NAME
    DENSITY_REDLICH_KWONG = 11,
    DENSITY_PENG_ROBINSON = 12,
    DENSITY_FREE_ENERGY = 13,  // free-energy equation of state
    DENSITY_MIXTURE = 14,      // component mixture (with vapour)
    DENSITY_PENG_ROBINSON_SUPERCOMPRESSIBLE = 15,
    DENSITY_PHASE_TRANSITION = 18,  // the phase-transition node values
};

// The most fluid phases a model can have; the per-phase arrays of the media
// and the element code hold this many.
constexpr int kMaxFluidPhases = 3;

class CFluidProperties
{
public:
    CFluidProperties();

    // --- Reading (fluid_file.cpp) ---
    // Reads the keywords of one block, after its "#FLUID_PROPERTIES" line;
    // returns the position of the line that ends the block.
    KeywordFile::Position Read(KeywordFile& file);
    // Selects the equation-of-state data by the first letter of the fluid
    // name: 'C' carbon dioxide, 'W' water, 'M' methane, 'N' nitrogen
    // (eos_coefficients.cpp).
    void LoadEOSCoefficients(const std::string& name);

    // --- Equations of state (real_gas_eos.cpp, cubic_eos.cpp) ---
    // d phi^r / d delta of the residual free energy at delta = rho / rho_c,
    // tau = T_c / T.
    double ResidualFreeEnergyDerivative(double rho, double T) const;
    // Peng-Robinson compressibility factor from the critical pressure,
    // critical temperature and acentric factor of "$SUPER_COMPRESSIBILITY",
    // and its derivatives dz/dp and dz/dT.
    double PengRobinsonCompressibility(double p, double T) const;
    double PengRobinsonPressureDerivative(double p, double T) const;
    double PengRobinsonTemperatureDerivative(double p, double T) const;
    // A mixture quantity over the registered components at the element, by
    // type: 0 a_mix, 1 b_mix, 2 sigma, 3 epsilon, 4 acentric factor, 5 molar
    // mass, 6 heat conductivity, 7 heat capacity, 8 viscosity; 0 for other
    // types and without components.
    double ComponentMixtureProperty(int type, long element, double p, double T);
    // Peng-Robinson compressibility factor of the mixture (the largest root).
    double MixturePengRobinsonCompressibility(long element, double p, double T);

    // --- Node values (fluid_properties.cpp) ---
    // Fills primary_variable (and both time levels in modes 0 and 2) from the
    // node values of the names at the bound element, by evaluation_mode:
    // 0 Gauss point blended with theta, 2 element means blended with theta,
    // 3 Gauss point of the old level; other modes load nothing. Stops at the
    // first name that no process holds. Returns the number of names loaded,
    // or -1 when nothing is loaded on purpose (no element object, or a mode
    // that loads nothing).
    int LoadPrimaryVariableValues(const std::vector<std::string>& names);

    // --- Density (fluid_density.cpp) ---
    // kg/m^3 by density_model. Models 10, 18 write into the given values
    // (the temperature without heat transport, the phase).
    double Density(double* values = nullptr);
    // IAPWS-IF97 region 1 density plus reference_concentration; C unused.
    double WaterDensityIF97(double p, double T, double C) const;
    // Density (property 0) or viscosity (property 1) of a phase from the node
    // values the phase transition writes into the MULTI_PHASE_FLOW process;
    // at the current Gauss point when point >= 0, else the inverse-distance
    // mean over the element's corner nodes.
    double PhaseTransitionValue(long element, long point, int phase, int property);
    // d(rho)/dp and d(rho)/dT by "$COMPRESSIBILITY"; 0 for p < 0.
    double DensityPressureDerivative(double p, double T);
    double DensityTemperatureDerivative(double p, double T);

    // --- Viscosity (fluid_viscosity.cpp) ---
    // Pa s by viscosity_model.
    double Viscosity(double* values = nullptr);
    // Concentration- and temperature-dependent liquid viscosity; 0 when the
    // reference density or temperature vanishes.
    double LiquidViscosityConcentrationTemperature(double C, double T) const;
    // Water viscosity with pressure correction, times the brine factor of the
    // salinity reference_concentration (g/kg); C unused.
    double BrineViscosity(double p, double T, double C) const;

    // --- Thermal properties (fluid_thermal.cpp) ---
    // J/(kg K) by heat_capacity_model.
    double SpecificHeatCapacity(double* values = nullptr);
    // W/(m K) by heat_conductivity_model.
    double HeatConductivity(double* values = nullptr);
    // Thermal conductivity of water in the IAPWS form; C unused.
    double LiquidHeatConductivity(double p, double T, double C) const;
    // Integral of the heat capacity curve from 0 K to T (model 5 only).
    double Enthalpy(double T);
    // Apparent heat capacity with latent heat (models 3 and 4) at the bound
    // element; needs both time levels of the temperature.
    double HeatCapacityWithLatentHeat();

    // --- Evaluation state ---
    std::array<double, 10> primary_variable{};
    std::array<double, 10> primary_variable_t0{};
    std::array<double, 10> primary_variable_t1{};
    bool gravity_on = true;  // false after "$NON_GRAVITY"

    // --- Equation-of-state data ("$FLUID_NAME") ---
    int fluid_id = -1;                    // 0 CO2, 1 water, 2 methane, 3 nitrogen; -1 none
    double critical_density = 0.0;        // kg/m^3
    double critical_temperature = 0.0;    // K
    double critical_pressure = 0.0;       // Pa
    double specific_gas_constant = 0.0;   // J/(kg K)
    double universal_gas_constant = 0.0;  // J/(mol K), 8.314472 with the data
    double acentric_factor = 0.0;
    double molar_mass = 28.96;         // kg/kmol
    std::string fluid_type = "WATER";  // "$FLUID_TYPE", "$DAT_TYPE"
    std::string fluid_name;            // "$FLUID_NAME"; also the function of density model 10
    std::array<int, 4> eos_term_ends{};
    // n, d, t, c, a, b, A, B, C, D, alpha, beta, gamma, epsilon.
    std::array<std::array<double, 56>, 14> eos_coefficients{};

    // --- "$COMPRESSIBILITY" ---
    int compressibility_pressure_model = 0;
    int compressibility_temperature_model = 0;
    // The constant derivative (model 1) or the finite-difference step (model 3).
    int compressibility_pressure_step = 0;
    int compressibility_temperature_step = 0;
    // "$SUPER_COMPRESSIBILITY": thermal expansion, critical pressure,
    // critical temperature, acentric factor, molar mass.
    std::array<double, 5> super_compressibility{};

    int phase = 0;  // position in fluid_properties
    // Element object whose current element and Gauss point supply node
    // values (bound by the element code; not owned).
    MaterialEvaluationPoint* element = nullptr;
    long node = -1;  // mesh node of the node evaluations

    int density_model = DENSITY_CONSTANT;          // a FluidDensityModel number
    double density = 1000.0;                       // rho0, kg/m^3
    double density_pressure_coefficient = 0.0;     // 1/Pa
    double density_temperature_coefficient = 0.0;  // 1/K
    double density_concentration_coefficient = 0.0;
    int viscosity_model = 1;
    double viscosity = 0.001;                     // mu0, Pa s
    double viscosity_pressure_coefficient = 0.0;  // 1/Pa
    double specific_heat_capacity = 4680.0;       // J/(kg K); last result of models 0, 2, 5, 10
    int heat_conductivity_model = 1;
    double heat_conductivity = 0.6;  // W/(m K); last result of models 0, 2, 3, 10
    // Temperature at which heat capacity model 5 evaluates its curve.
    double heat_capacity_curve_temperature = 293.0;
    int heat_capacity_model = 1;
    int diffusion_model = 1;
    double diffusion_coefficient = 2.13e-6;  // m^2/s
    double reference_pressure = 101325.0;    // p0, Pa
    double reference_temperature = 293.0;    // T0, K
    // C0; also the additive density of model 8 and the salinity of the brine
    // viscosity and conductivity.
    double reference_concentration = 0.0;
    double latent_heat_lower_temperature = 0.0;
    double latent_heat_upper_temperature = 0.0;
    double latent_heat = 0.0;      // J/kg
    int heat_capacity_curve = -1;  // -1: none read
    std::string file_base_path;
    // 0 Gauss point, 1 node, 2 element mean, 3 Gauss point of the old level.
    int evaluation_mode = 0;
    std::vector<std::string> density_variables;
    std::vector<std::string> viscosity_variables;
    std::vector<std::string> heat_capacity_variables;
    std::vector<std::string> heat_conductivity_variables;
    std::vector<std::string> enthalpy_variables;
    // Components registered with this phase by the component file (not owned).
    std::vector<CompProperties*> components;

private:
    friend double MFPGetNodeValue(long node, const std::string& name, int phase);

    // Where primary_variable came from: the caller's three values (p, T, C),
    // or the node values of the property's variable list in list order.
    enum class ValueSource
    {
        Given,
        NodeValues
    };
    // The models after primary_variable is filled; loaded as
    // LoadPrimaryVariableValues returns it (node values only).
    double DensityFromPrimaryVariables(int loaded);
    // The given values copied into primary_variable, or the node values of
    // the names loaded (when the model reads any), then the model.
    double Evaluate(double* values, const std::vector<std::string>& names, bool reads_node_values,
                    double (CFluidProperties::*model)(ValueSource, int));
    double ViscosityModel(ValueSource source, int loaded);
    double SpecificHeatCapacityModel(ValueSource source, int loaded);
    double HeatConductivityModel(ValueSource source, int loaded);
    // Mixture quantity `type` of heat capacity or conductivity model 10
    // (ComponentMixtureProperty) at the given values, or at the bound
    // element from the loaded node values of the names.
    double MixtureOfElement(int type, ValueSource source, int loaded,
                            const std::vector<std::string>& names, const char* function,
                            const char* what);
    // Density of models 0 to 8 and 10 at (p, T, C).
    double DensityAt(int model, double p, double T, double C);
    // The element index of the bound element object for the node path of
    // model 18; ends the run without one.
    long BoundElementIndex(const char* function) const;
    // What the concentration slot of given values carries where a model
    // evaluates the density with a concentration of 0: the bound element's
    // index for the component mixture (density model 14), else 0.
    double MixtureElementSlot(const char* function) const;
    // "Error in CFluidProperties::<function>: <what> model <n> of fluid <type>".
    std::string Who(const char* function, const char* what, int model) const;
    // The phase-transition density (property 0) or viscosity (1) of this
    // phase at a mesh node.
    double PhaseTransitionNodeValue(long node, int property);
    // Node-value columns of the own variable lists, resolved once.
    VariableBindingCache& CacheFor(const std::vector<std::string>& names);
    std::array<VariableBindingCache, 5> binding_caches_;
    VariableBindingCache foreign_cache_;
};

// The fluid phases of the run in file order (phase i at position i).
extern std::vector<std::unique_ptr<CFluidProperties>> fluid_properties;
// Gravity in m/s^2; 9.81 unless "$GRAVITY" sets it.
extern double gravity_constant;

// Reads the fluid file; false when it cannot be opened (nothing read).
bool MFPRead(const std::string& base_path);
// Ends the run when a fluid's model needs equation-of-state data that the
// fluid file does not give: density models 11 to 13, viscosity model 9 and
// heat conductivity model 3 without a "$FLUID_NAME" that selects an equation,
// density model 15 without positive critical pressure, critical temperature
// and molar mass in "$SUPER_COMPRESSIBILITY". MFPRead calls it after reading.
void MFPCheckEquationOfStateData();
// Deletes every fluid.
void MFPClear();
// The first fluid whose fluid_type equals the name exactly; null when none.
CFluidProperties* MFPGetByFluidType(const std::string& name);
// The same for the element loops: the fluid at the remembered position when
// it still is of the type, else the search, which remembers where it found
// one.
CFluidProperties* MFPGetByFluidType(const std::string& name, std::size_t& position);
// The first fluid with that equation-of-state number; null when none.
CFluidProperties* MFPGetByFluidId(int id);
// A property of a phase at one mesh node from the old-level node values of
// the property's variables: the first letter selects viscosity 'V', density
// 'D', heat conductivity 'H' or specific heat capacity 'S'.
double MFPGetNodeValue(long node, const std::string& name, int phase);

// The fluid part (rho c, J/(m^3 K)) of the volumetric heat capacity at the
// current Gauss point of a scalar element: of its liquid, weighted by the
// saturation with the gas where the coupled flow is unsaturated
// (fluid_thermal.cpp).
double FluidHeatCapacityOfElement(MaterialEvaluationPoint& point);

// Water and gas correlations (fluid_correlations.cpp).
// Water viscosity over temperature, Pa s.
double LiquidViscosityTemperature(double T);
// High-pressure gas viscosity (Reichenberg's correction of a dilute-gas
// viscosity of air-like molecules), Pa s.
double GasViscosityPressureTemperature(double p, double T);
// Water viscosity with pressure correction times the brine factor of the
// salinity (g/kg); with raise_negative_fahrenheit the Fahrenheit temperature
// of the brine factor is raised to 0 when negative. Pa s.
double BrineViscosityOfSalinity(double salinity, double p, double T,
                                bool raise_negative_fahrenheit);
// IAPWS-IF97 region 1 isobaric heat capacity, J/(kg K); C unused.
double LiquidHeatCapacityIF97(double p, double T, double C);
// Water vapour density at saturation, kg/m^3, and its derivative by T.
double SaturatedVapourDensity(double T);
double SaturatedVapourDensityDerivative(double T);
