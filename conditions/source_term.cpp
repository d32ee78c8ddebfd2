// Reading the .st file: one CSourceTerm per "#SOURCE_TERM" block.
#include "conditions/source_term.h"

#include <iostream>

#include "conditions/condition_input.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "geometry/geo_objects.h"
#include "geometry/geo_type_reader.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CSourceTerm>> source_terms;
std::vector<std::string> analytical_variable_names;
std::vector<std::string> analytical_polyline_names;

CSourceTerm::~CSourceTerm()
{
    DeletePastValueArrays();
}

namespace
{
// Reading state of one #SOURCE_TERM block.
struct BlockReader
{
    ConditionInput input;
    CSourceTerm& st;
    const GEOLIB::GEOObjects& geo;
    const std::string& geo_name;
};

void ReadPcsType(BlockReader& r) { r.input.ReadProcessType(r.st); }

void ReadPrimaryVariable(BlockReader& r)
{
    r.input.ReadPrimaryVariable(r.st, "ST", &r.st.comp_name);
}

// A component name whatever the process type.
void ReadCompName(BlockReader& r)
{
    std::string word;
    if (!r.input.ReadWord("$COMP_NAME", word))
        return;
    SetConditionComponent(r.st, word, "ST");
    r.st.comp_name = word;
}

void ReadGeoType(BlockReader& r)
{
    readGeoTypeAndObject(r.st, r.input.file, r.st.geo_name, r.geo, r.geo_name);
    if (r.st.GetPrimaryVar() != EXCAVATION)
        return;
    // An excavation names the excavated part on one more line.
    std::string data;
    if (!r.input.DataLine("$GEO_TYPE (EXCAVATION)", data))
        return;
    std::string word;
    LineValues(data, &r.input.file, "$GEO_TYPE").ReadAll(word, r.st.excavation_index);
}

void ReadDisType(BlockReader& r) { r.st.ReadDistributionType(r.input.file); }

// The distribution, then the coupled process, its variable, and the
// coupling coefficient with the storage height.
void ReadDisTypeCondition(BlockReader& r)
{
    CSourceTerm& st = r.st;
    st.conditional = true;
    st.ReadDistributionType(r.input.file);
    const char* keyword = "$DIS_TYPE_CONDITION";
    std::string data;
    std::string word;
    if (!r.input.DataLine(keyword, data))
        return;
    LineValues(data, &r.input.file, keyword).ReadAll(word, st.pcs_type_name_cond);
    if (!r.input.DataLine(keyword, data))
        return;
    LineValues(data, &r.input.file, keyword).Read(st.pcs_pv_name_cond);
    if (!r.input.DataLine(keyword, data))
        return;
    LineValues(data, &r.input.file, keyword).ReadAll(st.coupling_coefficient, st.storage_height);
}

void ReadNodeAveraging(BlockReader& r) { r.st.node_averaging = true; }
void ReadNeglectSurfaceWaterPressure(BlockReader& r) { r.st.neglect_surface_water_pressure = true; }

void ReadChannel(BlockReader& r)
{
    std::string data;
    if (!r.input.DataLine("$CHANNEL", data))
        return;
    LineValues(data, &r.input.file, "$CHANNEL").Read(r.st.channel_width);
    r.st.channel = true;
}

// "word [n]": n is read only when the word holds mark.
void ReadWordAndNumber(BlockReader& r, const char* keyword, const char* mark, std::string& word,
                       int& number)
{
    std::string data;
    if (!r.input.DataLine(keyword, data))
        return;
    LineValues values(data, &r.input.file, keyword);
    if (values.Read(word) && Holds(word, mark))
        values.Read(number);
}

void ReadTimType(BlockReader& r)
{
    ReadWordAndNumber(r, "$TIM_TYPE", "CURVE", r.st.tim_type_name, r.st.CurveIndex);
}

void ReadFctType(BlockReader& r)
{
    ReadWordAndNumber(r, "$FCT_TYPE", "METHOD", r.st.fct_name, r.st.fct_method);
}

void ReadMshType(BlockReader& r)
{
    r.st.msh_type_name = "NODE";
    std::string word;
    ReadWordAndNumber(r, "$MSH_TYPE", "NODE", word, r.st.msh_node_number);
}

struct Keyword
{
    const char* name;
    void (*read)(BlockReader&);
    const char* also = nullptr;  // the line must hold this too
};

// A blank-free line is handled by the first keyword it holds.
const Keyword keywords[] = {
    {"$PCS_TYPE", ReadPcsType},
    {"$PRIMARY_VARIABLE", ReadPrimaryVariable},
    {"$COMP_NAME", ReadCompName},
    {"$GEO_TYPE", ReadGeoType},
    {"$DIS_TYPE", ReadDisTypeCondition, "CONDITION"},
    {"$DIS_TYPE", ReadDisType},
    {"$NODE_AVERAGING", ReadNodeAveraging},
    {"$NEGLECT_SURFACE_WATER_PRESSURE", ReadNeglectSurfaceWaterPressure},
    {"$CHANNEL", ReadChannel},
    {"$TIM_TYPE", ReadTimType},
    {"$FCT_TYPE", ReadFctType},
    {"$MSH_TYPE", ReadMshType},
};

// The point lines of a LINEAR or LINEAR_NEUMANN distribution: "point value".
void ReadLinearPoints(const ConditionInput& input, CSourceTerm& st, long count)
{
    for (long j = 0; j < count; ++j)
    {
        std::string line;
        if (!NextDataLine(input.file, line))
        {
            input.Warn("$DIS_TYPE " + DistributionTypeName(st.GetDisType()) + ": " +
                       std::to_string(count) + " point lines announced, " + std::to_string(j) +
                       " found");
            return;
        }
        LineValues values(line, &input.file, "$DIS_TYPE");
        int id = 0;
        double value = 0.0;
        if (values.ReadAll(id, value) < 2)
        {
            if (!values.Failed())
                input.Warn("$DIS_TYPE: a point line needs a point number and a value; the line "
                           "is passed over");
            continue;
        }
        st.linear_point_ids.push_back(id);
        st.linear_point_values.push_back(value);
    }
}

// The numbers of the line that follows a depth or infiltration distribution.
template <typename... T>
void ReadFollowingNumbers(const ConditionInput& input, const char* what, T&... targets)
{
    std::string data;
    if (!NextDataLine(input.file, data))
    {
        input.Warn(std::string("$DIS_TYPE ") + what + ": the line of its parameters is missing");
        return;
    }
    LineValues values(data, &input.file, "$DIS_TYPE");
    if (values.ReadAll(targets...) < static_cast<int>(sizeof...(T)) && !values.Failed())
        input.Warn(std::string("$DIS_TYPE ") + what + ": " + std::to_string(sizeof...(T)) +
                   " numbers expected on the line after it");
}

// The list file of a PRECIPITATION term: six header lines "word number",
// then "time file" lines, by ascending time, up to "#STOP" or the end.
void ReadPrecipitationFile(CSourceTerm& st)
{
    const std::string& path = st.direct_file_name;
    KeywordFile file(path);
    if (!file.IsOpen())
        ExitWithError("Could not find file " + path);
    const ConditionInput input{file, "STRead"};
    std::string line;
    for (double& entry : st.precipitation_header)
    {
        do
        {
            if (!file.GetLine(line))
                input.Fail("the header needs six lines (ncols, nrows, xllcorner, yllcorner, "
                           "cellsize, NODATA_value)");
            line = StripComment(line);
        } while (line.empty());
        std::string word;
        LineValues values(line, &file, "PRECIPITATION header");
        if (values.ReadAll(word, entry) < 2 && !values.Failed())
            input.Fail("a header line needs a name and a number");
    }
    while (file.GetLine(line))
    {
        if (Holds(line, "#STOP"))
            break;
        line = StripComment(line);
        if (line.empty())
            continue;
        LineValues values(line, &file, "PRECIPITATION");
        double time = 0.0;
        std::string name;
        if (values.ReadAll(time, name) < 2)
            input.Fail("a line of the time list needs a time and a file name");
        if (!st.direct_times.empty() && !(time > st.direct_times.back()))
            input.Fail("the times must ascend; " + std::to_string(time) + " follows " +
                       std::to_string(st.direct_times.back()));
        st.direct_times.push_back(time);
        st.direct_files.push_back(name);
    }
}
}  // namespace

KeywordFile::Position CSourceTerm::ReadBlock(KeywordFile& file,
                                             const GEOLIB::GEOObjects& geo_objects,
                                             const std::string& geo_name_of_file)
{
    node_averaging = false;
    neglect_surface_water_pressure = false;
    channel = false;
    BlockReader r{{file, "STRead"}, *this, geo_objects, geo_name_of_file};
    return ReadConditionLines(file,
                              [&r](std::string line)
                              {
                                  RemoveBlanks(line);
                                  for (const Keyword& keyword : keywords)
                                      if (Holds(line, keyword.name) &&
                                          (!keyword.also || Holds(line, keyword.also)))
                                      {
                                          keyword.read(r);
                                          return;
                                      }
                              });
}

void CSourceTerm::ReadDistributionType(KeywordFile& file)
{
    const ConditionInput input{file, "STRead"};
    std::string data;
    if (!input.DataLine("$DIS_TYPE", data))
        return;
    LineValues values(data, &file, "$DIS_TYPE");
    std::string word;
    values.Read(word);
    SetDisType(convertDisType(word));  // ends the run on a name outside the table
    const DistributionTypeId type = GetDisType();
    if (DistributionTypeName(type) != word)
    {
        std::cerr << "Error in CSourceTerm::ReadDistributionType (): dist_type_name #" << word
                  << "#, new: " << DistributionTypeName(type) << std::endl;
        ExitFatal();
    }
    const std::string keyword = "$DIS_TYPE " + word;
    auto read_value = [&]
    {
        if (!values.Read(geo_node_value) && !values.Failed())
            input.Warn(keyword + ": the value is missing; " + std::to_string(geo_node_value) +
                       " is used");
    };
    if (type == CONSTANT || type == CONSTANT_NEUMANN || type == CONSTANT_GEO)
        read_value();
    if (type == ANALYTICAL)
    {
        long history = 0;
        const int read = values.ReadAll(analytical_material_group, analytical_diffusion,
                                        analytical_porosity, analytical_tortuosity,
                                        analytical_sorption_a, analytical_sorption_b, history,
                                        analytical_update_interval, analytical_factor);
        if (read < 9 && !values.Failed())
            input.Warn(keyword + ": nine values expected (material group, diffusion, porosity, "
                                 "tortuosity, two sorption values, history length, update "
                                 "interval, factor), " +
                       std::to_string(read) + " found");
        if (history < 0)
            input.Fail(keyword + ": the history length is " + std::to_string(history));
        analytical_history_length = static_cast<unsigned>(history);
        // The values are recomputed every this many steps.
        if (analytical_update_interval < 1)
            input.Fail(keyword + ": the update interval is " +
                       std::to_string(analytical_update_interval) + "; it must be at least 1");
        analytical = true;
        analytical_variable_names.push_back(PrimaryVariableName(GetPrimaryVar()));
        if (GetGeomType() == GEO_POLYLINE)
            analytical_polyline_names.push_back(geo_name);
    }
    if (type == LINEAR || type == LINEAR_NEUMANN)
    {
        long count = 0;
        if (!values.Read(count))
        {
            if (!values.Failed())
                input.Warn(keyword + ": the number of point lines is missing");
            return;
        }
        if (count < 0)
            input.Fail(keyword + ": the number of point lines is " + std::to_string(count));
        ReadLinearPoints(input, *this, count);
    }
    if (type == CRITICALDEPTH)
    {
        read_value();
        ReadFollowingNumbers(input, "CRITICALDEPTH", storage_height);
    }
    if (type == NORMALDEPTH)
    {
        read_value();
        ReadFollowingNumbers(input, "NORMALDEPTH", normal_depth_slope, storage_height);
    }
    if (type == GREEN_AMPT)
    {
        read_value();
        ReadFollowingNumbers(input, "GREEN_AMPT", green_ampt_suction, green_ampt_conductivity,
                             green_ampt_max_rate, green_ampt_moisture_deficit);
    }
    if (Holds(word, "DIRECT") || Holds(word, "PRECIPITATION"))
    {
        std::string name;
        if (!values.Read(name))
            input.Fail(keyword + ": the name of the value file is missing");
        direct_file_name = model_directory + name;
        if (Holds(word, "PRECIPITATION"))
            ReadPrecipitationFile(*this);
    }
}

bool STRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name)
{
    KeywordFile file(base_path + ".st");
    if (!file.IsOpen())
    {
        std::cout << "! Warning in STRead: No source terms !" << std::endl;
        return false;
    }
    std::cout << "STRead ... " << std::flush;
    ReadConditionBlocks(file, "#SOURCE_TERM",
                        [&]
                        {
                            const KeywordFile::Position start = file.Tell();
                            auto term = std::make_unique<CSourceTerm>();
                            const KeywordFile::Position end =
                                term->ReadBlock(file, geo_objects, geo_name);
                            if (end.offset == start.offset)
                                std::cerr << "WARNING: in STRead: could not read source term"
                                          << std::endl;
                            else
                                source_terms.push_back(std::move(term));
                            return end;
                        });
    // The analytical terms keep their histories side by side: every term
    // learns their number and the longest history.
    int count = 0;
    unsigned longest = 0;
    for (const std::unique_ptr<CSourceTerm>& term : source_terms)
        if (term->analytical)
        {
            ++count;
            longest = std::max(longest, term->analytical_history_length);
        }
    if (count > 0)
        for (const std::unique_ptr<CSourceTerm>& term : source_terms)
        {
            term->analytical_term_count = count;
            term->analytical_max_history = longest;
        }
    std::cout << "done, read " << source_terms.size() << " source terms" << std::endl;
    return true;
}

void DeleteSourceTerms()
{
    source_terms.clear();
    analytical_variable_names.clear();
    analytical_polyline_names.clear();
}
