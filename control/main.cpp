/*
 * Hands the command line to RunPmx and turns an escaped allocation failure into exit code 1.
 */
#include <iostream>
#include <new>

#include "control/program_entry.h"

int main(int argc, char** argv)
{
    try
    {
        return RunPmx(argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        std::cout << std::endl << "Error: not enough memory for this model" << std::endl;
        return 1;
    }
}
