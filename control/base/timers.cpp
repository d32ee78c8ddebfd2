/*
 * Keeps wall-clock start times in a list indexed by timer number and switches the handling of the
 * interrupt signal. TimerStart records the current second, and TimerElapsed subtracts it from the
 * present one.
 */
#include "control/base/timers.h"

#include <csignal>
#include <cstdint>
#include <ctime>
#include <vector>

namespace
{
struct Timer
{
    std::int64_t start = 0;
    bool running = false;
};
std::vector<Timer> timers;  // grows to the highest index started + 1
}  // namespace

void TimerStart(int index)
{
    if (index < 0)
        return;
    // Starting timer 3 first makes four entries, 0 to 3.
    if (static_cast<std::size_t>(index) >= timers.size())
        timers.resize(static_cast<std::size_t>(index) + 1);
    timers[index].start = static_cast<std::int64_t>(std::time(nullptr));
    timers[index].running = true;
}

long TimerElapsed(int index)
{
    if (timers.empty())
        return -1;
    if (index < 0 || static_cast<std::size_t>(index) >= timers.size())
        return -1;
    // Both times are cut to whole seconds, so 10.9 to 11.1 counts as 1.
    return static_cast<long>(static_cast<std::int64_t>(std::time(nullptr)) - timers[index].start);
}

void IgnoreInterrupt() { std::signal(SIGINT, SIG_IGN); }

void RestoreInterrupt() { std::signal(SIGINT, SIG_DFL); }
