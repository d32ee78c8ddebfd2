// The solid file: MSPRead, the block reader of CSolidProperties and the list
// of solids.
//
// Every line of a block is tested for every keyword of the table ("$NAME"
// alone ends the tests of its line); "CONDUCTIVITY" must be the whole line,
// so that "CONDUCTIVITY_TENSOR" does not take it. Values stand on the line
// after the keyword; tables and parameter lists on the lines after that.
#include <iostream>
#include <string>

#include "control/base/messages.h"
#include "materials/model_input.h"
#include "materials/solid_properties.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CSolidProperties>> solid_properties;

namespace
{
constexpr const char* kReader = "Error in CSolidProperties::Read";

std::unique_ptr<Math_Group::Matrix> Column(int rows)
{
    return std::make_unique<Math_Group::Matrix>(rows, 1);
}

// The rest of a value line read into rows 0.. of a new column.
std::unique_ptr<Math_Group::Matrix> ValuesColumn(LineValues& v, int rows)
{
    auto m = Column(rows);
    for (int i = 0; i < rows; ++i)
        if (!v.Read(m->At(i))) break;
    return m;
}

// A count on the value line, then that many rows (x, y).
std::unique_ptr<Math_Group::Matrix> TableOf(LineValues& v, KeywordFile& file, const char* kw)
{
    long n = 0;
    v.Read(n);
    const std::vector<std::array<double, 2>> rows = ReadTwoColumnTable(kReader, file, kw, n);
    auto m = std::make_unique<Math_Group::Matrix>(static_cast<int>(rows.size()), 2);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        m->At(static_cast<int>(i), 0) = rows[i][0];
        m->At(static_cast<int>(i), 1) = rows[i][1];
    }
    return m;
}

void ReadName(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues(ReadValueLine(file, kw), &file, kw).Read(s.name);
}

void ReadSwellingPressureType(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    v.Read(s.swelling_pressure_type);
    const int t = s.swelling_pressure_type;
    if (t == 1 || t == 2) v.Read(s.swelling_pressure);
    if (t != 3 && t != 4) return;
    if (!FindProcessByTypeName("MULTI_PHASE_FLOW") && !FindProcessByTypeName("RICHARDS_FLOW"))
        ExitWithError("No multi-phase flow coupled. The thermal elatic model can only be used in "
                      "H2 coupled proccess.\nQuit the simulation now!");
    // The swelling parameters share the Young's modulus data.
    s.youngs_modulus_data = Column(9);
    s.youngs_modulus_data_source = YoungsModulusData::swelling;
    for (int i = 0; i < (t == 3 ? 6 : 3); ++i)
        if (!v.Read(s.youngs_modulus_data->At(i))) break;
}

void ReadDensity(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    v.Read(s.density_model);
    if (s.density_model == 0) s.density_data = TableOf(v, file, kw);
    if (s.density_model == 1) s.density_data = ValuesColumn(v, 1);
}

// A word, which names the value, then the value.
template <double CSolidProperties::*Member>
void ReadNamedValue(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    std::string word;
    v.Read(word);
    v.Read(s.*Member);
}

void ReadCapacity(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    v.Read(s.capacity_model);
    switch (s.capacity_model)
    {
        case 0:
            s.capacity_data = TableOf(v, file, kw);
            break;
        case 1:
            s.capacity_data = ValuesColumn(v, 1);
            break;
        case 2:
            // below, above, start and width of the interval, latent heat
            s.capacity_data = ValuesColumn(v, 5);
            break;
        default:
            break;
    }
}

void ReadConductivity(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    v.Read(s.conductivity_model);
    std::vector<std::string>& names = s.conductivity_variable_names;
    switch (s.conductivity_model)
    {
        case 0:
            s.conductivity_data = TableOf(v, file, kw);
            names.push_back("TEMPERATURE1");
            break;
        case 1:
            s.conductivity_data = ValuesColumn(v, 1);
            break;
        case 2:
            // below, above, start and width of the interval
            s.conductivity_data = ValuesColumn(v, 4);
            names.push_back("TEMPERATURE1");
            names.push_back("SATURATION1");
            break;
        case 3:
            names.push_back("TEMPERATURE1");
            names.push_back("SATURATION1");
            break;
        case 4:
            s.conductivity_data = TableOf(v, file, kw);
            break;
        default:
            break;
    }
}

void ReadConductivityTensor(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    v.Read(s.conductivity_tensor_type_name);
    s.conductivity_tensor_dimension = 0;
    const std::string& word = s.conductivity_tensor_type_name;
    const char form = word.empty() ? '\0' : word[0];
    if (form == 'I')
    {
        s.conductivity_tensor_type = 0;
        v.Read(s.conductivity_tensor[0]);
        s.conductivity_tensor[1] = s.conductivity_tensor[2] = s.conductivity_tensor[0];
        return;
    }
    if (form != 'A' && form != 'O')
        MaterialInputError(kReader, file, kw,
                           "Error in CSolidProperties::Read: no valid thermal conductivity "
                           "tensor type (\"" +
                               word + "\")");
    s.conductivity_tensor_type = form == 'A' ? 2 : 1;
    v.Read(s.conductivity_tensor_dimension);
    const int d = s.conductivity_tensor_dimension;
    if (d == 0 || d < 1 || d > 3)
        MaterialInputError(kReader, file, kw,
                           "Error in CSolidProperties::Read: no tensor dimension (" +
                               std::to_string(d) + ")");
    // Anisotropic: d x d entries row by row; orthotropic: the d diagonal
    // entries.
    const int entries = d == 1 ? 0 : (form == 'A' ? d * d : d);
    for (int i = 0; i < entries; ++i)
        if (!v.Read(s.conductivity_tensor[i])) break;
}

void ReadYoungsModulus(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    v.Read(s.youngs_modulus_model);
    const int m = s.youngs_modulus_model;
    if (m == 0) s.youngs_modulus_data = TableOf(v, file, kw);
    if (m == 1) s.youngs_modulus_data = ValuesColumn(v, 1);
    // E0, a, b
    if (m == 2) s.youngs_modulus_data = ValuesColumn(v, 3);
    // in-plane and cross-plane moduli, cross-plane Poisson's ratio and shear
    // modulus, three orientation values
    if (m >= 10 && m <= 13) s.youngs_modulus_data = ValuesColumn(v, 7);
    if (m == 0 || m == 1 || m == 2 || (m >= 10 && m <= 13))
        s.youngs_modulus_data_source = YoungsModulusData::youngs_modulus;
}

void ReadStressUnit(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues v(ReadValueLine(file, kw), &file, kw);
    std::string word;
    v.Read(word);
    if (word == "MegaPascal")
        s.stress_unit_gravity = 9.81e-6;
    else if (word.rfind("KiloPascal", 0) == 0)
        s.stress_unit_gravity = 0.00981;
}

void ReadStressTolerance(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    LineValues(ReadValueLine(file, kw), &file, kw)
        .ReadAll(s.stress_tolerance_1, s.stress_tolerance_2);
}

void ReadPlasticity(CSolidProperties& s, KeywordFile& file, const char* kw)
{
    std::string word;
    LineValues(ReadValueLine(file, kw), &file, kw).Read(word);
    int rows = 0;
    if (HoldsKeyword(word, "DRUCKER-PRAGER"))
    {
        s.plasticity_model = HoldsKeyword(word, "NORETURNMAPPING") ? 10 : 1;
        rows = 5;
    }
    else if (HoldsKeyword(word, "SINGLE_YIELD_SURFACE"))
    {
        s.plasticity_model = 2;
        rows = 23;
    }
    else if (HoldsKeyword(word, "CAM-CLAY"))
    {
        s.plasticity_model = 3;
        rows = 10;
    }
    else
        MaterialInputError(kReader, file, kw,
                           "unknown plasticity model \"" + word +
                               "\" (DRUCKER-PRAGER, SINGLE_YIELD_SURFACE or CAM-CLAY)");
    // One parameter per line, the first value of the line.
    s.plasticity_data = Column(rows);
    for (int i = 0; i < rows; ++i)
    {
        LineValues v(ReadListLine(kReader, file, kw, i, rows), &file, kw);
        if (!v.Read(s.plasticity_data->At(i)))
            MaterialInputError(kReader, file, kw,
                               "parameter " + std::to_string(i + 1) + " of " +
                                   std::to_string(rows) + " is not a number");
    }
}

// The creep models named on the keyword line, each with its own value line.
void ReadCreepModels(CSolidProperties& s, KeywordFile& file, const std::string& line)
{
    const char* kw = "$CREEP";
    auto values = [&](int rows, int cols)
    {
        LineValues v(ReadValueLine(file, kw), &file, kw);
        s.creep_data = std::make_unique<Math_Group::Matrix>(rows, cols);
        for (int i = 0; i < rows; ++i)
            if (!v.Read(s.creep_data->At(i, 0))) break;
    };
    if (HoldsKeyword(line, "NORTON"))
    {
        s.creep_model = 1;
        values(2, 1);
    }
    if (HoldsKeyword(line, "PEXA"))
    {
        s.creep_model = 2;
        values(3, 1);
    }
    if (HoldsKeyword(line, "LUBBY2"))
    {
        s.creep_model = 1000;
        values(7, 2);
    }
}

// Tested in this order, every keyword a line holds.
const MaterialKeyword<CSolidProperties> kSolidKeywords[] = {
    {"$NAME", ReadName, nullptr, KeywordMatch::Anywhere, true},
    {"$SWELLING_PRESSURE_TYPE", ReadSwellingPressureType},
    {"$DENSITY", ReadDensity},
    {"$THERMAL", ReadNamedValue<&CSolidProperties::thermal_expansion>},
    {"CAPACITY", ReadCapacity},
    {"CONDUCTIVITY", ReadConductivity, nullptr, KeywordMatch::WholeLine},
    {"CONDUCTIVITY_TENSOR", ReadConductivityTensor},
    {"$ELASTICITY", ReadNamedValue<&CSolidProperties::poisson_ratio>},
    {"$EXCAVATION", ReadMember<CSolidProperties, &CSolidProperties::excavation_curve>},
    {"YOUNGS_MODULUS", ReadYoungsModulus},
    {"$CREEP", nullptr, nullptr, KeywordMatch::Anywhere, false, ReadCreepModels},
    {"$BIOT_CONSTANT", ReadMember<CSolidProperties, &CSolidProperties::biot_constant>},
    {"$STRESS_INTEGRATION_TOLERANCE", ReadStressTolerance},
    {"$STRESS_UNIT", ReadStressUnit},
    {"$PLASTICITY", ReadPlasticity},
};
}  // namespace

KeywordFile::Position CSolidProperties::Read(KeywordFile& file)
{
    return ReadMaterialBlock(*this, file, kSolidKeywords, KeywordTests::EveryMatch, ':');
}

bool MSPRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".msp");
    if (!file.IsOpen()) return false;
    std::cout << "MSPRead" << std::endl;
    ReadMaterialBlocks(file, "#SOLID_PROPERTIES",
                       [&]
                       {
                           auto solid = std::make_unique<CSolidProperties>();
                           solid->file_base_name = base_path;
                           solid->block_line = file.LineNumber();
                           KeywordFile::Position end = solid->Read(file);
                           solid_properties.push_back(std::move(solid));
                           return end;
                       });
    return true;
}

void MSPClear()
{
    solid_properties.clear();
}

CSolidProperties* SolidOfGroup(long group)
{
    if (group < 0 || group >= static_cast<long>(solid_properties.size())) return nullptr;
    return solid_properties[static_cast<std::size_t>(group)].get();
}

