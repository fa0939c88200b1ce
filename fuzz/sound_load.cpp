// Feeds arbitrary bytes to every sound decoder (Ogg Vorbis, Ogg Opus, libsndfile), in both
// load modes, and mixes a little of what loads, looped and resampled at speeds of 1 to 1,600 %
// (halved first above twice the output rate), then placed and sped again: no input may crash,
// hang or allocate by a size its header claims.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/headless.h"
#include "platform/snd.h"
#include "platform/sys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    Headless_Start({});
    return true;
  }();
  (void)started;
  for (int mode : {0, 2}) {
    Snd_SetLoadMode(mode);
    const int32_t h = Snd_LoadFromMem(std::span<const uint8_t>(data, size));
    if (h <= 0) continue;
    const int rate = Snd_GetFrequency(h);
    if (rate <= 0 || Snd_GetLengthMs(h) < 0) __builtin_trap();
    Snd_SetFrequency(int64_t{rate} * static_cast<int64_t>(1 + size % 1600) / 100, h);
    Snd_SetLoopStartSamples(size % 97, h);
    Snd_SetLoopEndSamples(size % 1013, h);
    Snd_Play(h, 3, 1);
    Headless_MixAudio(4096);
    Snd_SetPositionMs(Snd_GetLengthMs(h) / 2, h);
    Snd_SetFrequency(int64_t{rate} * static_cast<int64_t>(1 + size % 1553) / 100, h);
    Headless_MixAudio(1024);
    Sys_DeleteHandle(h);
  }
  return 0;
}
