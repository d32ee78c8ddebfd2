/*
 * Derives names and section lines by string work alone, opening no file; the deck and result names
 * both extend the root from EclipseDeckRoot, so they switch to the restart deck together at step
 * 2.
 */
#include "coupling/eclipse_deck_names.h"

#include <sstream>

#include "control/base/messages.h"
#include "coupling/number_formatting.h"

std::string EclipseDeckRoot(const std::string& model_path, int step)
{
    std::string root = model_path;
    // For a shorter path the unsigned subtraction below would wrap and substr would throw.
    if (root.size() >= 5)
    {
        const std::string extension = root.substr(root.size() - 5);
        // Mixed case is kept: "CASE.Data" leads to the deck "CASE.Data.data".
        if (extension == ".data" || extension == ".DATA") root.resize(root.size() - 5);
    }
    if (step > 1) root += "_RESTART";
    return root;
}

std::string EclipseDeckFile(const std::string& root)
{
    return root + ".data";
}

std::string EclipseResultFile(const std::string& root, int step)
{
    return root + ".F" + NumberToFixedString(step, 4, true);
}

std::string EclipseFolder(const std::string& model_path, bool windows_paths)
{
    const std::size_t separator = model_path.find_last_of(windows_paths ? '\\' : '/');
    return separator == std::string::npos ? std::string() : model_path.substr(0, separator + 1);
}

std::string EclipseRestartLine(const std::string& folder, int step)
{
    // The stem must match the one CleanUpResultFiles renames to.
    return folder + "TemporaryResults " + std::to_string(step - 1) + " /";
}

std::string EclipseTimeStepLine(double days)
{
    std::ostringstream line;
    // The default six digits would turn 0.123456789 into 0.123457.
    line.precision(12);
    line << "1*" << days << " /";
    return line.str();
}

double StepLengthInDays(double length, const std::string& time_unit)
{
    if (time_unit == "DAY") return length;
    if (time_unit == "MINUTE") return length / 60.0 / 24.0;
    // 43200 seconds give 0.5 days.
    if (time_unit == "SECOND") return length / 60.0 / 60.0 / 24.0;
    ExitWithError("This time unit was not considered yet");
}
