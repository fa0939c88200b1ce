// The demo's garden tiled out to a larger map, for benchmarks whose screen or crowd needs
// more room than the demo's own 40 x 30 tiles.
#pragma once

#include <algorithm>
#include <cstddef>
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

// Villagers walking at random join map 0 until it holds `events` events: `columns` to a row,
// the first at (x0, y0), then every `dx` tiles across and `dy` tiles down.
inline void AddRandomWalkers(Writer_GameFolder& game, size_t events, int32_t columns, int32_t x0,
                             int32_t y0, int32_t dx, int32_t dy) {
  Game_MapData& map = game.maps[0].map;
  int32_t nextId = 0;
  for (const Game_MapEventData& event : map.events) nextId = std::max(nextId, event.id + 1);
  for (int32_t i = 0; map.events.size() < events; ++i) {
    Game_MapEventData walker;
    walker.id = nextId + i;
    walker.x = x0 + (i % columns) * dx;
    walker.y = y0 + (i / columns) * dy;
    walker.pages[0].graphicName = kDemoVillagerImage;
    walker.pages[0].moveRoute.options[0] = 2;  // random steps
    map.events.push_back(walker);
  }
}

// The game's screen becomes `width` x `height` pixels.
inline void SetScreenSize(Writer_GameFolder& game, int width, int height) {
  game.gameDat.bytes[Game_BasicData::kByteScreenSize] = 1;  // a standard size
  game.gameDat.words[Game_BasicData::kWordScreenWidth] = static_cast<int16_t>(width);
  game.gameDat.words[Game_BasicData::kWordScreenHeight] = static_cast<int16_t>(height);
}
