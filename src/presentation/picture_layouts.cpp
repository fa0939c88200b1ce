// What pictures take from the screen captures, the colour filters and the mask screen: the
// places where those join the picture code.
#include "presentation/game_picture_list.h"
#include "presentation/picture_internal.h"
#include "shell/globals.h"

void Game_Picture::ApplyColorFilter(const std::vector<int32_t>& entry) {
  // GAP(colour-filters): the work screen and the filter of `entry`; until then the picture
  // keeps its unfiltered image.
}

int32_t CapturePictureScreen(int32_t slot) {
  return G().GameSystem.CaptureScreen(slot) ? 1 : 0;
}

void SetPictureMasking(bool on) {
  // GAP(mask): Mask_SetEnabled(on) while the mask screen exists; until then nothing is
  // masked.
}
