// The demo's garden tiled out to a larger map, for benchmarks whose screen or crowd needs
// more room than the demo's own 40 x 30 tiles.
#pragma once

#include <cstdint>

#include "demo/demo_game.h"
#include "writers/game_folder_writer.h"

// Map 0 of the demo's data becomes `width` x `height` tiles, each layer repeating the demo's
// cells; its events stay where they are.
inline void TileDemoMapOut(Writer_GameFolder& game, int32_t width, int32_t height) {
  Game_MapData& map = game.maps[0].map;
  const Game_MapData demo = map;
  map.mapInfo.width = width;
  map.mapInfo.height = height;
  map.AllocateLayers();
  for (int layer = 0; layer < 3; ++layer)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < height; ++y)
        map.Cell(layer, x, y) = demo.Cell(layer, x % kDemoMapWidth, y % kDemoMapHeight);
}
