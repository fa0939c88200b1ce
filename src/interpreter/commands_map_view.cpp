// Event commands that move the view of the map: the scroll (281) and the screen shake (280).
#include <algorithm>
#include <cstdint>

#include "game_globals.h"
#include "interpreter/command_args.h"
#include "interpreter/interpreter.h"
#include "map/game_player.h"

namespace {

// MapScroll option word: bits 0-3 the mode, 4-7 the speed, bit 8 wait, bit 9 pixels.
enum ScrollMode : int32_t { kScrollBy = 0, kScrollToPlayer = 1, kLockView = 2, kUnlockView = 3 };
// Bit 8 of the option word. It only feeds waitScroll, which is set after mode 0 or mode 1 starts a
// scroll.
constexpr int32_t kScrollWait = 0x100;
// Bit 9 of the option word. When set, the distance unit is 4 instead of 4 × TileSize.
constexpr int32_t kScrollInPixels = 0x200;

// ShakeScreen option word: bits 0-3 the amplitude exponent, 4-7 the speed exponent, 8-11
// the target.
enum ShakeTarget : int32_t { kShakeVertical = 0, kShakeHorizontal = 1, kShakeStop = 2 };

}  // namespace

// Modes 0 and 1 compute a distance and start a scroll at the given speed. Modes 2 and 3 switch
// camera following and return before waitScroll is touched. Other modes do nothing. The method
// always returns true.
bool Game_Interpreter::CmdMapScroll() {
  const Game_EventCommand& command = *currentCommand();
  Game_Globals& g = G();
  Game_Map& map = g.GameMap;
  const int32_t option = CommandArg(command, 1);
  // Example: option 0x121 gives mode 1 (scroll to player), speed 2, the wait bit set and the pixel
  // bit clear.
  const int32_t mode = option & 0xF;
  const int32_t speed = (option >> 4) & 0xF;

  switch (mode) {
    case kScrollBy: {
      // With TileSize 16, one tile is 64 units. The unit is int64 so that multiplying it by a
      // large variable value cannot overflow before SaturateToInt32 clamps the result.
      const int64_t unit = option & kScrollInPixels ? 4 : 4 * int64_t{g.TileSize};
      const int64_t dx = unit * ReadNumber(CommandArg(command, 2));
      const int64_t dy = unit * ReadNumber(CommandArg(command, 3));
      map.StartScroll(SaturateToInt32(dx), SaturateToInt32(dy), speed);
      break;
    }
    case kScrollToPlayer: {
      // The view that centres the player, as a transfer places it.
      const Game_Player& player = g.GamePlayer;
      // A ScreenScale of 0 or below counts as 1, so the screen-size divisions never divide by
      // zero.
      const int32_t scale = std::max(g.ScreenScale, 1);
      const int64_t targetX =
          CenteredViewPosition(player.x, g.TileSize, g.ScreenWidth / scale,
                               g.GameSystem.cameraOffsetX, map.GetWidth(), map.loopHorizontal != 0);
      const int64_t targetY =
          CenteredViewPosition(player.y, g.TileSize, g.ScreenHeight / scale,
                               g.GameSystem.cameraOffsetY, map.GetHeight(), map.loopVertical != 0);
      // StartScroll takes a distance, not a position. The target is therefore turned into an
      // offset from the current scroll, and the 64-bit difference is clamped to int32.
      map.StartScroll(SaturateToInt32(targetX - map.scrollX),
                      SaturateToInt32(targetY - map.scrollY), speed);
      break;
    }
    // Locking and unlocking return at once, so they never change waitScroll.
    case kLockView:
      g.GameSystem.cameraFollowOff = 1;
      return true;
    case kUnlockView:
      g.GameSystem.cameraFollowOff = 0;
      return true;
    default:
      return true;
  }
  // Only a started scroll gets here. Without bit 8, any earlier wait flag is cleared.
  waitScroll = (option & kScrollWait) != 0;
  return true;
}

// Amplitude and speed are powers of two with 4-bit exponents, so each is 1 to 32768. Target 2
// stops both axes by zeroing their durations. Targets 3 to 15 are ignored. Each start resets the
// axis direction to 1.
bool Game_Interpreter::CmdShakeScreen() {
  const Game_EventCommand& command = *currentCommand();
  Game_Map& map = G().GameMap;
  const int32_t option = CommandArg(command, 1);
  // Example: option 0x023 gives amplitude 1 << 3 = 8, speed 1 << 2 = 4 and target 0 (vertical).
  const int32_t amplitude = 1 << (option & 0xF);
  const int32_t speed = 1 << ((option >> 4) & 0xF);
  const int32_t target = (option >> 8) & 0xF;
  if (target == kShakeStop) {
    map.shakeDurationX = 0;
    map.shakeDurationY = 0;
    return true;
  }
  if (target != kShakeVertical && target != kShakeHorizontal) return true;
  // A duration of d frames shakes for d + 1.
  const int32_t duration = SaturateToInt32(int64_t{ReadNumber(CommandArg(command, 2))} + 1);
  if (target == kShakeVertical) {
    map.shakeAmplitudeY = amplitude;
    map.shakeSpeedY = speed;
    map.shakeDirectionY = 1;
    map.shakeDurationY = duration;
  } else {
    map.shakeAmplitudeX = amplitude;
    map.shakeSpeedX = speed;
    map.shakeDirectionX = 1;
    map.shakeDurationX = duration;
  }
  return true;
}
