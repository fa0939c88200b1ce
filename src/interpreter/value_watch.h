// The value watch of test play: writes to the watched variable IDs are logged while the
// debug window is open. The test comes before any formatting, so that a write costs nothing
// extra in every other run.
#pragma once

#include "game_globals.h"

inline bool WatchingWrites() {
  const Game_Globals& g = G();
  return g.DebugWindowOpen && !g.ValueWatchSet.empty();
}
