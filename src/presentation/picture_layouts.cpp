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

void Game_PictureList::ApplyEffect(int32_t first, int32_t last, int32_t code, int32_t p1,
                                   int32_t p2, int32_t p3, int32_t frames) {
  // GAP(picture-effects): the picture effects, the copy and move of pictures and the mask
  // flags; until then the command changes no picture.
}
