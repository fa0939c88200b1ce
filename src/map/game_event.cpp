#include "map/game_event.h"

#include <algorithm>
#include <utility>

#include "shell/globals.h"

Game_Event::Game_Event(int32_t mapId, Game_MapEventData definition)
    : mapId(mapId), definition(std::move(definition)) {
  id = this->definition.id;
  x = 2 * std::clamp(this->definition.x, -kMaxCharacterCell / 2, kMaxCharacterCell / 2);
  y = 2 * std::clamp(this->definition.y, -kMaxCharacterCell / 2, kMaxCharacterCell / 2);
  realX = 2 * G().TileSize * x;
  realY = 2 * G().TileSize * y;
}

void Game_Event::Update() {
  UpdateMovement();
}
