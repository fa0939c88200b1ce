// The per-frame base update of a character: jump, slide, timers, shake and animation.
#include <algorithm>
#include <cstdlib>

#include "game_globals.h"
#include "map/game_character.h"
#include "map/map_settings.h"

void Game_Character::UpdateMovement() {
  const Game_Globals& g = G();
  const int32_t fm = g.FrameMultiplier;
  const int32_t cell = 2 * g.TileSize;

  if (jumpCount > 0) {
    jumpCount = std::max(0, jumpCount - fm);
    const int32_t c = jumpCount;
    const int32_t tx = cell * x + 4 * pixelOffsetX;
    const int32_t ty = cell * y + 4 * pixelOffsetY;
    // 64-bit products: a long jump over a large map stays exact.
    realX = static_cast<int32_t>((int64_t{realX} * c + tx) / (c + 1));
    realY = static_cast<int32_t>((int64_t{realY} * c + ty) / (c + 1));
  } else if (IsMoving() || pixelMoving != 0) {
    SlideToCell();
  } else {
    if (animateAsWalking == 1 && walkAnime) {
      animTime += fm;
    } else if (stepAnime) {
      animTime += 0.75 * fm;
    } else if (pattern != standPattern) {
      animTime += fm;  // to return to the standing pattern
    }
    stopCount += fm;
  }

  if (flashRemaining > 0) --flashRemaining;
  // Periods, counters and amplitudes come from saves and from variables of any size: the
  // arithmetic runs in 64 bits and the stored counters saturate.
  const auto saturated = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  if (blinkPeriod > 0) {
    const int64_t next = int64_t{blinkCounter} + 1;
    if (blinkMode == 0) blinkCounter = static_cast<int32_t>(next % (2 * int64_t{blinkPeriod}));
    if (blinkMode == 1) blinkCounter = static_cast<int32_t>(next % blinkPeriod);
  }

  if (shakeCount > 0) {
    const int64_t a = shakePowerX;
    const int64_t b = shakePowerY;
    const int64_t p = std::max(shakePeriod, 1);
    const int64_t r = shakeRemaining;
    const int64_t sign = (shakeCount % 2 == 1) ? 1 : -1;
    int64_t ox = 0;
    int64_t oy = 0;
    if (r >= p) {
      ox = a - (r - p) * a / p;
      oy = b - (r - p) * b / p;
    } else {
      ox = r * a / p;
      oy = r * b / p;
    }
    shakeOffsetX = saturated(ox * sign);
    shakeOffsetY = saturated(oy * sign);
    shakeRemaining = saturated(int64_t{shakeRemaining} - 1);
    if (shakeRemaining <= 0) {
      // An endless shake stays endless: its count is raised before it would run down.
      if (shakeCount >= 100000 && shakeCount % 2 == 0)
        shakeCount = saturated(int64_t{shakeCount} + 2);
      --shakeCount;
      shakeRemaining = saturated(2 * p);
    }
  } else {
    shakeOffsetX = shakeOffsetY = 0;
  }

  if (fadeRemaining > 0) --fadeRemaining;

  const int32_t patterns = map_settings::PatternsPerDirection(g.BasicData);
  if (animTime > AnimationThreshold(animSpeed, patterns)) {
    if (!stepAnime && stopCount > fm && animateAsWalking == 0) {
      pattern = standPattern;
      animStep = 0;
    } else if (map_settings::CyclingAnimation(g.BasicData)) {
      if (patterns > 0) {
        animStep = static_cast<int16_t>((animStep + 1) % patterns);
        pattern = static_cast<int16_t>((animBase + animStep) % patterns);
      }
    } else if (patterns == 3) {
      animStep = static_cast<int16_t>((animStep + 1) % 4);
      pattern = static_cast<int16_t>(animStep < 2 ? animBase + animStep : animBase + 2 - animStep);
    } else if (patterns == 5) {
      animStep = static_cast<int16_t>((animStep + 1) % 8);
      pattern = static_cast<int16_t>(animStep < 5 ? animBase + 2 - std::abs(2 - animStep)
                                                  : animBase - 2 + std::abs(6 - animStep));
    }
    animTime = 0.0;
  }

  // Temporary routes of map events and followers run here once the wait is over; the
  // player runs its route from its own update.
  if (routeWait > 0) {
    routeWait -= fm;
  } else if (!isPlayer && tempRouteActive) {
    RunMoveRoute();
  }

  movedTwoFramesAgo = movedLastFrame;
  movedLastFrame = moving;
  pixelMovedXBefore = pixelMovedXLast;
  pixelMovedYBefore = pixelMovedYLast;
  pixelMovedXLast = pixelMovedX;
  pixelMovedYLast = pixelMovedY;
}

void Game_Character::SlideToCell() {
  const Game_Globals& g = G();
  const int32_t fm = g.FrameMultiplier;
  const int32_t cell = 2 * g.TileSize;
  const int32_t v = MoveSpeedValue() * fm;
  const int32_t tx = cell * x + 4 * pixelOffsetX;
  const int32_t ty = cell * y + 4 * pixelOffsetY;
  // The percentages come from saves and commands unchecked: 64-bit shares, kept in range.
  auto share = [v](int32_t percent) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{v} * percent / 100, 1, int64_t{1} << 24));
  };
  const int32_t dx = share(g.GameSystem.diagonalSpeedPercentX);
  const int32_t dy = share(g.GameSystem.diagonalSpeedPercentY);

  if (ty > realY) realY = std::min(ty, realY + (tx == realX ? v : dy));
  if (tx < realX) realX = std::max(tx, realX - (ty == realY ? v : dx));
  if (tx > realX) realX = std::min(tx, realX + (ty == realY ? v : dx));
  if (ty < realY) realY = std::max(ty, realY - (tx == realX ? v : dy));

  if (cell * x < realX - 4 * pixelOffsetX && cell * y == realY - 4 * pixelOffsetY) slideOnce = 0;
  if (tx == realX && ty == realY) stopCount += fm;

  if (walkAnime) {
    animTime += fm;
  } else if (stepAnime) {
    animTime += 0.75 * fm;
  }
}
