// One well of the ECLIPSE well file.
#pragma once

#include <string>
#include <vector>

struct EclipseWell
{
    std::string name;  // the token after $NAME
    // Rows of the well's time curves: times in the time unit of the
    // process's time control, and the injection rate of each as text (the
    // deck receives it unchanged).
    std::vector<double> times;
    std::vector<std::string> rates;
    // Tokens 2 to 4 of the well's WCONINJE record in the deck.
    std::string injector_type;
    std::string status;
    std::string control_mode;
};
