// Services of subsystems that this build does not have yet, as the model
// input and the driver set-up call them.
//
// Each does what the finished service does for a model that does not use it
// (a missing file is passed over, an absent feature changes nothing), and
// refuses a model that does use it with a message naming what is missing
// (exit code 1). The subsystem's own files replace these when they are built.
#pragma once

#include <string>

class CNQProcess;

// A model file that this build cannot read yet: false when the file does
// not exist; a file that exists ends the run with "Error in <reader>: this
// build of pmx cannot read the <what> <path> yet".
bool RefuseModelFile(const char* reader, const std::string& path, const char* what);

// Domain decomposition (base path + ".ddc"): prints "DOMRead: " and, without
// the file, "no DDC file".
void DOMRead(const std::string& base_path);

// Element-wise distributed medium properties (the distribution files that
// the medium file names).
void MMPSetDistributedProperties();
