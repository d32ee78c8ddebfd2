// What every Tecplot file of the output shares.
//
// A request replaces a file of the name it writes the first time it writes
// it in a run, then appends to it, so one file gathers the zones or rows of
// every output of the run. Numbers are written in scientific notation with
// 12 digits after the point, integers in decimal. A file that cannot be
// opened is reported by its writer and skipped; the other files are still
// written.
#pragma once

#include <fstream>
#include <string>

class COutput;

// Opens the request's file for appending, removing an old file of the name
// before the request's first write to it; sets new_file when that write is
// the first (its header is due). False, after a warning that names the
// writer and the file, when the file cannot be opened.
bool OpenTecplotFile(COutput& output, const std::string& name, const char* writer,
                     std::ofstream& os, bool* new_file = nullptr);

// The decimal text of the value.
std::string IntToString(int value);
