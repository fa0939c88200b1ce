// Game_Event: a map event as the current map holds it: a character made from its
// definition in the map file. The pages, triggers and autonomous movement build on this
// record.
#pragma once

#include <cstdint>

#include "data/map_data.h"
#include "map/game_character.h"

class Game_Event : public Game_Character {
 public:
  Game_Event() = default;
  // A character with the definition's id, standing on its tile (cells are half tiles).
  Game_Event(int32_t mapId, Game_MapEventData definition);

  // One frame of the event.
  void Update();

  int32_t mapId = 0;
  Game_MapEventData definition;
};
