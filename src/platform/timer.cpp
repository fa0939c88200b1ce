#include "platform/timer.h"

#include "platform/device_backend.h"

int32_t Time_GetMs() {
  return static_cast<int32_t>(static_cast<uint32_t>(Device_Get().NowMicros() / 1000));
}

int64_t Time_GetMicros() {
  return Device_Get().NowMicros();
}

void Time_Wait(int ms) {
  if (ms > 0) Device_Get().Wait(ms);
}
