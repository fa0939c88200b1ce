// The pictures after a graphics reset: their images, movies, captures and filtered work
// screens made again, so that the screen shows what it showed before the reset.
#include <string>
#include <vector>

#include "platform/gfx_surface.h"
#include "presentation/game_picture_list.h"
#include "presentation/picture_images.h"
#include "shell/globals.h"

namespace {

// The capture graphics again from their soft images, which outlive a reset (the old
// graphics went with it).
void RemakeCaptures(Game_System& system) {
  for (auto [soft, graphic] : {std::pair{system.captureSoft1, &system.captureGraphic1},
                               std::pair{system.captureSoft2, &system.captureGraphic2}}) {
    if (soft >= 0) *graphic = Gfx_CreateFromSoftImage(soft);
  }
}

// The capture pictures take the new capture graphics and cut their cells anew.
void GiveNewCapture(Game_Picture& p, const Game_System& system) {
  if (p.captureSlot == 1) p.handle = system.captureGraphic1;
  if (p.captureSlot == 2) p.handle = system.captureGraphic2;
  if (p.captureSlot >= 1) {
    p.cellHandles =
        MakePictureCells(p.handle, p.divisionsX, p.divisionsY, p.cellWidth, p.cellHeight);
  }
}

}  // namespace

void Game_PictureList::Reload(int32_t mode) {
  Game_Globals& g = G();
  ReloadPictureImages(mode);
  for (Game_Picture& p : pictures) {
    if (p.moviePosition >= 0) p.movieRestorePending = 1;
  }
  if (mode != 1) return;
  RemakeCaptures(g.GameSystem);
  // By position: a load can open the error box, and the list may change under it.
  for (size_t i = 0; i < pictures.size(); ++i) {
    // The old work screen went with the reset: the filters are replayed on a fresh one.
    const std::string& name = pictures[i].imageName;
    const bool fromFile = !name.empty() && name.front() != '<';
    if (!GivePictureImageAgain(i, fromFile, !pictures[i].colorFilters.empty())) break;
    GiveNewCapture(pictures[i], g.GameSystem);
  }
  // GAP(mask): the mask screen is restored here (Game_MaskScreen::Restore), in both modes.
}
