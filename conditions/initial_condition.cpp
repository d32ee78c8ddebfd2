/*
 * Turns the blocks of the .ic file into the conditions in initial_conditions. ICRead passes the
 * file layout and the list to ReadConditionFile, and Read passes one block to ScanConditionBlock
 * with the table that ties each keyword to its reader. The readers fill the same condition one
 * after the other, and one depends on another: the material group entries under $GEO_TYPE are
 * parsed according to the primary variable, so $PRIMARY_VARIABLE has to come before $GEO_TYPE in a
 * block for stresses.
 */
#include "conditions/initial_condition.h"

#include <cctype>
#include <iostream>

#include "conditions/condition_input.h"
#include "geometry/geo_objects.h"

std::vector<std::unique_ptr<CInitialCondition>> initial_conditions;

namespace
{
using IcBlock = ConditionBlock<CInitialCondition>;

void ReadPrimaryVariable(IcBlock& r, BlockScan& scan)
{
    ReadConditionPrimaryVariable(r.condition, scan, r.kind, &r.condition.comp_name);
}

// A component name whatever the process type.
void ReadCompName(IcBlock& r, BlockScan& scan)
{
    ReadConditionComponent(r.condition, scan, r.kind, &r.condition.comp_name);
}

// A value that the distribution needs; its absence is reported.
template <typename T>
void ReadNeeded(const BlockScan& scan, LineValues& values, T& target, const std::string& what)
{
    if (!values.Read(target)) scan.Fail(what + " is missing");
}

void ReadDisType(IcBlock& r, BlockScan& scan)
{
    std::string data;
    // Without a data line the condition keeps the distribution it had, which at first is CONSTANT
    // from the constructor with the value 0.0.
    if (!ConditionDataLine(scan, data)) return;
    LineValues values = scan.Values(data);
    std::string word;
    values.Read(word);
    CInitialCondition& ic = r.condition;
    if (!IsDistributionTypeName(word))
        scan.Fail("\"" + word + "\" is no distribution of an initial condition");
    ic.SetDisType(convertDisType(word));
    // Kept because the restart file is opened only when values are set; ReadRestartFile then
    // reports a file it cannot open at this place.
    ic.distribution_place = scan.file.Here();
    switch (ic.GetDisType())
    {
        case CONSTANT:
            ReadNeeded(scan, values, ic.geo_node_value, "the CONSTANT value");
            break;
        case GRADIENT:
            ReadNeeded(scan, values, ic.gradient_ref_depth, "the GRADIENT reference depth");
            ReadNeeded(scan, values, ic.gradient_ref_value, "the GRADIENT reference value");
            ReadNeeded(scan, values, ic.gradient_slope, "the GRADIENT slope");
            break;
        case RESTART:
            ReadNeeded(scan, values, ic.restart_file_name, "the RESTART file name");
            break;
        // Other known distribution names are accepted here without reading any values.
        default:
            break;
    }
}

// "c+a*x+b*y+d*z": the constant first, then terms of a number and a
// coordinate letter (x, y, z; other letters are passed over). A '+' right
// after the exponent mark of a number ("1.0e+6") belongs to the number.
void ParseStressExpression(IcBlock& r, const BlockScan& scan, const std::string& text,
                           std::size_t entry)
{
    CInitialCondition& ic = r.condition;
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // The test on i keeps text[i - 2] inside the string. In "1.0e+6+2*x" the first '+' follows
        // "0e" and stays in the number, while the second follows '6' and splits, which gives
        // "1.0e+6" and "2*x". A minus sign never splits, so a negative term is written "5+-2*x".
        const bool exponent_sign =
            i >= 2 && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
            (std::isdigit(static_cast<unsigned char>(text[i - 2])) || text[i - 2] == '.');
        if (text[i] == '+' && !exponent_sign)
            parts.emplace_back();
        else
            parts.back().push_back(text[i]);
    }
    const std::string where = "DOMAIN SUB stress expression \"" + text + "\": ";
    // The part before the first splitting '+' is read as the constant, so an expression without
    // one is written with a zero, as in "0+2*x".
    if (!ParseDouble(parts[0], ic.stress_constant[entry]))
        scan.file.Fail("", where + "\"" + parts[0] + "\" is no number");
    for (std::size_t k = 1; k < parts.size(); ++k)
    {
        const std::string& part = parts[k];
        const std::size_t star = part.find('*');
        if (star == std::string::npos)
            scan.file.Fail("", where + "the term \"" + part + "\" has no '*' (number*x, *y or *z)");
        double coefficient = 0.0;
        if (!ParseDouble(part.substr(0, star), coefficient))
            scan.file.Fail("", where + "\"" + part.substr(0, star) + "\" is no number");
        const std::string letter = part.substr(star + 1);
        // Coefficients are assigned, not summed: "1+2*x+3*x" leaves 3 for x. The whole rest after
        // the '*' has to be the letter, so "2*xy" matches none of the three.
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
void ReadSubdomains(IcBlock& r, BlockScan& scan)
{
    CInitialCondition& ic = r.condition;
    KeywordFile& file = scan.file;
    std::string word;
    long count = -1;
    // The upper limits here and for the group number below keep the later casts to unsigned int
    // and int from changing the value.
    if (!file.NextWord(word) || !ParseLong(word, count) || count < 0 || count > 0xFFFFFFFFL)
        scan.file.Fail("", "DOMAIN SUB: \"" + word + "\" is no count of material groups");
    // Decides how every value below is parsed, so the primary variable must already be set at this
    // point.
    const bool stress = Holds(PrimaryVariableName(ic.GetPrimaryVar()), "STRESS");
    ic.subdomain_count = static_cast<unsigned int>(count);
    for (long k = 0; k < count; ++k)
    {
        const std::string entry =
            "DOMAIN SUB: entry " + std::to_string(k + 1) + " of " + std::to_string(count) + ": ";
        long group = 0;
        if (!file.NextWord(word) || !ParseLong(word, group) || group < 0 || group > 0x7FFFFFFFL)
            scan.file.Fail("", entry + "\"" + word + "\" is no material group");
        // Identifiers and values are appended in step, so equal positions in the lists belong to
        // the same entry.
        ic.subdomain_ids.push_back(static_cast<int>(group));
        if (!file.NextWord(word)) scan.file.Fail("", entry + "the file ends before the value");
        if (stress)
        {
            // Each entry adds a zero to all four lists before it is parsed. This makes index k
            // valid in lists that started empty, and a coordinate the expression does not mention
            // keeps the coefficient 0.
            for (std::vector<double>* terms : {&ic.stress_constant, &ic.stress_x_coefficient,
                                               &ic.stress_y_coefficient, &ic.stress_z_coefficient})
                terms->push_back(0.0);
            ParseStressExpression(r, scan, word, static_cast<std::size_t>(k));
            // Stress entries add nothing to subdomain_values; SetDomain returns for stress
            // variables before it would use that list.
            continue;
        }
        double value = 0.0;
        if (!ParseDouble(word, value)) scan.file.Fail("", entry + "\"" + word + "\" is no number");
        ic.subdomain_values.push_back(value);
    }
}

void ReadGeoType(IcBlock& r, BlockScan& scan)
{
    std::string type;
    std::string name;
    if (!ReadConditionGeometry(scan, type, name)) return;
    CInitialCondition& ic = r.condition;
    if (Holds(type, "POINT"))
    {
        ic.geo_name = name;
        ic.SetGeomType(GEO_POINT);
        // The geometry type and the object are set together, because SetPoint and SetPolyline cast
        // the stored object according to the type.
        ic.SetGeomObject(RequireFound(
            FindNamedPoint(r.geo, r.geo_name, name), scan, "POINT", name,
            "error in CInitialCondition::Read: point name \"" + name + "\" not found!"));
    }
    else if (Holds(type, "POLYLINE"))
    {
        ic.geo_name = name;
        ic.SetGeomType(GEO_POLYLINE);
        ic.SetGeomObject(RequireFound(
            FindNamedPolyline(r.geo, r.geo_name, name), scan, "POLYLINE", name,
            "error in CInitialCondition::Read: polyline name \"" + name + "\" not found!"));
    }
    else if (Holds(type, "SURFACE"))
    {
        // Only the name is kept for a surface. RequireSurface checks it now, and SetSurface looks
        // the surface up again by name.
        ic.SetGeomType(GEO_SURFACE);
        ic.geo_name = name;
        RequireSurface(scan, name);
    }
    else if (Holds(type, "VOLUME"))
        ic.SetGeomType(GEO_VOLUME);
    else if (Holds(type, "DOMAIN"))
    {
        // A plain DOMAIN leaves subdomain_count at 0, which makes SetDomain apply the distribution
        // to the whole mesh instead of to material groups.
        ic.SetGeomType(GEO_DOMAIN);
        // "DOMAIN_SUB" or "DOMAIN SUB"
        if (Holds(type, "SUB") || Holds(name, "SUB")) ReadSubdomains(r, scan);
    }
    else
        scan.Fail("\"" + type +
                  "\" is no geometry of an initial condition (POINT, POLYLINE, SURFACE, VOLUME, "
                  "DOMAIN)");
}

// The first keyword that the line holds is handled.
const KeywordTable<IcBlock> kInitialConditionTable{{
    {"$PCS_TYPE", ReadConditionProcessTypeRule},
    {"$PRIMARY_VARIABLE", ReadPrimaryVariable},
    {"$COMP_NAME", ReadCompName},
    {"$DIS_TYPE", ReadDisType},
    {"$GEO_TYPE", ReadGeoType},
}};
// The condition file and what is said while it is read.
const ConditionFileLayout kFileLayout{
    ".ic",
    "ICRead",
    "#INITIAL_CONDITION",
    "WARNING: ICRead: No initial conditions !",
    "ICRead\n",
    "WARNING: in ICRead: could not read initial condition",
};
}  // namespace

KeywordFile::Position CInitialCondition::Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                                              const std::string& geo_name)
{
    return ScanConditionBlock(*this, file, kInitialConditionTable, geo, geo_name, "IC");
}

bool ICRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name)
{
    return ReadConditionFile(base_path, kFileLayout, initial_conditions, geo_objects, geo_name);
}

void DeleteInitialConditions()
{
    // The list owns its conditions, so plain pointers to them must not be used after this.
    initial_conditions.clear();
}
