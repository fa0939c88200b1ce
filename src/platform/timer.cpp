/*
 * Routes the program's clocks and waits to the active device backend, and adds worker pauses that
 * a token can cut short. Millisecond and microsecond readings come from the device's NowMicros.
 * Wall-clock seconds and dates come from the system clock, except under the headless device, where
 * they count from a fixed epoch by that same virtual clock. Time_CancelToken::Cancel and
 * Time_SleepCancellable share the token's mutex and condition variable, so a raise that lands
 * between the check and the wait is not lost.
 */
#include "platform/timer.h"

#include <chrono>
#include <ctime>

#include "platform/device_backend.h"

int32_t Time_GetMs() {
  // Divides to milliseconds, then truncates through uint32_t so the reading wraps modulo 2^32
  // instead of overflowing; callers compare readings by difference.
  return static_cast<int32_t>(static_cast<uint32_t>(Device_Get().NowMicros() / 1000));
}

int64_t Time_GetMicros() {
  return Device_Get().NowMicros();
}

void Time_Wait(int ms) {
  if (ms > 0) Device_Get().Wait(ms);
}

namespace {

// 2000-01-01 00:00:00 UTC: where the headless device's wall clock starts.
constexpr int64_t kHeadlessEpoch = 946684800;

}  // namespace

int64_t Time_GetUnixSeconds() {
  Device_Backend& device = Device_Get();
  // Virtual microseconds become whole seconds past the epoch; 90,500,000 µs gives kHeadlessEpoch +
  // 90.
  if (device.IsHeadless()) return kHeadlessEpoch + device.NowMicros() / 1000000;
  return static_cast<int64_t>(std::time(nullptr));
}

Time_LocalDate Time_GetDate(bool universal, int64_t offsetSeconds) {
  Device_Backend& device = Device_Get();
  std::tm parts{};
  // The headless wall clock is always universal time, so runs repeat in every time zone.
  const int64_t now = device.IsHeadless() ? Time_GetUnixSeconds()
                                          : static_cast<int64_t>(std::time(nullptr));
  // The offset is added before conversion, so a negative offset gives a date in the past.
  const std::time_t when = static_cast<std::time_t>(now + offsetSeconds);
  if (universal || device.IsHeadless()) {
    gmtime_r(&when, &parts);
  } else {
    localtime_r(&when, &parts);
  }
  Time_LocalDate date;
  date.year = parts.tm_year + 1900;
  date.month = parts.tm_mon + 1;
  date.day = parts.tm_mday;
  date.hour = parts.tm_hour;
  date.minute = parts.tm_min;
  date.second = parts.tm_sec;
  // A negative tm_isdst means unknown and maps to 0, the same as no daylight saving.
  date.daylightSaving = parts.tm_isdst > 0 ? 1 : 0;
  return date;
}

Time_LocalDate Time_GetLocalDate() {
  return Time_GetDate(false, 0);
}

void Time_CancelToken::Cancel() {
  {
    // The flag is raised under the mutex, so a sleeper that has checked the predicate but not yet
    // blocked cannot miss the notify below.
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
}

bool Time_SleepCancellable(int ms, Time_CancelToken& token) {
  if (token.IsCancelled()) return false;
  // A raised token is checked first and still gives false, even for a zero pause or a skipped one.
  if (ms <= 0 || Device_Get().SkipsWorkerPauses()) return true;
  std::unique_lock<std::mutex> lock(token.mutex_);
  // wait_for with a predicate returns the predicate's last value, which is true when cancelled and
  // false on timeout; the negation gives the documented result. Spurious wakeups re-check the
  // predicate.
  return !token.wake_.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return token.IsCancelled(); });
}
