// Clocks and waits. Under the headless device these read and advance its virtual clock
// (Time_Wait moves it on at once; each Sys_ProcessMessages adds 1 ms; the frame loop's waits
// end at the refreshes of a 60 Hz display, see Sys_ProcessMessagesUntil), which starts at the
// same reading every run, so runs repeat exactly; under the SDL2 device they are the
// system's monotonic clock, which runs on from before the program started (like a tick
// count since the machine started), so each start reads other values.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Milliseconds of a monotonic clock (wraps after about 24 days; compare by difference).
int32_t Time_GetMs();
// Microseconds of the same clock.
int64_t Time_GetMicros();
// Waits `ms` milliseconds (nothing for 0 or less). The SDL2 device keeps the window's
// messages flowing while it waits, in slices.
void Time_Wait(int ms);

// A flag that one thread raises to end another thread's pauses and transfers early (the
// download worker's, raised by the game thread). Raising it wakes a pause at once.
class Time_CancelToken {
 public:
  void Cancel();
  bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  friend bool Time_SleepCancellable(int ms, Time_CancelToken& token);
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

// A pause of a worker thread: `ms` milliseconds of real time (never the headless virtual
// clock, which belongs to the game thread), ended early by the token. False when the token
// was raised (before or during the pause). The headless device skips these pauses unless
// its configuration asks for real ones, so tests do not sleep.
bool Time_SleepCancellable(int ms, Time_CancelToken& token);

// The wall-clock date and time in the local time zone: year, month 1-12, day, hour, minute,
// second, and 1 while daylight-saving time is in effect. The headless device gives a fixed
// date, so runs repeat exactly.
struct Time_LocalDate {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int32_t daylightSaving = 0;
};
Time_LocalDate Time_GetLocalDate();
// The date `offsetSeconds` from now, in universal time or (`universal` false) local time.
Time_LocalDate Time_GetDate(bool universal, int64_t offsetSeconds);

// Seconds since 1970-01-01 UTC (the seeds of a save file's scrambling). The headless device
// counts from 2000-01-01 00:00:00 by its virtual clock, as Time_GetLocalDate does, so a save
// written at the same pass is the same file run to run.
int64_t Time_GetUnixSeconds();
