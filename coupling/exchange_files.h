// Paths and removals of the files exchanged with the outside reservoir
// simulators. Their paths come from the process file and may be written
// with "\" or "/"; both count as separators.
#pragma once

#include <ctime>
#include <string>

// The path with every "\" turned into "/", as the file system here reads it.
std::string PathForOpening(const std::string& path);
// The path up to and including its last separator; empty without one.
std::string DirectoryPart(const std::string& path);
// The path cut before its last separator; empty without one.
std::string CutAtLastSeparator(const std::string& path);
bool FileExists(const std::string& path);

// Removes the file when it is there. A removal that fails ends the run with
// "<message> (<path>)": a file left from an earlier run would be taken for
// this step's.
void RemoveExchangeFile(const std::string& path, const std::string& message);
// Removes every file of the directory (the working directory when it is
// empty) whose name begins with prefix and ends with suffix.
void RemoveExchangeFiles(const std::string& directory, const std::string& prefix,
                         const std::string& suffix, const std::string& message);

// Processor seconds since start.
double ProcessorSecondsSince(std::clock_t start);
