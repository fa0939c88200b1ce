// Feeds arbitrary bytes to the sound manager's loop-tag reader: no input may read past the
// bytes or overflow (the sanitizers watch), and one file gives the sound at most one loop
// start and one loop end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/game_sound_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game_SoundManager manager;
  manager.loopStartSamples.clear();
  manager.loopEndSamples.clear();
  manager.ReadLoopTags(1, std::span<const uint8_t>(data, size));
  if (manager.loopStartSamples.size() > 1 || manager.loopEndSamples.size() > 1) __builtin_trap();
  return 0;
}
