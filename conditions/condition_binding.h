// Which process a boundary condition, an initial condition or a source term
// acts on. A condition names a process type and a primary variable (or a
// component, whose transport process it then is); among the processes of
// that type it belongs to the one owning the variable, so each process of a
// pair of one type (the pressure and the saturation of TWO_PHASE_FLOW) gets
// the conditions on its own variable.
#pragma once

#include <string>

#include "control/base/names.h"

// Binds the condition to the process of its type that owns its primary
// variable (FindProcessOwningVariable): the first process of the type when
// none owns it, null when the model has no process of the type.
void BindToOwningProcess(ProcessInfo& condition);

// Binds every boundary condition, initial condition and source term anew,
// once the processes know their primary variables (the condition files are
// read before the processes are configured). A condition that a component
// binds (MASS_TRANSPORT, or a $COMP_NAME) keeps its component's process.
// Each condition that reaches no process is reported once, with its file
// (base_path and the file's extension) and primary variable.
void BindConditionsToProcesses(const std::string& base_path);
