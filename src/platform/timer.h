// Clocks and waits. Under the headless device these read and advance its virtual clock
// (Time_Wait moves it on at once; each Sys_ProcessMessages adds 1 ms), which starts at the
// same reading every run, so runs repeat exactly; under the SDL2 device they are the
// system's monotonic clock, which runs on from before the program started (like a tick
// count since the machine started), so each start reads other values.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock (wraps after about 24 days; compare by difference).
int32_t Time_GetMs();
// Microseconds of the same clock.
int64_t Time_GetMicros();
// Waits `ms` milliseconds (nothing for 0 or less). The SDL2 device keeps the window's
// messages flowing while it waits, in slices.
void Time_Wait(int ms);

// The wall-clock date and time in the local time zone: year, month 1-12, day, hour, minute,
// second, and 1 while daylight-saving time is in effect. The headless device gives a fixed
// date, so runs repeat exactly.
struct Time_LocalDate {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int32_t daylightSaving = 0;
};
Time_LocalDate Time_GetLocalDate();
