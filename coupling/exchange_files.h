// Paths and removals of the files exchanged with the outside reservoir
// simulators. Their paths come from the process file and may be written
// with "\" or "/"; both count as separators.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// The path with every "\" turned into "/", as the file system here reads it.
std::string PathForOpening(const std::string& path);
// The path up to and including its last separator; empty without one.
std::string DirectoryPart(const std::string& path);
// The path cut before its last separator; empty without one.
std::string CutAtLastSeparator(const std::string& path);
bool FileExists(const std::string& path);
// The directory of the simulator's model path is expected in the model's
// own directory: otherwise "Warning: The <simulator> simulator model path is
// not part of the Harnix model path!!!" and the two directories, each on a
// line of its own.
void WarnWhenOutsideModelDirectory(const std::string& simulator,
                                   const std::string& simulator_model_path,
                                   const std::string& model_base_path);

// Writes the lines, each followed by a line end ("\r\n" when asked) except
// the last; false when the file cannot be written.
bool WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines,
                      bool windows_line_ends = false);

// Removes the file when it is there. A removal that fails ends the run with
// "<message> (<path>)": a file left from an earlier run would be taken for
// this step's.
void RemoveExchangeFile(const std::string& path, const std::string& message);
// Removes every file of the directory (the working directory when it is
// empty) whose name begins with prefix and ends with suffix.
void RemoveExchangeFiles(const std::string& directory, const std::string& prefix,
                         const std::string& suffix, const std::string& message);
// Renames every file of the directory (the working directory when it is
// empty) whose name begins with prefix: the prefix becomes new_prefix, the
// rest of the name stays. A renaming that fails ends the run with
// "<message> (<path>)".
void RenameExchangeFiles(const std::string& directory, const std::string& prefix,
                         const std::string& new_prefix, const std::string& message);

// Processor seconds since start.
double ProcessorSecondsSince(std::clock_t start);
