// The start banner and the console prompt for the model base path.
#pragma once

#include <string>

extern const char* const pmx_version;   // "5.1.06(QJ)"
extern const char* const pmx_date;      // "08.06.2011"
extern const char* const pmx_revision;  // "8772M"

// Banner on standard output, ending with the prompt for the base path.
void PrintStartBanner();
// One blank-delimited word from standard input; the rest of its line is
// discarded. Empty at the end of the input.
std::string ReadBaseNameFromConsole();
