#include "conditions/initial_condition.h"

#include <cctype>
#include <iostream>

#include "conditions/condition_input.h"
#include "control/base/messages.h"
#include "geometry/geo_objects.h"

std::vector<std::unique_ptr<CInitialCondition>> initial_conditions;

namespace
{
// Reading state of one #INITIAL_CONDITION block.
struct BlockReader
{
    ConditionInput input;
    CInitialCondition& ic;
    const GEOLIB::GEOObjects& geo;
    const std::string& geo_name;
};

void ReadPcsType(BlockReader& r) { r.input.ReadProcessType(r.ic); }
void ReadPrimaryVariable(BlockReader& r) { r.input.ReadPrimaryVariable(r.ic, "IC"); }

void ReadCompName(BlockReader& r)
{
    std::string word;
    if (r.input.ReadWord("$COMP_NAME", word))
        SetConditionComponent(r.ic, word, "IC");
}

// A value that the distribution needs; its absence is reported.
template <typename T>
void ReadNeeded(BlockReader& r, LineValues& values, T& target, const std::string& what)
{
    if (!values.Read(target) && !values.Failed())
        r.input.Warn("$DIS_TYPE: " + what + " is missing; the default is kept");
}

void ReadDisType(BlockReader& r)
{
    std::string data;
    if (!r.input.DataLine("$DIS_TYPE", data))
        return;
    LineValues values(data, &r.input.file, "$DIS_TYPE");
    std::string word;
    values.Read(word);
    CInitialCondition& ic = r.ic;
    ic.SetDisType(convertDisType(word));  // ends the run on an unknown type
    switch (ic.GetDisType())
    {
        case CONSTANT: ReadNeeded(r, values, ic.geo_node_value, "the CONSTANT value"); break;
        case GRADIENT:
            ReadNeeded(r, values, ic.gradient_ref_depth, "the GRADIENT reference depth");
            ReadNeeded(r, values, ic.gradient_ref_value, "the GRADIENT reference value");
            ReadNeeded(r, values, ic.gradient_slope, "the GRADIENT slope");
            break;
        case RESTART: ReadNeeded(r, values, ic.restart_file_name, "the RESTART file name"); break;
        default: break;
    }
}

// "c+a*x+b*y+d*z": the constant first, then terms of a number and a
// coordinate letter (x, y, z; other letters are passed over). A '+' right
// after the exponent mark of a number ("1.0e+6") belongs to the number.
void ParseStressExpression(BlockReader& r, const std::string& text, std::size_t entry)
{
    CInitialCondition& ic = r.ic;
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const bool exponent_sign = i >= 2 && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
                                   (std::isdigit(static_cast<unsigned char>(text[i - 2])) ||
                                    text[i - 2] == '.');
        if (text[i] == '+' && !exponent_sign)
            parts.emplace_back();
        else
            parts.back().push_back(text[i]);
    }
    const std::string where = "DOMAIN SUB stress expression \"" + text + "\": ";
    if (!ParseDouble(parts[0], ic.stress_constant[entry]))
        r.input.Fail(where + "\"" + parts[0] + "\" is no number");
    for (std::size_t k = 1; k < parts.size(); ++k)
    {
        const std::string& part = parts[k];
        const std::size_t star = part.find('*');
        if (star == std::string::npos)
            r.input.Fail(where + "the term \"" + part + "\" has no '*' (number*x, *y or *z)");
        double coefficient = 0.0;
        if (!ParseDouble(part.substr(0, star), coefficient))
            r.input.Fail(where + "\"" + part.substr(0, star) + "\" is no number");
        const std::string letter = part.substr(star + 1);
        if (letter == "x")
            ic.stress_x_coefficient[entry] = coefficient;
        else if (letter == "y")
            ic.stress_y_coefficient[entry] = coefficient;
        else if (letter == "z")
            ic.stress_z_coefficient[entry] = coefficient;
    }
}

// The entries after "DOMAIN SUB", read word by word from the file: the
// count, then per entry a material group and a value (stress variables: an
// expression).
void ReadSubdomains(BlockReader& r)
{
    CInitialCondition& ic = r.ic;
    KeywordFile& file = r.input.file;
    std::string word;
    long count = -1;
    if (!file.NextWord(word) || !ParseLong(word, count) || count < 0 || count > 0xFFFFFFFFL)
        r.input.Fail("DOMAIN SUB: \"" + word + "\" is no count of material groups");
    const bool stress = Holds(PrimaryVariableName(ic.GetPrimaryVar()), "STRESS");
    ic.subdomain_count = static_cast<unsigned int>(count);
    for (long k = 0; k < count; ++k)
    {
        const std::string entry = "DOMAIN SUB: entry " + std::to_string(k + 1) + " of " +
                                  std::to_string(count) + ": ";
        long group = 0;
        if (!file.NextWord(word) || !ParseLong(word, group) || group < 0 || group > 0x7FFFFFFFL)
            r.input.Fail(entry + "\"" + word + "\" is no material group");
        ic.subdomain_ids.push_back(static_cast<int>(group));
        if (!file.NextWord(word))
            r.input.Fail(entry + "the file ends before the value");
        if (stress)
        {
            for (std::vector<double>* terms : {&ic.stress_constant, &ic.stress_x_coefficient,
                                               &ic.stress_y_coefficient, &ic.stress_z_coefficient})
                terms->push_back(0.0);
            ParseStressExpression(r, word, static_cast<std::size_t>(k));
            continue;
        }
        double value = 0.0;
        if (!ParseDouble(word, value))
            r.input.Fail(entry + "\"" + word + "\" is no number");
        ic.subdomain_values.push_back(value);
    }
}

void ReadGeoType(BlockReader& r)
{
    std::string data;
    if (!r.input.DataLine("$GEO_TYPE", data))
        return;
    LineValues values(data, &r.input.file, "$GEO_TYPE");
    std::string type;
    std::string name;
    values.ReadAll(type, name);
    CInitialCondition& ic = r.ic;
    if (Holds(type, "POINT"))
    {
        ic.geo_name = name;
        GEOLIB::Point* point = FindNamedPoint(r.geo, r.geo_name, name);
        if (!point)
        {
            std::cerr << "error in CInitialCondition::Read: point name \"" << name
                      << "\" not found!" << std::endl;
            ExitFatal();
        }
        ic.SetGeomType(GEO_POINT);
        ic.SetGeomObject(point);
    }
    else if (Holds(type, "POLYLINE"))
    {
        ic.geo_name = name;
        GEOLIB::Polyline* polyline = FindNamedPolyline(r.geo, r.geo_name, name);
        if (!polyline)
        {
            std::cerr << "error in CInitialCondition::Read: polyline name \"" << name
                      << "\" not found!" << std::endl;
            ExitFatal();
        }
        ic.SetGeomType(GEO_POLYLINE);
        ic.SetGeomObject(polyline);
    }
    else if (Holds(type, "SURFACE"))
    {
        ic.SetGeomType(GEO_SURFACE);
        ic.geo_name = name;
    }
    else if (Holds(type, "VOLUME"))
        ic.SetGeomType(GEO_VOLUME);
    else if (Holds(type, "DOMAIN"))
    {
        ic.SetGeomType(GEO_DOMAIN);
        // "DOMAIN_SUB" or "DOMAIN SUB"
        if (Holds(type, "SUB") || Holds(name, "SUB"))
            ReadSubdomains(r);
    }
    else
        r.input.Warn("$GEO_TYPE: \"" + type +
                     "\" is no geometry of an initial condition (POINT, POLYLINE, SURFACE, "
                     "VOLUME, DOMAIN)");
}

struct Keyword
{
    const char* name;
    void (*read)(BlockReader&);
};

// The first keyword that the line holds is handled.
const Keyword keywords[] = {
    {"$PCS_TYPE", ReadPcsType},   {"$PRIMARY_VARIABLE", ReadPrimaryVariable},
    {"$COMP_NAME", ReadCompName}, {"$DIS_TYPE", ReadDisType},
    {"$GEO_TYPE", ReadGeoType},
};
}  // namespace

KeywordFile::Position CInitialCondition::Read(KeywordFile& file,
                                              const GEOLIB::GEOObjects& geo_objects,
                                              const std::string& geo_name_of_file)
{
    BlockReader r{{file, "ICRead"}, *this, geo_objects, geo_name_of_file};
    return ReadConditionLines(file,
                              [&r](const std::string& line)
                              {
                                  for (const Keyword& keyword : keywords)
                                      if (Holds(line, keyword.name))
                                      {
                                          keyword.read(r);
                                          return;
                                      }
                              });
}

bool ICRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name)
{
    KeywordFile file(base_path + ".ic");
    if (!file.IsOpen())
    {
        std::cout << "WARNING: ICRead: No initial conditions !" << std::endl;
        return false;
    }
    std::cout << "ICRead" << std::endl;
    ReadConditionBlocks(file, "#INITIAL_CONDITION",
                        [&]
                        {
                            auto condition = std::make_unique<CInitialCondition>();
                            const KeywordFile::Position start = file.Tell();
                            const KeywordFile::Position end =
                                condition->Read(file, geo_objects, geo_name);
                            // A block without a line is dropped.
                            if (end.offset == start.offset)
                                std::cerr << "WARNING: in ICRead: could not read initial condition"
                                          << std::endl;
                            else
                                initial_conditions.push_back(std::move(condition));
                            return end;
                        });
    return true;
}

void DeleteInitialConditions()
{
    initial_conditions.clear();
}
