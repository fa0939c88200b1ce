// The pictures after a graphics restore: mode 0 when the device kept its handles (the
// images are read again in place), mode 1 when graphics are made anew (every image loaded
// again, the pictures given their new handles, their filters replayed).
#include <set>
#include <string>

#include "game_globals.h"
#include "platform/gfx.h"
#include "presentation/game_picture_list.h"
#include "presentation/picture_images.h"

void Game_PictureList::Reload(int32_t mode) {
  Game_Globals& g = G();
  Game_PictureImageTables& t = g.PictureImages;
  std::set<std::string> files;
  for (size_t k = 0; k < t.size(); ++k) {
    const std::string& name = t.names[k];
    // The capture keywords name no file; movies are fed by their decoder.
    if (name.empty() || name.front() == '<' || (t.kinds[k] & kPictureImageMovie) != 0) continue;
    if (mode == 0) {
      Gfx_Reload(g.DataPath + name, t.handles[k], 0);
    } else {
      files.insert(name);
    }
  }
  for (Game_Picture& p : pictures) {
    if (p.moviePosition >= 0) p.movieRestorePending = 1;
  }
  g.GameSystem.CaptureScreen(99);
  if (mode == 1) {
    // Each name is dropped from the tables and loaded again into every picture that shows
    // it, whose old work screen goes and whose filters are replayed on a new one. The map
    // screenshot is never captured again, so its pictures take the remade capture the same
    // way; so do the screenshot's.
    for (const std::string& name : files) ReloadImageByName(name);
    ReloadImageByName("<MAP_SCREENSHOT>");
    ReloadImageByName("<SCREENSHOT>");
  }
  g.MaskScreen.Restore();
}
