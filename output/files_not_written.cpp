/*
 * Keeps one list for the whole program, which the writers add to and which is turned into a single
 * error at the end.
 */
#include "output/files_not_written.h"

#include <algorithm>

#include "control/base/messages.h"

namespace
{
std::vector<std::string> files_not_written;
}  // namespace

void NoteFileNotWritten(const std::string& name)
{
    if (std::find(files_not_written.begin(), files_not_written.end(), name) ==
        files_not_written.end())
        files_not_written.push_back(name);
}

const std::vector<std::string>& FilesNotWritten()
{
    return files_not_written;
}

void ClearFilesNotWritten()
{
    files_not_written.clear();
}

void EndIfFilesNotWritten()
{
    if (files_not_written.empty()) return;
    std::string names;
    for (const std::string& name : files_not_written)
        names += (names.empty() ? "" : ", ") + name;
    ExitWithError("Error: result files not written: " + names);
}
