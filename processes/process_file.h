// The process file (base path + ".pcs"): one #PROCESS block per process.
//
//   #PROCESS
//   $PCS_TYPE           type lines: one process type keyword each; the last
//                       sets the type, two words name a coupled kind
//                       (DEFORMATION + LIQUID_FLOW is DEFORMATION_FLOW)
//   $NUM_TYPE, $CPL_TYPE, $TIM_TYPE, $PRIMARY_VARIABLE, $MSH_TYPE,
//   $SIMULATOR, $SIMULATOR_PATH, $SIMULATOR_MODEL_PATH,
//   $SIMULATOR_WELL_PATH, $PHASE_TRANSITION        one word on the next line
//   $APP_TYPE, $ST_RHS, $MEMORY_TYPE               one integer
//   $ELEMENT_MATRIX_OUTPUT                         0 or 1
//   $RELOAD             mode (1 write, 2 read, 3 both), for 1 and 3 also
//                       the interval in steps
//   $DEACTIVATED_SUBDOMAIN   count, then that many material groups
//   $MEDIUM_TYPE        "CONTINUUM v": two continua of fractions v and 1 - v
//   $BOUNDARY_CONDITION_OUTPUT, $SATURATION_SWITCH,
//   $USE_VELOCITIES_FOR_TRANSPORT, $USE_PRECALCULATED_FILES   flags
//   #STOP
//
// A block ends at the next line that holds '#' or "//", or at the end of the
// file; ';' begins a comment.
#pragma once

#include <string>

// Reads base_path + ".pcs" into process_list; false (after a warning) when
// the file cannot be opened.
bool PCSRead(const std::string& base_path);

// The deformation coupling mode that the process file sets: 1 when a
// deformation process exists, 11 for a $CPL_TYPE MONOLITHIC of another
// process, the later of them in list order counting; 0 without either. The
// configuration of the first process starts from it.
int ProcessFileCouplingMode();
