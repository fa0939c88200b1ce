// Clocks and waits. Under the headless device these read and advance its virtual clock
// (Time_Wait moves it on at once; each Sys_ProcessMessages adds 1 ms), so runs repeat
// exactly; under the SDL2 device they are the monotonic system clock.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock (wraps after about 24 days; compare by difference).
int32_t Time_GetMs();
// Microseconds of the same clock.
int64_t Time_GetMicros();
// Waits `ms` milliseconds (nothing for 0 or less). The SDL2 device keeps the window's
// messages flowing while it waits, in slices.
void Time_Wait(int ms);
