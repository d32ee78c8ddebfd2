/*
 * Defines the shared time and step values, zero until first written.
 */
#include "control/base/step_state.h"

double current_time = 0.0;
int time_step_number = 0;
double time_step_size = 0.0;
