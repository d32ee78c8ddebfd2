// The functions and curves that boundary conditions and source terms name.
#pragma once

// Every function and curve that a boundary condition or source term names
// exists. The function and curve files are read after the condition files,
// so the names are checked once the model is read; a name that is not there
// ends the run naming the condition's file, line and keyword.
void CheckConditionReferences();
