/*
 * Parses the command line, asks for a base path when there are no arguments, and runs one driver
 * from set-up to teardown. RunPmx checks the path by its .pcs file and then stores it in
 * model_base_name. That has to happen before the driver is made, because the driver reads this
 * global while it creates the processes.
 */
#include "control/program_entry.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "control/base/console.h"
#include "control/base/messages.h"
#include "control/simulation_driver.h"
#include "control/base/timers.h"
#include "output/files_not_written.h"

std::string model_base_name;
std::string model_directory;

namespace
{
void PrintUsage()
{
    std::cout << "Usage: pmx [MODEL_ROOT] [OPTIONS]\n"
                 "Where OPTIONS are:\n"
                 "  -h [--help]       print this message and exit\n"
                 "  -b [--build-info] print build info and exit\n"
                 "  --version         print pmx version and exit\n";
}

void PrintBuildInfo()
{
    std::cout << "pmx version: " << pmx_version << "\n"
              << "pmx date: " << pmx_date << "\n"
              << "cmake command line arguments: \n"
              << "git commit info: n/a\n"
              << "subversion info: " << pmx_revision << "\n"
              << "build timestamp: n/a\n";
}

bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}
}  // namespace

std::string ModelDirectoryOf(const std::string& base_path)
{
    // For "a/b/model" no backslash is found, the last slash is at position 3 and the result is
    // "a/b/". A bare "model" gives an empty string.
    std::size_t pos = base_path.rfind('\\');
    if (pos == std::string::npos)
        pos = base_path.rfind('/');
    return pos == std::string::npos ? std::string() : base_path.substr(0, pos + 1);
}

int RunPmx(int argc, char** argv)
{
    std::string base_path;
    bool have_base = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            PrintUsage();
        else if (arg == "--build-info" || arg == "-b")
            PrintBuildInfo();
        else if (arg == "--version")
            std::cout << pmx_version << "\n";
        else if (arg == "--model-root" || arg == "-m")
        {
            if (i + 1 >= argc)
            {
                std::cout << arg << " needs a model base path\n";
                PrintUsage();
                std::cout.flush();
                return 1;
            }
            // The option replaces a path taken earlier, while a bare argument counts only as long
            // as none is set.
            base_path = argv[++i];
            have_base = true;
        }
        else if (!have_base)
        {
            base_path = arg;
            have_base = true;
        }
    }
    std::cout.flush();
    // "pmx --version" ends here, whereas "pmx --version model" prints the version and then runs
    // the model.
    if (argc > 1 && !have_base)
        return 0;

    IgnoreInterrupt();
    TimerStart(0);
    PrintStartBanner();
    if (argc <= 1)
        base_path = ReadBaseNameFromConsole();
    else
        MsgLine(base_path);

    if (base_path.empty() || !FileExists(base_path + ".pcs"))
    {
        std::cout << " Error: Cannot find file " << base_path << std::endl;
        return 1;
    }
    model_base_name = base_path;
    model_directory = ModelDirectoryOf(base_path);

    {
        // The constructor already reads and sets up the model, with simulation_driver still null.
        // The global is set for the time loop and the check after it, and cleared before the block
        // destroys the driver. Teardown thus falls within the time printed below.
        auto driver = std::make_unique<CSimulationDriver>(&base_path);
        simulation_driver = driver.get();
        driver->RunTimeLoop();
        EndIfFilesNotWritten();
        simulation_driver = nullptr;
    }
    std::cout << "Simulation time: " << TimerElapsed(0) << "s" << std::endl;
    RestoreInterrupt();
    return 0;
}
