// The transport process of the CO2 dissolved in the water, into which the
// outside reservoir simulators write their dissolved CO2.
#pragma once

#include <cstddef>
#include <string>

class CNQProcess;

// The last process of process_list whose first node value is "C(4)" or
// "CO2_w", looked up when index is -1 and kept in index. Without one the run
// ends with the message that asks for it; one without a value at each of
// the node_count nodes ends it naming the caller.
CNQProcess& DissolvedCo2Process(int& index, std::size_t node_count, const std::string& caller);
