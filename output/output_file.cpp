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

// Reading state of one #OUTPUT block.
struct OutputBlock
{
    COutput& output;
    const GEOLIB::GEOObjects& geo_objects;
    const std::string& geo_name;
};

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
void ReadCommentedNames(BlockScan& scan, std::vector<std::string>& names)
{
    std::string data;
    while (scan.DataLine(data))
    {
        std::string name;
        LineValues(data).Read(name);
        names.push_back(name);
    }
}

// Lines of one name each, the first word of the line as it stands (the
// element, medium and fluid lists know no comments).
void ReadFirstWords(BlockScan& scan, std::vector<std::string>& names)
{
    for (;;)
    {
        const KeywordFile::Position before = scan.file.Tell();
        std::string line;
        if (!scan.file.GetLine(line)) return;
        if (IsKeywordLine(line))
        {
            scan.file.Seek(before);
            return;
        }
        std::string name;
        if (LineValues(line).Read(name)) names.push_back(name);
    }
}

// Names as words, any number per line.
void ReadPconValues(OutputBlock& r, BlockScan& scan)
{
    std::string word;
    while (NextListWord(scan.file, word)) r.output.pcon_value_names.push_back(word);
}

void ReadGeoType(OutputBlock& r, BlockScan& scan)
{
    // A keyword line right after "$GEO_TYPE" is no geometry: the default
    // (the whole domain) is kept.
    const KeywordFile::Position before = scan.file.Tell();
    std::string data;
    if (!scan.DataLine(data)) return;
    scan.file.Seek(before);
    readGeoTypeAndObject(r.output, scan.file, r.output.geo_name, r.geo_objects, r.geo_name);
}

// "STEPS n": the step interval; the time list ends after n.
void ReadStepInterval(OutputBlock& r, BlockScan& scan)
{
    r.output.tim_type_name = "STEPS";
    std::string word;
    if (!NextListWord(scan.file, word)) scan.Fail("STEPS needs a step interval");
    long interval = 0;
    if (!ParseLong(word, interval)) scan.Fail(NumberProblem(word, "an integer"));
    // Written at every interval-th step: there is no interval below 1.
    if (interval < 1) scan.Fail("the step interval " + word + " is below 1");
    if (interval > 2147483647L) scan.Fail("the step interval " + word + " is too large");
    r.output.step_interval = static_cast<int>(interval);
}

// "STEPPING a b": the times a, 2a, 3a, ... up to b.
void ReadStepping(OutputBlock& r, BlockScan& scan, const std::string& rest)
{
    double a = 0.0, b = 0.0;
    LineValues values(rest, &scan.file, "$TIM_TYPE STEPPING");
    if (values.ReadAll(a, b) < 2) scan.Fail("STEPPING needs an interval and an end time");
    if (!(a > 0.0)) scan.Fail("STEPPING needs a positive interval");
    // The k-th time is a + k a; a time beyond b by rounding only is kept.
    const double last = b + 1e-9 * a;
    for (long k = 0; a + static_cast<double>(k) * a <= last; ++k)
    {
        if (k == kMaxSteppingTimes)
        {
            scan.Warn("STEPPING lists more than " + std::to_string(kMaxSteppingTimes) +
                      " output times; the list ends at the last of them");
            return;
        }
        r.output.time_list.push_back(a + static_cast<double>(k) * a);
    }
}

// Words one at a time: "STEPS" n, "STEPPING" a b, or an output time (the
// rest of its line is passed over).
void ReadTimeType(OutputBlock& r, BlockScan& scan)
{
    std::string word;
    while (NextListWord(scan.file, word))
    {
        if (Holds(word, "STEPS"))
        {
            ReadStepInterval(r, scan);
            return;
        }
        std::string rest;
        scan.file.GetLine(rest);
        if (word.front() == ';') continue;
        if (Holds(word, "STEPPING"))
        {
            ReadStepping(r, scan, rest);
            continue;
        }
        word = word.substr(0, word.find(';'));
        double time = 0.0;
        if (!ParseDouble(word, time)) scan.Fail(NumberProblem(word, "an output time"));
        r.output.time_list.push_back(time);
    }
}

// The first word of the line after the keyword line; false when the next
// line is a keyword line or the file ends (the default is kept).
bool ValueWord(BlockScan& scan, std::string& word)
{
    std::string data;
    if (!scan.DataLine(data)) return false;
    return LineValues(data).Read(word);
}

void ReadPcsType(OutputBlock& r, BlockScan& scan)
{
    std::string word;
    if (ValueWord(scan, word)) r.output.SetPcsType(convertProcessType(word));
}

void ReadDisType(OutputBlock& r, BlockScan& scan)
{
    std::string word;
    if (ValueWord(scan, word)) r.output.SetDisType(convertDisType(word));
}

// A list of names of the request.
template <std::vector<std::string> COutput::*List, bool commented>
void ReadNames(OutputBlock& r, BlockScan& scan)
{
    if (commented)
        ReadCommentedNames(scan, r.output.*List);
    else
        ReadFirstWords(scan, r.output.*List);
}

template <std::string COutput::*Member>
void ReadWord(OutputBlock& r, BlockScan& scan)
{
    ValueWord(scan, r.output.*Member);
}

// A format that no writer knows would write nothing of the request.
void ReadDatType(OutputBlock& r, BlockScan& scan)
{
    if (ValueWord(scan, r.output.dat_type_name) &&
        OutputFormatOf(r.output.dat_type_name) == OutputFormat::None)
        scan.Fail("\"" + r.output.dat_type_name +
                  "\" is no output format (TECPLOT, MATLAB, VTK, or a name holding PVD)");
}

void ReadAmplifier(OutputBlock& r, BlockScan& scan)
{
    ReadMember<COutput, &COutput::amplifier>(r.output, scan);
}

// Tested in this order; the first keyword that the line holds is read.
const KeywordTable<OutputBlock> kOutputTable{{
    {"$NOD_VALUES", ReadNames<&COutput::nod_value_names, true>},
    {"$PCON_VALUES", ReadPconValues},
    {"$ELE_VALUES", ReadNames<&COutput::ele_value_names, false>},
    {"$RWPT_VALUES", ReadNames<&COutput::rwpt_value_names, true>},
    {"$GEO_TYPE", ReadGeoType},
    {"$TIM_TYPE", ReadTimeType},
    {"$DAT_TYPE", ReadDatType},
    {"$AMPLIFIER", ReadAmplifier},
    {"$PCS_TYPE", ReadPcsType},
    {"$DIS_TYPE", ReadDisType},
    {"$MSH_TYPE", ReadWord<&COutput::msh_type_name>},
    {"$MMP_VALUES", ReadNames<&COutput::mmp_value_names, false>},
    {"$MFP_VALUES", ReadNames<&COutput::mfp_value_names, false>},
}};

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
    OutputBlock block{*this, geo_objects, geo_name_of_model};
    return ScanBlock(block, file, kOutputTable);
}

bool OUTRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
             const std::string& geo_name)
{
    KeywordFile file(base_path + ".out", "OUTRead");
    if (!file.IsOpen()) return false;
    std::cout << "OUTRead" << std::endl;
    // "#VERSION" gives every later request the version in its file names.
    bool version = false;
    ReadBlocks(
        file, {"#OUTPUT"},
        [&]
        {
            auto request = std::make_unique<COutput>(static_cast<int>(output_requests.size()));
            request->file_base_name = base_path;
            const KeywordFile::Position resume = request->Read(file, geo_objects, geo_name);
            if (version) request->file_base_name += VersionSuffix();
            output_requests.push_back(std::move(request));
            return resume;
        },
        [&version](const std::string& line) { version = version || Holds(line, "#VERSION"); });
    return true;
}
