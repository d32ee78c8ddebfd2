// Program entry: command line, model base path and the one driver run.
#pragma once

#include <string>

// The model base path as given (a path without extension) and its directory
// up to and including the last '\' (or else the last '/'); written once. The
// processes (CNQProcess::model_base_path) and the fluids
// (CFluidProperties::file_base_path) keep copies of the base path taken
// while they are read; new code reads model_base_name.
extern std::string model_base_name;
extern std::string model_directory;

std::string ModelDirectoryOf(const std::string& base_path);

// The whole program; returns the exit code.
int RunPmx(int argc, char** argv);
