// The screen size, tile size and frame step a game asks for in Game.dat.
#pragma once

#include <cstdint>

struct Game_ScreenChoice {
  int tileSize = 32;
  int width = 640;  // drawn size: the game's size times `scale`
  int height = 480;
  int scale = 1;  // 2 for a 320 x 240 game, drawn doubled
};

// `tileByte` of 16, 32, 40 or 48 sets the tile size (else `currentTileSize` stays). A game
// of 320 x 240 is drawn doubled. With `standardSize` 1 or more the size becomes the nearest
// of the standard sizes (the first of equal distance wins). A size that is not positive
// falls back to 640 x 480, so nothing downstream divides by zero.
Game_ScreenChoice ChooseScreen(int tileByte, int16_t width, int16_t height, int standardSize,
                               int currentTileSize);

// 60 divided by the game's frame rate: 1 at 60, 2 at 30; never below 1 (a rate of 0 or less
// counts as 1, giving 60; a rate above 60 gives 1).
int FrameMultiplierFor(int frameRateByte);
