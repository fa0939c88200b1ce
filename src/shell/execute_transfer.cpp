// The transfer of the player to a map position: the map is entered only when it changes,
// so a transfer within the map keeps its events, music and loaded graphics.
#include <algorithm>

#include "game_globals.h"
#include "map/game_player.h"
#include "presentation/graphic_cache.h"
#include "shell/game_scene.h"

void Game_Scene::ExecuteTransfer() {
  Game_Globals& g = G();
  Game_Screen& screen = g.GameScreen;
  Game_Map& map = g.GameMap;
  Game_Player& player = g.GamePlayer;
  screen.transferPending = false;

  bool mapChanged = false;
  if (screen.transferMap != map.mapId) {
    g.SoundManager.ReleaseSounds(false);
    map.Setup(screen.transferMap);
    if (screen.runState == -1) return;
    map.PlayMapSound();
    mapChanged = true;
  }

  player.MoveTo(screen.transferX, screen.transferY, 1);

  const int32_t scale = std::max(1, g.ScreenScale);
  const int32_t t = g.TileSize;
  map.scrollX = CenteredViewPosition(player.x, t, g.ScreenWidth / scale, g.GameSystem.cameraOffsetX,
                                     map.GetWidth(), map.loopHorizontal != 0);
  map.scrollY =
      CenteredViewPosition(player.y, t, g.ScreenHeight / scale, g.GameSystem.cameraOffsetY,
                           map.GetHeight(), map.loopVertical != 0);

  if (player.walkAnime || player.stepAnime) player.pattern = player.standPattern;
  player.savedDirection = 0;
  player.animTime = 0.0;
  player.appliedBaseChip = -1;  // the base chip is applied again at the next update

  map.refreshRequested = 1;
  map.Update();

  // Sprites hold slots of the loaded-graphics table: a clear is always followed by a rebuild.
  if (mapChanged) {
    ClearGraphicCache();
    BuildSprites();
  }
  player.GatherParty();
}
