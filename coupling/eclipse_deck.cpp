// The ECLIPSE deck of a step: its checks and edits before a run, the kind of
// deck (E100 black-oil or E300 compositional) and its result keywords, the
// CO2 surface density and the wells' injection settings, the run itself and
// the clean-up of the result files after the step.
//
// Deck sections edited in place before each run (each ends at an empty line):
//   TSTEP      "1*<step length in days> /"
//   WCONINJE   one record per well of the well file, in its order:
//              "<well>   <type>   <status>   <mode>   <rate>    / "
//   RESTART    (from the second step on) "<folder>TemporaryResults <step - 1> /"
#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "control/base/run_program.h"
#include "control/time_control.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_deck_names.h"
#include "coupling/eclipse_phase_keywords.h"
#include "coupling/eclipse_text_file.h"
#include "coupling/exchange_files.h"
#include "coupling/words.h"
#include "processes/process.h"

namespace
{
const char* const kE300Results[] = {
    "PRESSURE", "PWAT",     "PGAS",     "SWAT",     "SGAS",     "RS",       "RPORV",
    "DENW",     "DENG",     "XFW1",     "XFW2",     "XFW3",     "MLSC1",    "MLSC2",
    "MLSC3",    "FLOWATI+", "FLOWATJ+", "FLOWATK+", "FLOGASI+", "FLOGASJ+", "FLOGASK+"};

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
    return text;
}

[[noreturn]] void FailDeck(const std::string& reader, const std::string& deck, std::size_t line,
                           const std::string& keyword, const std::string& text)
{
    ExitWithError(InputMessage("Error", reader, deck, static_cast<long>(line) + 1, keyword, text));
}
}  // namespace

std::string EclipseCoupling::ExecuteEclipse(int step, CNQProcess* process,
                                            const std::string& folder)
{
    CNQProcess& p = *process;
    const std::string& exe = p.simulator_path;
    if (!use_precalculated_files && !FileExists(exe))
        ExitWithError("The ECLIPSE executable could not be found! (" + exe + ")");
    const std::string& model_path = p.simulator_model_path;
    if (!FileExists(model_path))
        ExitWithError("The ECLIPSE project file could not be found! (" + model_path + ")");

    // The deck is expected in a folder of the model's own directory.
    if (step == 1) WarnWhenOutsideModelDirectory("Eclipse", model_path, p.model_base_path);

    const std::string root = EclipseDeckRoot(model_path, step);
    const std::string deck = EclipseDeckFile(root);
    const double days =
        StepLengthInDays(p.time_control->time_step_length, p.time_control->time_unit);
    if (!use_precalculated_files)
    {
        if (!ReplaceDeckSection(deck, "TSTEP", {EclipseTimeStepLine(days)}, true))
            ExitWithError("Replacing a section in the file: " + deck +
                          " didn't work for Keyword TSTEP!");
        if (!wells.empty())
        {
            SetInjectionRates();
            std::vector<std::string> records;
            for (std::size_t w = 0; w < wells.size(); ++w)
            {
                const EclipseWell& well = *wells[w];
                records.push_back(well.name + "   " + well.injector_type + "   " + well.status +
                                  "   " + well.control_mode + "   " + injection_rates[w] + "   " +
                                  " / ");
            }
            if (!ReplaceDeckSection(deck, "WCONINJE", records, true))
                ExitWithError("Replacing a section in the file: " + deck + " didn't work!");
        }
    }

    if (step == 1)
    {
        // A repeated first trial keeps the deck kind and keywords found.
        if (phase_names.empty()) DetectDeck(model_path);
        CheckPhasesOfProcess(p);
    }
    else if (!use_precalculated_files &&
             !ReplaceDeckSection(deck, "RESTART", {EclipseRestartLine(folder, step)}, true))
        ExitWithError("Replacing a section in the file: " + deck +
                      " didn't work for Keyword RESTART!");
    if (use_precalculated_files) return root;

    // ECLIPSE runs the deck root + ".data"; a failed run gives no root, so
    // that the trial fails.
    if (RunProgram(exe, {root}).exit_code != 0)
    {
        MsgLine("Warnung: Eclipse doesn't run properly!!! ");
        return std::string();
    }
    return root;
}

void EclipseCoupling::SetInjectionRates()
{
    injection_rates.clear();
    for (const auto& well : wells)
    {
        // The rate of the latest entry at or before the start of the step.
        const double t = coupling_time;
        int chosen = -1;
        for (std::size_t e = 0; e < well->times.size() && e < well->rates.size(); ++e)
        {
            const double te = well->times[e];
            const bool started = te <= t + 1e-9 * std::max(std::fabs(t), std::fabs(te));
            if (started && (chosen < 0 || te >= well->times[chosen])) chosen = static_cast<int>(e);
        }
        if (chosen < 0)
            ExitWithError("Error in ExecuteEclipse: the well " + well->name +
                          " has no injection rate at the time " + DoubleText(t));
        injection_rates.push_back(well->rates[chosen]);
    }
}

void EclipseCoupling::DetectDeck(const std::string& model_path)
{
    is_e100 = false;
    EclipseTextFile text;
    if (text.Read(model_path) != 0) ExitWithError("The program is canceled");
    const std::vector<std::string>& lines = text.lines;
    bool water = false, oil = false, gas = false, e300 = false;
    for (std::size_t l = 0; l < lines.size() && !e300; ++l)
    {
        SplitString(lines[l], " ");
        if (words.empty()) continue;
        const std::string& first = words.front();
        if (first == "WATER") water = is_e100 = true;
        if (first == "GAS") gas = is_e100 = true;
        if (first == "OIL") oil = is_e100 = true;
        if (first == "CNAMES")
        {
            // The components, one per line, in this order.
            is_e100 = false;
            e300 = true;
            const char* components[3] = {"H2O", "CO2", "NACL"};
            for (std::size_t c = 0; c < 3; ++c)
                if (l + 1 + c >= lines.size() ||
                    lines[l + 1 + c].find(components[c]) == std::string::npos)
                    ExitWithError(
                        "The PMX-ECL code can currently only consider the components H2O, CO2 "
                        "and NaCl in this order in E300!");
        }
    }

    variable_names.clear();
    if (!is_e100)
    {
        component_names = {"H2O", "CO2", "NaCl"};
        phase_names = {"WATER", "GAS"};
        variable_names.assign(std::begin(kE300Results), std::end(kE300Results));
    }
    else
    {
        phase_names.clear();
        if (water) phase_names.push_back("WATER");
        if (oil) phase_names.push_back("OIL");
        if (gas) phase_names.push_back("GAS");
        if (!water)
            ExitWithError("The program is canceled because no water phase is defined in ECLIPSE!");
        variable_names = {"PRESSURE", "ACAQNUM"};
        for (const EclipsePhaseKeywords& k : kEclipsePhaseKeywords)
        {
            if (std::find(phase_names.begin(), phase_names.end(), k.phase) == phase_names.end())
                continue;
            variable_names.insert(variable_names.end(), std::begin(k.flows), std::end(k.flows));
            variable_names.insert(variable_names.end(), {k.pressure, k.density_e100});
            if (phase_names.size() > 1) variable_names.push_back(k.saturation);
        }
        if (phase_names.size() == 2 && oil)
            variable_names.push_back("PCOW");
        else if (phase_names.size() == 2)
            ExitWithError(
                "Currently only Oil-Water or Oil-Gas is available because there is no output "
                "option in Eclipse E100 for the capillary pressure!");
        else if (phase_names.size() == 3)
            variable_names.insert(variable_names.end(), {"PCOW", "PCOG", "RS"});
    }
    variable_count = static_cast<int>(variable_names.size());
}

void EclipseCoupling::CheckPhasesOfProcess(const CNQProcess& process) const
{
    const std::size_t phases = phase_names.size();
    const ProcessTypeId type = process.GetPcsType();
    if (type != LIQUID_FLOW && type != MULTI_PHASE_FLOW)
        ExitWithError(
            "Error in RunEclipse: ECLIPSE takes the steps of LIQUID_FLOW and "
            "MULTI_PHASE_FLOW only, not of " +
            process.TypeName());
    // A one-phase process has no second velocities nor second-phase values.
    const bool fits = type == LIQUID_FLOW ? phases == 1 : phases == 2 || phases == 3;
    if (!fits)
        ExitWithError("Error in RunEclipse: the ECLIPSE deck " + process.simulator_model_path +
                      " has the phases " + Joined(phase_names) + "; " + process.TypeName() +
                      (type == LIQUID_FLOW ? " takes one phase" : " takes two or three phases"));
}

bool EclipseCoupling::ReadSurfaceDensityCO2(const std::string& model_path)
{
    const char* reader = "ReadSurfaceDensityCO2";
    EclipseTextFile text;
    if (text.Read(model_path) != 0)
        ExitWithError("The file: " + model_path + "could not been read! The program is canceled");
    const std::vector<std::string>& lines = text.lines;
    for (std::size_t l = 0; l < lines.size(); ++l)
    {
        const std::string& line = lines[l];
        if (line.compare(0, 7, "DENSITY") == 0)
        {
            // The record: the first line after the keyword that is neither
            // empty nor a comment; an empty line or "/" after the first
            // non-empty one ends the search.
            std::size_t r = l + 1;
            while (r < lines.size() && lines[r].empty()) ++r;
            while (r < lines.size() && !lines[r].empty() && lines[r] != "/" &&
                   lines[r].compare(0, 2, "--") == 0)
                ++r;
            if (r >= lines.size() || lines[r].empty() || lines[r] == "/")
                FailDeck(reader, model_path, l, "DENSITY", "the keyword has no record");
            // The values up to the "/" that ends the record; the third is
            // the gas density.
            SplitString(lines[r], " ");
            std::vector<std::string> values;
            for (const std::string& word : words)
            {
                const std::size_t slash = word.find('/');
                if (slash > 0) values.push_back(word.substr(0, slash));
                if (slash != std::string::npos) break;
            }
            if (values.size() < 3)
                FailDeck(reader, model_path, r, "DENSITY",
                         "the record holds fewer than three values");
            double density = 0.0;
            if (!ParseDouble(values[2], density) || !std::isfinite(density))
                FailDeck(reader, model_path, r, "DENSITY",
                         "the gas density \"" + values[2] + "\" is not a number");
            co2_surface_density = density;
            if (density > 800.0 || density < 0.0)
            {
                std::cout << "The surface density of CO2 seems not to be correct: " << density
                          << std::endl;
                return false;
            }
        }
        if (wells_read && line.compare(0, 8, "WCONINJE") == 0 && coupling_time == 0.0)
            ReadInjectionSettings(model_path, lines, l);
    }
    return true;
}

void EclipseCoupling::ReadInjectionSettings(const std::string& deck,
                                            const std::vector<std::string>& lines,
                                            std::size_t keyword_line)
{
    const char* reader = "ReadSurfaceDensityCO2";
    // The records: the lines under the keyword up to the first empty line
    // (those that the edit of each step replaces).
    std::size_t end = keyword_line + 1;
    while (end < lines.size() && !lines[end].empty()) ++end;
    const std::size_t records = end - keyword_line - 1;
    if (records != wells.size())
        FailDeck(reader, deck, keyword_line, "WCONINJE",
                 "the section holds " + std::to_string(records) + " records for the " +
                     std::to_string(wells.size()) + " wells of the well file");
    for (std::size_t w = 0; w < records; ++w)
    {
        const std::size_t r = keyword_line + 1 + w;
        SplitString(lines[r], " ");
        if (words.size() < 4)
            FailDeck(reader, deck, r, "WCONINJE",
                     "the record of the well " + wells[w]->name +
                         " has no injector type, status and control mode");
        wells[w]->injector_type = words[1];
        wells[w]->status = words[2];
        wells[w]->control_mode = words[3];
    }
}

bool EclipseCoupling::CleanUpResultFiles(const std::string& folder, const std::string& root)
{
    // The results of the step before go; this step's formatted results take
    // the stem "TemporaryResults", which the next step's RESTART line names;
    // ECLIPSE's other files of the deck are removed.
    const std::string directory = DirectoryPart(root);
    const std::string stem = root.substr(directory.size());
    std::cout << "        remove " << folder << "TemporaryResult*" << std::endl;
    RemoveExchangeFiles(folder, "TemporaryResult", "", "Could not delete temporary result files!");
    RemoveExchangeFile(root + ".FSAVE", "Could not delete result files!");
    std::cout << "        rename " << root << ".F* to " << directory << "TemporaryResults.F*"
              << std::endl;
    RenameExchangeFiles(directory, stem + ".F", "TemporaryResults.F",
                        "Could not copy the result files!");
    for (const char* family : {".A", ".P", ".R", ".M", ".DB"})
        RemoveExchangeFiles(directory, stem + family, "", "Could not delete result files!");
    return true;
}
