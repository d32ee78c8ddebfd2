// A stand-in for the equilibrium chemistry program, for the tests of the
// chemistry coupling. Run (as "phreeqc", found along PATH) in the working
// directory with exactly the arguments
//   phinp.dat phinp.out phreeqc.dat
// it reads phinp.dat: its simulations ("SOLUTION N" lines), the values of
// their "# comp" lines (SOLUTION species, pH and pe: the second word;
// EQUILIBRIUM_PHASES: the third; EXCHANGE and GAS_PHASE: the second), the
// count k of "-steps ... in k steps" (1 without one), the selected-output
// file of "-file name" (phout_sel.dat without one) and the column names of
// "-head". Each call is counted in phreeqc_calls.txt and its input kept as
// phinp_<call>.dat. It writes the selected output: one header line, then per
// simulation k rows of -999 and one result row, by column name: pH and pe
// the input's plus one, H+ 10^-pH of the input's pH, any other name twice
// the simulation's value of it (0 when it has none).
// Switches, one per line of stand_in.txt: "exit k" (exit code k, no
// output), "no_output" (exit code 0, no output), "short_row n" and
// "long_row n" (the result row of simulation n one number short or long).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

std::string Text(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12e", value);
    return text;
}

bool Holds(const std::string& line, const char* part)
{
    return line.find(part) != std::string::npos;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "phinp.dat" || std::string(argv[2]) != "phinp.out" ||
        std::string(argv[3]) != "phreeqc.dat")
        return 3;
    std::map<std::string, std::string> switches;
    std::ifstream switch_file("stand_in.txt");
    for (std::string line; std::getline(switch_file, line);)
    {
        const std::vector<std::string> w = Words(line);
        if (!w.empty())
            switches[w[0]] = w.size() > 1 ? w[1] : "";
    }
    int calls = 0;
    {
        std::ifstream in("phreeqc_calls.txt");
        in >> calls;
    }
    ++calls;
    std::ofstream("phreeqc_calls.txt") << calls << "\n";

    std::ifstream input("phinp.dat");
    std::ostringstream copy;
    copy << input.rdbuf();
    std::ofstream("phinp_" + std::to_string(calls) + ".dat") << copy.str();
    if (switches.count("exit"))
        return std::atoi(switches["exit"].c_str());
    if (switches.count("no_output"))
        return 0;

    // The simulations' values by name, the step count, the output file and
    // the columns.
    std::vector<std::map<std::string, double>> simulations;
    std::string block, file = "phout_sel.dat";
    std::vector<std::string> head;
    int steps = 1;
    std::istringstream lines(copy.str());
    for (std::string line; std::getline(lines, line);)
    {
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        if (w[0] == "SOLUTION")
            simulations.emplace_back();
        if (w[0] == "SOLUTION" || w[0] == "EQUILIBRIUM_PHASES" || w[0] == "EXCHANGE" ||
            w[0] == "GAS_PHASE")
            block = w[0];
        if (w[0] == "-steps" && w.size() >= 4 && w[2] == "in")
            steps = std::atoi(w[3].c_str());
        if (w[0] == "-file" && w.size() >= 2)
            file = w[1];
        if (w[0] == "-head")
            head.assign(w.begin() + 1, w.end());
        if (Holds(line, "# comp") && !simulations.empty())
        {
            const std::size_t at = block == "EQUILIBRIUM_PHASES" ? 2 : 1;
            if (w.size() > at)
                simulations.back()[w[0]] = Number(w[at]);
        }
    }

    std::ofstream out(file);
    for (const std::string& name : head)
        out << name << "\t";
    out << "\n";
    for (std::size_t s = 0; s < simulations.size(); ++s)
    {
        for (int k = 0; k < steps; ++k)
        {
            for (std::size_t c = 0; c < head.size(); ++c)
                out << (c ? " " : "") << Text(-999.0);
            out << "\n";
        }
        std::map<std::string, double>& values = simulations[s];
        std::vector<double> row;
        for (const std::string& name : head)
        {
            if (name == "pH" || name == "pe")
                row.push_back(values[name] + 1.0);
            else if (name == "H+")
                row.push_back(std::pow(10.0, -values["pH"]));
            else
                row.push_back(values.count(name) ? 2.0 * values[name] : 0.0);
        }
        const std::string number = std::to_string(s + 1);
        if (switches.count("short_row") && switches["short_row"] == number && !row.empty())
            row.pop_back();
        if (switches.count("long_row") && switches["long_row"] == number)
            row.push_back(1.0);
        for (std::size_t c = 0; c < row.size(); ++c)
            out << (c ? " " : "") << Text(row[c]);
        out << "\n";
    }
    return 0;
}
