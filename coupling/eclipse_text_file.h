// Text files of the ECLIPSE coupling: decks, grid, result and restart files
// read as lines, and the replacement of the lines under a deck keyword.
#pragma once

#include <string>
#include <vector>

// The lines of one file. The readers see the lines up to a line "#STOP";
// that line and everything after it are kept for writing the file back. A
// file that ends with a line end gives a last, empty line, so that the file
// written back is unchanged.
class EclipseTextFile
{
public:
    // 1 when the file cannot be opened ("The file <file> can not be
    // opened!"), else 0.
    int Read(const std::string& file);
    // Every line of the file, "#STOP" and the lines after it included.
    std::vector<std::string> AllLines() const;

    std::vector<std::string> lines;  // up to "#STOP", without line ends
    int line_count = 0;
    std::vector<std::string> tail;   // "#STOP" and the lines after it
    bool windows_line_ends = false;  // the file was read with "\r\n"
};

enum class SectionReplacement
{
    replaced,       // at least one section replaced
    absent,         // no line begins with the keyword
    length_differs  // a section is not as long as the new lines
};
// Below every line (up to "#STOP") that begins with the keyword, the section
// becomes the new lines: with count_section the section runs to the next
// empty line (which must come), otherwise it is as long as the new lines.
// The scan goes on after the keyword line. When a section does not fit,
// "Replacing a Section in the Eclipse input file is not possible because the
// section length doesn't fit!" is printed and the lines replaced so far
// stay replaced in the buffer (the caller does not write it).
SectionReplacement ReplaceSection(EclipseTextFile& text, const std::string& keyword,
                                  const std::vector<std::string>& new_lines, bool count_section);

// ReplaceSection on the file, written back only when a section was replaced;
// true then. A file that cannot be read ends the run ("The program is
// canceled"); one that cannot be written back gives false.
bool ReplaceDeckSection(const std::string& file, const std::string& keyword,
                        const std::vector<std::string>& new_lines, bool count_section);
