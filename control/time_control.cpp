#include "control/time_control.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <set>

#include "control/base/messages.h"
#include "control/base/names.h"
#include "output/output_request.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CTimeDiscretization>> time_controls;
int time_splits = -1;

namespace
{
// Reading state of one #TIME_STEPPING block.
struct TimBlock
{
    CTimeDiscretization& control;
    // Whether the block's $PCS_TYPE has been read.
    bool pcs_type_given = false;
    // Line of the SELF_ADAPTIVE name, for the check of its table.
    long self_adaptive_line = 0;
    // Line of $TIME_END, for the check against the start time.
    long end_line = 0;
};

// The next word of the file, on whatever line it stands, passing over
// comments; a word of the next sub-keyword or block is no value and is left
// to be read again.
bool NextValueWord(KeywordFile& file, std::string& word)
{
    for (;;)
    {
        KeywordFile::Position before = file.Tell();
        if (!file.NextWord(word))
            return false;
        if (IsKeywordLine(word))
        {
            file.Seek(before);
            return false;
        }
        word = word.substr(0, word.find(';'));
        if (!word.empty())
            return true;
        std::string comment;
        file.GetLine(comment);
    }
}

// The data line of a sub-keyword that takes one; reports a missing one.
bool ValueLine(BlockScan& scan, std::string& data)
{
    if (scan.DataLine(data))
        return true;
    scan.Fail("no value given");
}

template <typename T>
void ReadSingleValue(BlockScan& scan, T& target)
{
    std::string data;
    if (ValueLine(scan, data))
        scan.Values(data).Read(target);
}

void ReadPcsType(TimBlock& r, BlockScan& scan)
{
    std::string data;
    if (!ValueLine(scan, data))
        return;
    scan.Values(data).Read(r.control.pcs_type_name);
    convertProcessType(r.control.pcs_type_name);  // ends the run on a word that is no process type
    r.pcs_type_given = true;
}

void ReadTimeStart(TimBlock& r, BlockScan& scan) { ReadSingleValue(scan, r.control.start_time); }
void ReadTimeEnd(TimBlock& r, BlockScan& scan)
{
    ReadSingleValue(scan, r.control.end_time);
    r.end_line = scan.file.LineNumber();
}
void ReadTimeSplits(TimBlock&, BlockScan& scan) { ReadSingleValue(scan, time_splits); }

void ReadTimeUnit(TimBlock& r, BlockScan& scan)
{
    std::string word;
    if (!NextValueWord(scan.file, word)) scan.Fail("no value given");
    r.control.time_unit = word;
}

// Lines "count length": the length is listed count times.
void ReadTimeSteps(TimBlock& r, BlockScan& scan)
{
    std::vector<double>& lengths = r.control.step_lengths;
    std::string data;
    while (scan.DataLine(data))
    {
        LineValues values = scan.Values(data);
        long count = 0;
        double length = 0.0;
        if (values.ReadAll(count, length) < 2)
            scan.Fail("a line needs a step count and a step length");
        if (count < 0)
            scan.Fail("the step count " + std::to_string(count) + " is negative");
        // Each step must move the time forward.
        if (!(length > 0.0))
            scan.Fail("the step length " + DoubleText(length) + " is not greater than 0");
        if (static_cast<unsigned long>(count) >
            CTimeDiscretization::max_listed_steps - lengths.size())
            scan.file.Fail("", "$TIME_STEPS lists more than " +
                                   std::to_string(CTimeDiscretization::max_listed_steps) +
                                   " step lengths");
        lengths.insert(lengths.end(), static_cast<std::size_t>(count), length);
    }
}

void ReadCriticalTimes(TimBlock& r, BlockScan& scan)
{
    std::string data;
    while (scan.DataLine(data))
    {
        double time = 0.0;
        scan.Values(data).Read(time);
        r.control.critical_times.push_back(time);
    }
}

// The parameter line that follows a control name.
bool ControlParameterLine(BlockScan& scan, std::string& data)
{
    if (scan.DataLine(data))
        return true;
    scan.file.Fail("$TIME_CONTROL",
                   std::string(scan.keyword) + " needs a line of parameters after its name");
}

// kind, relative tolerance, absolute tolerance, initial step; a kind of 10 to
// 99 stands for kind / 10 followed by the ratio bounds and the largest step.
void ReadPiAutoStepSize(TimBlock& r, BlockScan& scan)
{
    CTimeDiscretization& c = r.control;
    std::string data;
    if (!ControlParameterLine(scan, data))
        return;
    LineValues values = scan.Values(data);
    values.ReadAll(c.adaptive_kind, c.relative_tolerance, c.absolute_tolerance, c.step_length);
    if (c.relative_tolerance < 0.0 || c.absolute_tolerance < 0.0)
        scan.file.Fail("PI_AUTO_STEP_SIZE", "a tolerance is negative");
    if (!(c.step_length > 0.0))
        scan.file.Fail("PI_AUTO_STEP_SIZE", "the first step length " + DoubleText(c.step_length) +
                                                " is not greater than 0");
    // The step error is measured in units of m e_rel + e_abs.
    if (c.relative_tolerance == 0.0 && c.absolute_tolerance == 0.0)
        scan.file.Fail("PI_AUTO_STEP_SIZE", "the relative and the absolute tolerance are both 0");
    int quotient = c.adaptive_kind / 10;
    if (quotient >= 1 && quotient <= 9)
    {
        c.adaptive_kind = quotient;
        values.ReadAll(c.min_step_ratio, c.max_step_ratio, c.max_step);
    }
    else
        c.max_step = 0.0;
}

void ReadCourant(TimBlock& r, BlockScan& scan)
{
    CTimeDiscretization& c = r.control;
    std::string data;
    if (ControlParameterLine(scan, data))
        scan.Values(data).ReadAll(c.courant_factor, c.courant_step, c.courant_update_steps);
}

void ReadStepSizeRestriction(TimBlock& r, BlockScan& scan)
{
    CTimeDiscretization& c = r.control;
    std::string data;
    if (ControlParameterLine(scan, data))
        scan.Values(data).ReadAll(c.min_step_ratio, c.max_step_ratio);
}

void ReadNeumann(TimBlock&, BlockScan&) {}

// The adaptive error control is for the block's process: the process of its
// $PCS_TYPE when that came first, else the first groundwater flow. It is
// switched on when the processes are configured.
void ReadErrorControlAdaptive(TimBlock& r, BlockScan& scan)
{
    CTimeDiscretization& c = r.control;
    c.error_control_process_type = r.pcs_type_given ? c.pcs_type_name : "GROUNDWATER_FLOW";
    c.error_control_file = scan.file.Path();
    c.error_control_line = scan.file.LineNumber();
}

// "MAX_TIME_STEP" or "MIN_TIME_STEP" and its value: the word after the name
// on the same line, else the next word of the file.
void ReadStepBound(BlockScan& scan, const std::string& data, const std::string& name, double& target)
{
    std::string word;
    LineValues(data.substr(data.find(name) + name.size())).Read(word);
    if (word.empty() && !NextValueWord(scan.file, word)) scan.Fail(name + " has no value");
    LineValues(word, &scan.file, "SELF_ADAPTIVE " + name).Read(target);
    if (target < 0.0) scan.Fail(name + " " + DoubleText(target) + " is negative");
}

// Lines "threshold multiplier", and the bounds of the step length.
void ReadSelfAdaptive(TimBlock& r, BlockScan& scan)
{
    CTimeDiscretization& c = r.control;
    r.self_adaptive_line = scan.file.LineNumber();
    std::string data;
    while (scan.DataLine(data))
    {
        if (data.find("MAX_TIME_STEP") != std::string::npos)
            ReadStepBound(scan, data, "MAX_TIME_STEP", c.max_step);
        else if (data.find("MIN_TIME_STEP") != std::string::npos)
            ReadStepBound(scan, data, "MIN_TIME_STEP", c.min_step);
        else if (data.find('M') != std::string::npos)
            scan.Fail("\"" + data + "\" is not understood");
        else
        {
            int threshold = 0;
            double multiplier = 0.0;
            if (scan.Values(data).ReadAll(threshold, multiplier) < 2)
                scan.Fail("\"" + data + "\" is not an iteration threshold and a step multiplier");
            if (!(multiplier > 0.0))
                scan.Fail("the step multiplier " + DoubleText(multiplier) + " is not greater than 0");
            c.adaptive_iterations.push_back(threshold);
            c.adaptive_multipliers.push_back(multiplier);
        }
    }
}

// The step-length controls, each the first word of its line.
const KeywordRule<TimBlock> kControlRules[] = {
    {"PI_AUTO_STEP_SIZE", ReadPiAutoStepSize, Match::WholeLine},
    {"COURANT", ReadCourant, Match::WholeLine},
    {"STEP_SIZE_RESTRICTION", ReadStepSizeRestriction, Match::WholeLine},
    {"NEUMANN", ReadNeumann, Match::WholeLine},
    {"ERROR_CONTROL_ADAPTIVE", ReadErrorControlAdaptive, Match::WholeLine},
    {"SELF_ADAPTIVE", ReadSelfAdaptive, Match::WholeLine},
};

// Control lines: a line whose first word is a control name selects that
// control and is followed by its parameters.
void ReadTimeControl(TimBlock& r, BlockScan& scan)
{
    std::string data;
    while (scan.DataLine(data))
    {
        std::string name;
        LineValues(data).Read(name);
        const KeywordRule<TimBlock>* control = nullptr;
        for (const KeywordRule<TimBlock>& rule : kControlRules)
            if (MatchesKeyword(name, rule.keyword, rule.match))
                control = &rule;
        if (!control) scan.Fail("\"" + name + "\" is no step-length control");
        r.control.control_name = name;
        scan.keyword = control->keyword;
        control->read(r, scan);
        scan.keyword = "$TIME_CONTROL";
    }
}

// Tested in this order; the first keyword that the line holds is read.
const KeywordTable<TimBlock> kTimeSteppingTable{
    {
        {"$PCS_TYPE", ReadPcsType},
        {"$TIME_START", ReadTimeStart},
        {"$TIME_END", ReadTimeEnd},
        {"$TIME_UNIT", ReadTimeUnit},
        {"$TIME_STEPS", ReadTimeSteps},
        {"$TIME_SPLITS", ReadTimeSplits},
        {"$CRITICAL_TIME", ReadCriticalTimes},
        {"$TIME_CONTROL", ReadTimeControl},
    },
    BlockEnd::Mark,
};

std::string SelfAdaptiveTableProblem(const CTimeDiscretization& control, int pcs_type)
{
    std::size_t needed = CTimeDiscretization::SelfAdaptiveRowsNeeded(pcs_type);
    std::size_t rows = control.adaptive_iterations.size();
    if (rows >= needed)
        return std::string();
    return "SELF_ADAPTIVE for " + ProcessTypeName(pcs_type) + " needs " + std::to_string(needed) +
           " or more lines of iteration threshold and step multiplier, found " + std::to_string(rows);
}
}  // namespace

std::size_t CTimeDiscretization::SelfAdaptiveRowsNeeded(int pcs_type)
{
    switch (pcs_type)
    {
    case GROUNDWATER_FLOW:
    case MASS_TRANSPORT:
        return 2;
    case RICHARDS_FLOW:
        return 1;
    default:
        return 0;
    }
}

KeywordFile::Position CTimeDiscretization::Read(KeywordFile& file)
{
    TimBlock block{*this};
    const KeywordFile::Position position = ScanBlock(block, file, kTimeSteppingTable);
    if (block.end_line > 0 && end_time < start_time)
        file.FailAt(block.end_line, "$TIME_END",
                    "the end time " + DoubleText(end_time) + " is before the start time " +
                        DoubleText(start_time));
    if (control_name == "SELF_ADAPTIVE" && !pcs_type_name.empty())
    {
        std::string problem = SelfAdaptiveTableProblem(*this, convertProcessType(pcs_type_name));
        if (!problem.empty())
            file.FailAt(block.self_adaptive_line, "", problem);
    }
    return position;
}

std::unique_ptr<CTimeDiscretization> CTimeDiscretization::CopyForProcess(
    const CTimeDiscretization& source, const std::string& pcs_type)
{
    if (source.control_name == "SELF_ADAPTIVE")
    {
        std::string problem = SelfAdaptiveTableProblem(source, convertProcessType(pcs_type));
        if (!problem.empty())
            ExitWithError("Error in CTimeDiscretization::CopyForProcess: the time control copied for " +
                          pcs_type + ": " + problem);
    }
    auto copy = std::make_unique<CTimeDiscretization>();
    copy->accumulated_time = source.accumulated_time;
    copy->step_length = source.step_length;
    copy->start_time = source.start_time;
    copy->end_time = source.end_time;
    copy->due_base_time = source.due_base_time;
    copy->step_index = source.step_index;
    copy->repeat_step = source.repeat_step;
    copy->time_type_name = source.time_type_name;
    copy->control_name = source.control_name;
    copy->time_unit = source.time_unit;
    copy->max_step = source.max_step;
    copy->min_step = source.min_step;
    copy->last_nonlinear_error = source.last_nonlinear_error;
    copy->step_lengths = source.step_lengths;
    copy->adaptive_iterations = source.adaptive_iterations;
    copy->adaptive_multipliers = source.adaptive_multipliers;
    // A copied PI or COURANT control keeps working as one; its PI history
    // starts afresh (previous step and error, and the Neumann limit, keep the
    // values of a new control).
    copy->relative_tolerance = source.relative_tolerance;
    copy->absolute_tolerance = source.absolute_tolerance;
    copy->min_step_ratio = source.min_step_ratio;
    copy->max_step_ratio = source.max_step_ratio;
    copy->adaptive_kind = source.adaptive_kind;
    copy->courant_factor = source.courant_factor;
    copy->courant_step = source.courant_step;
    copy->courant_update_steps = source.courant_update_steps;
    copy->pcs_type_name = pcs_type;
    return copy;
}

void CTimeDiscretization::CollectCriticalTimesFromOutputs()
{
    // An output time is added unless a critical time lies within the
    // smallest normal double of it; the nearest known times are the
    // neighbours of its place in the ordered set.
    std::multiset<double> known(critical_times.begin(), critical_times.end());
    auto near = [](double a, double b) { return std::abs(a - b) < smallest_normal; };
    for (const std::unique_ptr<COutput>& output : output_requests)
        for (double time : output->time_list)
        {
            auto above = known.lower_bound(time);
            bool present = (above != known.end() && near(*above, time)) ||
                           (above != known.begin() && near(*std::prev(above), time));
            if (present)
                continue;
            critical_times.push_back(time);
            known.insert(time);
        }
    std::sort(critical_times.begin(), critical_times.end());
}

bool TIMRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".tim", "TIMRead");
    if (!file.IsOpen())
        return false;
    std::cout << "TIMRead" << std::endl;
    ReadBlocks(file, {"#TIME_STEPPING"},
               [&file]
               {
                   auto control = std::make_unique<CTimeDiscretization>();
                   const KeywordFile::Position position = control->Read(file);
                   control->due_base_time = control->start_time;
                   time_controls.push_back(std::move(control));
                   return position;
               });
    return true;
}

void TIMSwitchOnErrorControl()
{
    for (const std::unique_ptr<CTimeDiscretization>& control : time_controls)
    {
        const std::string& type = control->error_control_process_type;
        if (type.empty())
            continue;
        if (CNQProcess* process = FindProcessByTypeName(type))
            process->adaptive_error_control = true;
        else
            WarnInput("TIMRead", control->error_control_file, control->error_control_line,
                      "$TIME_CONTROL",
                      "ERROR_CONTROL_ADAPTIVE: there is no " + type +
                          " process; the adaptive error control is not switched on");
    }
}

CTimeDiscretization* TIMFindByProcessType(const std::string& pcs_type)
{
    for (const std::unique_ptr<CTimeDiscretization>& control : time_controls)
        if (control->pcs_type_name == pcs_type)
            return control.get();
    return nullptr;
}

void TIMClear() { time_controls.clear(); }
