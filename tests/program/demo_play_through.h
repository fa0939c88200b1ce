// The demo played from its title card to the save stone by one key script
// (demo_play_through_keys.txt): the gardener's three answers (the lake's song through the
// MIDI player, the gift and the evening, the name typed into the field), the walk to the
// house, the book of plants and the flowerpot, the walk back and the save. The tests that run
// it (the real executable headless, its replay from a load, the real window) share what is
// here.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/golden_image.h"

namespace demo_play_through {

// The window closes after this many passes, once the save's message has been closed.
inline constexpr int kPasses = 1740;

// Frames compared with goldens (tests/program/golden/<name>.png): the frame presented in
// `pass`, which the headless device writes as its shot when the run ends after that pass;
// the golden holds the rectangle that shows what the frame is about.
struct Shot {
  int pass;
  const char* name;
  int left, top, width, height;
};
// The title card over the garden and the party below it; the plants table in the house in
// the evening light (the whole screen); the save stone's message, the stones and the hero.
inline const std::vector<Shot> kShots = {{60, "play_title", 128, 112, 384, 160},
                                         {1250, "play_plants", 0, 0, 640, 480},
                                         {kPasses, "play_saved", 0, 160, 448, 320}};

// What the play-through leaves: the name typed, the coins, how often the gardener talked,
// where the party stands (facing the save stone) and on which map.
inline constexpr const char* kTypedName = "Alice";
// The passes at which the key script types the name and confirms it with Enter.
inline constexpr int kNamePass = 760;
inline constexpr int kNameEnterPass = 790;
inline constexpr int32_t kCoins = 10;
inline constexpr int32_t kTalks = 3;
inline constexpr int kEndX = 14;
inline constexpr int kEndY = 13;

// A frame of `width` x `height` pixels, cut to the shot's rectangle, against its golden.
inline ::testing::AssertionResult MatchesShot(const std::vector<uint32_t>& frame, int width,
                                              int height, const Shot& shot) {
  if (frame.size() != static_cast<size_t>(width) * static_cast<size_t>(height) ||
      shot.left + shot.width > width || shot.top + shot.height > height) {
    return ::testing::AssertionFailure()
           << shot.name << ": the frame is " << width << "x" << height;
  }
  std::vector<uint32_t> cut;
  for (int y = shot.top; y < shot.top + shot.height; ++y) {
    const auto row = frame.begin() + static_cast<std::ptrdiff_t>(y) * width;
    cut.insert(cut.end(), row + shot.left, row + shot.left + shot.width);
  }
  return MatchesGoldenImage("program", shot.name, cut, shot.width, shot.height);
}

// The key script's path in the source tree.
inline std::string KeyScriptPath() {
  return std::string(PLAYER_SOURCE_DIR) + "/tests/program/demo_play_through_keys.txt";
}

}  // namespace demo_play_through
