// Transported chemical components: the component file (base path + ".mcp"),
// the component objects and their diffusion, decay and sorption models.
//
// One CompProperties is read from every "#COMPONENT_PROPERTIES" block; its
// index is the block's position in the file (from 0). The i-th MASS_TRANSPORT
// process of the process file transports component i (CPRead binds them
// unless a RANDOM_WALK process exists). The coefficient functions take an
// element of the process's mesh and the component's MASS_TRANSPORT process;
// the medium and the solid are those of the element's material group.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "control/base/keyword_file.h"
#include "control/base/names.h"

class CNQProcess;

// A constant of the file that may be absent: 0 until its keyword gives it.
struct GivenValue
{
    double value = 0.0;
    bool given = false;
    void Set(double v)
    {
        value = v;
        given = true;
    }
};

class CompProperties : public ProcessInfo
{
public:
    // Value capacities of the three model families.
    static constexpr int kDiffusionValues = 13;
    static constexpr int kDecayValues = 10;
    static constexpr int kIsothermValues = 10;

    CompProperties();

    // --- Reading (component_file.cpp) ---
    // Reads one block after its "#COMPONENT_PROPERTIES" line; returns the
    // position of the line that ends the block.
    KeywordFile::Position Read(KeywordFile& file);
    // Values of a model of each family; -1 (or 0 for an isotherm, after a
    // message) for a model without a count.
    static int DiffusionParameterCount(int model);
    static int DecayParameterCount(int model);
    static int IsothermParameterCount(int model);

    // --- Coefficients (component_models.cpp) ---
    // Molecular diffusion coefficient (m^2/s): model -1 gives 0, model 1 its
    // value; the models without a formula end the run naming the component.
    double DiffusionCoefficient(long element, CNQProcess* process);
    // theta c_old + (1 - theta) c_new of the element's corner-node means,
    // theta the process's time_theta (the old level weighted by theta).
    double ElementAverageConcentration(long element, CNQProcess* process);
    // First-order decay rate at the element's mean concentration.
    double DecayRate(long element, CNQProcess* process);
    // Retardation factor 1 + s (1 - n) rho_s / n with s the isotherm slope.
    double SorptionCoefficient(long element, CNQProcess* process);
    // Whether the isotherm model has a slope that depends on the solid
    // (models 0 to 3).
    bool Sorbs() const { return isotherm_model >= 0 && isotherm_model <= 3; }

    // --- Fields ---
    int index = -1;  // position of the block in the file
    std::string name;
    // Positive: mobile, its MASS_TRANSPORT process is solved each step.
    int mobile = 1;
    // 0 liquid (storage times the saturation), 10 gas (times 1 - S), other
    // values no saturation factor.
    int transport_phase = 0;
    int fluid_phase = 0;  // fluid phase the component is registered with
    GivenValue molar_mass;
    GivenValue critical_pressure;
    GivenValue acentric_factor;
    GivenValue critical_temperature;
    GivenValue critical_volume;
    GivenValue critical_density;
    GivenValue heat_capacity;
    GivenValue heat_conductivity;
    int diffusion_model = -1;
    int diffusion_value_count = 0;
    std::array<double, kDiffusionValues> diffusion_values{};
    int diffusion_curve = 0;
    int decay_model = -1;
    int decay_value_count = 0;
    std::array<double, kDecayValues> decay_values{};
    int decay_curve = 0;
    int isotherm_model = -1;
    int isotherm_value_count = 0;
    std::array<double, kIsothermValues> isotherm_values{};
    int isotherm_curve = 0;
    int bubble_velocity_model = -1;
    std::array<double, 3> bubble_velocity{};
    GivenValue molar_density;
    GivenValue molar_weight;
    GivenValue max_solubility;
    std::string file_base_path = "nix";

private:
    // The concentration column of the component in the process, resolved
    // once per process.
    int ConcentrationColumn(const CNQProcess& process);
    const CNQProcess* column_process_ = nullptr;
    int concentration_column_ = -1;
    // The sorbing component whose solid gives no density is reported once.
    bool density_warned_ = false;
    // An isotherm model without a formula is reported once.
    bool sorption_warned_ = false;
};

// The components of the run by index, and the index of each name (two blocks
// of one name leave one entry here).
extern std::map<int, std::unique_ptr<CompProperties>> component_properties;
extern std::map<std::string, int> component_indices;

// Reads the component file; false when it cannot be opened (then nothing
// changes).
bool CPRead(const std::string& base_path);
// Deletes every component.
void CPClear();
// The component of an index; null when there is none.
CompProperties* ComponentOfIndex(int index);
// The mobile value of the component; 0 after a message when there is none.
int CPIsMobile(int index);
