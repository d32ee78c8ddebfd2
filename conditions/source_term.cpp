// Reading the .st file: one CSourceTerm per "#SOURCE_TERM" block.
#include "conditions/source_term.h"

#include <iostream>

#include "conditions/condition_input.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "geometry/geo_objects.h"
#include "geometry/geo_type_reader.h"
#include "processes/process.h"

// Turns the text of an .st file into CSourceTerm objects. STRead gives the shared file reader the
// layout and the owning list; within a block, CSourceTerm::Read has the shared scan use
// kSourceTermTable, whose reader functions fill the term's fields. Some readers look at what
// earlier keywords stored, so the order within a block matters: $PRIMARY_VARIABLE must precede an
// excavation's $GEO_TYPE, and both must precede an ANALYTICAL $DIS_TYPE. The code after each
// failed check relies on Fail not returning. When the blocks are read, STRead passes over the
// terms again for totals that no single block knows.
std::vector<std::unique_ptr<CSourceTerm>> source_terms;
std::vector<std::string> analytical_variable_names;
std::vector<std::string> analytical_polyline_names;

CSourceTerm::~CSourceTerm()
{
    // The histories are shared by the analytical terms, so destroying any one term drops them for
    // the others too; the later destructors find nothing left to free.
    DeletePastValueArrays();
}

namespace
{
using StBlock = ConditionBlock<CSourceTerm>;

void ReadPrimaryVariable(StBlock& r, BlockScan& scan)
{
    ReadConditionPrimaryVariable(r.condition, scan, r.kind, &r.condition.comp_name);
}

// A component name whatever the process type.
void ReadCompName(StBlock& r, BlockScan& scan)
{
    ReadConditionComponent(r.condition, scan, r.kind, &r.condition.comp_name);
}

void ReadGeoType(StBlock& r, BlockScan& scan)
{
    readGeoTypeAndObject(r.condition, scan.file, r.condition.geo_name, r.geo, r.geo_name);
    // The test uses the primary variable stored so far. If $PRIMARY_VARIABLE came later in the
    // block, the excavation's extra line would not be consumed here.
    if (r.condition.GetPrimaryVar() != EXCAVATION) return;
    // An excavation names the excavated part on one more line.
    std::string data;
    if (!ConditionDataLine(scan, data, "$GEO_TYPE (EXCAVATION)")) return;
    std::string word;
    scan.Values(data).ReadAll(word, r.condition.excavation_index);
}

void ReadDisType(StBlock& r, BlockScan& scan)
{
    r.condition.ReadDistributionType(scan);
}

// The distribution, then the coupled process, its variable, and the
// coupling coefficient with the storage height.
void ReadDisTypeCondition(StBlock& r, BlockScan& scan)
{
    CSourceTerm& st = r.condition;
    // Set before any line is read, so the term counts as conditional even when one of the lines
    // below is absent and the reading stops early with the remaining fields at their defaults.
    st.conditional = true;
    st.ReadDistributionType(scan);
    scan.keyword = "$DIS_TYPE_CONDITION";
    std::string data;
    std::string word;
    if (!ConditionDataLine(scan, data)) return;
    // The first word is only stepped over; the second one names the coupled process.
    scan.Values(data).ReadAll(word, st.pcs_type_name_cond);
    if (!ConditionDataLine(scan, data)) return;
    scan.Values(data).Read(st.pcs_pv_name_cond);
    if (!ConditionDataLine(scan, data)) return;
    // storage_height is the same field that CRITICALDEPTH and NORMALDEPTH fill in
    // ReadDistributionType, so for those distributions the number on this line replaces the
    // earlier one.
    scan.Values(data).ReadAll(st.coupling_coefficient, st.storage_height);
}

// The keyword alone sets the flag; no data line is consumed.
void ReadNodeAveraging(StBlock& r, BlockScan&)
{
    r.condition.node_averaging = true;
}
void ReadNeglectSurfaceWaterPressure(StBlock& r, BlockScan&)
{
    r.condition.neglect_surface_water_pressure = true;
}

void ReadChannel(StBlock& r, BlockScan& scan)
{
    std::string data;
    if (!ConditionDataLine(scan, data)) return;
    scan.Values(data).Read(r.condition.channel_width);
    // Set only after a data line was found, so a $CHANNEL without one leaves the term without a
    // channel.
    r.condition.channel = true;
}

// "word [n]": n is read only when the word holds mark.
void ReadWordAndNumber(BlockScan& scan, const char* mark, std::string& word, int& number)
{
    std::string data;
    if (!ConditionDataLine(scan, data)) return;
    LineValues values = scan.Values(data);
    // With the mark CURVE, "CURVE 3" gives the number 3, while for a word without the mark a
    // following 3 is ignored and the number keeps its earlier value, -1 for CurveIndex.
    if (values.Read(word) && Holds(word, mark)) values.Read(number);
}

void ReadTimType(StBlock& r, BlockScan& scan)
{
    ReadWordAndNumber(scan, "CURVE", r.condition.tim_type_name, r.condition.CurveIndex);
    r.condition.curve_place = scan.file.Here();
}

void ReadFctType(StBlock& r, BlockScan& scan)
{
    ReadWordAndNumber(scan, "METHOD", r.condition.fct_name, r.condition.fct_method);
    r.condition.function_place = scan.file.Here();
}

void ReadMshType(StBlock& r, BlockScan& scan)
{
    // Set before the data line is looked at, so the keyword alone makes the type NODE. The word on
    // the line is dropped afterwards and only decides whether the node number is read.
    r.condition.msh_type_name = "NODE";
    std::string word;
    ReadWordAndNumber(scan, "NODE", word, r.condition.msh_node_number);
}

// A line without its blanks is handled by the first keyword it holds;
// "$DIS_TYPE" on a line that also holds "CONDITION" is the conditional
// distribution.
const KeywordTable<StBlock> kSourceTermTable{
    {
        {"$PCS_TYPE", ReadConditionProcessTypeRule},
        {"$PRIMARY_VARIABLE", ReadPrimaryVariable},
        {"$COMP_NAME", ReadCompName},
        {"$GEO_TYPE", ReadGeoType},
        {"$DIS_TYPE", ReadDisType, Match::Anywhere, "CONDITION"},
        {"$DIS_TYPE", ReadDisTypeCondition},
        {"$NODE_AVERAGING", ReadNodeAveraging},
        {"$NEGLECT_SURFACE_WATER_PRESSURE", ReadNeglectSurfaceWaterPressure},
        {"$CHANNEL", ReadChannel},
        {"$TIM_TYPE", ReadTimType},
        {"$FCT_TYPE", ReadFctType},
        {"$MSH_TYPE", ReadMshType},
    },
    BlockEnd::DataMark,
    KeywordText::BlankFree,
};

// The point lines of a LINEAR or LINEAR_NEUMANN distribution: "point value".
void ReadLinearPoints(BlockScan& scan, CSourceTerm& st, long count)
{
    // j is also the number of lines already read, which the message uses: with 3 announced and the
    // third absent it says 2 found. A count of 0 reads nothing and adds no points.
    for (long j = 0; j < count; ++j)
    {
        std::string line;
        if (!scan.DataLine(line))
            scan.file.Fail(
                "$DIS_TYPE " + DistributionTypeName(st.GetDisType()),
                std::to_string(count) + " point lines announced, " + std::to_string(j) + " found");
        LineValues values(line, &scan.file, "$DIS_TYPE");
        int id = 0;
        double value = 0.0;
        if (values.ReadAll(id, value) < 2)
            scan.file.Fail("$DIS_TYPE", "a point line needs a point number and a value");
        // Both lists grow together, and only after both numbers were read, so entry j of one
        // always belongs to entry j of the other.
        st.linear_point_ids.push_back(id);
        st.linear_point_values.push_back(value);
    }
}

// The numbers of the line that follows a depth or infiltration distribution.
template <typename... T>
void ReadFollowingNumbers(BlockScan& scan, const char* what, T&... targets)
{
    const std::string keyword = std::string("$DIS_TYPE ") + what;
    std::string data;
    if (!scan.DataLine(data))
        scan.file.Fail(keyword, "the line of its parameters is missing");
    LineValues values(data, &scan.file, "$DIS_TYPE");
    // The number of targets passed in sets how many numbers are required: GREEN_AMPT passes four,
    // so a line with three fails. Further numbers on the line are not looked at.
    if (values.ReadAll(targets...) < static_cast<int>(sizeof...(T)))
        scan.file.Fail(keyword,
                       std::to_string(sizeof...(T)) + " numbers expected on the line after it");
}

// The list file of a PRECIPITATION term: six header lines "word number",
// then "time file" lines, by ascending time, up to "#STOP" or the end.
void ReadPrecipitationFile(CSourceTerm& st)
{
    const std::string& path = st.direct_file_name;
    KeywordFile file(path, "STRead");
    if (!file.IsOpen()) ExitWithError("Could not find file " + path);
    std::string line;
    // The six numbers are stored by position alone. The names in front of them are read but not
    // compared, so the header lines must come in the expected order.
    for (double& entry : st.precipitation_header)
    {
        // Lines that are blank or hold only a comment are skipped here and do not count towards
        // the six.
        do
        {
            if (!file.GetLine(line))
                file.Fail("",
                          "the header needs six lines (ncols, nrows, xllcorner, yllcorner, "
                          "cellsize, NODATA_value)");
            line = StripComment(line);
        } while (line.empty());
        std::string word;
        LineValues values(line, &file, "PRECIPITATION header");
        if (values.ReadAll(word, entry) < 2)
            file.Fail("", "a header line needs a name and a number");
    }
    while (file.GetLine(line))
    {
        // Looked for in the raw line, before StripComment can change it.
        if (Holds(line, "#STOP")) break;
        line = StripComment(line);
        if (line.empty()) continue;
        LineValues values(line, &file, "PRECIPITATION");
        double time = 0.0;
        std::string name;
        if (values.ReadAll(time, name) < 2)
            file.Fail("", "a line of the time list needs a time and a file name");
        // The negated comparison refuses equal times as well as falling ones, and also a time that
        // is not a number: after 0 and 3600, a second 3600 fails. The first time may have any
        // value.
        if (!st.direct_times.empty() && !(time > st.direct_times.back()))
            file.Fail("", "the times must ascend; " + std::to_string(time) + " follows " +
                              std::to_string(st.direct_times.back()));
        st.direct_times.push_back(time);
        // Stored as written in the list, without the model directory that direct_file_name
        // carries. Its index matches that of its time in direct_times.
        st.direct_files.push_back(name);
    }
}
// The condition file and what is said while it is read.
const ConditionFileLayout kFileLayout{
    ".st",          "STRead",
    "#SOURCE_TERM", "! Warning in STRead: No source terms !",
    "STRead ... ",  "WARNING: in STRead: could not read source term",
};
}  // namespace

KeywordFile::Position CSourceTerm::Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                                        const std::string& geo_name)
{
    return ScanConditionBlock(*this, file, kSourceTermTable, geo, geo_name, "ST");
}

// Identifies the distribution from the first word, then runs through independent tests, each
// taking what its distribution needs from the rest of the same line or from the lines after it.
// Both $DIS_TYPE and $DIS_TYPE_CONDITION come through here.
void CSourceTerm::ReadDistributionType(BlockScan& scan)
{
    std::string data;
    if (!ConditionDataLine(scan, data, "$DIS_TYPE")) return;
    LineValues values(data, &scan.file, "$DIS_TYPE");
    std::string word;
    values.Read(word);
    if (!IsDistributionTypeName(word))
        scan.Fail("\"" + word + "\" is no distribution of a source term");
    SetDisType(convertDisType(word));
    const DistributionTypeId type = GetDisType();
    // Converting the word to its id and back must give the same word. A difference means that the
    // two conversions disagree, and the run ends rather than continue with another distribution.
    if (DistributionTypeName(type) != word)
    {
        std::cerr << "Error in CSourceTerm::ReadDistributionType (): dist_type_name #" << word
                  << "#, new: " << DistributionTypeName(type) << std::endl;
        ExitFatal();
    }
    const std::string keyword = "$DIS_TYPE " + word;
    // Takes the next unread number of the distribution line, so it has to run before anything else
    // is read from values.
    auto read_value = [&]
    {
        if (!values.Read(geo_node_value))
            scan.file.Fail("$DIS_TYPE", "the " + word + " value is missing");
    };
    if (type == CONSTANT || type == CONSTANT_NEUMANN || type == CONSTANT_GEO) read_value();
    if (type == ANALYTICAL)
    {
        // Read as a signed number so that a negative length can be refused before the cast; -1
        // would otherwise become 4294967295 in a 32-bit unsigned.
        long history = 0;
        const int read =
            values.ReadAll(analytical_material_group, analytical_diffusion, analytical_porosity,
                           analytical_tortuosity, analytical_sorption_a, analytical_sorption_b,
                           history, analytical_update_interval, analytical_factor);
        if (read < 9)
            scan.file.Fail(keyword,
                           "nine values expected (material group, diffusion, porosity, "
                           "tortuosity, two sorption values, history length, update "
                           "interval, factor), " +
                               std::to_string(read) + " found");
        if (history < 0)
            scan.file.Fail(keyword, "the history length is " + std::to_string(history));
        analytical_history_length = static_cast<unsigned>(history);
        // The values are recomputed every this many steps.
        if (analytical_update_interval < 1)
            scan.file.Fail(keyword, "the update interval is " +
                                        std::to_string(analytical_update_interval) +
                                        "; it must be at least 1");
        analytical = true;
        analytical_variable_names.push_back(PrimaryVariableName(GetPrimaryVar()));
        // Only polyline terms add a name here, while every analytical term adds its variable
        // above, so the two lists need not share indices: a point term followed by a polyline term
        // gives two variables and one polyline.
        if (GetGeomType() == GEO_POLYLINE) analytical_polyline_names.push_back(geo_name);
    }
    if (type == LINEAR || type == LINEAR_NEUMANN)
    {
        long count = 0;
        if (!values.Read(count))
            scan.file.Fail(keyword, "the number of point lines is missing");
        if (count < 0)
            scan.file.Fail(keyword, "the number of point lines is " + std::to_string(count));
        ReadLinearPoints(scan, *this, count);
    }
    if (type == CRITICALDEPTH)
    {
        read_value();
        ReadFollowingNumbers(scan, "CRITICALDEPTH", storage_height);
    }
    if (type == NORMALDEPTH)
    {
        read_value();
        ReadFollowingNumbers(scan, "NORMALDEPTH", normal_depth_slope, storage_height);
    }
    if (type == GREEN_AMPT)
    {
        read_value();
        ReadFollowingNumbers(scan, "GREEN_AMPT", green_ampt_suction, green_ampt_conductivity,
                             green_ampt_max_rate, green_ampt_moisture_deficit);
    }
    // Tests the text of the name rather than the id, so any accepted distribution name containing
    // one of these words needs a file name.
    if (Holds(word, "DIRECT") || Holds(word, "PRECIPITATION"))
    {
        std::string name;
        if (!values.Read(name)) scan.file.Fail(keyword, "the name of the value file is missing");
        // The two parts are joined without a separator, so model_directory has to end with its
        // own. The path must be set before ReadPrecipitationFile, which opens it.
        direct_file_name = model_directory + name;
        if (Holds(word, "PRECIPITATION")) ReadPrecipitationFile(*this);
    }
}

bool STRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name)
{
    if (!ReadConditionFile(base_path, kFileLayout, source_terms, geo_objects, geo_name))
        return false;
    // The analytical terms keep their histories side by side: every term
    // learns their number and the longest history.
    int count = 0;
    // The totals are known only after the last term was seen, hence two loops. With analytical
    // histories of 10 and 50 every term, analytical or not, receives the count 2 and the length
    // 50; without analytical terms the fields stay 0.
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

// The name lists are filled by appending while distributions are read, so they must be emptied
// along with the terms; otherwise a later STRead would add its names behind the old ones.
void DeleteSourceTerms()
{
    source_terms.clear();
    analytical_variable_names.clear();
    analytical_polyline_names.clear();
}
