// A stand-in for the DuMux reservoir simulator, for the tests of the DuMux
// coupling. Called as
//   dumux_stand_in D/DuMux.dgf D/dataForDumux.dat
// it reads line 1 of the input ("n dt [restart]", n = step - 1) and from
// n = 1 on its node table, keeps a copy of the input as D/input<n>.txt and
// writes D/dataForHarnix<n, 4 digits>.dat with one row per vertex of
// D/DuMux.dgf (lines "i x y z", whose coordinate texts it copies):
//   p1 = 1e5 + 1000 i + 10 n, p2 = p1 + 500 + i, S1 = 0.5 + 0.01 i,
//   S2 = 1 - S1, (qx1, qy1, qz1) = (1, 2, 3) 1e-6 (i + 1), gas flows -10
//   times these, X_CO2inBrine = 0.01 + 0.001 i at n = 0 and the input's
//   X_CO2 + 0.001 afterwards, X_NaClInBrine 0.05, T 300,
//   rho_liquid 1000 + i, rho_gas 600 + i.
// One phase: index x y z p qx qy qz with p = p1 and the water flows.
// Every call is counted in D/calls.txt. Switches, one per line of
// D/stand_in.txt: "phases 1", "write_from k" (no result before the k-th
// call), "never_write", "exit k" (exit code k, no result), "bad_header" (a
// header of the right length with another first name),
// "drop_row n" (one row too few when line 1 gives n).
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stand_ins/stand_in_support.h"

namespace
{
using stand_in::Words;

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 3;
    const std::string dgf = argv[1], input = argv[2];
    const std::string dir = input.substr(0, input.find_last_of('/') + 1);

    std::map<std::string, std::string> switches = stand_in::Switches(dir);
    const int calls = stand_in::CountCall(dir);

    std::ifstream in(input);
    std::string first;
    std::getline(in, first);
    const std::vector<std::string> head = Words(first);
    if (head.empty()) return 4;
    const int n = std::stoi(head[0]);
    std::vector<double> x_co2;
    if (n >= 1)
    {
        std::string line;
        std::getline(in, line);  // the column names
        while (std::getline(in, line))
        {
            const std::vector<std::string> w = Words(line);
            if (w.size() == 8) x_co2.push_back(std::stod(w[4]));
        }
    }
    {
        std::ifstream again(input, std::ios::binary);
        std::ofstream(dir + "input" + std::to_string(n) + ".txt", std::ios::binary)
            << again.rdbuf();
    }

    if (switches.count("exit")) return std::stoi(switches["exit"]);
    if (switches.count("never_write")) return 0;
    if (switches.count("write_from") && calls < std::stoi(switches["write_from"])) return 0;

    std::vector<std::vector<std::string>> vertices;
    std::ifstream grid(dgf);
    for (std::string line; std::getline(grid, line);)
    {
        const std::vector<std::string> w = Words(line);
        if (w.size() == 4) vertices.push_back(w);
    }
    if (switches.count("drop_row") && std::stoi(switches["drop_row"]) == n && !vertices.empty())
        vertices.pop_back();

    const bool one_phase = switches.count("phases") && switches["phases"] == "1";
    char name[32];
    std::snprintf(name, sizeof name, "dataForHarnix%04d.dat", n);
    std::ofstream out(dir + name);
    // A wrong header has the right number of names.
    out << (switches.count("bad_header") ? "Index" : "index");
    if (one_phase)
        out << " x y z p qx qy qz\n";
    else
        out << " x y z p1 p2 S1 S2 qx1 qy1 qz1 qx2 qy2 qz2 X_CO2inBrine X_NaClInBrine T "
               "rho_liquid rho_gas\n";
    for (std::size_t k = 0; k < vertices.size(); ++k)
    {
        const double i = static_cast<double>(k);
        const double p1 = 1e5 + 1000.0 * i + 10.0 * n;
        const double q[3] = {1e-6 * (i + 1), 2e-6 * (i + 1), 3e-6 * (i + 1)};
        out << k << " " << vertices[k][1] << " " << vertices[k][2] << " " << vertices[k][3];
        if (one_phase)
        {
            out << " " << Number(p1);
            for (double v : q) out << " " << Number(v);
            out << "\n";
            continue;
        }
        const double s1 = 0.5 + 0.01 * i;
        const double x = n == 0 ? 0.01 + 0.001 * i : (k < x_co2.size() ? x_co2[k] : 0.0) + 0.001;
        out << " " << Number(p1) << " " << Number(p1 + 500.0 + i) << " " << Number(s1) << " "
            << Number(1.0 - s1);
        for (double v : q) out << " " << Number(v);
        for (double v : q) out << " " << Number(-10.0 * v);
        out << " " << Number(x) << " 0.05 300 " << Number(1000.0 + i) << " " << Number(600.0 + i)
            << "\n";
    }
    return 0;
}
