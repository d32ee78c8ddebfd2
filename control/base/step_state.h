// State of the current time step, written by the time loop and read by the
// step-length control, the processes and the chemistry.
#pragma once

// Simulated time at the end of the current step. The driver keeps the same
// time as CSimulationDriver::time_now and copies it here when a step advances
// it or is taken back; new code reads current_time.
extern double current_time;
// Number of the current step (0 before the first step).
extern int time_step_number;
// Length of the current step: the step the driver has chosen (the smallest
// proposal of the time controls) and, while one process steps
// (CSimulationDriver::RunSlot), that process's own due length. Its aliases:
// CTimeDiscretization::time_step_length, each control's copy of the
// driver's step, and CSimulationDriver::slot_step_length, each slot's due
// length (with more than one control, the control's
// CTimeDiscretization::step_length). New code reads time_step_size.
extern double time_step_size;
