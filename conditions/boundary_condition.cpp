/*
 * Turns the blocks of a .bc file into CBoundaryCondition objects held in boundary_conditions.
 * BCRead passes the file layout and that vector to ReadConditionFile, while
 * CBoundaryCondition::Read handles one block by giving kBoundaryConditionTable to
 * ScanConditionBlock. The table ties each keyword to a reader, which takes its data lines from the
 * BlockScan and stores what it finds in the condition. The readers share state through that
 * condition, so the process type and distribution already stored there steer how $COMP_NAME and
 * $TIM_TYPE are taken.
 */
#include "conditions/boundary_condition.h"

#include <iostream>

#include "conditions/condition_input.h"
#include "control/program_entry.h"
#include "geometry/geo_objects.h"

std::vector<std::unique_ptr<CBoundaryCondition>> boundary_conditions;

namespace
{
using BcBlock = ConditionBlock<CBoundaryCondition>;

// The word is taken from the block in either case, but it is used only when the condition is
// already a MASS_TRANSPORT one, so $PCS_TYPE has to stand before $COMP_NAME.
void ReadCompName(BcBlock& r, BlockScan& scan)
{
    std::string word;
    if (ReadConditionWord(scan, word) && r.condition.GetPcsType() == MASS_TRANSPORT)
        SetConditionComponent(r.condition, word, r.kind);
}

// Points and polylines are looked up in the geometry at once and the object is stored; a surface
// is checked by name, and a volume is stored by name alone. The tests are separate ifs, so known
// records whether one of them matched.
void ReadGeoType(BcBlock& r, BlockScan& scan)
{
    std::string type;
    std::string name;
    if (!ReadConditionGeometry(scan, type, name)) return;
    CBoundaryCondition& bc = r.condition;
    bool known = false;
    // Only the exact word: "POINTS" is no point condition.
    if (type == "POINT")
    {
        known = true;
        bc.geo_name = name;
        GEOLIB::Point* point =
            RequireFound(FindNamedPoint(r.geo, r.geo_name, name), scan, "POINT", name,
                         "ERROR in CBoundaryCondition::Read() - Point name \"" + name +
                             "\" from geometry \"" + r.geo_name + "\" not found!");
        bc.geo_type_name = "POINT";
        bc.SetGeomType(GEO_POINT);
        bc.SetGeomObject(point);
    }
    if (Holds(type, "POLYLINE"))
    {
        known = true;
        bc.geo_name = name;
        bc.geo_type_name = "POLYLINE";
        // (Without polylines in the geometry there is none to look up.)
        GEOLIB::Polyline* polyline =
            r.geo.findPolylineVec(r.geo_name) ? FindNamedPolyline(r.geo, r.geo_name, name) : nullptr;
        bc.SetGeomObject(RequireFound(
            polyline, scan, "POLYLINE", name,
            "Warning CBoundaryCondition::Read: polyline name \"" + name + "\" not found!"));
        bc.SetGeomType(GEO_POLYLINE);
    }
    if (Holds(type, "SURFACE"))
    {
        known = true;
        bc.geo_name = name;
        bc.geo_type_name = "SURFACE";
        bc.SetGeomType(GEO_SURFACE);
        RequireSurface(scan, name);
    }
    if (Holds(type, "VOLUME"))
    {
        known = true;
        bc.geo_name = name;
        bc.SetGeomType(GEO_VOLUME);
    }
    if (!known)
        scan.Fail("\"" + type +
                  "\" is no geometry of a boundary condition (POINT, POLYLINE, SURFACE, VOLUME)");
}

// The point lines of a LINEAR distribution: "point value [function]".
void ReadLinearPoints(BcBlock& r, BlockScan& scan, long count)
{
    CBoundaryCondition& bc = r.condition;
    for (long j = 0; j < count; ++j)
    {
        std::string line;
        if (!scan.DataLine(line))
            scan.file.Fail("$DIS_TYPE LINEAR", std::to_string(count) + " point lines announced, " +
                                                   std::to_string(j) + " found");
        LineValues values(line, &scan.file, "$DIS_TYPE LINEAR");
        int id = 0;
        double value = 0.0;
        std::string function;
        // The function is optional, so a point number and a value are enough; the function is read
        // on its own afterwards.
        if (values.ReadAll(id, value) < 2)
            scan.file.Fail("$DIS_TYPE LINEAR", "a point line needs a point number and a value");
        bc.linear_point_ids.push_back(id);
        bc.linear_point_values.push_back(value);
        values.Read(function);
        // An empty name is stored too, which keeps this list parallel to linear_point_ids. The
        // lines "0 1.0" and "3 2.0 F" give an empty entry and "F" here, but the single entry "F"
        // in linear_point_fct_names.
        bc.linear_point_functions.push_back(function);
        if (!function.empty())
        {
            bc.linear_point_fct_names.push_back(function);
            bc.linear_points_have_functions = true;
        }
    }
}

void ReadDisType(BcBlock& r, BlockScan& scan)
{
    CBoundaryCondition& bc = r.condition;
    bc.periodic = false;
    std::string data;
    if (!ConditionDataLine(scan, data)) return;
    LineValues values = scan.Values(data);
    std::string word;
    values.Read(word);
    bool known = false;
    // Substring tests on the same word, one after the other.
    if (Holds(word, "DIRECT"))
    {
        known = true;
        bc.SetDisType(DIRECT);
        std::string file_name;
        values.Read(file_name);
        // The name is taken as relative to the model directory; it is stored here, and the file is
        // not opened.
        bc.direct_file_name = model_directory + file_name;
    }
    if (Holds(word, "CONSTANT"))
    {
        known = true;
        bc.SetDisType(CONSTANT);
        if (!values.Read(bc.geo_node_value)) scan.Fail("the CONSTANT value is missing");
    }
    if (Holds(word, "LINEAR"))
    {
        known = true;
        bc.SetDisType(LINEAR);
        long count = 0;
        if (!values.Read(count))
            scan.file.Fail("$DIS_TYPE LINEAR", "the number of point lines is missing");
        // A count of 0 passes and adds no points.
        if (count < 0)
            scan.file.Fail("$DIS_TYPE LINEAR",
                           "the number of point lines is " + std::to_string(count));
        // Taken before ReadLinearPoints moves on through the file, so that the place belongs to
        // the line with the count and not to the last point.
        bc.linear_place = scan.file.Here();
        ReadLinearPoints(r, scan, count);
    }
    if (!known)
        scan.Fail("\"" + word +
                  "\" is no distribution of a boundary condition (DIRECT, CONSTANT, LINEAR)");
}

void ReadTimType(BcBlock& r, BlockScan& scan)
{
    std::string data;
    if (!ConditionDataLine(scan, data)) return;
    LineValues values = scan.Values(data);
    std::string word;
    values.Read(word);
    // A word without CURVE is passed over without a message and leaves CurveIndex as it was.
    if (!Holds(word, "CURVE")) return;
    // A curve scales the values in time: a LINEAR distribution keeps its
    // profile along the polyline, anything else becomes CONSTANT.
    if (r.condition.GetDisType() != LINEAR) r.condition.SetDisType(CONSTANT);
    // A number such as 10000003 lies above kAdditiveCurveOffset and means that the value of curve
    // 3 is added; a plain 3 multiplies by that curve.
    if (!values.Read(r.condition.CurveIndex))
        scan.file.Fail("$TIM_TYPE CURVE", "the curve number is missing");
    r.condition.curve_place = scan.file.Here();
}

void ReadFctType(BcBlock& r, BlockScan& scan)
{
    // The name is stored unchecked because the function file is read after this one;
    // function_place lets the check at set-up point back to this line.
    ReadConditionWord(scan, r.condition.fct_name);
    r.condition.function_place = scan.file.Here();
}

void ReadMshType(BcBlock& r, BlockScan& scan)
{
    r.condition.msh_type_name = "NODE";
    std::string data;
    if (!scan.DataLine(data))
        scan.Fail("a condition on a mesh node needs \"NODE\" and the node number");
    LineValues values = scan.Values(data);
    std::string word;
    // -1 stands for no number given yet, so one test below turns down a missing number and a
    // negative one.
    long node = -1;
    values.ReadAll(word, node);
    if (!Holds(word, "NODE") || node < 0)
        scan.Fail("a condition on a mesh node needs \"NODE\" and the node number");
    r.condition.msh_node_number = node;
}

// Three lines: the distribution with its value, then two lines that are
// read and not used.
void ReadDisTypeCondition(BcBlock& r, BlockScan& scan)
{
    std::string data;
    if (!ConditionDataLine(scan, data)) return;
    LineValues values = scan.Values(data);
    std::string word;
    values.Read(word);
    if (Holds(word, "CONSTANT"))
    {
        r.condition.SetDisType(CONSTANT);
        if (!values.Read(r.condition.geo_node_value))
            scan.file.Fail("$DIS_TYPE_CONDITION CONSTANT", "the value is missing");
    }
    // Both lines are taken whatever the distribution word was. Left unread, they would be the next
    // lines the block scan meets and would be tested as keywords.
    for (int i = 0; i < 2; ++i)
        if (!scan.DataLine(data)) scan.Fail("three data lines expected");
}

void ReadEpsilon(BcBlock& r, BlockScan& scan)
{
    std::string data;
    // Without a data line the default of 1e-9 stays.
    if (ConditionDataLine(scan, data)) scan.Values(data).Read(r.condition.epsilon);
}

// Each line is tested against every keyword, in this order, up to
// $TIM_TYPE.
const KeywordTable<BcBlock> kBoundaryConditionTable{
    {
        {"$PCS_TYPE", ReadConditionProcessTypeRule},
        {"$PRIMARY_VARIABLE", ReadConditionPrimaryVariableRule},
        {"$COMP_NAME", ReadCompName},
        {"$GEO_TYPE", ReadGeoType},
        {"$DIS_TYPE", ReadDisType, Match::Anywhere, "$DIS_TYPE_CONDITION"},
        {"$TIM_TYPE", ReadTimType, Match::Anywhere, nullptr, kLastRule},
        {"$FCT_TYPE", ReadFctType},
        {"$MSH_TYPE", ReadMshType},
        {"$DIS_TYPE_CONDITION", ReadDisTypeCondition},
        {"$EPSILON", ReadEpsilon},
    },
    BlockEnd::DataMark,
    KeywordText::Stripped,
    KeywordTests::EveryMatch,
};
// The condition file and what is said while it is read.
const ConditionFileLayout kFileLayout{
    ".bc",         "BCRead", "#BOUNDARY_CONDITION", "! Error in BCRead: No boundary conditions !",
    "BCRead ... ", nullptr,
};
}  // namespace

KeywordFile::Position CBoundaryCondition::Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                                               const std::string& geo_name)
{
    return ScanConditionBlock(*this, file, kBoundaryConditionTable, geo, geo_name, "BC");
}

bool BCRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name)
{
    if (!ReadConditionFile(base_path, kFileLayout, boundary_conditions, geo_objects, geo_name))
        return false;
    std::cout << "done, read " << boundary_conditions.size() << " boundary conditions" << std::endl;
    return true;
}

void DeleteBoundaryConditions()
{
    // The vector owns its conditions, so clearing it destroys them; pointers to them held
    // elsewhere must not be used after this call.
    boundary_conditions.clear();
}
