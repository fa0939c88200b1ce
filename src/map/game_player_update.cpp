// The player's per-frame update: input into steps, movement, followers, the view, the loop
// wrap, its own route, touches and the action key.
#include <algorithm>

#include "game_globals.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_settings.h"

namespace {

constexpr Game_TriggerFlags kActionOnly = {1, 0, 0, 0, 0};
constexpr Game_TriggerFlags kEventTouchOnly = {0, 0, 0, 0, 1};
constexpr Game_TriggerFlags kTouches = {0, 0, 0, 1, 1};

// Quarter pixels of the player relative to the view, raised on a looping axis while the
// pixel value is negative.
int64_t RelativeToView(int32_t real, int32_t scroll, bool loops, int64_t mapQuarter) {
  // pixels is computed from truncated quarters. On a looping axis a negative value adds whole map
  // widths: map 1000 and pixels −10 give (10 + 249) / 250 = 1, so 1000 is added.
  int64_t r = int64_t{real} - scroll;
  const int64_t pixels = real / 4 - scroll / 4;
  if (loops && mapQuarter >= 4 && pixels < 0) {
    const int64_t mapPixels = mapQuarter / 4;
    r += ((-pixels + mapPixels - 1) / mapPixels) * mapQuarter;
  }
  return r;
}

}  // namespace

void Game_Player::Update(int32_t actionPass, int32_t movePass) {
  Game_Globals& g = G();
  // The position and moving state are taken before input, so the move pass can tell whether this
  // frame stepped.
  const bool wasMoving = IsMoving();
  const int32_t startX = x;
  const int32_t startY = y;
  const int32_t s = stepSize;

  if (actionPass == 1 && MayAct()) {
    const Game_Input& in = g.GameInput;
    const bool eight = map_settings::Byte(g.BasicData, 2, 4) == 8;
    // When map_settings::Byte returns 8, the eight-way reading dir8 is used; otherwise dir4 is
    // used.
    const int32_t d = eight ? in.dir8 : in.dir4;
    const bool down = in.playerDownEnabled;
    const bool left = in.playerLeftEnabled;
    const bool right = in.playerRightEnabled;
    const bool up = in.playerUpEnabled;
    const bool turn = !directionFix;
    // Touch events are checked at the target cell before stepping. For example, dir 7 with s 1
    // checks (x − 1, y − 1).
    auto go = [&](int32_t dir) {
      const auto [ox, oy] = std::pair<int32_t, int32_t>{(dir == 1 || dir == 4 || dir == 7)   ? -1
                                                        : (dir == 3 || dir == 6 || dir == 9) ? 1
                                                                                             : 0,
                                                        (dir <= 3)   ? 1
                                                        : (dir >= 7) ? -1
                                                                     : 0};
      CheckTouchEvents(x + s * ox, y + s * oy, 0);
      StepInDirection(dir, turn);
    };
    // When both axes are allowed the diagonal is taken; otherwise the step falls back to the
    // allowed axis, vertical first.
    auto diagonal = [&](int32_t dir, bool vAllowed, int32_t v, bool hAllowed, int32_t h) {
      if (vAllowed && hAllowed) {
        go(dir);
      } else if (vAllowed) {
        go(v);
      } else if (hAllowed) {
        go(h);
      }
    };
    // In four-way mode an odd d becomes 0 and falls to default, so no step is taken.
    switch (eight || d % 2 == 0 ? d : 0) {
      case 2:
        if (down) go(2);
        break;
      case 4:
        if (left) go(4);
        break;
      case 6:
        if (right) go(6);
        break;
      case 8:
        if (up) go(8);
        break;
      case 1:
        diagonal(1, down, 2, left, 4);
        break;
      case 3:
        diagonal(3, down, 2, right, 6);
        break;
      case 7:
        diagonal(7, up, 8, left, 4);
        break;
      case 9:
        diagonal(9, up, 8, right, 6);
        break;
      default:
        break;
    }
  }

  if (movePass == 1) {
    const Game_System& system = g.GameSystem;
    // appliedBaseChip is not changed here, so the party chip is written to page flag 0 on every
    // frame while the two differ.
    if (system.partyChipValue != appliedBaseChip) {
      if (pageFlags.empty()) pageFlags.push_back(0);
      pageFlags[0] = static_cast<uint8_t>(system.partyChipValue & 0xFF);
    }
    const int32_t oldRealX = realX;
    const int32_t oldRealY = realY;
    if (x != startX || y != startY) movedThisFrame = 1;
    UpdateMovement();
    pixelTrailAdded = 0;
    // The newest pixel move goes to the front, and pixelTrailAdded tells UpdateFollowers to use
    // it.
    if (pixelMovedX != 0 || pixelMovedY != 0) {
      pixelTrailX.insert(pixelTrailX.begin(), pixelMovedX);
      pixelTrailY.insert(pixelTrailY.begin(), pixelMovedY);
      pixelTrailAdded = 1;
    }
    // Followers update before the view and the wrap, so they read this frame's trails.
    UpdateFollowers();
    if (!system.cameraFollowOff) FollowView(oldRealX, oldRealY);
    WrapAfterArrival();

    const bool mainIdle = system.MainInterpreter.commands() == nullptr;
    const int64_t f = moveFrequency;
    // The player's own route runs once stopCount exceeds 20 × frequency²; frequency 3 gives 180.
    // It also needs moveType 1 and an idle interpreter, unless events may move while it is busy.
    if ((mainIdle || system.eventsMoveWhileBusy) && stopCount > 20 * f * f && moveType == 1) {
      RunMoveRoute();
    }
    if (tempRouteActive) RunMoveRoute();

    if (pixelRequestX != 0 || pixelRequestY != 0) {
      const int32_t oy = pixelOffsetY >= 1 ? 1 : 0;
      const int32_t ox = pixelOffsetX >= 1 ? 1 : 0;
      const int32_t rx = pixelRequestX;
      const int32_t ry = pixelRequestY;
      // The target is one cell toward the request. On the negative side, an offset of 1 or more
      // keeps it at x or y. The direction comes from the signs, and a horizontal-only request uses
      // 6 or 4.
      const int32_t tx = rx > 0 ? x + 1 : rx < 0 ? x - 1 + ox : x;
      const int32_t ty = ry > 0 ? y + 1 : ry < 0 ? y - 1 + oy : y;
      const int32_t dir = ry > 0   ? (rx > 0   ? 3
                                      : rx < 0 ? 1
                                               : 2)
                          : ry < 0 ? (rx > 0   ? 9
                                      : rx < 0 ? 7
                                               : 8)
                                   : (rx > 0 ? 6 : 4);
      CheckTouchEvents(tx, ty, dir);
      FaceVector(rx, ry);
    }

    // Events on the player's cell are checked once it stops or has a pixel move. Standing without
    // moving checks only trigger 4; after a move, triggers 3 and 4 are checked and movedThisFrame
    // is cleared.
    if (!IsMoving() || pixelMovedXBefore != 0) {
      if (!wasMoving && !movedThisFrame && pixelMovedXBefore == 0) {
        CheckEventsAtPlayer(kEventTouchOnly);
      } else {
        movedThisFrame = 0;
        CheckEventsAtPlayer(kTouches);
      }
    }
    // Pixel requests and moves are used up by each move pass.
    pixelRequestX = pixelRequestY = 0;
    pixelMovedX = pixelMovedY = 0;
    pixelMovedXLast = pixelMovedXBefore = 0;
  }

  // The action key checks the player's own cell first, then the facing cell; the facing check runs
  // even when the first check started an event.
  if (actionPass == 1 && MayAct() && g.GameInput.playerConfirmEnabled &&
      g.GameInput.confirmPressed) {
    CheckEventsAtPlayer(kActionOnly);
    CheckEventsAhead(kActionOnly);
  }
}

void Game_Player::FollowView(int32_t oldRealX, int32_t oldRealY) {
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int64_t t = g.TileSize;
  const int32_t scale = std::max(g.ScreenScale, 1);
  const int64_t vw = g.ScreenWidth / scale;
  const int64_t vh = g.ScreenHeight / scale;
  const int64_t w = map.GetWidth();
  const int64_t h = map.GetHeight();
  const int64_t mapQx = 4 * w * t;
  const int64_t mapQy = 4 * h * t;
  const int64_t rx = RelativeToView(realX, map.scrollX, map.loopHorizontal, mapQx);
  const int64_t ry = RelativeToView(realY, map.scrollY, map.loopVertical, mapQy);
  // The follow threshold is in quarter pixels: vw 320, offset 0 and t 16 give 608. The view moves
  // by the player's own distance only when the player moved that way and lies past the threshold.
  const int64_t lx = 2 * (vw + 2 * int64_t{g.GameSystem.cameraOffsetX} - t);
  const int64_t ly = 2 * (vh + 2 * int64_t{g.GameSystem.cameraOffsetY} - t);

  if (realY > oldRealY && ry > ly) {
    const int64_t v = int64_t{map.scrollY} + realY - oldRealY;
    // A non-looping axis is clamped to the map. A looping axis is left unwrapped when moving
    // forward.
    map.scrollY = map.loopVertical ? static_cast<int32_t>(v) : ClampScroll(v, 4 * (h * t - vh));
  }
  if (realX < oldRealX && rx < lx) {
    const int64_t v = int64_t{map.scrollX} - (int64_t{oldRealX} - realX);
    if (map.loopHorizontal && mapQx > 0) {
      // Moving backward on a looping axis wraps into 0 to mapQ: mapQ 1000 and v −30 give 970.
      map.scrollX = static_cast<int32_t>((mapQx + v % mapQx) % mapQx);
    } else {
      map.scrollX = static_cast<int32_t>(std::max<int64_t>(v, 0));
    }
  }
  if (realX > oldRealX && rx > lx) {
    const int64_t v = int64_t{map.scrollX} + realX - oldRealX;
    map.scrollX = map.loopHorizontal ? static_cast<int32_t>(v) : ClampScroll(v, 4 * (w * t - vw));
  }
  if (realY < oldRealY && ry < ly) {
    const int64_t v = int64_t{map.scrollY} - (int64_t{oldRealY} - realY);
    if (map.loopVertical && mapQy > 0) {
      map.scrollY = static_cast<int32_t>((mapQy + v % mapQy) % mapQy);
    } else {
      map.scrollY = static_cast<int32_t>(std::max<int64_t>(v, 0));
    }
  }
}

void Game_Player::WrapAfterArrival() {
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  // Wrapping happens only at rest.
  if (IsMoving()) return;
  const int32_t t = g.TileSize;
  const int32_t w2 = 2 * map.GetWidth();
  const int32_t h2 = 2 * map.GetHeight();
  // With the view carried along, the player and the scroll shift by a whole map together, keeping
  // the player's place in the view. For example, w2 40, t 16 and x 40 give x 0, with realX and
  // scrollX each reduced by 1280.
  const bool carryView = isPlayer && !g.GameSystem.cameraFollowOff;
  if (map.loopHorizontal && w2 > 0 && (x < 0 || x >= w2)) {
    if (carryView) {
      const int32_t shift = x < 0 ? 1 : -1;
      x += shift * w2;
      realX += shift * 2 * t * w2;
      map.scrollX += shift * 2 * t * w2;
    } else {
      x = ((x % w2) + w2) % w2;
      realX = 2 * t * x + 4 * pixelOffsetX;
    }
  }
  if (map.loopVertical && h2 > 0 && (y < 0 || y >= h2)) {
    if (carryView) {
      const int32_t shift = y < 0 ? 1 : -1;
      y += shift * h2;
      realY += shift * 2 * t * h2;
      map.scrollY += shift * 2 * t * h2;
    } else {
      y = ((y % h2) + h2) % h2;
      realY = 2 * t * y + 4 * pixelOffsetY;
    }
  }
}
