// Result files that could not be written. Writing goes on for the other
// requests (and the other steps); once the time loop is done the run ends
// with exit code 1 and a last line naming them.
#pragma once

#include <string>
#include <vector>

// Notes a file that could not be opened or written (each name once).
void NoteFileNotWritten(const std::string& name);
// The files noted, in the order they were first noted.
const std::vector<std::string>& FilesNotWritten();
void ClearFilesNotWritten();
// "Error: result files not written: a, b", exit code 1, when any file was
// noted; nothing otherwise.
void EndIfFilesNotWritten();
