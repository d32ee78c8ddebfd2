// The medium file: MMPRead and the block reader of CMediumProperties.
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "materials/medium_properties.h"
#include "materials/model_input.h"

namespace
{
// The model base path of the medium file being read (its path without
// ".mmp").
std::string BasePathOf(const KeywordFile& file)
{
    const std::string& path = file.Path();
    const std::string extension = ".mmp";
    // The length is tested first because the sizes are unsigned: for a path shorter than four
    // characters the subtraction would wrap to a huge start position. "run/model.mmp" gives
    // "run/model"; a path with another ending comes back whole.
    if (path.size() >= extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
        return path.substr(0, path.size() - extension.size());
    return path;
}

// Constructing one reads the next value line of the block, so a handler makes one object per data
// line it expects; ReadPermeabilitySaturation makes one per fluid phase inside its loop.
struct ValueLine
{
    explicit ValueLine(BlockScan& scan) : values(ReadValueLine(scan), &scan.file, scan.keyword) {}
    LineValues values;
};

// Reads up to n values of the line into the array, from its first entry;
// answers how many it read.
template <std::size_t N>
std::size_t ReadArray(LineValues& v, std::array<double, N>& target, std::size_t n)
{
    std::size_t read = 0;
    // The bounds are tested before Read, so a full target neither takes a further value from the
    // line nor is written past its end. The loop stops at the first value that cannot be read, and
    // the entries after that one keep what they held.
    while (read < n && read < N && v.Read(target[read]))
        ++read;
    return read;
}

// The model number of the line and the values of that model, their count
// from the table by model; a model outside the table is reported with the
// message and false is returned.
template <std::size_t N, std::size_t M>
bool ReadCountedModel(LineValues& v, int& model, std::array<double, N>& values,
                      const int (&counts)[M], BlockScan& scan, const char* message)
{
    // The length of the count table is the range of valid models: eight counts admit 0 to 7. A
    // caller may index a further table by the model once true is returned.
    v.Read(model);
    if (model < 0 || static_cast<std::size_t>(model) >= M)
    {
        ReportMaterialInput(scan, message);
        return false;
    }
    ReadArray(v, values, static_cast<std::size_t>(counts[model]));
    return true;
}

// Lines of a geometry type and name, up to the next keyword line (left to
// the keyword loop) or the end of the file.
void ReadGeoType(CMediumProperties& m, BlockScan& scan)
{
    KeywordFile& file = scan.file;
    for (;;)
    {
        // The position is taken before the line is read, because the line has to be read to tell
        // whether it is a keyword; Seek can then return to its start.
        KeywordFile::Position position = file.Tell();
        std::string line = ReadCommentedLine(file);
        if (line.empty()) return;
        LineValues v(line);
        std::string type, name;
        v.ReadAll(type, name);
        if (HasSubkeywordMark(type) || HasKeywordMark(type))
        {
            file.Seek(position);
            return;
        }
        // With several lines the type and geo_name end up as those of the last line that gives
        // them, while geo_name_list collects the names in file order. A line without a name
        // replaces the type and leaves both name members alone.
        m.geo_type_name = type;
        if (!name.empty())
        {
            m.geo_name = name;
            m.geo_name_list.push_back(name);
        }
    }
}

// The dimension sizes the tensors (at most 3 x 3).
void ReadGeometryDimension(CMediumProperties& m, BlockScan& scan)
{
    // ReadTensorValues takes its value counts from this member, so $GEOMETRY_DIMENSION has to
    // stand before an ORTHOTROPIC or ANISOTROPIC tensor in the block.
    LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(m.geo_dimension);
    if (m.geo_dimension < 1 || m.geo_dimension > 3)
        scan.Fail(std::to_string(m.geo_dimension) + " is not 1, 2 or 3");
}

void ReadGeometryArea(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    std::string word;
    // The first word is taken as text so that it can be compared with FILE before it is parsed as
    // the area. A line without a word leaves both area members as they are.
    if (!line.values.Read(word)) return;
    if (word == "FILE")
    {
        std::string name;
        if (line.values.Read(name))
            m.geo_area_file = ModelRelativePath(BasePathOf(scan.file), name);
        return;
    }
    if (!ParseDouble(word, m.geo_area)) scan.Fail(NumberProblem(word, "a number"));
}

void ReadPorosity(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    v.Read(m.porosity_model);
    m.porosity_variable_names.clear();
    switch (m.porosity_model)
    {
        case 0:
        case 7:
            v.Read(m.porosity_curve);
            break;
        case 1:
        case 11:
            v.Read(m.porosity);
            break;
        case 2:
            v.Read(m.porosity);
            ReadArray(v, m.porosity_model_values, 3);
            m.porosity_variable_names = {"PRESSURE1"};
            break;
        case 3:
        case 5:
            v.Read(m.porosity);
            ReadArray(v, m.porosity_model_values, 6);
            m.porosity_variable_names = {"SATURATION2", "TEMPERATURE1"};
            break;
        case 4:
            v.Read(m.porosity);
            // The porosity counts as the first value after the model number, so entry 3 of the
            // array is the fifth value named in the message below. The negated comparison there
            // rejects a NaN along with zero and negative values.
            ReadArray(v, m.porosity_model_values, 7);
            m.porosity_variable_names = {"SATURATION1", "TEMPERATURE1"};
            // The Debye length divides by the ion concentration.
            if (!(m.porosity_model_values[3] > 0.0))
                scan.Fail("porosity model 4 needs a positive ion concentration (fifth value)");
            break;
        case 6:
            v.Read(m.porosity);
            ReadArray(v, m.porosity_model_values, 7);
            m.porosity_variable_names = {"SATURATION2", "TEMPERATURE1"};
            break;
        case 10:
        {
            v.Read(m.porosity);
            int n = 0;
            v.Read(n);
            // n + 1 values: the array holds 14.
            constexpr int kMaxPhases =
                static_cast<int>(std::tuple_size<decltype(m.porosity_model_values)>::value) - 1;
            // The limit follows the array length: 14 entries allow n up to 13, because one value
            // more than n is read; n = 2 reads three values.
            if (n < 0 || n > kMaxPhases)
                scan.Fail("porosity model 10 takes 0 to " + std::to_string(kMaxPhases) +
                          " solid phases, not " + std::to_string(n));
            ReadArray(v, m.porosity_model_values, static_cast<std::size_t>(n) + 1);
            break;
        }
        default:
            ReportMaterialInput(scan, "Error in MMPRead: no valid porosity model", true);
    }
    // Models 0 and 7 read a curve number and no porosity, and so does model 10 apart from its
    // first value; where the line gives none, this tests the value the medium already holds.
    CheckNotNegative(scan, "porosity", m.porosity);
}

void ReadVolumeModel(int& model, double& value, BlockScan& scan, const char* message)
{
    ValueLine line(scan);
    line.values.ReadAll(model, value);
    if (model != 1 && model != 2) ReportMaterialInput(scan, message);
}

void ReadVolMat(CMediumProperties& m, BlockScan& scan)
{
    ReadVolumeModel(m.vol_mat_model, m.vol_mat, scan, "Error in MMPRead: no valid vol_mat_model");
}

void ReadVolBio(CMediumProperties& m, BlockScan& scan)
{
    ReadVolumeModel(m.vol_bio_model, m.vol_bio, scan, "Error in MMPRead: no valid vol_bio_model");
}

// "ORTHOTROPIC" and "ANISOTROPIC" values: the count depends on the
// dimension (none for a dimension other than 2 or 3).
void ReadTensorValues(CMediumProperties& m, LineValues& v, std::array<double, 9>& tensor,
                      bool anisotropic, BlockScan& scan, const char* what)
{
    if (m.geo_dimension == 0)
        ReportMaterialInput(scan, "Error in CMediumProperties::Read: no geometric dimension");
    std::size_t n = 0;
    // In dimension 3 an orthotropic line gives 3 values and an anisotropic one 9; in dimension 2
    // the counts are 2 and 4. In dimension 1 n stays 0, so nothing is read and the checks below
    // have nothing to test.
    if (m.geo_dimension == 2)
        n = anisotropic ? 4 : 2;
    else if (m.geo_dimension == 3)
        n = anisotropic ? 9 : 3;
    const std::size_t read = ReadArray(v, tensor, n);
    if (read < n)
        scan.Fail(std::string(anisotropic ? "ANISOTROPIC" : "ORTHOTROPIC") + " needs " +
                  std::to_string(n) + " values of the " + what + " in dimension " +
                  std::to_string(m.geo_dimension) + ", the line gives " + std::to_string(read));
    // The diagonal of the tensor (row by row for ANISOTROPIC).
    const std::size_t d = static_cast<std::size_t>(m.geo_dimension);
    // Orthotropic values lie side by side from entry 0, while in an anisotropic tensor the
    // diagonal entries are d + 1 apart: 0 and 3 for d = 2, and 0, 4 and 8 for d = 3. Off-diagonal
    // values may be negative and are not tested.
    for (std::size_t i = 0; i < n && i < d; ++i)
        CheckNotNegative(scan, what, tensor[anisotropic ? i * (d + 1) : i]);
}

// "$TORTUOSITY" and "$PERMEABILITY_TENSOR": the first character of the
// word selects the form; the values follow on the same line.
void ReadTensorWord(CMediumProperties& m, BlockScan& scan, bool tortuosity)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    // The references pick the tortuosity or the permeability members once, so the switch below
    // serves both keywords. The whole word is stored as the type name, although its first letter
    // alone selects the form.
    std::string& word =
        tortuosity ? m.tortuosity_tensor_type_name : m.permeability_tensor_type_name;
    int& type = tortuosity ? m.tortuosity_tensor_type : m.permeability_tensor_type;
    int& model = tortuosity ? m.tortuosity_model : m.permeability_model;
    std::array<double, 9>& tensor = tortuosity ? m.tortuosity_tensor : m.permeability_tensor;
    v.Read(word);
    const char form = word.empty() ? '\0' : word[0];
    switch (form)
    {
        case '1':  // a single tortuosity
            // The digit forms belong to the tortuosity; for a permeability they leave the switch
            // and are reported as no valid type.
            if (!tortuosity) break;
            model = 1;
            v.Read(tensor[0]);
            return;
        case '0':
            if (!tortuosity) break;
            return;
        case 'I':  // ISOTROPIC
            type = 0;
            model = 1;
            if (!v.Read(tensor[0]))
                scan.Fail(std::string("ISOTROPIC needs the value of the ") +
                          (tortuosity ? "tortuosity" : "permeability"));
            CheckNotNegative(scan, tortuosity ? "tortuosity" : "permeability", tensor[0]);
            // The one value fills the first three entries, the layout that ORTHOTROPIC uses in
            // dimension 3: a value of 2 gives 2, 2, 2, and the other six entries are left alone.
            tensor[1] = tensor[2] = tensor[0];
            return;
        case 'O':  // ORTHOTROPIC
        case 'A':  // ANISOTROPIC; the permeability keeps its model
            type = form == 'O' ? 1 : 2;
            if (tortuosity) model = 1;
            ReadTensorValues(m, v, tensor, form == 'A', scan,
                             tortuosity ? "tortuosity" : "permeability");
            return;
        case 'F':  // FILE
            model = 2;
            v.Read(m.permeability_file);
            return;
        default:
            break;
    }
    ReportMaterialInput(scan, tortuosity ? "Error in MMPRead: no valid tortuosity tensor type"
                                         : "Error in MMPRead: no valid permeability tensor type");
}

void ReadTortuosity(CMediumProperties& m, BlockScan& scan)
{
    ReadTensorWord(m, scan, true);
}

void ReadFlowLinearity(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    v.Read(m.flowlinearity_model);
    switch (m.flowlinearity_model)
    {
        case 0:
            break;
        case 1:
            v.Read(m.flowlinearity_values[0]);
            break;
        case 2:
            ReadArray(v, m.flowlinearity_values, 3);
            // Added without a search for an earlier entry: when $STORAGE or
            // $PERMEABILITY_FUNCTION_PRESSURE also asks for the pressure, the name stands in the
            // list more than once.
            m.flow_variable_names.push_back("PRESSURE1");
            break;
        default:
            ReportMaterialInput(scan, "Error in MMPRead: no valid flow linearity model");
    }
}

void ReadStorage(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    // Values per model, and whether the model reads the pressure.
    static constexpr int kCounts[] = {1, 1, 4, 3, 4, 4, 9, 3};
    // Indexed by the same model number as kCounts, so a new model needs an entry in both tables.
    // The range check in ReadCountedModel sees the length of kCounts alone.
    static constexpr bool kPressure[] = {true, false, false, false, true, true, true, false};
    if (!ReadCountedModel(line.values, m.storage_model, m.storage_model_values, kCounts, scan,
                          "Error in MMPRead: no valid storativity model"))
        return;
    if (kPressure[m.storage_model]) m.flow_variable_names.push_back("PRESSURE1");
    // Model 1: the specific storage itself.
    if (m.storage_model == 1) CheckNotNegative(scan, "storage", m.storage_model_values[0]);
    if (m.storage_model == 7)
    {
        // (1 - a b) a / b / c
        const double a = m.storage_model_values[0], b = m.storage_model_values[1],
                     c = m.storage_model_values[2];
        // The derived value replaces the second input in place, so b is no longer available
        // afterwards, while a and c stay. With a = 0.8, b = 0.5 and c = 2 entry 1 becomes 0.6 *
        // 0.8 / 0.5 / 2 = 0.48. Both b and c are divisors and must not be 0.
        m.storage_model_values[1] = (1.0 - a * b) * a / b / c;
    }
}

void ReadConductivityModel(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    v.Read(m.conductivity_model);
    switch (m.conductivity_model)
    {
        case 0:
        case 2:
        case 3:
            break;
        case 1:
            v.Read(m.conductivity);
            break;
        default:
            ReportMaterialInput(scan, "Error in MMPRead: no valid conductivity model");
    }
}

void ReadUnconfined(CMediumProperties& m, BlockScan&)
{
    // The keyword itself is the switch: no data line is read for it.
    m.unconfined_flag = 1;
}

void ReadPermeabilityTensor(CMediumProperties& m, BlockScan& scan)
{
    ReadTensorWord(m, scan, false);
}

// "$PERMEABILITY_FUNCTION_DEFORMATION" and "_VELOCITY".
void ReadPermeabilityFunction(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    // $PERMEABILITY_TENSOR, $PERMEABILITY_FUNCTION_POROSITY and $PERMEABILITY_DISTRIBUTION can set
    // this member too, so the order of the keywords in the block matters: the last one to write it
    // decides the model.
    v.Read(m.permeability_model);
    if (m.permeability_model == 1)
        v.Read(m.permeability_model_value);
    else if (m.permeability_model != 0)
        ReportMaterialInput(scan, "Error in MMPRead: no valid permeability model");
}

void ReadPermeabilityPressure(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    static constexpr int kCounts[] = {0, 1, 4, 4, 3, 3, 4, 9, 2, 5};
    if (!ReadCountedModel(line.values, m.permeability_pressure_model,
                          m.permeability_pressure_values, kCounts, scan,
                          "Error in MMPRead: no valid permeability model"))
        return;
    // Model 0 has no values and makes the flow depend on no variable. The other models add the
    // pressure, and model 9 the temperature as well.
    if (m.permeability_pressure_model == 0) return;
    m.flow_variable_names.push_back("PRESSURE1");
    if (m.permeability_pressure_model == 9) m.flow_variable_names.push_back("TEMPERATURE1");
}

// One line per fluid phase of the fluid file.
void ReadPermeabilitySaturation(CMediumProperties& m, BlockScan& scan)
{
    // The number of lines comes from the fluids known at this moment, so the fluid file has to be
    // read before the medium file. With no fluid the loop reads nothing; the cap keeps the phase
    // index inside the per-phase members.
    const std::size_t phases = fluid_properties.size();
    for (std::size_t i = 0; i < phases && i < static_cast<std::size_t>(kMaxFluidPhases); ++i)
    {
        ValueLine line(scan);
        LineValues& v = line.values;
        v.Read(m.relative_permeability_model[i]);
        switch (m.relative_permeability_model[i])
        {
            case 0:
                v.Read(m.relative_permeability_curve[i]);
                break;
            case 1:
                v.Read(m.maximum_saturation[i]);
                break;
            case 2:
            case 22:
                v.ReadAll(m.residual_saturation[i], m.maximum_saturation[i]);
                break;
            case 3:
            case 4:
            case 6:
            case 14:
            case 15:
            case 33:
                v.ReadAll(m.residual_saturation[i], m.maximum_saturation[i],
                          m.saturation_exponent[i]);
                break;
            case 16:
                v.ReadAll(m.residual_saturation[i], m.maximum_saturation[i],
                          m.saturation_exponent[i], m.saturation_alpha[i]);
                break;
            case 44:
            case 66:
                // The minimum is a single member and not one per phase, so the last phase with
                // model 44 or 66 sets it for the medium.
                v.ReadAll(m.residual_saturation[i], m.maximum_saturation[i],
                          m.saturation_exponent[i], m.minimum_relative_permeability);
                break;
            default:
                ReportMaterialInput(scan,
                                    "Error in MMPRead: no valid permeability saturation model");
        }
    }
}

// Splits an expression "c + cx*x + cy*y + cz*z" into its terms at '+' (not
// at the sign of an exponent) and stores the constant and the coefficients
// of x, y and z from the entry `first` on.
void ReadStressDirectionLine(CMediumProperties& m, BlockScan& scan, int first, int& direction)
{
    std::string line = ReadValueLine(scan);
    LineValues v(line, &scan.file, scan.keyword);
    std::string word;
    if (!v.Read(word)) return;
    // The direction belongs to the caller and lives on from line to line: a word without one of
    // these marks writes to the entries of the line before it, or to those of x when it is the
    // first line.
    if (Holds(word, "_XX"))
        direction = 0;
    else if (Holds(word, "_YY"))
        direction = 1;
    else if (Holds(word, "_ZZ"))
        direction = 2;
    std::string expression = v.Rest();
    std::vector<std::string> terms(1);
    for (std::size_t i = 0; i < expression.size(); ++i)
    {
        const char c = expression[i];
        // A '+' after a digit and an 'e' belongs to the number. "1e+3 + 2*x + -4*z" therefore
        // gives the terms "1e+3", "2*x" and "-4*z", that is 1000 as the constant, 2 for x and -4
        // for z. A minus sign does not split, so a negative coefficient needs the '+' before it.
        const bool exponent_sign =
            i > 0 && (expression[i - 1] == 'e' || expression[i - 1] == 'E') && i > 1 &&
            std::isdigit(static_cast<unsigned char>(expression[i - 2]));
        if (c == '+' && !exponent_sign)
            terms.emplace_back();
        else if (c != ' ' && c != '\t')
            terms.back().push_back(c);
    }
    std::vector<double>& C = m.stress_permeability_coefficients;
    // Four entries belong to a direction. With first = 6 (model 2) the bases are 6, 10 and 14 and
    // the last entry used is 17 of 18; with first = 9 (model 3) they are 9, 13 and 17 and the last
    // is 20 of 24.
    const std::size_t base = static_cast<std::size_t>(first + 4 * direction);
    double constant = 0.0;
    // The first term is the constant. It is empty when the expression is empty or begins with '+',
    // and the constant is then 0.
    if (!terms[0].empty() && !ParseDouble(terms[0], constant))
        scan.Fail(NumberProblem(terms[0], "a number"));
    C[base] = constant;
    for (std::size_t t = 1; t < terms.size(); ++t)
    {
        const std::string& term = terms[t];
        // The missing star has to be tested first in the condition below, since the end marker
        // plus one wraps to 0. The second test makes sure that a character follows the star, which
        // the letter is taken from.
        std::size_t star = term.find('*');
        double coefficient = 0.0;
        if (star == std::string::npos || star + 1 >= term.size() ||
            !ParseDouble(term.substr(0, star), coefficient))
            scan.Fail("the term \"" + term + "\" is not of the form number*letter");
        const char letter = term[star + 1];
        if (letter == 'x')
            C[base + 1] = coefficient;
        else if (letter == 'y')
            C[base + 2] = coefficient;
        else if (letter == 'z')
            C[base + 3] = coefficient;
    }
}

void ReadPermeabilityStress(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    v.Read(m.stress_permeability_model);
    switch (m.stress_permeability_model)
    {
        case 0:
            break;
        case 1:
            v.Read(m.permeability_model_value);
            break;
        case 2:
        case 3:
        {
            const bool model3 = m.stress_permeability_model == 3;
            // Filling with zeros first gives a defined value to whatever the input leaves out:
            // missing values on this line, letters absent from an expression and, for model 3, the
            // entries 3 to 6 and 21 to 23, which no input line fills.
            m.stress_permeability_coefficients.assign(model3 ? 24 : 18, 0.0);
            std::vector<double>& C = m.stress_permeability_coefficients;
            if (model3)
            {
                for (int k : {0, 1, 2, 7, 8})
                    if (!v.Read(C[k])) break;
            }
            else
                for (int k = 0; k < 6; ++k)
                    if (!v.Read(C[k])) break;
            int direction = 0;
            for (int i = 0; i < 3; ++i) ReadStressDirectionLine(m, scan, model3 ? 9 : 6, direction);
            if (model3)
            {
                // This has to wait until the three direction lines are in, because it works on the
                // coefficients they store. The check afterwards catches an infinity or NaN that
                // the set-up leaves behind.
                m.SetupStressModel3Coefficients();
                for (double c : C)
                    if (!std::isfinite(c))
                        scan.Fail(
                            "the values of stress model 3 give no finite "
                            "coefficients (the second value must not be 0)");
            }
            break;
        }
        default:
            ReportMaterialInput(scan, "Error in MMPRead: no valid permeability model");
    }
}

void ReadPermeabilityPorosity(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    static constexpr int kCounts[] = {0, 1, 2, 1, 1, 2, 3, 4};
    if (!ReadCountedModel(line.values, m.permeability_porosity_model,
                          m.permeability_porosity_values, kCounts, scan,
                          "Error in MMPRead: no valid permeability model"))
        return;
    const int model = m.permeability_porosity_model;
    if (model == 1)
    {
        // Model 1 has a second data line, which is passed over.
        KeywordFile::Position position = scan.file.Tell();
        // The line is consumed if it holds data; a keyword line is put back so that the keyword
        // loop still meets it.
        std::string next = ReadCommentedLine(scan.file);
        if (HasKeywordMark(next) || HasSubkeywordMark(next)) scan.file.Seek(position);
    }
    // Models 3 and above take over the permeability as a whole, with the isotropic type and their
    // own number as the permeability model; models 0 to 2 leave both alone. A $PERMEABILITY_TENSOR
    // later in the block can change them again.
    if (model >= 3)
    {
        m.permeability_tensor_type = 0;
        m.permeability_model = model;
    }
    // The porosity at which the reference permeability holds.
    if (model == 3 || model == 4) m.reference_porosity = m.permeability_porosity_values[0];
    // The porosity laws divide by q0 and 1 - q0.
    if (model >= 5 &&
        !(m.permeability_porosity_values[0] > 0.0 && m.permeability_porosity_values[0] < 1.0))
        scan.Fail("permeability model " + std::to_string(model) +
                  " needs a first value between 0 and 1");
}

void ReadCapillaryPressure(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    // HeatCapacity takes the model number -1 to mean that there is no capillary model. This switch
    // does not accept that number, so a medium is left without a model by omitting the keyword.
    v.Read(m.capillary_pressure_model);
    switch (m.capillary_pressure_model)
    {
        case 0:
        case 4:
        case 6:
            v.Read(m.capillary_pressure_parameter);
            break;
        case 1:
            v.Read(m.capillary_pressure);
            break;
        case 16:
            ReadArray(v, m.capillary_model16_values, 2);
            break;
        default:
            ReportMaterialInput(scan, "Error in MMPRead: no valid capillary model");
    }
}

void ReadMassDispersion(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    v.Read(m.mass_dispersion_model);
    if (m.mass_dispersion_model == 0) return;
    if (m.mass_dispersion_model != 1)
    {
        ReportMaterialInput(scan,
                            "Error in CMediumProperties::Read: no valid mass dispersion model");
        return;
    }
    v.ReadAll(m.mass_dispersion_longitudinal, m.mass_dispersion_transverse, m.grid_peclet_limit);
    if (m.grid_peclet_limit > 0.0)
        std::cout << "      Limiting Grid Peclet Numbers to " << m.grid_peclet_limit << std::endl;
}

void ReadHeatDispersion(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    LineValues& v = line.values;
    v.Read(m.heat_dispersion_model);
    // HeatDispersionTensor looks at the two lengths and not at this model number, so model 0 works
    // by leaving the lengths unread.
    if (m.heat_dispersion_model == 1)
        v.ReadAll(m.heat_dispersion_longitudinal, m.heat_dispersion_transverse);
    else if (m.heat_dispersion_model != 0)
        ReportMaterialInput(scan,
                            "Error in CMediumProperties::Read: no valid heat dispersion model");
}

void ReadEvaporation(CMediumProperties& m, BlockScan& scan)
{
    // The model number is stored without a range check. HeatConductivityTensor compares it with
    // EVAPORATION_VAPOUR_TRANSPORT, and the vapour formula takes the first of the two values as a
    // factor.
    ValueLine(scan).values.ReadAll(m.evaporation_model, m.evaporation_values[0],
                                   m.evaporation_values[1]);
}

void ReadSurfaceFriction(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    ReadArray(line.values, m.surface_friction, 3);
}

void ReadRill(CMediumProperties& m, BlockScan& scan)
{
    ValueLine line(scan);
    ReadArray(line.values, m.rill, 2);
}

void ReadChannel(CMediumProperties& m, BlockScan&)
{
    m.channel = true;
}

// The file of an element-wise distribution: resolved against the model
// directory; it must exist (its values are read once the mesh is there).
std::string DistributionFile(BlockScan& scan, const char* message)
{
    ValueLine line(scan);
    std::string name;
    line.values.Read(name);
    std::string path = ModelRelativePath(BasePathOf(scan.file), name);
    // The stream serves to find out early whether the file can be opened and closes on return;
    // nothing is read from it. An empty name counts as missing even if the path built from it
    // could be opened.
    std::ifstream probe(path);
    if (name.empty() || !probe.is_open())
    {
        std::cout << message << std::endl;
        scan.Fail("cannot open \"" + path + "\"");
    }
    return path;
}

void ReadPermeabilityDistribution(CMediumProperties& m, BlockScan& scan)
{
    m.permeability_file =
        DistributionFile(scan, "Fatal error in MMPRead: no PERMEABILITY_DISTRIBUTION file");
    // The same model number as the FILE form of $PERMEABILITY_TENSOR, which stores its file name
    // in the same member; the later of the two keywords in a block decides the file.
    m.permeability_model = 2;
}

void ReadPorosityDistribution(CMediumProperties& m, BlockScan& scan)
{
    m.porosity_file =
        DistributionFile(scan, "Fatal error in MMPRead: no POROSITY_DISTRIBUTION file");
    // $POROSITY writes this member too, so with both keywords in a block the later one decides the
    // model.
    m.porosity_model = 11;
}

// Tested in this order; the first keyword the line holds is taken.
const KeywordTable<CMediumProperties> kMediumTable{{
    {"$PCS_TYPE", ReadMaterialMember<CMediumProperties, &CMediumProperties::pcs_type_name>},
    {"$NAME", ReadMaterialMember<CMediumProperties, &CMediumProperties::name>},
    {"$GEO_TYPE", ReadGeoType},
    {"$GEOMETRY_DIMENSION", ReadGeometryDimension},
    {"$GEOMETRY_AREA", ReadGeometryArea},
    {"$POROSITY", ReadPorosity, Match::Anywhere, "_DISTRIBUTION"},
    {"$VOL_MAT", ReadVolMat},
    {"$VOL_BIO", ReadVolBio},
    {"$TORTUOSITY", ReadTortuosity},
    {"$FLOWLINEARITY", ReadFlowLinearity},
    {"$ORGANIC_CARBON", ReadMaterialMember<CMediumProperties, &CMediumProperties::organic_carbon>},
    {"$STORAGE", ReadStorage},
    {"$CONDUCTIVITY_MODEL", ReadConductivityModel},
    {"$UNCONFINED", ReadUnconfined},
    {"$PERMEABILITY_TENSOR", ReadPermeabilityTensor},
    {"$PERMEABILITY_FUNCTION_DEFORMATION", ReadPermeabilityFunction},
    {"$PERMEABILITY_FUNCTION_PRESSURE", ReadPermeabilityPressure},
    {"$PERMEABILITY_SATURATION", ReadPermeabilitySaturation},
    {"$PERMEABILITY_FUNCTION_STRESS", ReadPermeabilityStress},
    {"$PERMEABILITY_FUNCTION_VELOCITY", ReadPermeabilityFunction},
    {"$PERMEABILITY_FUNCTION_POROSITY", ReadPermeabilityPorosity},
    {"$CAPILLARY_PRESSURE", ReadCapillaryPressure},
    {"$TRANSFER_COEFFICIENT",
     ReadMaterialMember<CMediumProperties, &CMediumProperties::transfer_coefficient>},
    {"$SPECIFIC_STORAGE",
     ReadMaterialMember<CMediumProperties, &CMediumProperties::specific_storage>},
    {"$MASS_DISPERSION", ReadMassDispersion},
    {"$HEAT_DISPERSION", ReadHeatDispersion},
    {"$DIFFUSION", ReadMaterialMember<CMediumProperties, &CMediumProperties::diffusion_model>},
    {"$EVAPORATION", ReadEvaporation},
    {"$SURFACE_FRICTION", ReadSurfaceFriction},
    {"$WIDTH", ReadMaterialMember<CMediumProperties, &CMediumProperties::width>},
    {"$RILL", ReadRill},
    {"$CHANNEL", ReadChannel},
    {"$PERMEABILITY_DISTRIBUTION", ReadPermeabilityDistribution},
    {"$POROSITY_DISTRIBUTION", ReadPorosityDistribution},
}};
}  // namespace

// Fills this medium from one block through the keyword table and answers a file position, which
// MMPRead hands on to ReadBlocks.
KeywordFile::Position CMediumProperties::Read(KeywordFile& file)
{
    return ScanBlock(*this, file, kMediumTable);
}

bool MMPRead(const std::string& base_path)
{
    std::cout << "MMPRead ... " << std::flush;
    KeywordFile file(base_path + ".mmp", "MMPRead");
    if (!file.IsOpen())
    {
        std::cout << "! Error in MMPRead: No material data !" << std::endl;
        return false;
    }
    const bool stopped = ReadBlocks(file, {"#MEDIUM_PROPERTIES"},
                                    [&file]
                                    {
                                        auto medium = std::make_unique<CMediumProperties>();
                                        const KeywordFile::Position end = medium->Read(file);
                                        // The number is taken before the medium is appended, so it
                                        // equals the position the medium is about to get: the
                                        // third medium gets 2. Material groups of the mesh
                                        // elements refer to media by this position, so the list
                                        // must not be reordered later.
                                        medium->number = static_cast<int>(medium_properties.size());
                                        medium_properties.push_back(std::move(medium));
                                        return end;
                                    });
    if (stopped)
        std::cout << "done, read " << medium_properties.size() << " medium properties" << std::endl;
    // True says that the file could be opened. It does not depend on how the block loop ended or
    // on how many media were read.
    return true;
}
