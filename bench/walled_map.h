// A square map for the map benchmarks: a tenth of its cells walls (chip 1), placed by the
// game's random numbers from a fixed seed so every run steps over the same map.
#pragma once

#include <cstdint>

#include "interpreter/game_random.h"
#include "map/game_map.h"

inline void FillWalledMap(Game_Map& map, int32_t size) {
  map.mapId = 1;
  map.mapData.mapInfo.width = size;
  map.mapData.mapInfo.height = size;
  map.mapData.AllocateLayers();
  map.tileFlags.assign(64, 0);
  map.tileFlags[33] = 0xF;  // chip 1: a wall
  map.tileTags.assign(64, 0);
  NextRandom(2, 12345);
  for (int32_t& cell : map.mapData.layers[0]) cell = NextRandom(0) % 10 == 0 ? 1 : 0;
}
