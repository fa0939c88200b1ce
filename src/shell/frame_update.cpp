#include "platform/gfx_surface.h"
#include "shell/game_scene.h"
#include "shell/globals.h"

// The game's own per-frame work joins here as its subsystems land. For now: the start map
// is entered when none is loaded, the map steps, and a drawn frame shows the map.
void Game_Scene::UpdateFrame() {
  Game_Globals& g = G();
  if (g.GameMap.mapId == -1) {
    EnterFirstMap();
    if (g.GameScreen.runState == -1) return;
  }
  g.GameMap.Update();
  displayOffset = {g.GameMap.scrollX / 4, g.GameMap.scrollY / 4};
  drewLastPass = false;
  if (!drawThisPass) return;
  Gfx_SetDrawScreen(-2);
  Gfx_ClearScreen();
  drawAccumulator = 0.0f;
  if (g.GameMap.mapId != -1) DrawMap();
  drewLastPass = true;
}
