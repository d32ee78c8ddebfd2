// The fluid file: MFPRead and the block reader of CFluidProperties.
#include <cctype>
#include <iostream>

#include "control/base/messages.h"
#include "materials/fluid_properties.h"
#include "materials/model_input.h"
#include "processes/process.h"

namespace
{
// Words A B C of density models 10 to 14: a leading number is the reference
// temperature; then the pressure and temperature variable names, "PRESSURE1"
// and "TEMPERATURE1" by default. The temperature is a node variable only in
// runs with heat transport.
void ReadFunctionDensityWords(CFluidProperties& f, LineValues& v, const BlockScan& scan)
{
    std::string a, b, c;
    // ReadAll fills the words in order and those the line lacks stay empty, which the tests below
    // rest on.
    v.ReadAll(a, b, c);
    // "293 PRESSURE1" gives a = "293" and b = "PRESSURE1": 293 becomes the reference temperature,
    // the words move down to a = "PRESSURE1" and an empty b, and b then defaults to
    // "TEMPERATURE1". The cast is needed because std::isdigit is undefined for a negative char.
    if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])))
    {
        if (!ParseDouble(a, f.reference_temperature)) scan.Fail(NumberProblem(a, "a number"));
        a = b;
        b = c;
    }
    if (a.empty())
    {
        a = "PRESSURE1";
        b = "TEMPERATURE1";
    }
    else if (b.empty())
        b = "TEMPERATURE1";
    f.density_variables.push_back(a);
    // Without heat transport the temperature name is dropped even when the file gives one. Both
    // pushes append, so the caller must have emptied the list.
    if (heat_transport_present) f.density_variables.push_back(b);
}

// Words A B of viscosity model 9 and heat conductivity model 3.
void ReadEosVariableWords(LineValues& v, std::string& a, std::string& b)
{
    v.ReadAll(a, b);
    if (a.empty())
    {
        a = "PRESSURE1";
        b = "TEMPERATURE1";
    }
    else if (b.empty())
        b = "TEMPERATURE1";
}

// The name goes to the end because list order is slot order in primary_variable. Callers set the
// leading name first, which puts the temperature in slot 1.
void AppendTemperatureWithHeat(std::vector<std::string>& names)
{
    if (heat_transport_present) names.push_back("TEMPERATURE1");
}

// The model number decides how the rest of the value line is read and which node variables are
// loaded. For example, "4 1000 293 -2e-4" stores rho0 = 1000, T0 = 293 and beta_T = -2e-4, and
// lists "TEMPERATURE1". The list order must match the order in which the model picks up the slots
// on the node-value path.
void ReadDensity(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(f.density_model);
    std::vector<std::string>& names = f.density_variables;
    // A repeated keyword replaces the list. Models 0, 1 and 18 leave it empty.
    names.clear();
    std::string word;
    switch (f.density_model)
    {
        case 0:
            v.Read(word);
            break;
        case 1:
            v.Read(f.density);
            break;
        case 2:
            v.ReadAll(f.density, f.reference_pressure, f.density_pressure_coefficient);
            names = {"PRESSURE1"};
            break;
        case 3:
            v.ReadAll(f.density, f.reference_concentration, f.density_concentration_coefficient);
            // As the only name, the concentration lands in slot 0 of the node values, whereas
            // given values carry it in slot 2.
            names = {"Isochlor"};
            break;
        case 4:
            v.ReadAll(f.density, f.reference_temperature, f.density_temperature_coefficient);
            names = {"TEMPERATURE1"};
            break;
        case 5:
            // T0 and C0 are shared: "$TEMPERATURE" also sets T0, and viscosity model 7 and the
            // thermal models 2 also set C0, so the last one read in the block wins.
            v.ReadAll(f.density, f.reference_concentration, f.density_concentration_coefficient,
                      f.reference_temperature, f.density_temperature_coefficient);
            names = {"CONCENTRATION1", "TEMPERATURE1"};
            break;
        case 6:
            v.ReadAll(f.density, f.reference_pressure, f.density_pressure_coefficient,
                      f.reference_temperature, f.density_temperature_coefficient);
            names = {"PRESSURE1", "TEMPERATURE1"};
            break;
        case 7:  // ideal gas: the temperature is T0 without heat transport
            names = {"PRESSURE1"};
            AppendTemperatureWithHeat(names);
            break;
        case 8:
            v.Read(f.reference_concentration);
            names = {"PRESSURE1", "TEMPERATURE1"};
            break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            ReadFunctionDensityWords(f, v, scan);
            break;
        case 15:  // Peng-Robinson: the temperature is T0 without heat transport
            names = {"PRESSURE1"};
            AppendTemperatureWithHeat(names);
            break;
        case 18:
            break;
        default:
            scan.Fail("no valid density model " + std::to_string(f.density_model));
    }
    // Models 1 to 6 scale the reference density, which heads and the
    // capillary head divide by.
    if (f.density_model >= 1 && f.density_model <= 6) CheckPositive(scan, "density", f.density);
}

// Works like ReadDensity, with the variable list rebuilt from empty. Only models 1 and 2 take mu0
// from the file, so only these have it checked at the end.
void ReadViscosity(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(f.viscosity_model);
    std::vector<std::string>& names = f.viscosity_variables;
    names.clear();
    std::string a, b;
    switch (f.viscosity_model)
    {
        case 0:
            v.Read(a);
            break;
        case 1:
            v.Read(f.viscosity);
            break;
        case 2:
            v.ReadAll(f.viscosity, f.reference_pressure, f.viscosity_pressure_coefficient);
            names = {"PRESSURE1"};
            break;
        case 3:
            // Listed whether or not heat transport runs; if no process holds the name,
            // LoadPrimaryVariableValues stops at it and returns 0.
            names = {"TEMPERATURE1"};
            break;
        case 4:
            names = {"PRESSURE1"};
            break;
        case 5:
            names = {"PRESSURE1"};
            AppendTemperatureWithHeat(names);
            break;
        case 6:
            names = {"CONCENTRATION1"};
            AppendTemperatureWithHeat(names);
            break;
        case 7:
            v.Read(f.reference_concentration);
            names = {"PRESSURE1", "TEMPERATURE1"};
            break;
        case 9:
            ReadEosVariableWords(v, a, b);
            names.push_back(a);
            // The second name counts only with heat transport; heat conductivity model 3 keeps
            // both names in any run.
            if (heat_transport_present) names.push_back(b);
            break;
        case 10:  // mixture: the temperature is T0 without heat transport
            names = {"PRESSURE1"};
            AppendTemperatureWithHeat(names);
            break;
        case 18:
            break;
        default:
            scan.Fail("no valid viscosity model " + std::to_string(f.viscosity_model));
    }
    // The permeability is divided by the viscosity.
    if (f.viscosity_model == 1 || f.viscosity_model == 2) CheckPositive(scan, "viscosity", f.viscosity);
}

// Fills two lists, since the enthalpy has its own variables. In models 3 and 4 the temperature is
// at position 1 of the heat capacity list but at position 0 of the enthalpy list.
void ReadHeatCapacity(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(f.heat_capacity_model);
    f.heat_capacity_variables.clear();
    f.enthalpy_variables.clear();
    std::string word;
    switch (f.heat_capacity_model)
    {
        case 0:
            v.Read(word);
            break;
        case 1:
            v.Read(f.specific_heat_capacity);
            f.heat_capacity_variables = {"PRESSURE1", "TEMPERATURE1"};
            break;
        case 2:
            v.Read(f.reference_concentration);
            f.heat_capacity_variables = {"PRESSURE1", "TEMPERATURE1"};
            break;
        case 3:
            v.ReadAll(f.latent_heat_lower_temperature, f.latent_heat_upper_temperature,
                      f.heat_capacity_curve);
            f.heat_capacity_variables = {"PRESSURE1", "TEMPERATURE1", "SATURATION1"};
            f.enthalpy_variables = {"TEMPERATURE1"};
            break;
        case 4:
            v.ReadAll(f.latent_heat_lower_temperature, f.latent_heat_upper_temperature,
                      f.specific_heat_capacity, f.latent_heat);
            f.heat_capacity_variables = {"PRESSURE1", "TEMPERATURE1", "SATURATION1"};
            f.enthalpy_variables = {"TEMPERATURE1"};
            break;
        case 10:  // mixture: the temperature is T0 without heat transport
            f.heat_capacity_variables = {"PRESSURE1"};
            AppendTemperatureWithHeat(f.heat_capacity_variables);
            break;
        default:
            // Other numbers, such as the curve model 5, pass without a report, with no parameters
            // read and both lists empty.
            break;
    }
}

void ReadHeatConductivity(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(f.heat_conductivity_model);
    f.heat_conductivity_variables.clear();
    std::string a, b;
    switch (f.heat_conductivity_model)
    {
        case 0:
            v.Read(a);
            break;
        case 1:
            v.Read(f.heat_conductivity);
            break;
        case 2:
            v.Read(f.reference_concentration);
            f.heat_conductivity_variables = {"PRESSURE1", "TEMPERATURE1"};
            break;
        case 3:
            ReadEosVariableWords(v, a, b);
            f.heat_conductivity_variables = {a, b};
            break;
        case 10:  // mixture: the temperature is T0 without heat transport
            f.heat_conductivity_variables = {"PRESSURE1"};
            AppendTemperatureWithHeat(f.heat_conductivity_variables);
            break;
        default:
            break;
    }
}

// The line holds two pairs, model and step, first for the pressure and then for the temperature.
// "3 100 1 0" passes: the last 0 belongs to model 1, where the field is the derivative itself and
// may be zero. "3 0 1 0" is reported.
void ReadCompressibility(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.ReadAll(f.compressibility_pressure_model, f.compressibility_pressure_step,
              f.compressibility_temperature_model, f.compressibility_temperature_step);
    // The central difference of model 3 divides by its step.
    if ((f.compressibility_pressure_model == 3 && f.compressibility_pressure_step <= 0) ||
        (f.compressibility_temperature_model == 3 && f.compressibility_temperature_step <= 0))
        scan.Fail("the finite-difference step of model 3 must be positive");
}

void ReadTemperature(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    double t = f.reference_temperature;
    // One or two numbers: the last one read is the reference temperature.
    while (v.Read(t)) f.reference_temperature = t;
}

void ReadPhaseDiffusion(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(f.diffusion_model);
    std::string word;
    if (f.diffusion_model == 0)
        v.Read(word);
    else if (f.diffusion_model == 1)
        v.Read(f.diffusion_coefficient);
}

void ReadFluidName(CFluidProperties& f, BlockScan& scan)
{
    LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(f.fluid_name);
    f.LoadEOSCoefficients(f.fluid_name);
}

void ReadNonGravity(CFluidProperties& f, BlockScan&)
{
    f.gravity_on = false;
}

void ReadGravity(CFluidProperties&, BlockScan& scan)
{
    // Sets the global, not a member, so the value holds for all phases and the last block that
    // gives it wins.
    LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(gravity_constant);
}

void ReadSuperCompressibility(CFluidProperties& f, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    // Values fill the array in file order up to the first one missing; with two numbers, slots 2
    // to 4 keep their values, zero by default.
    for (double& value : f.super_compressibility)
        if (!v.Read(value)) break;
}

// Tested in this order; the first keyword the line holds is taken.
const KeywordTable<CFluidProperties> kFluidTable{{
    {"$FLUID_TYPE", ReadMaterialMember<CFluidProperties, &CFluidProperties::fluid_type>},
    {"$FLUID_NAME", ReadFluidName},
    {"$COMPRESSIBILITY", ReadCompressibility},
    {"$DAT_TYPE", ReadMaterialMember<CFluidProperties, &CFluidProperties::fluid_type>},
    {"$NON_GRAVITY", ReadNonGravity},
    {"$DENSITY", ReadDensity},
    {"$TEMPERATURE", ReadTemperature},
    {"$VISCOSITY", ReadViscosity},
    {"$SPECIFIC_HEAT_CAPACITY", ReadHeatCapacity},
    {"$HEAT_CONDUCTIVITY", ReadHeatConductivity},
    {"$PHASE_DIFFUSION", ReadPhaseDiffusion},
    {"$GRAVITY", ReadGravity},
    {"$SUPER_COMPRESSIBILITY", ReadSuperCompressibility},
}};
}  // namespace

// ScanBlock runs the reader of the matching table entry on this object. The leading "$" matters in
// that match: without it, the earlier "COMPRESSIBILITY" entry would also be found in a
// "$SUPER_COMPRESSIBILITY" line.
KeywordFile::Position CFluidProperties::Read(KeywordFile& file)
{
    return ScanBlock(*this, file, kFluidTable);
}

// ReadBlocks calls the lambda for the "#FLUID_PROPERTIES" blocks; it builds one fluid and returns
// where the block ended. Fluids are appended to what fluid_properties already holds, so a second
// read without MFPClear would continue the phase numbers.
bool MFPRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".mfp", "MFPRead");
    if (!file.IsOpen()) return false;
    std::cout << "MFPRead" << std::endl;
    const bool stopped = ReadBlocks(
        file, {"#FLUID_PROPERTIES"},
        [&]
        {
            // Tested before the block is read: sizes 0 to 2 leave room, and a fourth block finds
            // size 3.
            if (fluid_properties.size() >= static_cast<std::size_t>(kMaxFluidPhases))
                file.Fail("#FLUID_PROPERTIES", "more than " + std::to_string(kMaxFluidPhases) +
                                                   " fluid phases; a model holds at most " +
                                                   std::to_string(kMaxFluidPhases));
            auto fluid = std::make_unique<CFluidProperties>();
            fluid->file_base_path = base_path;
            const KeywordFile::Position end = fluid->Read(file);
            // The size before the push is the index the fluid is about to take, 0 for the first.
            // It is set after Read, so the keyword readers still see the default phase.
            fluid->phase = static_cast<int>(fluid_properties.size());
            fluid_properties.push_back(std::move(fluid));
            return end;
        });
    if (!stopped && fluid_properties.empty())
        ExitWithError("Error in MFPRead: no MFP data in " + file.Path());
    // Checked once all blocks are in, since "$FLUID_NAME" or "$SUPER_COMPRESSIBILITY" may follow
    // the "$DENSITY" that needs it.
    MFPCheckEquationOfStateData();
    return true;
}
