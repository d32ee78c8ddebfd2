// Runs an outside program without a shell: the executable and its argument
// vector are passed to the operating system as they are.
#pragma once

#include <string>
#include <vector>

struct ProgramResult
{
    int exit_code = -1;    // exit code, or 128 + signal number when killed by a signal
    bool timed_out = false;  // killed when its time limit ran out
    std::string output;    // standard output, when captured
    std::string errors;    // standard error, when captured
};

struct ProgramOptions
{
    std::string working_directory;  // empty: the current one
    std::string input;              // fed to standard input (closed after it)
    bool capture = false;           // collect standard output and standard error
    double time_limit = 0.0;        // seconds after which the program is killed (0: none)
};

// Runs executable with args (args[0] is not the program name; it is added).
// An executable that cannot be started gives exit code 127.
ProgramResult RunProgram(const std::string& executable, const std::vector<std::string>& args,
                         const ProgramOptions& options = ProgramOptions());
