#include "interpreter/game_random.h"

#include "platform/timer.h"

namespace {

// Outside the global objects: the key recording among them reads it while they are built.
uint32_t seed = 0;

}  // namespace

uint32_t NextRandom(int mode, uint32_t value) {
  if (mode == 0) {
    do {
      seed = static_cast<uint32_t>(static_cast<uint64_t>(seed) * 16807u % 2147483647u);
    } while (seed > 2000000000u);
  } else if (mode == 2) {
    seed = value;
  }
  if (seed == 0) {
    seed = static_cast<uint32_t>(Time_GetMs());
    // A generator at 0 would stay there.
    if (seed == 0) seed = 1;
  }
  return seed;
}
