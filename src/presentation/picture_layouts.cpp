// What pictures take from the screen captures and the mask screen: the places where those
// join the picture code.
#include "game_globals.h"
#include "presentation/game_picture_list.h"
#include "presentation/picture_internal.h"

int32_t CapturePictureScreen(int32_t slot) {
  return G().GameSystem.CaptureScreen(slot) ? 1 : 0;
}

void SetPictureMasking(int32_t flag) {
  G().MaskScreen.SwitchMasking(flag);
}
