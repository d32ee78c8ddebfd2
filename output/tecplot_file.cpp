/*
 * Builds Tecplot file names and opens the files for appending, using the request's set of started
 * names to decide whether an old file is removed and the caller has a header to write.
 */
#include "output/tecplot_file.h"

#include <filesystem>
#include <iomanip>
#include <iostream>

#include "output/files_not_written.h"
#include "output/number_format.h"
#include "output/output_request.h"

bool OpenTecplotFile(COutput& output, const std::string& name, const char* writer,
                     std::ofstream& os, bool* new_file)
{
    const bool first = output.tecplot_files_started.insert(name).second;
    if (first)
    {
        std::error_code ignored;
        // The error code overload does not throw, so a missing or locked old file does not stop
        // the run.
        std::filesystem::remove(name, ignored);
    }
    os.open(name, std::ios::app);
    if (!os)
    {
        // The next write tries to start the file afresh.
        output.tecplot_files_started.erase(name);
        std::cout << "Warning in " << writer << " - cannot open the file " << name << std::endl;
        NoteFileNotWritten(name);
        return false;
    }
    UseFastNumberFormatting(os);
    os << std::scientific << std::setprecision(12);
    if (new_file) *new_file = first;
    return true;
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

void COutput::MakeTecplotFileName(std::string& name, bool add_geo_name, bool add_pcs_type,
                                  bool add_msh_type) const
{
    // No underscore goes before the geometry name, so the caller's prefix must end in one, as
    // "_time_" does.
    if (add_geo_name) name += geo_name;
    if (add_pcs_type && GetPcsType() != INVALID_PROCESS) name += "_" + ProcessTypeName(GetPcsType());
    if (add_msh_type && !msh_type_name.empty()) name += "_" + msh_type_name;
    name += ".tec";
}
