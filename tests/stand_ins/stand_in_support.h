// What the stand-ins of outside programs share: words of a line, the
// switches that a test writes for them, and the count of their calls.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace stand_in
{
inline std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The lines "name [value]" of dir + "stand_in.txt".
inline std::map<std::string, std::string> Switches(const std::string& dir)
{
    std::map<std::string, std::string> switches;
    std::ifstream file(dir + "stand_in.txt");
    for (std::string line; std::getline(file, line);)
    {
        const std::vector<std::string> w = Words(line);
        if (!w.empty()) switches[w[0]] = w.size() > 1 ? w[1] : "";
    }
    return switches;
}

// Counts this call in dir + "calls.txt"; answers the calls so far.
inline int CountCall(const std::string& dir)
{
    int calls = 0;
    {
        std::ifstream in(dir + "calls.txt");
        in >> calls;
    }
    ++calls;
    std::ofstream(dir + "calls.txt") << calls;
    return calls;
}
}  // namespace stand_in
