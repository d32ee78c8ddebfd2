/*
 * Loads a deck or result file into memory as lines, lets a caller overwrite the lines below a
 * keyword, and writes the file back. Reading splits the text into an editable part and a tail;
 * searches touch only the first, and writing joins both again. The file on disk changes only after
 * every matching section has been replaced in the buffer.
 */
#include "coupling/eclipse_text_file.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "control/base/messages.h"
#include "coupling/exchange_files.h"

int EclipseTextFile::Read(const std::string& file)
{
    lines.clear();
    tail.clear();
    line_count = 0;
    windows_line_ends = false;
    // Binary mode keeps each "\r" in the text, so the line-end style can be detected below and
    // restored on writing.
    std::ifstream in(PathForOpening(file), std::ios::binary);
    if (!in)
    {
        std::cout << "The file " << file << " can not be opened!" << std::endl;
        return 1;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    // An empty file yields no lines at all; the loop below would give it one empty line.
    if (text.empty()) return 0;
    // Split at every line end: a line end at the end of the file gives a
    // last, empty line.
    std::vector<std::string>* target = &lines;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r')
        {
            line.pop_back();
            windows_line_ends = true;
        }
        // Only a line equal to "#STOP" switches, and the marker itself goes to the tail. The
        // target never switches back.
        if (target == &lines && line == "#STOP") target = &tail;
        target->push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    line_count = static_cast<int>(lines.size());
    return 0;
}

std::vector<std::string> EclipseTextFile::AllLines() const
{
    std::vector<std::string> all = lines;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

SectionReplacement ReplaceSection(EclipseTextFile& text, const std::string& keyword,
                                  const std::vector<std::string>& new_lines, bool count_section)
{
    std::vector<std::string>& lines = text.lines;
    bool found = false;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].compare(0, keyword.size(), keyword) != 0) continue;
        found = true;
        // The section's length: to the next empty line, or the new lines'.
        std::size_t length = new_lines.size();
        bool fits = true;
        if (count_section)
        {
            // With the keyword at index 4 and the next empty line at index 8, end is 8 and the
            // length is 3 (indices 5 to 7).
            std::size_t end = i + 1;
            while (end < lines.size() && !lines[end].empty()) ++end;
            fits = end < lines.size();
            length = end - i - 1;
        }
        else
            fits = i + length < lines.size();
        if (!fits || length != new_lines.size())
        {
            std::cout
                << "Replacing a Section in the Eclipse input file is not possible because the "
                   "section length doesn't fit!"
                << std::endl;
            return SectionReplacement::length_differs;
        }
        // Equal lengths make this an overwrite in place: no line moves, so the index i and the
        // lines after the section stay valid.
        std::copy(new_lines.begin(), new_lines.end(), lines.begin() + static_cast<long>(i) + 1);
    }
    return found ? SectionReplacement::replaced : SectionReplacement::absent;
}

bool ReplaceDeckSection(const std::string& file, const std::string& keyword,
                        const std::vector<std::string>& new_lines, bool count_section)
{
    EclipseTextFile text;
    if (text.Read(file) != 0) ExitWithError("The program is canceled");
    // An absent keyword and a differing length both end here, with the file untouched.
    if (ReplaceSection(text, keyword, new_lines, count_section) != SectionReplacement::replaced)
        return false;
    if (!WriteLinesToFile(file, text.AllLines(), text.windows_line_ends))
    {
        std::cout << "The file " << file << " can not be written!" << std::endl;
        return false;
    }
    return true;
}
