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
    // False when the program could not be started (not found, not
    // executable, the working directory not there); the reason is in
    // start_error and exit_code is 127. A program that ran and exited with
    // 127 has started set.
    bool started = false;
    std::string start_error;
};

struct ProgramOptions
{
    std::string working_directory;  // empty: the current one
    std::string input;              // fed to standard input (closed after it)
    bool capture = false;           // collect standard output and standard error
    double time_limit = 0.0;        // seconds after which the program is killed (0: none)
};

// Runs executable with args (args[0] is not the program name; it is added).
// A name without '/' is sought in the directories of PATH in their order
// (the system's default path when PATH is not set), the first executable
// regular file of that name being run; any other name is taken as a path.
// Without capture the program shares this program's standard output and
// standard error. A program that cannot be started is reported on standard
// error with its name and the reason ("Error: cannot run <name>: <reason>")
// and counts as a failed run with exit code 127.
ProgramResult RunProgram(const std::string& executable, const std::vector<std::string>& args,
                         const ProgramOptions& options = ProgramOptions());
