// Wall-clock timers of whole seconds and the interrupt handling of a run.
#pragma once

void TimerStart(int index);
// Whole seconds since TimerStart(index); -1 when no timer was ever started.
long TimerElapsed(int index);

void IgnoreInterrupt();
void RestoreInterrupt();
