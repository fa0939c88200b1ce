#include "map/game_event.h"

#include <utility>

#include "shell/globals.h"

Game_Event::Game_Event(int32_t mapId, Game_MapEventData definition)
    : mapId(mapId), definition(std::move(definition)) {
  id = this->definition.id;
  x = 2 * this->definition.x;
  y = 2 * this->definition.y;
  realX = 2 * G().TileSize * x;
  realY = 2 * G().TileSize * y;
}

void Game_Event::Update() {
  UpdateMovement();
}
