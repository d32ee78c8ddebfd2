// The output request file (base path + ".out").
//
// Lines are scanned for "#STOP" (end of the file), "#VERSION" (every later
// request gets the version in its file names) and "#OUTPUT" (a request
// block). Inside a block every keyword line is tested for the keywords of
// the table below, in table order; the first one the line holds is read.
// A data list ends at the first line (or word, for the word lists) that
// holds "$" or "#": a "$" is read again as the next keyword line of the
// block, a "#" ends the block.
#include <algorithm>
#include <iostream>

#include "control/base/console.h"
#include "geometry/geo_type_reader.h"
#include "output/output_request.h"

namespace
{
// Output times that one STEPPING entry may list.
constexpr long kMaxSteppingTimes = 1000000;

struct BlockReader
{
    KeywordFile& file;
    COutput& output;
    const GEOLIB::GEOObjects& geo_objects;
    const std::string& geo_name;
};

bool Holds(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The next word of the file, on whatever line it stands; a word of the next
// keyword or block is left to be read again.
bool NextListWord(KeywordFile& file, std::string& word)
{
    const KeywordFile::Position before = file.Tell();
    if (!file.NextWord(word)) return false;
    if (!IsKeywordLine(word)) return true;
    file.Seek(before);
    return false;
}

// Lines of one name each, the first word of the line without its comment.
void ReadCommentedNames(BlockReader& r, std::vector<std::string>& names)
{
    std::string data;
    while (NextDataLine(r.file, data))
    {
        std::string name;
        LineValues(data).Read(name);
        names.push_back(name);
    }
}

// Lines of one name each, the first word of the line as it stands (the
// element, medium and fluid lists know no comments).
void ReadFirstWords(BlockReader& r, std::vector<std::string>& names)
{
    for (;;)
    {
        const KeywordFile::Position before = r.file.Tell();
        std::string line;
        if (!r.file.GetLine(line)) return;
        if (IsKeywordLine(line))
        {
            r.file.Seek(before);
            return;
        }
        std::string name;
        if (LineValues(line).Read(name)) names.push_back(name);
    }
}

// Names as words, any number per line.
void ReadPconValues(BlockReader& r)
{
    std::string word;
    while (NextListWord(r.file, word)) r.output.pcon_value_names.push_back(word);
}

void ReadGeoType(BlockReader& r)
{
    // A keyword line right after "$GEO_TYPE" is no geometry: the default
    // (the whole domain) is kept.
    const KeywordFile::Position before = r.file.Tell();
    std::string data;
    if (!NextDataLine(r.file, data)) return;
    r.file.Seek(before);
    readGeoTypeAndObject(r.output, r.file, r.output.geo_name, r.geo_objects, r.geo_name);
}

// "STEPS n": the step interval; the time list ends after n.
void ReadStepInterval(BlockReader& r)
{
    r.output.tim_type_name = "STEPS";
    std::string word;
    if (!NextListWord(r.file, word))
    {
        r.file.Warn("$TIM_TYPE: STEPS needs a step count; no step rule is set");
        return;
    }
    long interval = 0;
    if (!ParseLong(word, interval) || interval < -2147483647L || interval > 2147483647L)
    {
        r.file.Warn("$TIM_TYPE: \"" + word + "\" is not a step count; no step rule is set");
        return;
    }
    r.output.step_interval = static_cast<int>(interval);
}

// "STEPPING a b": the times a, 2a, 3a, ... up to b.
void ReadStepping(BlockReader& r, const std::string& rest)
{
    double a = 0.0, b = 0.0;
    LineValues values(rest, &r.file, "$TIM_TYPE STEPPING");
    if (values.ReadAll(a, b) < 2)
    {
        if (!values.Failed())
            r.file.Warn(
                "$TIM_TYPE: STEPPING needs an interval and an end time; no times are listed");
        return;
    }
    if (!(a > 0.0))
    {
        r.file.Warn("$TIM_TYPE: STEPPING needs a positive interval; no times are listed");
        return;
    }
    // The k-th time is a + k a; a time beyond b by rounding only is kept.
    const double last = b + 1e-9 * a;
    for (long k = 0; a + static_cast<double>(k) * a <= last; ++k)
    {
        if (k == kMaxSteppingTimes)
        {
            r.file.Warn("$TIM_TYPE: STEPPING lists more than " + std::to_string(kMaxSteppingTimes) +
                        " output times; the list ends at the last of them");
            return;
        }
        r.output.time_list.push_back(a + static_cast<double>(k) * a);
    }
}

// Words one at a time: "STEPS" n, "STEPPING" a b, or an output time (the
// rest of its line is passed over).
void ReadTimeType(BlockReader& r)
{
    std::string word;
    while (NextListWord(r.file, word))
    {
        if (Holds(word, "STEPS"))
        {
            ReadStepInterval(r);
            return;
        }
        std::string rest;
        r.file.GetLine(rest);
        if (word.front() == ';') continue;
        if (Holds(word, "STEPPING"))
        {
            ReadStepping(r, rest);
            continue;
        }
        word = word.substr(0, word.find(';'));
        double time = 0.0;
        if (ParseDouble(word, time))
            r.output.time_list.push_back(time);
        else
            r.file.Warn("$TIM_TYPE: \"" + word + "\" is not an output time; it is ignored");
    }
}

// The first word of the line after the keyword line; false when the next
// line is a keyword line or the file ends (the default is kept).
bool ValueWord(BlockReader& r, std::string& word)
{
    std::string data;
    if (!NextDataLine(r.file, data)) return false;
    return LineValues(data).Read(word);
}

void ReadAmplifier(BlockReader& r)
{
    std::string data;
    if (NextDataLine(r.file, data))
        LineValues(data, &r.file, "$AMPLIFIER").Read(r.output.amplifier);
}

void ReadPcsType(BlockReader& r)
{
    std::string word;
    if (ValueWord(r, word)) r.output.SetPcsType(convertProcessType(word));
}

void ReadDisType(BlockReader& r)
{
    std::string word;
    if (ValueWord(r, word)) r.output.SetDisType(convertDisType(word));
}

struct KeywordReader
{
    const char* keyword;
    void (*read)(BlockReader&);
};

// Tested in this order; the first keyword that the line holds is read.
const KeywordReader keyword_readers[] = {
    {"$NOD_VALUES", [](BlockReader& r) { ReadCommentedNames(r, r.output.nod_value_names); }},
    {"$PCON_VALUES", ReadPconValues},
    {"$ELE_VALUES", [](BlockReader& r) { ReadFirstWords(r, r.output.ele_value_names); }},
    {"$RWPT_VALUES", [](BlockReader& r) { ReadCommentedNames(r, r.output.rwpt_value_names); }},
    {"$GEO_TYPE", ReadGeoType},
    {"$TIM_TYPE", ReadTimeType},
    {"$DAT_TYPE", [](BlockReader& r) { ValueWord(r, r.output.dat_type_name); }},
    {"$AMPLIFIER", ReadAmplifier},
    {"$PCS_TYPE", ReadPcsType},
    {"$DIS_TYPE", ReadDisType},
    {"$MSH_TYPE", [](BlockReader& r) { ValueWord(r, r.output.msh_type_name); }},
    {"$MMP_VALUES", [](BlockReader& r) { ReadFirstWords(r, r.output.mmp_value_names); }},
    {"$MFP_VALUES", [](BlockReader& r) { ReadFirstWords(r, r.output.mfp_value_names); }},
};

// "(V<version>)" with every '/' of the version replaced by '_'.
std::string VersionSuffix()
{
    std::string version = pmx_version;
    std::replace(version.begin(), version.end(), '/', '_');
    return "(V" + version + ")";
}
}  // namespace

KeywordFile::Position COutput::Read(KeywordFile& file, const GEOLIB::GEOObjects& geo_objects,
                                    const std::string& geo_name_of_model)
{
    BlockReader r{file, *this, geo_objects, geo_name_of_model};
    // Every pass reads at least the keyword line, so the end of the file
    // ends the loop.
    for (;;)
    {
        const KeywordFile::Position block = file.Tell();
        const std::string line = ReadCommentedLine(file);
        if (line.empty() || HasKeywordMark(line)) return block;
        for (const KeywordReader& reader : keyword_readers)
            if (Holds(line, reader.keyword))
            {
                reader.read(r);
                break;
            }
    }
}

bool OUTRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
             const std::string& geo_name)
{
    KeywordFile file(base_path + ".out");
    if (!file.IsOpen()) return false;
    std::cout << "OUTRead" << std::endl;
    bool version = false;
    std::string line;
    while (file.GetLine(line))
    {
        if (Holds(line, "#STOP")) break;
        if (Holds(line, "#VERSION")) version = true;
        if (!Holds(line, "#OUTPUT")) continue;
        auto request = std::make_unique<COutput>(static_cast<int>(output_requests.size()));
        request->file_base_name = base_path;
        // The block ends before a line it has not read, so the scan goes on.
        const KeywordFile::Position resume = request->Read(file, geo_objects, geo_name);
        if (version) request->file_base_name += VersionSuffix();
        output_requests.push_back(std::move(request));
        file.Seek(resume);
    }
    return true;
}
