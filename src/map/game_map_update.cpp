// The per-frame update of the map: scripted scroll, screen shake, map zoom and the events.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "game_globals.h"
#include "map/game_map.h"

namespace {

// INT32_MIN has no positive int32_t counterpart, so std::abs would overflow there; the result
// saturates to INT32_MAX instead.
int32_t SaturatedAbs(int32_t v) {
  return v == INT32_MIN ? INT32_MAX : std::abs(v);
}

// Quarter pixels per frame along one axis whose distance is d.
int64_t BaseScrollSpeed(int32_t speed, int32_t d, int32_t tileSize) {
  // cell is twice the tile size, and at least 2. At speed 8, d is capped at 2000000000 / cell
  // before multiplying, so tile 16 and d 100 give 100 × 32 = 3200. Other speeds give powers of
  // two: speed 3 gives 16 and speed 9 gives 512.
  const int64_t cell = 2 * int64_t{std::max(tileSize, 1)};
  if (speed == 8) return std::min<int64_t>(2000000000 / cell, d) * cell;
  return speed < 8 ? int64_t{1} << (speed + 1) : int64_t{1} << speed;
}

// Scales the base by this axis's share of the straight-line distance, so both axes finish
// together. For example, base 16, d 30 and length 50 give trunc(9.6) = 9. A zero length or a
// result below 1 gives 1, so a running scroll always advances.
int32_t ScrollStep(int64_t base, int32_t d, double length) {
  if (length <= 0.0) return 1;
  const double step = std::trunc(static_cast<double>(base) * d / length);
  return static_cast<int32_t>(std::clamp(step, 1.0, static_cast<double>(INT32_MAX)));
}

// One axis of the shake; see Game_Map::UpdateShake.
void ShakeAxis(int32_t amplitude, int32_t speed, int32_t& duration, int32_t& position,
               int32_t& direction, int32_t multiplier) {
  // The axis is idle: no frames are left and it is already centred.
  if (duration <= 0 && position == 0) return;
  // The product is taken in 64 bits because amplitude × speed × 64 can exceed int32_t. For
  // example, amplitude 2, speed 5, direction 1 and multiplier 1 give 2 × 5 × 64 / 10 = 64.
  int64_t step = int64_t{amplitude} * speed * direction * 64;
  step = step / std::max(multiplier, 1) / 10;
  const int64_t next = position + step;
  // The product test is false when next is 0 or has the opposite sign, so on the last frame the
  // axis snaps to 0 instead of crossing.
  if (duration > 1 || int64_t{position} * next > 0) {
    position = static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
  } else {
    // The last frame, or a step that would reach or cross the centre: stop there.
    position = 0;
  }
  // The direction reverses once the position passes ± amplitude × 128; amplitude 2 turns beyond
  // 256. The position may pass the limit by one step before turning.
  const int64_t limit = int64_t{amplitude} * 128;
  if (position > limit) direction = -1;
  if (position < -limit) direction = 1;
  // Durations at or above kEndlessShake never count down. A duration of 0 stays 0 while the
  // position returns to centre.
  if (duration >= 1 && duration < kEndlessShake) --duration;
}

// Moves a scroll position by one frame of a running scroll along one axis.
void ScrollAxis(int32_t& position, int32_t& remain, int32_t step, int32_t direction,
                int32_t backward, int32_t forward, bool loops, int64_t mapQuarterPixels,
                int64_t forwardLimit) {
  if (remain <= 0) return;
  // The last frame's step is cut to what remains, so the scroll stops exactly at its end.
  const int32_t s = std::clamp(step, -remain, remain);
  if (direction == backward) {
    if (loops && mapQuarterPixels > 0) {
      // Adding the map size before the modulo keeps the result non-negative when the step passes
      // 0. For example, map 1000, position 10 and s 30 give 980.
      position = static_cast<int32_t>((mapQuarterPixels - s + position) % mapQuarterPixels);
    } else {
      position = static_cast<int32_t>(std::max<int64_t>(int64_t{position} - s, 0));
    }
  } else if (direction == forward) {
    const int64_t moved = int64_t{position} + s;
    if (loops) {
      position = static_cast<int32_t>(std::min<int64_t>(moved, INT32_MAX));
    } else {
      // The limit is clamped to 0 first, so a map narrower than the view gives 0.
      const int64_t limit = std::clamp<int64_t>(forwardLimit, 0, INT32_MAX);
      position = static_cast<int32_t>(std::clamp<int64_t>(moved, 0, limit));
    }
  }
  // remain drops by the unclamped step and stops at 0, which ends the scroll.
  remain = static_cast<int32_t>(std::clamp<int64_t>(int64_t{remain} - step, 0, INT32_MAX));
}

}  // namespace

// The codes match the backward and forward values Update passes to ScrollAxis: 4 and 6 on x, 8 and
// 2 on y. A zero delta takes the backward code, but with remain 0 that axis does not move.
void Game_Map::StartScroll(int32_t dx, int32_t dy, int32_t speed) {
  const int32_t t = G().TileSize;
  speed = std::clamp(speed, 0, 15);
  scrollDirX = dx > 0 ? 6 : 4;
  scrollDirY = dy > 0 ? 2 : 8;
  scrollRemainX = SaturatedAbs(dx);
  scrollRemainY = SaturatedAbs(dy);
  // The length is computed in doubles, so extreme dx and dy do not overflow. Both axes share it.
  const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  scrollStepX = ScrollStep(BaseScrollSpeed(speed, scrollRemainX, t), scrollRemainX, length);
  scrollStepY = ScrollStep(BaseScrollSpeed(speed, scrollRemainY, t), scrollRemainY, length);
}

void Game_Map::UpdateShake() {
  const int32_t m = G().FrameMultiplier;
  ShakeAxis(shakeAmplitudeX, shakeSpeedX, shakeDurationX, shakePositionX, shakeDirectionX, m);
  ShakeAxis(shakeAmplitudeY, shakeSpeedY, shakeDurationY, shakePositionY, shakeDirectionY, m);
}

void Game_Map::Update() {
  Game_Globals& g = G();
  const int32_t t = g.TileSize;
  // Screen size divided by the scale gives the view in pixels; the max keeps a zero scale from
  // dividing by zero.
  const int32_t scale = std::max(g.ScreenScale, 1);
  g.GameScreen.commandsThisFrame = 0;
  if (refreshRequested) RefreshEvents();

  const int64_t w = GetWidth();
  const int64_t h = GetHeight();
  // Sizes are in quarter pixels. The forward limit is 4 × (map pixels − view pixels); 20 tiles of
  // 16 px with a 320-px view give a limit of 0.
  ScrollAxis(scrollX, scrollRemainX, scrollStepX, scrollDirX, 4, 6, loopHorizontal, 4 * w * t,
             4 * (w * t - g.ScreenWidth / scale));
  ScrollAxis(scrollY, scrollRemainY, scrollStepY, scrollDirY, 8, 2, loopVertical, 4 * h * t,
             4 * (h * t - g.ScreenHeight / scale));

  UpdateShake();
  // The shake position is turned into pixels: tile 16 and position 256 give 16 × 256 / 2048 = 2.
  shakeOffsetX = static_cast<int32_t>(int64_t{t} * shakePositionX / 2048);
  shakeOffsetY = static_cast<int32_t>(int64_t{t} * shakePositionY / 2048);

  // The zoom interpolates linearly by remaining / duration. For example, duration 10, remaining 4
  // after the decrement, start 100 and target 200 give 200 − 100 × 4 / 10 = 160.
  if (zoomRemaining > 0) {
    --zoomRemaining;
    if (zoomRemaining == 0) zoomStart = zoomTarget;
    const int64_t r = zoomRemaining;
    const int64_t d = std::max(zoomDuration, 1);
    zoomCenterX = static_cast<int32_t>(zoomTargetX - (int64_t{zoomTargetX} - zoomStartX) * r / d);
    zoomCenterY = static_cast<int32_t>(zoomTargetY - (int64_t{zoomTargetY} - zoomStartY) * r / d);
    zoomPercent = static_cast<int32_t>(zoomTarget - (int64_t{zoomTarget} - zoomStart) * r / d);
  } else {
    zoomCenterX = zoomTargetX;
    zoomCenterY = zoomTargetY;
    zoomPercent = zoomTarget;
  }

  // The index covers 2W × 2H half-tile cells. Each event is refiled right after its own update,
  // before the next event runs.
  cellIndex.Begin(events, 2 * GetWidth(), 2 * GetHeight());
  for (Game_Event& event : events) {
    event.Update();
    // A save or load command stops the frame's map update at once.
    if (g.InterpreterAbort) {
      // End is called on this early exit too, so every Begin is matched.
      cellIndex.End();
      return;
    }
    cellIndex.Refile(events, static_cast<size_t>(&event - events.data()));
  }
  cellIndex.End();
  frameCount = (frameCount + 1) % kMapFrameCountWrap;
}
