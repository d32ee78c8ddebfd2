/*
 * Path and file helpers for the files exchanged with the simulator. Paths may use either separator
 * and are converted only when handed to the file system, so messages show them as given. Checking
 * and writing report failure through the return value, whereas a failed removal or renaming ends
 * the run. The functions that work on several files collect the matching names first and then join
 * directory and name without adding a separator.
 */
#include "coupling/exchange_files.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

#include "control/base/messages.h"

namespace fs = std::filesystem;

std::string PathForOpening(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

// Keeps the separator so that a file name can be appended directly: "a/b/c.x" gives "a/b/", and a
// bare file name gives an empty string.
std::string DirectoryPart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string CutAtLastSeparator(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

bool FileExists(const std::string& path)
{
    // With the error code, a failed query does not throw but counts as not existing.
    std::error_code ec;
    return !path.empty() && fs::exists(PathForOpening(path), ec);
}

bool WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines,
                      bool windows_line_ends)
{
    std::ofstream out(PathForOpening(path), std::ios::binary);
    const char* line_end = windows_line_ends ? "\r\n" : "\n";
    // Line ends go only between lines, so a final empty entry reproduces the line end at the end
    // of a file: "a" and "" are written as "a\n".
    for (std::size_t i = 0; i < lines.size(); ++i)
        out << lines[i] << (i + 1 < lines.size() ? line_end : "");
    // Flushing first brings buffered write errors into the stream state; a failed opening gives
    // false as well.
    out.flush();
    return static_cast<bool>(out);
}

void WarnWhenOutsideModelDirectory(const std::string& simulator,
                                   const std::string& simulator_model_path,
                                   const std::string& model_base_path)
{
    // Two cuts climb from the model file to the parent of its folder: "m/ecl/x" becomes "m/ecl",
    // then "m". A base path "m/base" also gives "m", so no warning appears.
    const std::string parent = CutAtLastSeparator(CutAtLastSeparator(simulator_model_path));
    const std::string model_directory = CutAtLastSeparator(model_base_path);
    if (PathForOpening(parent) != PathForOpening(model_directory))
        std::cout << "Warning: The " << simulator
                  << " simulator model path is not part of the Harnix model path!!!\n"
                  << parent << "\n"
                  << model_directory << std::endl;
}

void RemoveExchangeFile(const std::string& path, const std::string& message)
{
    std::error_code ec;
    // A file that does not exist sets no error, so removing it counts as success.
    fs::remove(PathForOpening(path), ec);
    if (ec) ExitWithError(message + " (" + path + ")");
}

namespace
{
// The names of the directory's entries that begin with prefix and end with
// suffix (matched case-sensitively), listed before any is changed.
std::vector<std::string> MatchingNames(const std::string& directory, const std::string& prefix,
                                       const std::string& suffix)
{
    const std::string folder = directory.empty() ? std::string(".") : PathForOpening(directory);
    std::error_code ec;
    std::vector<std::string> names;
    // A directory that cannot be opened sets ec and gives an empty list, so callers then do
    // nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        // The length test stops prefix and suffix from sharing characters and keeps the
        // subtraction below from wrapping: "AB" and "BC" do not match "ABC".
        if (name.size() >= prefix.size() + suffix.size() &&
            name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    return names;
}
}  // namespace

void RemoveExchangeFiles(const std::string& directory, const std::string& prefix,
                         const std::string& suffix, const std::string& message)
{
    for (const std::string& name : MatchingNames(directory, prefix, suffix))
        RemoveExchangeFile(directory + name, message);
}

void RenameExchangeFiles(const std::string& directory, const std::string& prefix,
                         const std::string& new_prefix, const std::string& message)
{
    // The empty suffix matches every name, so the prefix alone decides. With prefix "OLD" and new
    // prefix "NEW", "OLD.X" becomes "NEW.X".
    for (const std::string& name : MatchingNames(directory, prefix, ""))
    {
        const std::string from = directory + name;
        std::error_code ec;
        fs::rename(PathForOpening(from),
                   PathForOpening(directory + new_prefix + name.substr(prefix.size())), ec);
        if (ec) ExitWithError(message + " (" + from + ")");
    }
}

double ProcessorSecondsSince(std::clock_t start)
{
    // The cast comes before the division so that fractions of a second survive: 250000 ticks at
    // 1000000 per second give 0.25.
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}
