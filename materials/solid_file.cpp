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
std::unique_ptr<Math_Group::Matrix> TableOf(LineValues& v, const BlockScan& scan)
{
    long n = 0;
    v.Read(n);
    const std::vector<std::array<double, 2>> rows = ReadTwoColumnTable(scan, n);
    auto m = std::make_unique<Math_Group::Matrix>(static_cast<int>(rows.size()), 2);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        m->At(static_cast<int>(i), 0) = rows[i][0];
        m->At(static_cast<int>(i), 1) = rows[i][1];
    }
    return m;
}

void ReadName(CSolidProperties& s, BlockScan& scan)
{
    LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(s.name);
}

void ReadSwellingPressureType(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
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

void ReadDensity(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(s.density_model);
    if (s.density_model == 0) s.density_data = TableOf(v, scan);
    if (s.density_model == 1) s.density_data = ValuesColumn(v, 1);
}

// A word, which names the value, then the value.
template <double CSolidProperties::*Member>
void ReadNamedValue(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    std::string word;
    v.Read(word);
    v.Read(s.*Member);
}

void ReadCapacity(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(s.capacity_model);
    switch (s.capacity_model)
    {
        case 0:
            s.capacity_data = TableOf(v, scan);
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

void ReadConductivity(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(s.conductivity_model);
    std::vector<std::string>& names = s.conductivity_variable_names;
    switch (s.conductivity_model)
    {
        case 0:
            s.conductivity_data = TableOf(v, scan);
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
            s.conductivity_data = TableOf(v, scan);
            break;
        default:
            break;
    }
}

void ReadConductivityTensor(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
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
        scan.Fail("Error in CSolidProperties::Read: no valid thermal conductivity "
                           "tensor type (\"" +
                               word + "\")");
    s.conductivity_tensor_type = form == 'A' ? 2 : 1;
    v.Read(s.conductivity_tensor_dimension);
    const int d = s.conductivity_tensor_dimension;
    if (d == 0 || d < 1 || d > 3)
        scan.Fail("Error in CSolidProperties::Read: no tensor dimension (" +
                               std::to_string(d) + ")");
    // Anisotropic: d x d entries row by row; orthotropic: the d diagonal
    // entries.
    const int entries = d == 1 ? 0 : (form == 'A' ? d * d : d);
    for (int i = 0; i < entries; ++i)
        if (!v.Read(s.conductivity_tensor[i])) break;
}

void ReadYoungsModulus(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(s.youngs_modulus_model);
    const int m = s.youngs_modulus_model;
    if (m == 0) s.youngs_modulus_data = TableOf(v, scan);
    if (m == 1) s.youngs_modulus_data = ValuesColumn(v, 1);
    // E0, a, b
    if (m == 2) s.youngs_modulus_data = ValuesColumn(v, 3);
    // in-plane and cross-plane moduli, cross-plane Poisson's ratio and shear
    // modulus, three orientation values
    if (m >= 10 && m <= 13) s.youngs_modulus_data = ValuesColumn(v, 7);
    if (m == 0 || m == 1 || m == 2 || (m >= 10 && m <= 13))
        s.youngs_modulus_data_source = YoungsModulusData::youngs_modulus;
}

void ReadStressUnit(CSolidProperties& s, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    std::string word;
    v.Read(word);
    if (word == "MegaPascal")
        s.stress_unit_gravity = 9.81e-6;
    else if (word.rfind("KiloPascal", 0) == 0)
        s.stress_unit_gravity = 0.00981;
}

void ReadStressTolerance(CSolidProperties& s, BlockScan& scan)
{
    LineValues(ReadValueLine(scan), &scan.file, scan.keyword)
        .ReadAll(s.stress_tolerance_1, s.stress_tolerance_2);
}

void ReadPlasticity(CSolidProperties& s, BlockScan& scan)
{
    // The model line: its first word names the model; NORETURNMAPPING
    // anywhere on it selects the Drucker-Prager variant without return
    // mapping.
    const std::string line = ReadValueLine(scan);
    std::string word;
    LineValues(line, &scan.file, scan.keyword).Read(word);
    int rows = 0;
    if (Holds(word, "DRUCKER-PRAGER"))
    {
        s.plasticity_model = Holds(line, "NORETURNMAPPING") ? 10 : 1;
        rows = 5;
    }
    else if (Holds(word, "SINGLE_YIELD_SURFACE"))
    {
        s.plasticity_model = 2;
        rows = 23;
    }
    else if (Holds(word, "CAM-CLAY"))
    {
        s.plasticity_model = 3;
        rows = 10;
    }
    else
        scan.Fail("unknown plasticity model \"" + word +
                               "\" (DRUCKER-PRAGER, SINGLE_YIELD_SURFACE or CAM-CLAY)");
    // One parameter per line, the first value of the line.
    s.plasticity_data = Column(rows);
    for (int i = 0; i < rows; ++i)
    {
        LineValues v = scan.Values(ReadListLine(scan, i, rows));
        if (!v.Read(s.plasticity_data->At(i)))
            scan.Fail("parameter " + std::to_string(i + 1) + " of " +
                                   std::to_string(rows) + " is not a number");
    }
}

// The creep models named on the keyword line, each with its own value line.
void ReadCreepModels(CSolidProperties& s, BlockScan& scan)
{
    const std::string line = scan.line;
    auto values = [&](int rows, int cols)
    {
        LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
        s.creep_data = std::make_unique<Math_Group::Matrix>(rows, cols);
        for (int i = 0; i < rows; ++i)
            if (!v.Read(s.creep_data->At(i, 0))) break;
    };
    if (Holds(line, "NORTON"))
    {
        s.creep_model = 1;
        values(2, 1);
    }
    if (Holds(line, "PEXA"))
    {
        s.creep_model = 2;
        values(3, 1);
    }
    if (Holds(line, "LUBBY2"))
    {
        s.creep_model = 1000;
        values(7, 2);
    }
}

// Lines without their comment, blanks and surrounding ':', each tested for
// every keyword in this order ("$NAME" alone ends the tests of its line).
const KeywordTable<CSolidProperties> kSolidTable{
    {
        {"$NAME", ReadName, Match::Anywhere, nullptr, kLastRule},
        {"$SWELLING_PRESSURE_TYPE", ReadSwellingPressureType},
        {"$DENSITY", ReadDensity},
        {"$THERMAL", ReadNamedValue<&CSolidProperties::thermal_expansion>},
        {"CAPACITY", ReadCapacity},
        {"CONDUCTIVITY", ReadConductivity, Match::WholeLine},
        {"CONDUCTIVITY_TENSOR", ReadConductivityTensor},
        {"$ELASTICITY", ReadNamedValue<&CSolidProperties::poisson_ratio>},
        {"$EXCAVATION", ReadMaterialMember<CSolidProperties, &CSolidProperties::excavation_curve>},
        {"YOUNGS_MODULUS", ReadYoungsModulus},
        {"$CREEP", ReadCreepModels},
        {"$BIOT_CONSTANT", ReadMaterialMember<CSolidProperties, &CSolidProperties::biot_constant>},
        {"$STRESS_INTEGRATION_TOLERANCE", ReadStressTolerance},
        {"$STRESS_UNIT", ReadStressUnit},
        {"$PLASTICITY", ReadPlasticity},
    },
    BlockEnd::DataMark,
    KeywordText::Stripped,
    KeywordTests::EveryMatch,
    ':',
};
}  // namespace

KeywordFile::Position CSolidProperties::Read(KeywordFile& file)
{
    return ScanBlock(*this, file, kSolidTable);
}

bool MSPRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".msp", "MSPRead");
    if (!file.IsOpen()) return false;
    std::cout << "MSPRead" << std::endl;
    ReadBlocks(file, {"#SOLID_PROPERTIES"},
               [&]
               {
                   auto solid = std::make_unique<CSolidProperties>();
                   solid->file_base_name = base_path;
                   solid->block_line = file.LineNumber();
                   const KeywordFile::Position end = solid->Read(file);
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

