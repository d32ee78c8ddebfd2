// The process object and the list of all processes.
//
// Only the members that the time stepping and the material models need so
// far are here; the process file reader and the process creation add the
// rest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/names.h"

class CFEMesh;

// Set when the process file names a HEAT_TRANSPORT process. The material
// models read the temperature from node values only when it is set.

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
    // 1 when "$PHASE_TRANSITION" selects "CO2_H2O_NaCl".
    int phase_transition = 0;
    // The mesh the process works on (not owned); null until it is bound.
    CFEMesh* mesh = nullptr;

    // Names of the primary variables and of the secondary node values.
    std::vector<std::string> primary_names;
    std::vector<std::string> secondary_names;

    // Node value table: one row of node_value_count doubles per mesh node,
    // stored row after row; node_value_names names every column. A primary
    // variable owns two adjacent columns, the old time level at the column
    // GetNodeValueIndex gives and the new level at the next one.
    int node_value_count = 0;
    std::vector<std::string> node_value_names;
    std::vector<double> node_values;

    // Element value table: one row per mesh element with one column per entry
    // of element_value_names (each value has an old and a new column).
    std::vector<std::string> element_value_names;
    std::vector<double> element_values;

    // The first node-value column whose name equals the name; -2 when none
    // does, after a message (silent when a FLUID_MOMENTUM process exists).
    int GetNodeValueIndex(const std::string& name) const;
    // One cell of the node value table; a cell outside the table ends the run.
    double FetchNodeValue(long node, int column) const;
    void StoreNodeValue(long node, int column, double value);

    // The first element-value column of that name; -1 when none does.
    int FindElementValueIndex(const std::string& name) const;
    double FetchElementValue(long element, int column) const;
    void StoreElementValue(long element, int column, double value);

    // Takes the process back to the values kept before a step that the
    // SELF_ADAPTIVE step-length control repeats.
    void RestoreAfterRejectedStep();

private:
    std::size_t NodeCell(long node, int column) const;
    std::size_t ElementCell(long element, int column) const;
};

// All processes in process-file order.
extern std::vector<std::unique_ptr<CNQProcess>> process_list;

// Flags set while the process file is read, never reset.
extern bool heat_transport_present;       // a HEAT_TRANSPORT process
extern bool mass_transport_present;       // a MASS_TRANSPORT process
extern bool flow_or_transport_present;    // a flow, PS_GLOBAL or MASS_TRANSPORT process
extern bool deformation_present;          // a deformation process
extern bool dynamic_deformation_present;  // a block whose type names hold FLOW and DEFORMATION
extern bool richards_two_continua;        // a RICHARDS_FLOW process with two continua

// The first process of the type named; null when there is none. A name that
// is no process type keyword ends the run.
CNQProcess* FindProcessByTypeName(const std::string& type_name);
// The first process of that type; null when there is none.
CNQProcess* FindProcessByType(ProcessTypeId type);
// The first process that has the name among its primary variables or, after
// those, among its secondary node values; null when none has.
CNQProcess* FindProcessByVariableName(const std::string& name);
