// The per-frame update of a map event: erase fade, movement, autonomous movement, the loop
// wrap, the start tests and the parallel page.
#include <algorithm>
#include <cstdlib>

#include "game_globals.h"
#include "interpreter/command_plan.h"
#include "interpreter/interpreter_services.h"
#include "map/character_geometry.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_interpreter_link.h"

namespace {

void EventStepThunk(Game_Character& c, int32_t d, bool turnFirst) {
  static_cast<Game_Event&>(c).EventStep(d, turnFirst);
}

}  // namespace

void Game_Event::StepTowardPlayer() {
  const Game_Player& p = G().GamePlayer;
  if (x == p.x && y == p.y) return;
  character_geometry::StepTowardCell(*this, p.x, p.y, EventStepThunk);
}

void Game_Event::Update() {
  Game_Globals& g = G();
  const int32_t m = g.FrameMultiplier;

  if (eraseDuration != -1 && !erased) {
    if (eraseRemaining <= 0) {
      erased = 1;
      Refresh(0);
    }
    eraseRemaining -= m;
    // The frame the fade ends takes the count below 0: opacity stays within 0..255.
    const int64_t d = std::max(eraseDuration, 1);
    const int64_t o = int64_t{eraseOpacity} * eraseRemaining / d;
    opacity = static_cast<int16_t>(std::clamp<int64_t>(o, 0, 255));
  }

  UpdateMovement();

  if (!MainInterpreterBusy() || g.GameSystem.eventsMoveWhileBusy) {
    const int64_t f = moveFrequency;
    if (stopCount > 20 * f * f) AutonomousMove();
  }

  if (pixelRequestX != 0 && pixelRequestY != 0) {
    const int32_t ox = pixelOffsetX >= 1 ? 1 : 0;
    const int32_t oy = pixelOffsetY >= 1 ? 1 : 0;
    const bool right = pixelRequestX > 0;
    const bool down = pixelRequestY > 0;
    const int32_t tx = right ? x + 1 : x - 1 + ox;
    const int32_t ty = down ? y + 1 : y - 1 + oy;
    CheckContactAfterStep(tx, ty);
  }

  WrapOnLoopingMap();
  CheckTriggers();
  if (!pageInterpreter.empty()) {
    // A page's commands may place any character: the cell index is rebuilt after them.
    Game_CellIndex::Pause pause(g.GameMap.cellIndex);
    RunParallelPage();
  }

  pixelMoving = crossedCell = 0;
  pixelRequestX = pixelRequestY = 0;
  pixelMovedX = pixelMovedY = 0;
}

void Game_Event::AutonomousMove() {
  switch (moveType) {
    case 1:
      RunPageRoute();
      break;
    case 2: {
      const uint32_t r = DrawRandom() % 6;
      if (r <= 3) {
        StepRandom();
      } else if (r == 4) {
        StepForward();
      } else {
        stopCount = 0;
      }
      break;
    }
    case 3: {
      const Game_Globals& g = G();
      const Game_Map& map = g.GameMap;
      const int32_t dx =
          character_geometry::ShortWay(x - g.GamePlayer.x, map.loopHorizontal, 2 * map.GetWidth());
      const int32_t dy =
          character_geometry::ShortWay(y - g.GamePlayer.y, map.loopVertical, 2 * map.GetHeight());
      if (std::abs(int64_t{dx}) + std::abs(int64_t{dy}) >= 20) {
        StepRandom();
        break;
      }
      const uint32_t r = DrawRandom() % 6;
      if (r <= 3) {
        StepTowardPlayer();
      } else if (r == 4) {
        StepRandom();
      } else {
        StepForward();
      }
      break;
    }
    default:
      break;
  }
}

void Game_Event::WrapOnLoopingMap() {
  const Game_Globals& g = G();
  const Game_Map& map = g.GameMap;
  const int32_t cell = 2 * g.TileSize;
  const int32_t w2 = 2 * map.GetWidth();
  const int32_t h2 = 2 * map.GetHeight();
  if (map.loopHorizontal && w2 > 0) {
    // The fine position lags behind the cell: this wraps as the step across the edge starts.
    while ((x < 0 && realX >= cell * x) || (x >= w2 && realX <= cell * x)) {
      const int32_t shift = x < 0 ? w2 : -w2;
      x += shift;
      realX += cell * shift;
    }
  }
  if (map.loopVertical && h2 > 0) {
    // Rows wrap only when the step across the edge has arrived.
    while ((y < 0 && realY <= cell * y) || (y >= h2 && realY >= cell * y)) {
      const int32_t shift = y < 0 ? h2 : -h2;
      y += shift;
      realY += cell * shift;
    }
  }
}

void Game_Event::CheckTriggers() {
  if (trigger == 4) {
    if (!MainInterpreterBusy() && ContactAt(x, y) && CanTouchByOverlap() && jumpCount <= 0 &&
        HasCommands() && eraseDuration == -1) {
      startRequested = 1;
    }
  } else if (trigger == 1) {
    if (HasCommands() && eraseDuration == -1) startRequested = 1;
  }
}

void Game_Event::RunParallelPage() {
  if (pageInterpreter.empty() || eraseDuration != -1) return;
  Game_Interpreter& context = pageInterpreter.front();
  if (!context.commands()) {
    context.Clear();
    // Its own copy: the event may move in memory while the page runs.
    PrepareBeforeCopy(commands);
    context.RunOwnCopy(commands);
    context.mapId = G().GameMap.mapId;
    context.eventId = id;
    context.commonEventId = -1;
    std::fill_n(context.branchStates.begin(), kClearedBranchStates, 0);
  }
  context.Update();
}
