// The model-file readers that the fuzzing harnesses feed: one row each.
#pragma once

#include <string>

struct ReaderTarget
{
    const char* name;       // the harness ("pcs", "msh_gmsh")
    const char* file;       // the file the input becomes, after the base path (".pcs")
    // Reads the file of the model at base (the model context is set up).
    void (*read)(const std::string& base);
};

// The name of the row that the fuzzing program reads (fuzz/target_name.cpp).
extern const char* const kFuzzTargetName;

// The row of that name; null when there is none.
const ReaderTarget* FindReaderTarget(const std::string& name);

// Reads the context every harness starts from once: the groundwater model
// of the fixtures (processes, geometry, mesh, a configured process for the
// restart and source-term files) below base. The readers' lists that an
// input fills are emptied after each input by ClearReaderLists.
void SetUpReaderContext(const std::string& base);
void ClearReaderLists();
