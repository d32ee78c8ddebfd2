#include "conditions/boundary_condition.h"

#include <iostream>

#include "conditions/condition_input.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "geometry/geo_objects.h"

std::vector<std::unique_ptr<CBoundaryCondition>> boundary_conditions;

namespace
{
// Reading state of one #BOUNDARY_CONDITION block.
struct BlockReader
{
    ConditionInput input;
    CBoundaryCondition& bc;
    const GEOLIB::GEOObjects& geo;
    const std::string& geo_name;
};

void ReadPcsType(BlockReader& r) { r.input.ReadProcessType(r.bc); }
void ReadPrimaryVariable(BlockReader& r) { r.input.ReadPrimaryVariable(r.bc, "BC"); }

void ReadCompName(BlockReader& r)
{
    std::string word;
    if (r.input.ReadWord("$COMP_NAME", word) && r.bc.GetPcsType() == MASS_TRANSPORT)
        SetConditionComponent(r.bc, word, "BC");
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
    CBoundaryCondition& bc = r.bc;
    bool known = false;
    // Only the exact word: "POINTS" is no point condition.
    if (type == "POINT")
    {
        known = true;
        bc.geo_name = name;
        GEOLIB::Point* point = FindNamedPoint(r.geo, r.geo_name, name);
        if (!point)
        {
            std::cerr << "ERROR in CBoundaryCondition::Read() - Point name \"" << name
                      << "\" from geometry \"" << r.geo_name << "\" not found!" << std::endl;
            ExitFatal();
        }
        bc.geo_type_name = "POINT";
        bc.SetGeomType(GEO_POINT);
        bc.SetGeomObject(point);
    }
    if (Holds(type, "POLYLINE"))
    {
        known = true;
        bc.geo_name = name;
        bc.geo_type_name = "POLYLINE";
        // Without polylines in the geometry the condition has no object.
        if (r.geo.findPolylineVec(r.geo_name))
        {
            GEOLIB::Polyline* polyline = FindNamedPolyline(r.geo, r.geo_name, name);
            if (!polyline)
            {
                std::cerr << "Warning CBoundaryCondition::Read: polyline name \"" << name
                          << "\" not found!" << std::endl;
                ExitFatal();
            }
            bc.SetGeomObject(polyline);
        }
        bc.SetGeomType(GEO_POLYLINE);
    }
    if (Holds(type, "SURFACE"))
    {
        known = true;
        bc.geo_name = name;
        bc.geo_type_name = "SURFACE";
        bc.SetGeomType(GEO_SURFACE);
    }
    if (Holds(type, "VOLUME"))
    {
        known = true;
        bc.geo_name = name;
        bc.SetGeomType(GEO_VOLUME);
    }
    if (!known)
        r.input.Warn("$GEO_TYPE: \"" + type +
                     "\" is no geometry of a boundary condition (POINT, POLYLINE, SURFACE, "
                     "VOLUME); the condition gets no geometry from this line");
}

// The point lines of a LINEAR distribution: "point value [function]".
void ReadLinearPoints(BlockReader& r, long count)
{
    CBoundaryCondition& bc = r.bc;
    for (long j = 0; j < count; ++j)
    {
        std::string line;
        if (!NextDataLine(r.input.file, line))
        {
            r.input.Warn("$DIS_TYPE LINEAR: " + std::to_string(count) + " point lines announced, " +
                         std::to_string(j) + " found");
            return;
        }
        LineValues values(line, &r.input.file, "$DIS_TYPE LINEAR");
        int id = 0;
        double value = 0.0;
        std::string function;
        if (values.ReadAll(id, value) < 2)
        {
            if (!values.Failed())
                r.input.Warn("$DIS_TYPE LINEAR: a point line needs a point number and a value; "
                             "the line is passed over");
            continue;
        }
        bc.linear_point_ids.push_back(id);
        bc.linear_point_values.push_back(value);
        values.Read(function);
        bc.linear_point_functions.push_back(function);
        if (!function.empty())
        {
            bc.linear_point_fct_names.push_back(function);
            bc.linear_points_have_functions = true;
        }
    }
}

void ReadDisType(BlockReader& r)
{
    CBoundaryCondition& bc = r.bc;
    bc.periodic = false;
    std::string data;
    if (!r.input.DataLine("$DIS_TYPE", data))
        return;
    LineValues values(data, &r.input.file, "$DIS_TYPE");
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
        bc.direct_file_name = model_directory + file_name;
    }
    if (Holds(word, "CONSTANT"))
    {
        known = true;
        bc.SetDisType(CONSTANT);
        if (!values.Read(bc.geo_node_value) && !values.Failed())
            r.input.Warn("$DIS_TYPE CONSTANT: the value is missing; " +
                         std::to_string(bc.geo_node_value) + " is used");
    }
    if (Holds(word, "LINEAR"))
    {
        known = true;
        bc.SetDisType(LINEAR);
        long count = 0;
        if (!values.Read(count))
        {
            if (!values.Failed())
                r.input.Warn("$DIS_TYPE LINEAR: the number of point lines is missing");
            return;
        }
        if (count < 0)
            r.input.Fail("$DIS_TYPE LINEAR: the number of point lines is " + std::to_string(count));
        ReadLinearPoints(r, count);
    }
    if (!known)
        r.input.Warn("$DIS_TYPE: \"" + word +
                     "\" is no distribution of a boundary condition (DIRECT, CONSTANT, LINEAR)");
}

void ReadTimType(BlockReader& r)
{
    std::string data;
    if (!r.input.DataLine("$TIM_TYPE", data))
        return;
    LineValues values(data, &r.input.file, "$TIM_TYPE");
    std::string word;
    values.Read(word);
    if (!Holds(word, "CURVE"))
        return;
    // A curve scales the values in time: a LINEAR distribution keeps its
    // profile along the polyline, anything else becomes CONSTANT.
    if (r.bc.GetDisType() != LINEAR)
        r.bc.SetDisType(CONSTANT);
    if (!values.Read(r.bc.CurveIndex) && !values.Failed())
        r.input.Warn("$TIM_TYPE CURVE: the curve number is missing");
}

void ReadFctType(BlockReader& r) { r.input.ReadWord("$FCT_TYPE", r.bc.fct_name); }

void ReadMshType(BlockReader& r)
{
    r.bc.msh_type_name = "NODE";
    std::string data;
    if (!NextDataLine(r.input.file, data))
        r.input.Fail("$MSH_TYPE: a condition on a mesh node needs \"NODE\" and the node number");
    LineValues values(data, &r.input.file, "$MSH_TYPE");
    std::string word;
    long node = -1;
    values.ReadAll(word, node);
    if (!Holds(word, "NODE") || node < 0)
        r.input.Fail("$MSH_TYPE: a condition on a mesh node needs \"NODE\" and the node number");
    r.bc.msh_node_number = node;
}

// Three lines: the distribution with its value, then two lines that are
// read and not used.
void ReadDisTypeCondition(BlockReader& r)
{
    std::string data;
    if (!r.input.DataLine("$DIS_TYPE_CONDITION", data))
        return;
    LineValues values(data, &r.input.file, "$DIS_TYPE_CONDITION");
    std::string word;
    values.Read(word);
    if (Holds(word, "CONSTANT"))
    {
        r.bc.SetDisType(CONSTANT);
        if (!values.Read(r.bc.geo_node_value) && !values.Failed())
            r.input.Warn("$DIS_TYPE_CONDITION CONSTANT: the value is missing");
    }
    for (int i = 0; i < 2; ++i)
        if (!NextDataLine(r.input.file, data))
        {
            r.input.Warn("$DIS_TYPE_CONDITION: three data lines expected");
            return;
        }
}

void ReadEpsilon(BlockReader& r)
{
    std::string data;
    if (r.input.DataLine("$EPSILON", data))
        LineValues(data, &r.input.file, "$EPSILON").Read(r.bc.epsilon);
}

struct Keyword
{
    const char* name;
    void (*read)(BlockReader&);
    const char* unless = nullptr;  // a line holding this does not match
    bool last = false;             // a matching line is tested no further
};

// Each line is tested against every keyword, in this order.
const Keyword keywords[] = {
    {"$PCS_TYPE", ReadPcsType},
    {"$PRIMARY_VARIABLE", ReadPrimaryVariable},
    {"$COMP_NAME", ReadCompName},
    {"$GEO_TYPE", ReadGeoType},
    {"$DIS_TYPE", ReadDisType, "$DIS_TYPE_CONDITION"},
    {"$TIM_TYPE", ReadTimType, nullptr, true},
    {"$FCT_TYPE", ReadFctType},
    {"$MSH_TYPE", ReadMshType},
    {"$DIS_TYPE_CONDITION", ReadDisTypeCondition},
    {"$EPSILON", ReadEpsilon},
};

bool Matches(const Keyword& keyword, const std::string& line)
{
    return Holds(line, keyword.name) && !(keyword.unless && Holds(line, keyword.unless));
}
}  // namespace

KeywordFile::Position CBoundaryCondition::Read(KeywordFile& file,
                                               const GEOLIB::GEOObjects& geo_objects,
                                               const std::string& geo_name_of_file)
{
    BlockReader r{{file, "BCRead"}, *this, geo_objects, geo_name_of_file};
    return ReadConditionLines(file,
                              [&r](const std::string& line)
                              {
                                  for (const Keyword& keyword : keywords)
                                  {
                                      if (!Matches(keyword, line))
                                          continue;
                                      keyword.read(r);
                                      if (keyword.last)
                                          break;
                                  }
                              });
}

bool BCRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name)
{
    KeywordFile file(base_path + ".bc");
    if (!file.IsOpen())
    {
        std::cout << "! Error in BCRead: No boundary conditions !" << std::endl;
        return false;
    }
    std::cout << "BCRead ... " << std::flush;
    ReadConditionBlocks(file, "#BOUNDARY_CONDITION",
                        [&]
                        {
                            boundary_conditions.push_back(std::make_unique<CBoundaryCondition>());
                            return boundary_conditions.back()->Read(file, geo_objects, geo_name);
                        });
    std::cout << "done, read " << boundary_conditions.size() << " boundary conditions"
              << std::endl;
    return true;
}

void DeleteBoundaryConditions()
{
    boundary_conditions.clear();
}
