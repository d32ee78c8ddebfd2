// State of the current time step, written by the time loop and read by the
// step-length control, the processes and the chemistry.
#pragma once

// Simulated time at the end of the current step.
extern double current_time;
// Number of the current step (0 before the first step).
extern int time_step_number;
// Length of the current step.
extern double time_step_size;
