// The echo of the kinetic input: everything the kinetic reaction file gave,
// as understood, appended to the echo file (base path + "_echo") after
// reading. The echo is a log: it is not a kinetic reaction file and nothing
// reads it back.
#pragma once

#include <string>

// Appends the reactions, the blob classes (also written to standard output)
// and the first settings object to base path + "_echo"; writes nothing and
// answers true when all three lists are empty; false when the file cannot
// be opened.
bool KRCWriteEcho(const std::string& base_path);
