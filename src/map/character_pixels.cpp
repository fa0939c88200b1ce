// Pixel movement: shifting a character by pixels within and across cells, with the view
// following the player.
#include <algorithm>

#include "game_globals.h"
#include "map/game_map.h"
#include "map/game_player.h"

namespace {

// The player's screen position on one axis: pixels, raised by the map's pixel size while
// negative on a looping axis.
int64_t ScreenPos(int32_t real, int32_t scroll, bool loops, int64_t mapPixels) {
  // Real positions are four units per pixel. On a looping axis, a negative result is raised by the
  // fewest whole map widths that make it non-negative: -10 with 320 map pixels gives 310.
  int64_t s = real / 4 - scroll / 4;
  if (loops && mapPixels > 0 && s < 0) s += ((-s + mapPixels - 1) / mapPixels) * mapPixels;
  return s;
}

// Only the player moves the view, and not while camera following is off. The scroll changes by the
// same real amount the player moved, only on the side the player moved toward. Forward scrolling
// is clamped by ClampScroll to the map size minus the view unless the axis loops; backward
// scrolling is wrapped into the map when looping, else kept at 0 or more.
void FollowPixels(const Game_Character& c, int32_t oldRealX, int32_t oldRealY) {
  Game_Globals& g = G();
  if (!c.isPlayer || g.GameSystem.cameraFollowOff) return;
  Game_Map& map = g.GameMap;
  const int32_t t = g.TileSize;
  const int32_t scale = std::max(g.ScreenScale, 1);
  const int64_t vw = g.ScreenWidth / scale;
  const int64_t vh = g.ScreenHeight / scale;
  const int64_t w = map.GetWidth();
  const int64_t h = map.GetHeight();
  const int64_t ox = g.GameSystem.cameraOffsetX;
  const int64_t oy = g.GameSystem.cameraOffsetY;
  const int64_t sx = ScreenPos(c.realX, map.scrollX, map.loopHorizontal, w * t);
  const int64_t sy = ScreenPos(c.realY, map.scrollY, map.loopVertical, h * t);
  const int64_t changeX = int64_t{c.realX} - oldRealX;
  const int64_t changeY = int64_t{c.realY} - oldRealY;
  const int64_t mapQx = 4 * w * t;
  const int64_t mapQy = 4 * h * t;
  // This holds once the player is past the view's centre, shifted by the camera offset, less half
  // a tile: sy > oy + (vh - t) / 2.
  if (changeY > 0 && 2 * sy > 2 * oy + vh - t) {
    const int64_t v = map.scrollY + changeY;
    map.scrollY = map.loopVertical ? static_cast<int32_t>(v) : ClampScroll(v, (t * h - vh) * 4);
  }
  if (changeX < 0 && 2 * sx < vw + 2 * ox - t) {
    const int64_t v = map.scrollX + changeX;
    if (map.loopHorizontal && mapQx > 0) {
      // For example, with mapQx 1280, a scroll of 20 moved by -50 gives -30 and wraps to 1250.
      map.scrollX = static_cast<int32_t>(((v % mapQx) + mapQx) % mapQx);
    } else {
      map.scrollX = static_cast<int32_t>(std::max<int64_t>(v, 0));
    }
  }
  if (changeX > 0 && 2 * sx > 2 * ox + vw - t) {
    const int64_t v = map.scrollX + changeX;
    map.scrollX = map.loopHorizontal ? static_cast<int32_t>(v) : ClampScroll(v, (t * w - vw) * 4);
  }
  if (changeY < 0 && 2 * sy < vh + 2 * oy - t) {
    const int64_t v = map.scrollY + changeY;
    if (map.loopVertical && mapQy > 0) {
      map.scrollY = static_cast<int32_t>(((v % mapQy) + mapQy) % mapQy);
    } else {
      map.scrollY = static_cast<int32_t>(std::max<int64_t>(v, 0));
    }
  }
}

}  // namespace

void Game_Character::ShiftByPixels(int32_t dx, int32_t dy) {
  // Each cell crossed here is h = half a tile in pixels; a tile size below 2 makes h 0 and nothing
  // moves.
  const int32_t h = G().TileSize / 2;
  if (h <= 0) return;
  // Far beyond any map: the loops below stay short.
  dx = std::clamp(dx, -4096, 4096);
  dy = std::clamp(dy, -4096, 4096);
  // Held at 1 while the CanMove tests run and restored before the view follows.
  const int32_t keepStep = stepSize;
  stepSize = 1;
  // The requests add the clamped amount asked for, whereas pixelMoved adds only what was achieved.
  pixelRequestX += dx;
  pixelRequestY += dy;
  const int32_t oldRealX = realX;
  const int32_t oldRealY = realY;

  if (dx != 0) pixelMoving = 1;
  if (dx > 0) {
    for (;;) {
      // Blocked to the east, or lowered with the eastern cell blocked downward: the character
      // snaps back to its cell's start and loses its offset.
      if (!CanMove(x, y, 6) || (pixelOffsetY > 0 && !CanMove(x + 1, y, 2))) {
        realX -= 4 * pixelOffsetX;
        pixelOffsetX = 0;
        break;
      }
      if (dx + pixelOffsetX < h) {
        pixelOffsetX += dx;
        realX += 4 * dx;
        break;
      }
      x += 1;
      crossedCell = 1;
      realX += 4 * h;
      const bool exact = dx == h;
      dx -= h;
      // Crossing keeps the offset. With h 16, offset 10 and dx 20, the character crosses, dx
      // becomes 4 and the offset 14, for 20 pixels in all. With dx 8, it crosses and dx becomes
      // -8, so the offset drops to 2: 16 - 8 = 8 pixels.
      if (exact) break;
    }
  } else if (dx < 0) {
    while (dx != 0) {
      if (!CanMove(x, y, 4) || (pixelOffsetY > 0 && !CanMove(x - 1, y, 2))) {
        // When blocked, it moves back at most to the cell's start: offset 5 and dx -8 move only 5
        // pixels.
        const int32_t m = std::max(dx, -pixelOffsetX);
        realX += 4 * m;
        pixelOffsetX += m;
        break;
      }
      // Otherwise it crosses west and adds h back. For example, offset 2 and dx -5 cross, making
      // dx 11 and the offset 13: -16 + 11 = -5.
      if (dx + pixelOffsetX >= 0) {
        pixelOffsetX += dx;
        realX += 4 * dx;
        break;
      }
      x -= 1;
      crossedCell = 1;
      realX -= 4 * h;
      dx += h;
    }
  }

  if (dy != 0) pixelMoving = 1;
  if (dy > 0) {
    for (;;) {
      if (!CanMove(x, y, 2) || (pixelOffsetX > 0 && !CanMove(x, y + 1, 6))) {
        realY -= 4 * pixelOffsetY;
        pixelOffsetY = 0;
        break;
      }
      if (dy + pixelOffsetY < h) {
        pixelOffsetY += dy;
        realY += 4 * dy;
        break;
      }
      y += 1;
      crossedCell = 1;
      realY += 4 * h;
      const bool exact = dy == h;
      dy -= h;
      if (exact) break;
    }
  } else if (dy < 0) {
    while (dy != 0) {
      // Upward is the leftward rule with the test inverted: pass when the cell is open northward
      // and the side cell is open eastward or the character is not shifted right.
      if (CanMove(x, y, 8) && (CanMove(x, y - 1, 6) || pixelOffsetX <= 0)) {
        if (dy + pixelOffsetY < 0) {
          y -= 1;
          crossedCell = 1;
          realY -= 4 * h;
          dy += h;
          continue;
        }
        pixelOffsetY += dy;
        realY += 4 * dy;
        break;
      }
      const int32_t m = std::max(dy, -pixelOffsetY);
      realY += 4 * m;
      pixelOffsetY += m;
      break;
    }
  }

  // Achieved pixels, real units divided by 4.
  pixelMovedX += (realX - oldRealX) / 4;
  pixelMovedY += (realY - oldRealY) / 4;
  stepSize = keepStep;
  FollowPixels(*this, oldRealX, oldRealY);
}
