// A stand-in for the reservoir simulator run on an ECLIPSE deck, for the
// tests of the ECLIPSE coupling. Called as
//   eclipse_stand_in ROOT
// in the directory D of ROOT, it reads the deck ROOT.data: the TSTEP line
// "1*d /" (d days) and, when the deck has one, the RESTART line
// "<folder>TemporaryResults n /" (step s = n + 1; without one s = 1). It
// keeps a copy of the deck as ROOT.deck<s> and writes ROOT.F<s, 4 digits>
// with one value per block b (from 0) of each array:
//   PRESSURE 100 + 10 b + s, PWAT PRESSURE - 1, POIL PRESSURE,
//   PGAS PRESSURE + 1, PCOW 2 + b, PCOG 1 + b (bar);
//   SWAT 0.5 + 0.1 b, SOIL 0.4 - 0.1 b, SGAS 0.1;
//   WAT_DEN and DENW 1000 + b, OIL_DEN and DENO 800 + b, GAS_DEN and DENG
//   100 + b;
//   FLOWATI+, J+, K+ = (86.4, 172.8, 259.2) (b + 1) d, the oil flows 10 and
//   the gas flows 100 times these;
//   RS 5 + b at s = 1, later the RS of the restart file that the RESTART
//   line names (<folder>TemporaryResults.F<n, 4 digits>) plus 1, a copy of
//   that file kept as ROOT.restart<s>;
//   XFW2 0.01 (b + 1), MLSC2 2 + b, RPORV 1, XFW1, XFW3, MLSC1, MLSC3 0.
// It also writes the empty files ROOT.FSAVE, .A0001, .PRT, .RSM, .MSG, .DBG,
// and at s = 1 copies the grid D/grid_fixture.txt (written by the test) to
// ROOT.FGRID. The blocks are the COORDS records of that grid whose active
// flag is 1. Every call is counted in D/calls.txt. Switches, one per line of
// D/stand_in.txt: "fail_first k" (exit code 2 and nothing written in the
// first k calls), "no_result" (exit code 0, nothing written).
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "coupling/eclipse_array_file.h"
#include "stand_ins/stand_in_support.h"

namespace
{
using stand_in::Words;

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string FourDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

// The line under the first line that begins with the keyword; empty when
// there is none.
std::string LineUnder(const std::vector<std::string>& lines, const std::string& keyword)
{
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].compare(0, keyword.size(), keyword) == 0) return lines[i + 1];
    return std::string();
}

// The active blocks of the grid fixture: COORDS records whose fifth
// integer is 1.
int ActiveBlocks(const std::vector<std::string>& grid)
{
    int count = 0;
    for (std::size_t i = 0; i + 1 < grid.size(); ++i)
        if (grid[i].compare(0, 10, " 'COORDS  ") == 0)
        {
            const std::vector<std::string> w = Words(grid[i + 1]);
            if (w.size() >= 5 && w[4] == "1") ++count;
        }
    return count;
}

// The values of the array of the keyword in a formatted file.
std::vector<double> ArrayValues(const std::vector<std::string>& lines, const std::string& keyword)
{
    std::string header = " '" + keyword;
    header.resize(10, ' ');
    std::vector<double> values;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].compare(0, 10, header) != 0) continue;
        const std::size_t count = std::stoul(lines[i].substr(12, 13));
        for (std::size_t l = i + 1; l < lines.size() && values.size() < count; ++l)
            for (const std::string& w : Words(lines[l])) values.push_back(std::stod(w));
        break;
    }
    return values;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 3;
    const std::string root = argv[1];
    const std::string dir = root.substr(0, root.find_last_of('/') + 1);

    std::map<std::string, std::string> switches = stand_in::Switches(dir);
    const int calls = stand_in::CountCall(dir);
    if (switches.count("fail_first") && calls <= std::stoi(switches["fail_first"])) return 2;
    if (switches.count("no_result")) return 0;

    // The step length and the step from the deck.
    const std::vector<std::string> deck = Lines(root + ".data");
    if (deck.empty()) return 4;
    const std::string tstep = LineUnder(deck, "TSTEP");
    const std::size_t star = tstep.find('*');
    if (star == std::string::npos) return 4;
    const double d = std::stod(tstep.substr(star + 1));
    int s = 1;
    std::string restart_file;
    const std::string restart = LineUnder(deck, "RESTART");
    const std::size_t at = restart.find("TemporaryResults ");
    if (at != std::string::npos)
    {
        const int n = std::stoi(restart.substr(at + 17));
        s = n + 1;
        restart_file = restart.substr(0, at) + "TemporaryResults.F" + FourDigits(n);
    }
    std::ofstream(root + ".deck" + std::to_string(s), std::ios::binary)
        << std::ifstream(root + ".data", std::ios::binary).rdbuf();

    const std::vector<std::string> grid = Lines(dir + "grid_fixture.txt");
    const int blocks = ActiveBlocks(grid);
    if (blocks == 0) return 5;
    std::vector<double> rs(blocks);
    if (s == 1)
        for (int b = 0; b < blocks; ++b) rs[b] = 5.0 + b;
    else
    {
        const std::vector<std::string> restart_lines = Lines(restart_file);
        const std::vector<double> old = ArrayValues(restart_lines, "RS");
        if (static_cast<int>(old.size()) != blocks) return 6;
        for (int b = 0; b < blocks; ++b) rs[b] = old[b] + 1.0;
        std::ofstream(root + ".restart" + std::to_string(s), std::ios::binary)
            << std::ifstream(restart_file, std::ios::binary).rdbuf();
    }

    // Each array of the result file, as a function of the block.
    std::vector<std::pair<std::string, std::vector<double>>> arrays;
    auto add = [&](const std::string& keyword, auto value)
    {
        std::vector<double> values(blocks);
        for (int b = 0; b < blocks; ++b) values[b] = value(b);
        arrays.emplace_back(keyword, values);
    };
    auto pressure = [s](int b) { return 100.0 + 10.0 * b + s; };
    add("PRESSURE", pressure);
    add("PWAT", [&](int b) { return pressure(b) - 1.0; });
    add("POIL", pressure);
    add("PGAS", [&](int b) { return pressure(b) + 1.0; });
    add("PCOW", [](int b) { return 2.0 + b; });
    add("PCOG", [](int b) { return 1.0 + b; });
    add("SWAT", [](int b) { return 0.5 + 0.1 * b; });
    add("SOIL", [](int b) { return 0.4 - 0.1 * b; });
    add("SGAS", [](int) { return 0.1; });
    for (const char* name : {"WAT_DEN", "DENW"}) add(name, [](int b) { return 1000.0 + b; });
    for (const char* name : {"OIL_DEN", "DENO"}) add(name, [](int b) { return 800.0 + b; });
    for (const char* name : {"GAS_DEN", "DENG"}) add(name, [](int b) { return 100.0 + b; });
    const double per_day[3] = {86.4, 172.8, 259.2};
    const struct
    {
        const char* phase;
        double factor;
    } phases[3] = {{"WAT", 1.0}, {"OIL", 10.0}, {"GAS", 100.0}};
    for (const auto& phase : phases)
        for (int axis = 0; axis < 3; ++axis)
            add(std::string("FLO") + phase.phase + "IJK"[axis] + "+",
                [&](int b) { return phase.factor * per_day[axis] * (b + 1) * d; });
    add("RS", [&](int b) { return rs[b]; });
    add("XFW2", [](int b) { return 0.01 * (b + 1); });
    add("MLSC2", [](int b) { return 2.0 + b; });
    add("RPORV", [](int) { return 1.0; });
    for (const char* name : {"XFW1", "XFW3", "MLSC1", "MLSC3"}) add(name, [](int) { return 0.0; });

    std::ofstream result(root + ".F" + FourDigits(s), std::ios::binary);
    for (const auto& [keyword, values] : arrays) eclipse_files::WriteArray(result, keyword, values);
    for (const char* extension : {".FSAVE", ".A0001", ".PRT", ".RSM", ".MSG", ".DBG"})
        std::ofstream(root + extension);
    if (s == 1)
        std::ofstream(root + ".FGRID", std::ios::binary)
            << std::ifstream(dir + "grid_fixture.txt", std::ios::binary).rdbuf();
    return 0;
}
