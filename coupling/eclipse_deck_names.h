// The names and lines that the ECLIPSE coupling derives from the model path
// ($SIMULATOR_MODEL_PATH, the deck) and the step counter (1 at the first
// coupled step). For the model path C:\sim\eclipse\CASE.DATA at step 5:
//   root           C:\sim\eclipse\CASE_RESTART    (the program's argument)
//   deck           C:\sim\eclipse\CASE_RESTART.data
//   result file    C:\sim\eclipse\CASE_RESTART.F0005
//   RESTART line   C:\sim\eclipse\TemporaryResults 4 /
#pragma once

#include <string>

// The model path without a last ".data" or ".DATA", plus "_RESTART" after
// the first step.
std::string EclipseDeckRoot(const std::string& model_path, int step);
// The deck edited before a run: root + ".data".
std::string EclipseDeckFile(const std::string& root);
// The formatted result file of the step: root + ".F" + the step as four
// digits.
std::string EclipseResultFile(const std::string& root, int step);
// The model path up to and including its last separator ("\" with Windows
// paths, else "/"); empty without one.
std::string EclipseFolder(const std::string& model_path, bool windows_paths);
// The line of the RESTART section at the step: the renamed results of the
// step before.
std::string EclipseRestartLine(const std::string& folder, int step);
// The line of the TSTEP section: one step of the length in days, written
// with 12 significant digits ("1*0.5 /").
std::string EclipseTimeStepLine(double days);
// The step length in days from the length in the time unit of the time
// control ("DAY", "MINUTE", "SECOND"); another unit ends the run.
double StepLengthInDays(double length, const std::string& time_unit);
