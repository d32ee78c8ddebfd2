// The process object and the list of all processes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "control/names.h"

// One simulated quantity on one mesh; the process type is held by the
// ProcessInfo base.
class CNQProcess : public ProcessInfo
{
public:
    // Iterations of the last linear solve; -1 when the solver reached its
    // iteration limit.
    int linear_iterations = 0;
    // Set by the time-stepping file for ERROR_CONTROL_ADAPTIVE.
    bool adaptive_error_control = false;

    // Takes the process back to the values kept before a step that the
    // SELF_ADAPTIVE step-length control repeats.
    void RestoreAfterRejectedStep();

    // Node value table: one row of node_value_count doubles per mesh node,
    // stored row after row. A primary variable owns two adjacent columns
    // (old and new time level).
    std::vector<double> node_values;
    int node_value_count = 0;

    // One cell of the node value table; a node or column outside the table
    // ends the run.
    double FetchNodeValue(long node, int column) const;
    void StoreNodeValue(long node, int column, double value);

private:
    std::size_t NodeValueCell(long node, int column, const char* caller) const;
};

// All processes in process-file order.
extern std::vector<std::unique_ptr<CNQProcess>> process_list;

// What the process file holds, set while it is read and never reset; the
// element objects copy them when they are constructed.
extern bool heat_transport_present;       // a HEAT_TRANSPORT process
extern bool mass_transport_present;       // a MASS_TRANSPORT process
extern bool flow_or_transport_present;    // a flow, PS_GLOBAL or MASS_TRANSPORT process
extern bool deformation_present;          // a deformation process
extern bool dynamic_deformation_present;  // a block whose type names hold FLOW and DEFORMATION
extern bool richards_two_continua;        // a RICHARDS_FLOW process with two continua

// The first process of the type named; null when there is none. A name that
// is no process type keyword ends the run.
CNQProcess* FindProcessByTypeName(const std::string& type_name);
