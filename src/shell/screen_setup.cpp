/*
 * Turns Game.dat's tile byte and screen size into the size actually drawn. The size can be snapped
 * to a standard size, and a 320 x 240 game gets a doubling scale. FrameMultiplierFor turns the
 * game's frame rate into the frame step.
 */
#include "shell/screen_setup.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

struct StandardSize {
  int width;
  int height;
};

// Searched in this order, so the order decides ties. ChooseScreen replaces the best match only on
// a strictly smaller distance.
constexpr std::array<StandardSize, 11> kStandardSizes = {{{320, 240},
                                                          {640, 480},
                                                          {800, 600},
                                                          {848, 480},
                                                          {854, 480},
                                                          {960, 720},
                                                          {960, 540},
                                                          {1024, 768},
                                                          {1024, 576},
                                                          {1280, 960},
                                                          {1280, 720}}};

}  // namespace

Game_ScreenChoice ChooseScreen(int tileByte, int16_t width, int16_t height, int standardSize,
                               int currentTileSize) {
  Game_ScreenChoice choice;
  choice.tileSize = currentTileSize;
  if (tileByte == 48 || tileByte == 40 || tileByte == 32 || tileByte == 16) {
    choice.tileSize = tileByte;
  }
  int w = width;
  int h = height;
  if (standardSize >= 1) {
    const StandardSize* best = &kStandardSizes[0];
    // Distance is the sum of the width and height gaps. For 900 x 500: 854 x 480 gives 46+20=66,
    // 848 x 480 gives 72 and 960 x 540 gives 100, so 854 x 480 is chosen.
    int bestDistance = std::abs(best->width - w) + std::abs(best->height - h);
    for (const StandardSize& s : kStandardSizes) {
      const int distance = std::abs(s.width - w) + std::abs(s.height - h);
      if (distance < bestDistance) {
        best = &s;
        bestDistance = distance;
      }
    }
    w = best->width;
    h = best->height;
  }
  if (w <= 0 || h <= 0) {
    w = 640;
    h = 480;
  }
  // Only an exact 320 x 240 doubles: it is drawn at 640 x 480 with scale 2, while 320 x 180 stays
  // at scale 1.
  choice.scale = (w == 320 && h == 240) ? 2 : 1;
  choice.width = w * choice.scale;
  choice.height = h * choice.scale;
  return choice;
}

int FrameMultiplierFor(int frameRateByte) {
  // Integer division: a rate of 25 gives 60/25 = 2, and a rate of 45 gives 1.
  return std::max(1, 60 / std::max(1, frameRateByte));
}
